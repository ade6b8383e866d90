"""A small client of W3C WebDriver (the classic HTTP protocol) for WebKitGTK: WebKitWebDriver
on a port of 127.0.0.1 starts MiniBrowser in its automation mode, on an X display of its own
(Xvfb), with its home, settings, data and downloads in one folder of its own."""

import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request

# What W3C WebDriver calls an element in a command's arguments and results.
ELEMENT = 'element-6066-11e4-a52e-4f735466cecf'


class WebDriverError(RuntimeError):
    pass


def free_port():
    """A port of 127.0.0.1 that nothing listens on now (WebKitWebDriver takes no port 0)."""
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


class Display:
    """Xvfb on the first free display number, which it picks and says itself (-displayfd)."""

    def __init__(self, log, size=(1920, 1200)):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write), '-screen', '0', f'{size[0]}x{size[1]}x24',
             '-nolisten', 'tcp', '-noreset'],
            pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        os.close(write)
        number = b''
        with os.fdopen(read, 'rb') as said:
            # The number is written once the server takes clients; the pipe ends when it exits.
            number = said.readline().strip()
        if not number:
            self.process.wait()
            raise WebDriverError('Xvfb did not start')
        self.name = ':' + number.decode()

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class WebKit:
    """MiniBrowser with a WebDriver session; its downloads go to the folder DOWNLOADS."""

    def __init__(self, driver, browser, profile, downloads, timeout=60):
        home = os.path.join(profile, 'home')
        settings = os.path.join(profile, 'config')
        runtime = os.path.join(profile, 'runtime')
        for folder in (home, settings, runtime):
            os.makedirs(folder, mode=0o700)
        # WebKitGTK puts a download that the browser does not place itself in the user's
        # download folder.
        with open(os.path.join(settings, 'user-dirs.dirs'), 'w') as f:
            f.write(f'XDG_DOWNLOAD_DIR="{downloads}"\n')
        self.log = open(profile + '.log', 'w')
        self.display = None
        self.process = None
        self.session = None
        try:
            self.display = Display(self.log)
            # JavaScriptCore runs WebAssembly in its interpreter and then its optimizing compiler,
            # without the middle tier (JSC_useBBQJIT=0). The threads that compile for that tier
            # stop and restart the page's thread with a signal, thousands of times while the
            # editor's program starts, and the signal's handler leaves errno set (EINTR) in the
            # code it interrupted. Skia checks each number of the shader programs it compiles while
            # the page first draws through errno: "255" is then taken as too large, the compile
            # fails, and Skia ends the web process, which WebDriver reports as a script result it
            # could not parse, or as a page that crashed or hung. Seen here in about one run of
            # the tests in three.
            environment = dict(
                os.environ, DISPLAY=self.display.name, HOME=home, XDG_CONFIG_HOME=settings,
                XDG_DATA_HOME=os.path.join(profile, 'data'),
                XDG_CACHE_HOME=os.path.join(profile, 'cache'), XDG_RUNTIME_DIR=runtime,
                JSC_useBBQJIT='0')
            environment.pop('WAYLAND_DISPLAY', None)
            port = free_port()
            self.base = f'http://127.0.0.1:{port}'
            self.process = subprocess.Popen(
                [driver, f'--port={port}', '--host=local'], env=environment,
                stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
            self._wait_until_listening(timeout)
            self.session = self._request('POST', '/session', {'capabilities': {'alwaysMatch': {
                'webkitgtk:browserOptions': {'binary': browser, 'args': ['--automation']},
            }}}, timeout)['sessionId']
        except BaseException:
            self.close()
            raise

    def _wait_until_listening(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            try:
                if self._request('GET', '/status', timeout=5).get('ready'):
                    return
            except (OSError, WebDriverError):
                pass
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise WebDriverError('WebKitWebDriver did not start')
            time.sleep(0.02)

    def command(self, method, path, body=None, timeout=60):
        """The value of the driver's answer to METHOD on the session's PATH."""
        return self._request(method, f'/session/{self.session}{path}', body, timeout)

    def _request(self, method, path, body=None, timeout=60):
        request = urllib.request.Request(
            self.base + path, method=method,
            data=None if body is None else json.dumps(body).encode(),
            headers={'Content-Type': 'application/json; charset=utf-8'})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                return json.load(answer)['value']
        except urllib.error.HTTPError as error:
            try:
                said = json.load(error)['value']
            except ValueError:
                said = {'error': str(error.code), 'message': ''}
            raise WebDriverError(f"{method} {path}: {said.get('error')}: {said.get('message')}"
                                 + self.crashed()) from None

    def crashed(self):
        """What the browser's log says of a web process that ended, on lines of their own, or
        nothing."""
        self.log.flush()
        with open(self.log.name, errors='replace') as f:
            said = [line.rstrip() for line in f if 'CRASHED' in line or '** ERROR **' in line]
        return ''.join('\n  ' + line for line in said)

    def execute(self, script, args=(), wait=False):
        """Runs SCRIPT, a function body, with ARGS; WAIT: the body's value is a promise, whose
        value is taken."""
        if wait:
            script = ('const done = arguments[arguments.length - 1];'
                      f' Promise.resolve((() => {{ {script} }})()).then(done,'
                      ' (error) => done({scriptFailed: String(error)}));')
            value = self.command('POST', '/execute/async', {'script': script, 'args': list(args)})
            if isinstance(value, dict) and 'scriptFailed' in value:
                raise WebDriverError(value['scriptFailed'])
            return value
        return self.command('POST', '/execute/sync', {'script': script, 'args': list(args)})

    def close(self):
        if self.session is not None:
            try:
                self._request('DELETE', f'/session/{self.session}', timeout=10)
            except (OSError, WebDriverError):
                pass
            self.session = None
        if self.process is not None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.display is not None:
            self.display.close()
        self.log.close()
