"""A small client of WebDriver BiDi for Firefox: the browser is started headless with a profile
of its own and a remote agent on a port of 127.0.0.1 that the browser picks itself, and spoken
to over one WebSocket (python3-websockets)."""

import json
import os
import re
import subprocess
import threading
import time

from websockets.sync.client import connect

from events import Events

# What a fresh profile would otherwise do on its own: show first-run pages, look for updates,
# ask where a download goes (it goes to browser.download.dir, set for each browser).
PREFERENCES = {
    'browser.shell.checkDefaultBrowser': False,
    'browser.startup.homepage_override.mstone': 'ignore',
    'datareporting.policy.dataSubmissionEnabled': False,
    'app.update.disabledForTesting': True,
    'browser.download.folderList': 2,
    'browser.download.useDownloadDir': True,
    'browser.download.always_ask_before_handling_new_types': False,
    'browser.download.manager.showWhenStarting': False,
    'browser.download.alwaysOpenPanel': False,
    'browser.download.start_downloads_in_tmp_dir': False,
    'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream',
}


class BiDiError(RuntimeError):
    pass


class Firefox:
    """Firefox with its agent's session; downloads go to the folder DOWNLOADS."""

    def __init__(self, binary, profile, downloads, timeout=60):
        os.makedirs(profile)
        preferences = dict(PREFERENCES, **{'browser.download.dir': downloads})
        with open(os.path.join(profile, 'user.js'), 'w') as f:
            for name, value in preferences.items():
                f.write(f'user_pref({json.dumps(name)}, {json.dumps(value)});\n')
        self.log = open(profile + '.log', 'w')
        # The agent says on its standard error where it listens; port 0 lets it pick a free one.
        self.process = subprocess.Popen(
            [binary, '--headless', '--no-remote', '--profile', profile,
             '--remote-debugging-port=0', '--remote-allow-hosts', '127.0.0.1', 'about:blank'],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.PIPE,
            env=dict(os.environ, MOZ_CRASHREPORTER_DISABLE='1'))
        self._next_id = 0
        self._replies = {}
        self._closed = False
        self._settled = threading.Condition()
        self.events = Events()
        try:
            endpoint = self._endpoint(timeout)
            self._socket = connect(endpoint + '/session', max_size=None, open_timeout=timeout)
            threading.Thread(target=self._read, daemon=True).start()
            self.send('session.new', {'capabilities': {}})
        except BaseException:
            self.process.kill()
            self._ended()
            raise

    def _ended(self):
        """Once the browser has ended: its standard error read to the end, the files closed."""
        self.process.wait()
        self._stderr_reader.join(10)
        self.process.stderr.close()
        self.log.close()

    def _endpoint(self, timeout):
        """Reads the browser's standard error up to the line that gives the agent's address;
        the rest of it goes to the log."""
        found = {}
        ready = threading.Event()

        def read():
            for line in self.process.stderr:
                line = line.decode(errors='replace')
                self.log.write(line)
                self.log.flush()
                match = re.search(r'WebDriver BiDi listening on (ws://\S+)', line)
                if match and not ready.is_set():
                    found['endpoint'] = match.group(1)
                    ready.set()
            ready.set()

        self._stderr_reader = threading.Thread(target=read, daemon=True)
        self._stderr_reader.start()
        if not ready.wait(timeout) or 'endpoint' not in found:
            raise BiDiError('Firefox did not start its WebDriver BiDi agent')
        return found['endpoint']

    def _read(self):
        try:
            for text in self._socket:
                message = json.loads(text)
                if message.get('type') == 'event':
                    self.events.put(message)
                elif 'id' in message:
                    with self._settled:
                        self._replies[message['id']] = message
                        self._settled.notify_all()
        except Exception:  # the connection went with the browser
            pass
        with self._settled:
            self._closed = True
            self._settled.notify_all()

    def send(self, method, params=None, timeout=30):
        self._next_id += 1
        number = self._next_id
        self._socket.send(json.dumps({'id': number, 'method': method, 'params': params or {}}))
        deadline = time.monotonic() + timeout
        with self._settled:
            while number not in self._replies:
                left = deadline - time.monotonic()
                if self._closed:
                    raise BiDiError(f'{method}: the browser went')
                if left <= 0:
                    raise TimeoutError(method)
                self._settled.wait(left)
            reply = self._replies.pop(number)
        if reply.get('type') == 'error':
            raise BiDiError(f"{method}: {reply['error']}: {reply.get('message')}")
        return reply['result']

    def new_context_page(self, downloads):
        """A tab in a user context of its own (cookies, storage and caches of its own), its
        downloads going to the folder DOWNLOADS; returns the user context and the tab. The
        events of the pages before it are dropped."""
        user = self.send('browser.createUserContext')['userContext']
        self.send('browser.setDownloadBehavior', {
            'downloadBehavior': {'type': 'allowed', 'destinationFolder': downloads},
            'userContexts': [user]})
        tab = self.send('browsingContext.create', {'type': 'tab', 'userContext': user})['context']
        self.events.drop()
        return user, tab

    def close_context(self, user):
        """The user context and its tabs gone."""
        self.send('browser.removeUserContext', {'userContext': user})

    def running(self):
        return self.process.poll() is None and not self._closed

    def next_event(self, method, timeout=10, context=None):
        """The next event of that name (of that browsing context, where one is named); the
        events before it are dropped."""
        return self.events.next(
            method, timeout,
            lambda event: context in (None, event['params'].get('context')))['params']

    def close(self):
        try:
            self.send('browser.close', timeout=5)
        except (BiDiError, TimeoutError, OSError):
            pass
        try:
            self._socket.close()
        except OSError:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self._ended()


def value(remote):
    """A script's result (a BiDi RemoteValue) as the Python value JSON would give."""
    kind = remote['type']
    if kind in ('undefined', 'null'):
        return None
    if kind == 'number':
        number = remote['value']
        return float(number) if isinstance(number, str) else number
    if kind in ('string', 'boolean'):
        return remote['value']
    if kind == 'array':
        return [value(item) for item in remote.get('value', [])]
    if kind == 'object':
        return {key: value(item) for key, item in remote.get('value', [])}
    # A node, a function, a map...: what it is, as a string.
    return f'[{kind}]'
