"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe: the browser is
started headless with a profile of its own, and spoken to through two pipes (file descriptors 3
and 4 of the browser), so that no port is opened."""

import fcntl
import json
import os
import subprocess
import threading
import time

from events import Events

FLAGS = [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
]


class Browser:
    def __init__(self, binary, profile, extra_flags=()):
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()

        def pipes_as_3_and_4():
            # Each end is copied above 4 first: either may be 3 or 4 already, where dup2 would
            # leave it closed on exec or overwrite the other.
            ends = [fcntl.fcntl(end, fcntl.F_DUPFD, 10)
                    for end in (to_browser_read, from_browser_write)]
            for number, end in zip((3, 4), ends):
                os.dup2(end, number)  # inherited

        self.log = open(profile + '.log', 'w')
        self.process = subprocess.Popen(
            [binary, *FLAGS, '--user-data-dir=' + profile, '--remote-debugging-pipe',
             *extra_flags, 'about:blank'],
            preexec_fn=pipes_as_3_and_4, close_fds=False, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=self.log)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._replies = {}
        self._settled = threading.Condition()
        self.events = Events()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b''
        while True:
            chunk = os.read(self._from_browser, 65536)
            if not chunk:
                return
            pending += chunk
            while b'\0' in pending:
                message, pending = pending.split(b'\0', 1)
                message = json.loads(message)
                if 'id' in message:
                    with self._settled:
                        self._replies[message['id']] = message
                        self._settled.notify_all()
                else:
                    self.events.put(message)

    def send(self, method, params=None, session=None, timeout=30):
        self._next_id += 1
        number = self._next_id
        message = {'id': number, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        os.write(self._to_browser, json.dumps(message).encode() + b'\0')
        deadline = time.monotonic() + timeout
        with self._settled:
            while number not in self._replies:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(method)
                self._settled.wait(left)
            reply = self._replies.pop(number)
        if 'error' in reply:
            raise RuntimeError(f"{method}: {reply['error']['message']}")
        return reply['result']

    def attach_page(self):
        """A session with the browser's first tab, its page events on; returns the session."""
        target = next(t for t in self.send('Target.getTargets')['targetInfos']
                      if t['type'] == 'page')
        session = self.send('Target.attachToTarget',
                            {'targetId': target['targetId'], 'flatten': True})['sessionId']
        self.send('Page.enable', session=session)
        return session

    def new_context_page(self):
        """A tab in a browser context of its own (storage, caches and permissions of its own,
        kept in memory), its page events on; returns the context and the tab's session. The
        events of the pages before it are dropped."""
        context = self.send('Target.createBrowserContext')['browserContextId']
        target = self.send('Target.createTarget', {'url': 'about:blank',
                                                   'browserContextId': context})['targetId']
        session = self.send('Target.attachToTarget',
                            {'targetId': target, 'flatten': True})['sessionId']
        self.send('Page.enable', session=session)
        self.events.drop()
        return context, session

    def close_context(self, context):
        """The context and its tabs gone."""
        self.send('Target.disposeBrowserContext', {'browserContextId': context})

    def running(self):
        return self.process.poll() is None

    def next_event(self, method, timeout=10, session=None):
        """The next event of that name (of that session, where one is named); the events
        before it are dropped."""
        return self.events.next(method, timeout,
                                lambda event: session in (None, event.get('sessionId')))

    def close(self):
        try:
            self.send('Browser.close', timeout=5)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
