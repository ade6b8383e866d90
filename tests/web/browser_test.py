#!/usr/bin/python3
"""The editor's page in real browsers, each page as fresh as a new profile's (a context of its own
in a browser kept for the run, or a browser of its own), on a server of the built folder bound to
127.0.0.1, driven with the keyboard as a player drives it. The same tests run in three engines,
one after the other:
- chromium: Debian's Chromium, headless, over its DevTools protocol through a pipe (cdp.py), a
  browser for each command line the tests ask for, each page in a browser context of its own;
- firefox: Debian's Firefox ESR, headless, over WebDriver BiDi (bidi.py), one browser, each page
  in a user context of its own;
- webkit: Debian's WebKitGTK, its MiniBrowser driven by WebKitWebDriver over W3C WebDriver
  (webdriver.py), on an X display of its own (Xvfb), a browser for each page.

Files reach the page in these ways:
- the File System Access picker (showOpenFilePicker), Chromium's alone, where Open keeps the
  file's handle and Save writes into the file. A headless Chromium cancels that picker whatever
  its driver asks, so the tests that save in place stand in for the picker alone: it hands the
  page a real handle of a file in the browser's own private file system, where the test put the
  file's bytes, and the bytes are read back from there after Save;
- the <input type=file> chooser of the browsers without that API (Firefox and WebKit; the
  Chromium runs hide the API with --disable-blink-features=FileSystemAccessLocal), with Save
  handing the edited file over as a download. Chromium's DevTools protocol takes over the
  chooser's dialog and makes the choice; headless Firefox and WebKit's automation cancel the
  dialog the moment it would show, so there the dialog alone is stood in for and the choice is
  made by WebDriver's own way of setting an input's files (input.setFiles, Element Send Keys);
- a file on disk dragged onto the window (the DevTools protocol's drag events, Chromium only),
  which the page takes with its handle, as a player's drop from the desktop;
- a drop made by script, in every engine: drag events whose DataTransfer holds files made in
  the page.
A test of what one engine alone offers is skipped in the others, with the reason.

The test waits on what the page shows, never for a fixed time: the window's element is
aria-busy while the editor waits for the browser's answer about a file, and a message box is
read as a screen reader reads it (the page's own "Enable Screen Reader" button makes Qt mirror
every window's widgets as accessible elements).

Text that holds markup (a name read from a file, a file's name in a message, text typed into a
field) must reach that mirror as the text it is. To see the tests of it fail as they must against
a page that writes text as HTML, as Qt's screen-reader layer once did (innerHTML for each widget's
name and value), run them with DUNMARROW_TEST_TEXT_AS_HTML=1: every element's textContent then
does what its innerHTML does. It is a check of the tests, never of the page: a run with it set
fails. DUNMARROW_TEST_SCREENSHOTS=FOLDER keeps there a screenshot of the page in each engine after
the chooser opened a character of each game.

Usage: tests/web/browser_test.py [--browser ENGINE]... SITE-FOLDER [TEST...]
  ENGINE: chromium, firefox or webkit; all three by default, or those BROWSER names (separated
  by commas). The binaries: CHROMIUM, FIREFOX, WEBKIT_DRIVER and MINIBROWSER, where they are not
  Debian's; WRITE_CHARACTER, tests/support's write_character built for this machine, which says
  the character files' facts the tests write their files from (without it, it is built in
  build/web-tools: CMake, Ninja and a C++ compiler, no Qt).
"""

import base64
import datetime
import functools
import glob
import hashlib
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bidi import Firefox, value  # noqa: E402
from cdp import Browser  # noqa: E402
from webdriver import ELEMENT, WebDriverError, WebKit  # noqa: E402

SITE = None
# The engine of the tests being run: chromium, firefox or webkit.
ENGINE = None
ENGINES = ('chromium', 'firefox', 'webkit')
CHECKOUT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(CHECKOUT, 'scripts'))
from shipping import product  # noqa: E402
# The product's identity, as the top CMakeLists.txt sets it: its support address is in a message,
# its package name and version in the source archive's name.
PRODUCT = product.facts(CHECKOUT)
CHROMIUM = os.environ.get('CHROMIUM', '/usr/bin/chromium')
FIREFOX = os.environ.get('FIREFOX', 'firefox-esr')
WEBKIT_DRIVER = os.environ.get('WEBKIT_DRIVER', 'WebKitWebDriver')
# Debian puts MiniBrowser in the library folder of the machine's architecture.
MINIBROWSER = os.environ.get('MINIBROWSER') or next(
    iter(sorted(glob.glob('/usr/lib/*/webkit2gtk-4.1/MiniBrowser'))), 'MiniBrowser')

# The facts of the character files, by game ('1', '2'): the suffix of a game's files, the size of
# its record, and where each field's bytes lie and what they hold, as tests/support's
# write_character writes files from them and says them (--facts). Read in main().
GAMES = None


def write_character():
    """The path of write_character, built for this machine: WRITE_CHARACTER names one; otherwise
    it is built from this checkout in build/web-tools, where it needs a C++ compiler, CMake and
    Ninja, but nothing of Qt."""
    path = os.environ.get('WRITE_CHARACTER')
    if path:
        return path
    build = os.path.join(CHECKOUT, 'build', 'web-tools')
    subprocess.run(['cmake', '-S', CHECKOUT, '-B', build, '-G', 'Ninja',
                    '-DDUNMARROW_TEST_TOOLS_ONLY=ON'], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['cmake', '--build', build, '-j2', '--target', 'write_character'],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, 'tests', 'support', 'write_character')


def format_facts(tool):
    said = subprocess.run([tool, '--facts'], check=True, capture_output=True, text=True).stdout
    return json.loads(said)['games']


def put(data, game, key, value):
    """Writes a field of a game's record into data: a number little-endian (two's complement
    where the field holds values below 0), a name's bytes as they are."""
    field = GAMES[str(game)]['fields'][key]
    if isinstance(value, bytes):
        assert len(value) <= field['width'], value
        raw = value
    else:
        raw = value.to_bytes(field['width'], 'little', signed=field['smallest'] < 0)
    data[field['offset']:field['offset'] + len(raw)] = raw


def character(game, name, gold, extra=b''):
    """A character file of the game (1 or 2): the name's bytes, the gold, everything else 0
    bytes, then extra bytes beyond the record that no save may touch."""
    data = bytearray(GAMES[str(game)]['size'])
    put(data, game, 'name', name)
    put(data, game, 'gold', gold)
    return bytes(data) + extra


def hero(game):
    """The name of a file of the game: hero and the game's suffix."""
    return 'hero' + GAMES[str(game)]['suffix']


# What a static host sends in a file's place, by the encodings a browser accepts, best first:
# the copies the page's folder carries beside its files (Caddy's precompressed, nginx's
# brotli_static and gzip_static).
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


class Server:
    """A static server of the site that notes every path asked for and the encoding each was
    sent in, and sends a file's compressed copy in its place, with Content-Encoding and its own
    file's type, to a browser that accepts it, as a static host does.

    A slower network than the machine's own can be stood in for: each response begins LATENCY
    seconds after its request came, and where RATE is given the bodies of all the responses go
    through one link that carries RATE bytes a second, each piece sent when the link would have
    carried it."""

    # The piece of a body the link carries at a time.
    PIECE = 16384

    def __init__(self, folder, latency=0, rate=None):
        self.paths = []
        self.encodings = {}
        self.rate = rate
        self._link = threading.Lock()
        self._link_free = 0.0
        paths, encodings, server = self.paths, self.encodings, self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                paths.append(self.path)

            def send_head(self):
                if latency:
                    time.sleep(latency)
                path = self.translate_path(self.path)
                accepted = {part.split(';')[0].strip()
                            for part in self.headers.get('Accept-Encoding', '').split(',')}
                encodings[self.path] = None
                if os.path.isfile(path):
                    for encoding, suffix in ENCODINGS:
                        if encoding in accepted and os.path.isfile(path + suffix):
                            return self.send_copy(path, encoding, suffix)
                return super().send_head()

            def send_copy(self, path, encoding, suffix):
                encodings[self.path] = encoding
                copy = open(path + suffix, 'rb')
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', encoding)
                self.send_header('Content-Length', str(os.fstat(copy.fileno()).st_size))
                self.send_header('Vary', 'Accept-Encoding')
                self.end_headers()
                return copy

            def copyfile(self, source, destination):
                if server.rate is None:
                    return super().copyfile(source, destination)
                while piece := source.read(server.PIECE):
                    server.carry(len(piece))
                    destination.write(piece)

        self.httpd = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(Handler, directory=folder))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.origin = f'http://127.0.0.1:{self.httpd.server_port}'

    def carry(self, size):
        """Waits until the link has carried SIZE more bytes, after those it carries already. A
        piece that comes less than a piece's time after the link fell idle follows on as if it
        had come then: a busy machine wakes the senders late, which the link's rate must not
        take for idle time."""
        with self._link:
            now = time.monotonic()
            on_time = now - self._link_free < self.PIECE / self.rate
            self._link_free = (self._link_free if on_time else now) + size / self.rate
            done = self._link_free
        time.sleep(max(0.0, done - time.monotonic()))

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# The keys the tests press: the DevTools protocol's key, code and virtual key code with the text
# the key types, and W3C WebDriver's code point for the key.
KEYS = {
    'Enter': ('Enter', 13, '\r', '\ue007'), 'Tab': ('Tab', 9, None, '\ue004'),
    'Escape': ('Escape', 27, None, '\ue00c'), 'Backspace': ('Backspace', 8, None, '\ue003'),
    'Down': ('ArrowDown', 40, None, '\ue015'), 'Home': ('Home', 36, None, '\ue011'),
    'End': ('End', 35, None, '\ue010'),
}
ALT, CTRL, SHIFT = 1, 2, 8
# W3C WebDriver's modifier keys, in the order they are pressed.
MODIFIERS = ((CTRL, '\ue009'), (ALT, '\ue00a'), (SHIFT, '\ue008'))
SHADOW = "document.querySelector('#qt-shadow-container').shadowRoot"
MESSAGE = SHADOW + ".querySelector('textarea[id$=\"QMessageBox.qt_msgbox_label\"]')"


# The form's fields, as the accessible mirror names them.
FIELD = SHADOW + ".getElementById('QApplication.frmMain.centralwidget.{}')"
# The elements in the mirror that text put in as HTML would make: any element inside a widget's
# element, and bold type anywhere (the window's own decorations have pictures but no bold type).
MADE_FROM_TEXT = SHADOW + (".querySelectorAll('[id^=\"QApplication.\"] *, b')")
BUSY = "document.getElementById('screen')?.hasAttribute('aria-busy')"
SHOWN = ("!!document.querySelector('#qt-shadow-container')?.shadowRoot"
         "?.querySelector('.qt-window canvas')")

# Stands in for the File System Access picker: hands the page the handle of the file the test
# named last (window.pickerStandIn.next) in the browser's private file system, or cancels when it
# named none; notes the kinds of file the page asked for.
PICKER_STAND_IN = """
window.pickerStandIn = { next: null, asked: [] };
window.showOpenFilePicker = async (options) => {
    window.pickerStandIn.asked.push(JSON.parse(JSON.stringify(options)));
    const name = window.pickerStandIn.next;
    window.pickerStandIn.next = null;
    if (name === null) {
        throw new DOMException('The user aborted a request.', 'AbortError');
    }
    const root = await navigator.storage.getDirectory();
    return [await root.getFileHandle(name)];
};
"""

# Stands in for the dialog of an <input type=file>, which headless Firefox and WebKit's automation
# both cancel the moment it would show: the input that would show it is noted
# (window.chooserStandIn.input) and nothing shows, and the test chooses the file through the
# driver (WebDriver's way of setting an input's files), which hands the page the file as the
# dialog would. Chromium's own dialog is taken over by its DevTools protocol instead.
CHOOSER_STAND_IN = """
(() => {
    window.chooserStandIn = { input: null };
    for (const name of ['click', 'showPicker']) {
        const shows = HTMLInputElement.prototype[name];
        if (typeof shows !== 'function') {
            continue;
        }
        HTMLInputElement.prototype[name] = function (...args) {
            if (this.type !== 'file') {
                return shows.apply(this, args);
            }
            window.chooserStandIn.input = this;
        };
    }
})();
"""

# The fault the tests of text with markup must catch (DUNMARROW_TEST_TEXT_AS_HTML=1): the text
# given to any element is taken as HTML.
TEXT_AS_HTML = """
(() => {
    const text = Object.getOwnPropertyDescriptor(Node.prototype, 'textContent');
    const html = Object.getOwnPropertyDescriptor(Element.prototype, 'innerHTML');
    Object.defineProperty(Node.prototype, 'textContent', {
        configurable: true,
        get: text.get,
        set(value) {
            (this instanceof Element ? html : text).set.call(this, value);
        },
    });
})();
"""

# Drops files made in the page ([name, base64 of the bytes] for each) onto the middle of the
# window, as the page's own script could: a DataTransfer holding them, in the drag events a drop
# sends.
DROP_MADE = """(files) => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    const target = document.elementFromPoint(x, y);
    const transfer = new DataTransfer();
    for (const [name, data] of files) {
        const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], name, { type: 'application/octet-stream' }));
    }
    window.fileWorkDone = 0;
    for (const type of ['dragenter', 'dragover', 'drop']) {
        target.dispatchEvent(new DragEvent(type, {
            bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y,
            dataTransfer: transfer,
        }));
    }
}"""

# The times from navigation to the window's first frame of each page of the run, in seconds.
FIRST_PAINTS = []


class Page:
    """The editor's page as a fresh profile shows it, with the keyboard, the file chooser and
    Save's downloads, in the engine a subclass drives. files: 'chooser' (the browsers without
    the File System Access API), 'picker' (Chromium's own picker) or 'stand-in' (the picker
    stood in for); the last two in Chromium only. before: scripts that run in the page before
    its own, where the engine can run them (before_the_page). show: False when the page is
    not expected to show the editor's window."""

    engine = None
    before_the_page = True

    def __init__(self, server, work, files='chooser', flags=(), size=(1024, 768), before=(),
                 show=True):
        self.server = server
        self.downloads = os.path.join(work, 'downloads')
        os.makedirs(self.downloads)
        scripts = list(before)
        if os.environ.get('DUNMARROW_TEST_TEXT_AS_HTML') == '1':
            scripts.append(TEXT_AS_HTML)
        self.browser = None
        try:
            self.start(os.path.join(work, 'profile'), files, flags, size, scripts, show)
        except BaseException:
            if self.browser is not None:
                self.close()
            raise

    def start(self, profile, files, flags, size, scripts, show):
        self.launch(profile, files, flags, size)
        self.started = time.monotonic()
        self.navigate(self.server.origin + '/index.html', scripts)
        if not show:
            self.wait_for("document.readyState == 'complete'", 30)
            return
        self.wait_for(SHOWN, 30)
        self.shown_after = time.monotonic() - self.started
        FIRST_PAINTS.append(self.shown_after)
        self.evaluate(SHADOW + ".querySelector('button.hidden-visually-read-by-screen-reader')"
                      ".click()")
        self.wait_for('!!' + FIELD.format('txtName'))
        self.count_file_work()

    # What each engine does its own way.
    def launch(self, profile, files, flags, size):
        """Starts the browser with a profile of its own, its page SIZE pixels wide and high."""
        raise NotImplementedError

    def navigate(self, url, scripts):
        """Goes to URL, the SCRIPTS run in the page before its own where the engine can."""
        raise NotImplementedError

    def evaluate(self, expression, wait=False):
        """The value of a JavaScript expression in the page (the value of its promise: WAIT)."""
        raise NotImplementedError

    def key(self, name, modifiers=0):
        """A key pressed and let go, with the MODIFIERS held."""
        raise NotImplementedError

    def choose(self, path):
        """The file chosen in the chooser that Open has shown."""
        raise NotImplementedError

    def downloaded(self, name, timeout=10):
        """The bytes of the file of that name, once its download has ended."""
        raise NotImplementedError

    def screenshot(self, path):
        """A PNG of the page, once the window has drawn what it has to draw."""
        # Qt draws the window in the page's animation frames.
        self.evaluate('new Promise((drawn) => requestAnimationFrame(() =>'
                      ' requestAnimationFrame(drawn)))', wait=True)
        self.capture(path)

    def capture(self, path):
        """A PNG of the page as it is now."""
        raise NotImplementedError

    def storage_used(self):
        """The bytes the browser keeps for the page's origin; None where it does not say."""
        return self.evaluate('navigator.storage?.estimate().then((e) => e.usage) ?? null',
                             wait=True)

    def close(self):
        self.browser.close()

    # What a player does, the same in every engine.
    def wait_for(self, expression, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.02)
        raise AssertionError('never true: ' + expression)

    def wait_until_idle(self):
        """Until the editor has had the browser's last answer about a file and gone on."""
        self.wait_for('!' + BUSY, 20)

    def wait_until_file_work_done(self):
        """Until the editor has done file work since the count was last reset (as drop() does),
        and gone on."""
        self.wait_for('window.fileWorkDone > 0 && !' + BUSY, 20)

    def count_file_work(self):
        """Counts, from now on, the times the editor goes back to its events after waiting for
        a file (window.fileWorkDone)."""
        self.evaluate("""(() => {
            window.fileWorkDone = 0;
            const screen = document.getElementById('screen');
            new MutationObserver(() => {
                if (!screen.hasAttribute('aria-busy')) {
                    window.fileWorkDone++;
                }
            }).observe(screen, { attributes: true, attributeFilter: ['aria-busy'] });
        })()""")

    def type(self, text):
        for letter in text:
            self.key(letter)

    def retype(self, text):
        """Replaces the text of the field that has the focus."""
        self.key('a', CTRL)
        self.type(text)

    def field(self, name):
        """The text a field shows."""
        return self.evaluate(FIELD.format(name) + '.value')

    def mirrored(self, element_id):
        """The text of a widget's element in the accessible mirror, as a screen reader reads it."""
        return self.evaluate(SHADOW + f".getElementById({element_id!r}).textContent")

    def made_from_text(self):
        """The elements that text has made in the mirror, by tag name: none, when text stays
        text."""
        return self.evaluate(f"[...{MADE_FROM_TEXT}].map((e) => e.tagName)")

    def menu(self, letter, downs):
        """Alt+letter opens the menu; the entry is reached with the arrow keys and Enter (the
        entry's own letter is not always taken in the page: see docs/web.md)."""
        self.key(letter, ALT)
        for _ in range(downs):
            self.key('Down')
        self.key('Enter')

    def open(self, path):
        """File > Open a Character, the file chosen in the browser's chooser."""
        self.menu('f', 0)
        self.choose(path)
        self.wait_until_idle()

    def drop_made(self, *files):
        """Files made in the page from (name, bytes) dropped onto the middle of the window."""
        made = [[name, base64.b64encode(data).decode()] for name, data in files]
        self.evaluate(f'({DROP_MADE})({json.dumps(made)})')

    def save(self):
        self.menu('f', 1)
        self.wait_until_idle()

    # The browser's private file system, where the stood-in picker finds its files.
    def put(self, name, data):
        self.evaluate(f"""(async () => {{
            const root = await navigator.storage.getDirectory();
            const file = await root.getFileHandle({name!r}, {{ create: true }});
            const writer = await file.createWritable();
            await writer.write(Uint8Array.from(atob({base64.b64encode(data).decode()!r}),
                                               (c) => c.charCodeAt(0)));
            await writer.close();
        }})()""", wait=True)

    def stored(self, name):
        """The bytes of the file of that name, or None when there is none."""
        text = self.evaluate(f"""(async () => {{
            const root = await navigator.storage.getDirectory();
            let file;
            try {{
                file = await (await root.getFileHandle({name!r})).getFile();
            }} catch (error) {{
                return null;
            }}
            const bytes = new Uint8Array(await file.arrayBuffer());
            return btoa(String.fromCharCode(...bytes));
        }})()""", wait=True)
        return None if text is None else base64.b64decode(text)

    def remove(self, name):
        self.evaluate(f"(async () => (await navigator.storage.getDirectory())"
                      f".removeEntry({name!r}))()", wait=True)

    def message(self):
        """The text of the message box that shows, once it shows; the box is then closed with
        Enter."""
        self.wait_for('!!' + MESSAGE)
        text = self.evaluate(MESSAGE + '.value')
        self.key('Enter')
        self.wait_for('!' + MESSAGE)
        self.wait_until_idle()
        return text

    def says_nothing(self):
        """No message box shows, with the editor idle."""
        self.wait_until_idle()
        return self.evaluate('!' + MESSAGE)


class Browsers:
    """The browsers of one engine's run. Each is started when a page first needs it, with a
    profile of its own, and kept for the pages after it, each of which is made in a context of
    its own (its storage, caches, permissions and downloads apart from the others'): starting
    Firefox with a fresh profile takes seconds. One that has ended is started again for the next
    page."""

    def __init__(self):
        self.running = {}
        self.folder = None

    def get(self, key, start):
        """The browser of KEY, made by START(profile) where none runs."""
        browser = self.running.get(key)
        if browser is not None and not browser.running():
            self.running.pop(key).close()
            browser = None
        if browser is None:
            if self.folder is None:
                self.folder = tempfile.mkdtemp(prefix='dunmarrow-browsers.')
            browser = start(os.path.join(tempfile.mkdtemp(dir=self.folder), 'profile'))
            self.running[key] = browser
        return browser

    def close(self):
        for browser in self.running.values():
            browser.close()
        self.running.clear()
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None


BROWSERS = Browsers()


class ChromiumPage(Page):
    """Debian's Chromium, headless, over the DevTools protocol (cdp.py), one browser for each
    command line; flags: more of its command line."""

    engine = 'chromium'

    def launch(self, profile, files, flags, size):
        # WebAssembly runs on V8's baseline compiler alone (Liftoff): recompiling the program's
        # hot functions with the optimizing one took a quarter of the run's CPU time, again in
        # every fresh page, and nothing the tests check depends on it. tests/web/bench.py, which
        # measures the first paint a player sees, leaves V8 both.
        flags = ('--js-flags=--liftoff-only', *flags)
        if files == 'chooser':
            flags += ('--disable-blink-features=FileSystemAccessLocal',)
        self.browser = BROWSERS.get(('chromium', flags),
                                    lambda profile: Browser(CHROMIUM, profile, flags))
        b = self.browser
        self.browser_context, self.session = b.new_context_page()
        self.send('Runtime.enable')
        self.send('Emulation.setDeviceMetricsOverride',
                  {'width': size[0], 'height': size[1], 'deviceScaleFactor': 1, 'mobile': False})
        self.send('Page.setInterceptFileChooserDialog', {'enabled': True})
        if files == 'stand-in':
            self.send('Page.addScriptToEvaluateOnNewDocument', {'source': PICKER_STAND_IN})
        b.send('Browser.setDownloadBehavior',
               {'behavior': 'allow', 'downloadPath': self.downloads, 'eventsEnabled': True,
                'browserContextId': self.browser_context})

    def navigate(self, url, scripts):
        for script in scripts:
            self.send('Page.addScriptToEvaluateOnNewDocument', {'source': script})
        self.send('Page.navigate', {'url': url})

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def evaluate(self, expression, wait=False):
        result = self.send('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                                'awaitPromise': wait})
        if 'exceptionDetails' in result:
            raise AssertionError(result['exceptionDetails'])
        return result['result'].get('value')

    def key(self, name, modifiers=0):
        if name in KEYS:
            code, vk, text, _ = KEYS[name]
            key = code if name in ('Down',) else name
        elif not name.isascii() or not name.isalnum():
            # A letter of another script or a sign (<, &, ...): its text alone, as a keyboard
            # layout that has no key of its own for it gives it.
            key, code, vk, text = name, '', 0, name
        else:
            key = name
            code = ('Key' + name.upper()) if name.isalpha() else ('Digit' + name)
            vk = ord(name.upper())
            text = name
        down = {'type': 'keyDown', 'key': key, 'code': code, 'windowsVirtualKeyCode': vk,
                'modifiers': modifiers}
        if text and not modifiers & (ALT | CTRL):
            down['text'] = text
        # The editor takes each key before the browser answers.
        self.send('Input.dispatchKeyEvent', down)
        self.send('Input.dispatchKeyEvent', {'type': 'keyUp', 'key': key, 'code': code,
                                             'windowsVirtualKeyCode': vk, 'modifiers': modifiers})

    def choose(self, path):
        chooser = self.browser.next_event('Page.fileChooserOpened', 10, self.session)
        self.send('DOM.setFileInputFiles',
                  {'files': [path], 'backendNodeId': chooser['params']['backendNodeId']})

    def pick(self, name):
        """File > Open a Character, the file of that name in the browser's private file system
        chosen in the (stood-in) picker."""
        self.evaluate(f'window.pickerStandIn.next = {name!r}')
        self.menu('f', 0)
        self.wait_until_idle()

    def drop(self, *paths):
        """Files on disk dragged onto the middle of the window and dropped there."""
        box = self.evaluate("JSON.stringify(document.getElementById('screen')"
                            ".getBoundingClientRect())")
        box = json.loads(box)
        x, y = box['x'] + box['width'] / 2, box['y'] + box['height'] / 2
        self.evaluate('window.fileWorkDone = 0')
        data = {'items': [], 'files': list(paths), 'dragOperationsMask': 1}
        for kind in ('dragEnter', 'dragOver', 'drop'):
            self.send('Input.dispatchDragEvent', {'type': kind, 'x': x, 'y': y, 'data': data})

    def downloaded(self, name, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            event = self.browser.next_event('Browser.downloadProgress', deadline - time.monotonic())
            if event['params']['state'] == 'completed':
                break
        with open(os.path.join(self.downloads, name), 'rb') as f:
            return f.read()

    def capture(self, path):
        data = self.send('Page.captureScreenshot', {'format': 'png'})['data']
        with open(path, 'wb') as f:
            f.write(base64.b64decode(data))

    def storage_used(self):
        return self.send('Storage.getUsageAndQuota', {'origin': self.server.origin})['usage']

    def close(self):
        # A browser that has ended takes its contexts with it.
        if getattr(self, 'browser_context', None) is not None and self.browser.running():
            self.browser.close_context(self.browser_context)


class WebDriverPage(Page):
    """What the engines driven by W3C WebDriver share: the keys as WebDriver's key actions, and
    the file input's dialog stood in for (CHOOSER_STAND_IN), its file set by the driver."""

    def key(self, name, modifiers=0):
        value = KEYS[name][3] if name in KEYS else name
        held = [key for bit, key in MODIFIERS if modifiers & bit]
        self.perform([{'type': 'keyDown', 'value': key} for key in held] +
                     [{'type': 'keyDown', 'value': value}, {'type': 'keyUp', 'value': value}] +
                     [{'type': 'keyUp', 'value': key} for key in reversed(held)])

    def perform(self, actions):
        """WebDriver's key actions, in order, each done before the next."""
        raise NotImplementedError

    def choose(self, path):
        self.wait_for('window.chooserStandIn.input !== null')
        self.set_files(path)
        self.evaluate('window.chooserStandIn.input = null')

    def set_files(self, path):
        """The file of PATH chosen for window.chooserStandIn.input, by the driver."""
        raise NotImplementedError


class FirefoxPage(WebDriverPage):
    """Debian's Firefox ESR, headless, over WebDriver BiDi (bidi.py), one browser for the run."""

    engine = 'firefox'

    @staticmethod
    def start_browser(profile):
        browser = Firefox(FIREFOX, profile, os.path.dirname(profile))
        browser.send('session.subscribe', {'events': ['browsingContext.downloadEnd']})
        return browser

    def launch(self, profile, files, flags, size):
        assert files == 'chooser' and not flags, 'the page in Firefox has the chooser alone'
        self.browser = BROWSERS.get('firefox', self.start_browser)
        self.user_context, self.context = self.browser.new_context_page(self.downloads)
        self.browser.send('browsingContext.setViewport', {
            'context': self.context, 'viewport': {'width': size[0], 'height': size[1]},
            'devicePixelRatio': 1})

    def navigate(self, url, scripts):
        for script in [CHOOSER_STAND_IN, *scripts]:
            self.browser.send('script.addPreloadScript',
                              {'functionDeclaration': f'() => {{ {script} }}',
                               'contexts': [self.context]})
        self.browser.send('browsingContext.navigate',
                          {'context': self.context, 'url': url, 'wait': 'none'})

    def evaluate(self, expression, wait=False, ownership='none'):
        result = self.browser.send('script.evaluate', {
            'expression': expression, 'target': {'context': self.context},
            'awaitPromise': wait, 'resultOwnership': ownership})
        if result['type'] == 'exception':
            raise AssertionError(result['exceptionDetails'])
        return result['result'] if ownership != 'none' else value(result['result'])

    def perform(self, actions):
        self.browser.send('input.performActions', {'context': self.context, 'actions': [
            {'type': 'key', 'id': 'keyboard', 'actions': actions}]})

    def set_files(self, path):
        node = self.evaluate('window.chooserStandIn.input', ownership='root')
        self.browser.send('input.setFiles', {'context': self.context,
                                             'element': {'sharedId': node['sharedId']},
                                             'files': [path]})

    def downloaded(self, name, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            event = self.browser.next_event('browsingContext.downloadEnd',
                                            deadline - time.monotonic(), self.context)
            if event['status'] == 'complete':
                break
        with open(os.path.join(self.downloads, name), 'rb') as f:
            return f.read()

    def capture(self, path):
        data = self.browser.send('browsingContext.captureScreenshot',
                                 {'context': self.context})['data']
        with open(path, 'wb') as f:
            f.write(base64.b64decode(data))

    def close(self):
        # A browser that has ended takes its contexts with it.
        if getattr(self, 'user_context', None) is not None and self.browser.running():
            self.browser.close_context(self.user_context)


class WebKitPage(WebDriverPage):
    """Debian's WebKitGTK: MiniBrowser over W3C WebDriver (webdriver.py), on an X display of its
    own. WebDriver runs no script in a page before the page's own: the scripts run once the
    page has loaded, before the editor is used."""

    engine = 'webkit'
    before_the_page = False

    def launch(self, profile, files, flags, size):
        assert files == 'chooser' and not flags, 'the page in WebKit has the chooser alone'
        self.browser = WebKit(WEBKIT_DRIVER, MINIBROWSER, profile, self.downloads)
        # The window is made as large as the page should be, plus the browser's own parts. The
        # window takes a new size a while after it was asked for: it is asked again only when
        # the size it took still leaves the page otherwise.
        asked = None
        deadline = time.monotonic() + 15
        while True:
            width, height, inner_width, inner_height = self.evaluate(
                '[outerWidth, outerHeight, innerWidth, innerHeight]')
            if [inner_width, inner_height] == list(size):
                return
            if time.monotonic() > deadline:
                raise AssertionError(f'the page is {inner_width}x{inner_height} pixels, not '
                                     f'{size[0]}x{size[1]}')
            wanted = (width + size[0] - inner_width, height + size[1] - inner_height)
            if wanted != asked:
                asked = wanted
                self.browser.command('POST', '/window/rect',
                                     {'width': wanted[0], 'height': wanted[1]})
            time.sleep(0.05)

    def navigate(self, url, scripts):
        self.browser.command('POST', '/url', {'url': url})
        for script in [CHOOSER_STAND_IN, *scripts]:
            self.evaluate(f'(() => {{ {script} }})()')

    def evaluate(self, expression, wait=False):
        try:
            return self.browser.execute(f'return ({expression}\n);', wait=wait)
        except WebDriverError as error:
            raise AssertionError(str(error)) from None

    def perform(self, actions):
        self.browser.command('POST', '/actions', {'actions': [
            {'type': 'key', 'id': 'keyboard', 'actions': actions}]})

    def set_files(self, path):
        element = self.evaluate('window.chooserStandIn.input')[ELEMENT]
        self.browser.command('POST', f'/element/{element}/value', {'text': path})

    def downloaded(self, name, timeout=10):
        # WebKit writes a download to a file of its own and gives it its name once it has ended.
        path = os.path.join(self.downloads, name)
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise TimeoutError(f'no download of {name}: {os.listdir(self.downloads)}')
            time.sleep(0.02)
        with open(path, 'rb') as f:
            return f.read()

    def capture(self, path):
        with open(path, 'wb') as f:
            f.write(base64.b64decode(self.browser.command('GET', '/screenshot')))


PAGES = {page.engine: page for page in (ChromiumPage, FirefoxPage, WebKitPage)}


# Why a test runs in Chromium alone.
PICKER = "the File System Access picker is Chromium's alone"
DESKTOP_DRAG = "a drag of files from the desktop is made through Chromium's DevTools protocol"


def only_in(engine, why):
    """Marks a test of what one engine alone offers: in the others it is skipped, saying WHY."""
    def mark(test):
        test.only_in = (engine, why)
        return test
    return mark


class PageTest(unittest.TestCase):
    def setUp(self):
        only = getattr(getattr(self, self._testMethodName), 'only_in', None)
        if only is not None and only[0] != ENGINE:
            self.skipTest(only[1])
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.server = Server(SITE)
        self.addCleanup(self.server.close)
        self._page = None
        self.addCleanup(self.close_page)
        self.files = os.path.join(self.work, 'files')
        os.makedirs(self.files)

    @property
    def page(self):
        """The page the test plays in: the one fresh_page made last, or, until it makes one,
        the page as a player first sees it with the file chooser (a test that starts with a page
        of its own does not wait for this one first)."""
        if self._page is None:
            self.fresh_page()
        return self._page

    def fresh_page(self, files='chooser', flags=(), size=(1024, 768), before=(), show=True):
        """The page as a player first sees it, in a browser context of its own (its window SIZE
        pixels wide and high): the focus in Name."""
        self.close_page()
        self._page = PAGES[ENGINE](self.server, tempfile.mkdtemp(dir=self.work), files, flags,
                                   size, before, show)

    def close_page(self):
        if self._page is not None:
            self._page.close()
            self._page = None

    def shoot(self, name):
        """A screenshot of the page as NAME-ENGINE.png in the folder DUNMARROW_TEST_SCREENSHOTS
        names, where it names one, for a person to look at."""
        folder = os.environ.get('DUNMARROW_TEST_SCREENSHOTS')
        if folder:
            os.makedirs(folder, exist_ok=True)
            self.page.screenshot(os.path.join(folder, f'{name}-{ENGINE}.png'))

    def needs(self, engine, why):
        """Skips the rest of the test (or of the subtest) where ENGINE does not run it."""
        if ENGINE != engine:
            self.skipTest(why)

    def fixture(self, name, data):
        path = os.path.join(self.files, name)
        with open(path, 'wb') as f:
            f.write(data)
        return path

    def edit_name_and_gold(self):
        """From the form's first field, Name, as a player would: a new name, in which the field
        takes no letter a character file cannot store (an omega), then Gold, two fields on."""
        self.page.retype('Zed\u03a9')
        self.page.key('Tab')
        self.page.key('Tab')
        self.page.retype('4242')

    @staticmethod
    def with_name_and_gold(original, game):
        expected = bytearray(original)
        put(expected, game, 'name', b'Zed\0')
        put(expected, game, 'gold', 4242)
        return bytes(expected)

    def test_open_edit_save_each_game(self):
        # The name field holds bytes after its end that only a longer name would overwrite,
        # and the file goes on beyond the record: neither may change. In place where the
        # browser keeps the file's handle; as a download under the same name where it does not.
        for files in ('stand-in', 'chooser'):
            for game in (1, 2):
                with self.subTest(files=files, game=game):
                    if files == 'stand-in':
                        self.needs('chromium', PICKER)
                    self.fresh_page(files)
                    name = hero(game)
                    original = character(game, b'Heroine\0JUNK', 1000, b'\xAAtail')
                    if files == 'stand-in':
                        self.page.put(name, original)
                        self.page.pick(name)
                    else:
                        self.page.open(self.fixture(name, original))
                        self.shoot(f'open-{name}')
                    self.edit_name_and_gold()
                    self.page.save()
                    self.assertTrue(self.page.says_nothing())
                    expected = self.with_name_and_gold(original, game)
                    if files == 'stand-in':
                        self.assertEqual(self.page.stored(name), expected)
                        # Nothing was handed over as a download.
                        self.assertTrue(
                            self.page.evaluate("document.getElementById('note').hidden"))
                    else:
                        self.assertEqual(self.page.downloaded(name), expected)

    @only_in('chromium', PICKER)
    def test_the_picker_offers_the_two_kinds_of_character_file(self):
        self.fresh_page('stand-in')
        self.page.menu('f', 0)
        self.assertTrue(self.page.says_nothing())
        self.assertEqual(self.page.evaluate('window.pickerStandIn.asked'), [{
            'types': [
                {'description': 'Dunmarrow 1 (*.tpw)',
                 'accept': {'application/octet-stream': ['.tpw']}},
                {'description': 'Dunmarrow 2 (*.tw)',
                 'accept': {'application/octet-stream': ['.tw']}},
            ],
            'multiple': False,
        }])

    @only_in('chromium', PICKER)
    def test_save_in_place_writes_into_the_file_as_it_is_by_then(self):
        # The file is read again at Save: a file gone or cut short is not written, with the
        # desktop's message, and the edits stay to be saved once the file is back; bytes beyond
        # the record changed meanwhile are kept as they now are.
        original = character(1, b'Heroine', 1000, b'old tail')
        size = GAMES['1']['size']
        not_saved = 'The character could not be saved to "hero.tpw": '
        cases = [
            # (what happens to the file after Open, what Save says, the file after Save)
            ('removed', None,
             not_saved + 'the file could not be opened: No such file or directory.\n\n'
                         'The file was not changed.', None),
            ('cut short', original[:10],
             not_saved + f'the file is too short to hold a character (10 of {size} bytes).\n\n'
                         'The file was not changed.', original[:10]),
            ('changed beyond the record', original[:size] + b'new tail', None,
             self.with_name_and_gold(original[:size] + b'new tail', 1)),
        ]
        for change, changed, said, after in cases:
            with self.subTest(change=change):
                self.fresh_page('stand-in')
                self.page.put('hero.tpw', original)
                self.page.pick('hero.tpw')
                self.edit_name_and_gold()
                if changed is None:
                    self.page.remove('hero.tpw')
                else:
                    self.page.put('hero.tpw', changed)
                self.page.save()
                if said is None:
                    self.assertTrue(self.page.says_nothing())
                else:
                    self.assertEqual(self.page.message(), said)
                self.assertEqual(self.page.stored('hero.tpw'), after)
                if said is not None:
                    self.page.put('hero.tpw', original)
                    self.page.save()
                    self.assertTrue(self.page.says_nothing())
                    self.assertEqual(self.page.stored('hero.tpw'),
                                     self.with_name_and_gold(original, 1))

    @only_in('chromium', DESKTOP_DRAG)
    def test_a_dropped_file_opens_as_if_chosen(self):
        # A file dragged from the desktop onto the window: saved as a download where the
        # browser keeps no handle; where it keeps one, Save asks leave to write into the file,
        # and a player who refuses it gets a failed Save, the file as it was and the edits kept.
        original = character(2, b'Heroine', 1000)
        path = self.fixture('hero.tw', original)
        self.page.drop(path)
        self.page.wait_until_file_work_done()
        self.edit_name_and_gold()
        self.page.save()
        self.assertEqual(self.page.downloaded('hero.tw'), self.with_name_and_gold(original, 2))

        self.fresh_page('picker', ['--deny-permission-prompts'])
        self.page.drop(path)
        self.page.wait_until_file_work_done()
        self.edit_name_and_gold()
        self.page.save()
        self.assertEqual(self.page.message(),
                         'The character could not be saved to "hero.tw": the file could not be '
                         'opened: the browser was not given leave to write to it.\n\n'
                         'The file was not changed.')
        with open(path, 'rb') as f:
            self.assertEqual(f.read(), original)
        # The edits are still there: with leave refused again, Save says so again.
        self.page.save()
        self.assertTrue(self.page.message().startswith('The character could not be saved'))

    @only_in('chromium', DESKTOP_DRAG)
    def test_a_drop_of_anything_but_one_file_opens_nothing(self):
        first = character(1, b'First', 1)
        self.page.open(self.fixture('first.tpw', first))
        folder = os.path.join(self.files, 'folder.tpw')
        os.makedirs(folder)
        cases = [
            ('two files', [self.fixture('a.tpw', character(1, b'A', 2)),
                           self.fixture('b.tpw', character(1, b'B', 3))]),
            ('a folder', [folder]),
        ]
        for what, paths in cases:
            with self.subTest(what=what):
                self.page.drop(*paths)
                self.assertTrue(self.page.says_nothing())
        # Save still writes the first file's character, under its name.
        self.page.save()
        self.assertEqual(self.page.downloaded('first.tpw'), first)

    def test_a_drop_made_in_the_page_opens_one_file_alone(self):
        # Drag events whose DataTransfer holds files made in the page, as every engine lets a
        # script send them: one file opens as if chosen, and Save hands it over as a download
        # (the page has no handle of it); a drop of two files then opens neither, and Save
        # writes the first file's character, under its name, with only the edited bytes changed.
        first = character(1, b'First', 1000, b'\xAAtail')
        self.page.drop_made(('first.tpw', first))
        self.page.wait_until_file_work_done()
        self.assertEqual(self.page.mirrored('QApplication.frmMain.centralwidget.txtName'), 'First')
        self.page.drop_made(('a.tpw', character(1, b'A', 2)), ('b.tpw', character(1, b'B', 3)))
        self.assertTrue(self.page.says_nothing())
        self.edit_name_and_gold()
        self.page.save()
        self.assertEqual(self.page.downloaded('first.tpw'), self.with_name_and_gold(first, 1))

    def test_a_browser_without_webassembly_is_told_so(self):
        # Every engine here runs WebAssembly: the page's window is made to lack it before the
        # page's own scripts run.
        if not PAGES[ENGINE].before_the_page:
            self.skipTest(f'{ENGINE} runs no script of the test before the page\'s own')
        self.fresh_page(before=['delete globalThis.WebAssembly;'], show=False)
        said = self.page.evaluate("[typeof WebAssembly, document.getElementById('note').hidden,"
                                  " document.getElementById('note').textContent]")
        self.assertEqual(said, ['undefined', False,
                                'The editor needs WebAssembly, which this browser does not run.'])

    def test_save_refuses_what_the_file_cannot_hold(self):
        cases = [
            # (the game, the field's place in the Tab order from Name, the text typed, the
            # message's first paragraph). Points are signed 16-bit numbers, gold a signed 32-bit
            # number; a uses count is a number from 0 to 255, after the name, the five numbers,
            # the eight item lists and the two spell point fields.
            (1, 3, '-40000', 'The character was not saved: Hit Points (Max) is below the '
                             'smallest value it can hold (-32768).'),
            (1, 2, '-3000000000', 'The character was not saved: Gold is below the smallest '
                                  'value it can hold (-2147483648).'),
            (2, 17, 'many', 'The character was not saved: Uses of Item #3 is not a number.'),
        ]
        for game, moves, text, said in cases:
            with self.subTest(text=text):
                self.fresh_page()
                self.page.open(self.fixture(hero(game), character(game, b'Hero', 1000)))
                for _ in range(moves):
                    self.page.key('Tab')
                self.page.retype(text)
                self.page.save()
                self.assertEqual(self.page.message(),
                                 said + '\n\nThe file was not changed.')
                # Nothing was handed over as a download.
                self.assertTrue(self.page.evaluate("document.getElementById('note').hidden"))

    def test_failed_open_changes_nothing(self):
        hero = self.fixture('hero.tpw', character(1, b'Hero', 1000))
        self.page.open(hero)
        self.page.key('Tab')
        self.page.key('Tab')
        self.page.retype('77')
        cases = [
            # A file too short for a character: the load failure's message.
            ('short.tpw', b'Hero\0', 'There was an error loading this character.'),
            # A file of neither game: nothing is loaded and nothing said.
            ('notes.txt', character(1, b'Other', 5), None),
        ]
        for name, data, said in cases:
            with self.subTest(name=name):
                self.page.open(self.fixture(name, data))
                if said is None:
                    self.assertTrue(self.page.says_nothing())
                else:
                    text = self.page.message()
                    self.assertTrue(text.startswith(said), text)
        # Save still writes the character shown, with its edit, under the first file's name.
        self.page.save()
        expected = bytearray(character(1, b'Hero', 77))
        self.assertEqual(self.page.downloaded('hero.tpw'), bytes(expected))

    # Text with markup in it, as a screen reader's mirror of the window gets it: it must stay the
    # text shown, make no element and fetch nothing (a picture's src names a path of the server).
    def assert_text_stayed_text(self, element_id, shown, pictures):
        self.assertEqual(self.page.mirrored(element_id), shown)
        self.assertEqual(self.page.made_from_text(), [])
        self.assertEqual([p for p in self.server.paths if p in pictures], [])

    def test_a_name_with_markup_from_a_file_stays_text(self):
        # The name field holds 14 bytes, each the letter of the same code.
        names = [b'<img src=n1>', b'<b>"&amp;"</b>', b"'&lt;' &x<i>"]
        for name in names:
            with self.subTest(name=name):
                self.page.open(self.fixture('hero.tpw', character(1, name, 1000)))
                self.assert_text_stayed_text('QApplication.frmMain.centralwidget.txtName',
                                             name.decode('ascii'), ['/n1'])

    def test_a_file_name_with_markup_stays_text_in_a_message(self):
        # A file too short to load: the load failure's details quote its name (Qt's mirror
        # shows the box's text, and the details' widget without its text).
        short = '<b>"&amp;" <img src=f1 onerror=alert(1)>.tpw'
        self.page.open(self.fixture(short, b'Hero\0'))
        self.page.wait_for('!!' + MESSAGE)
        self.page.evaluate(SHADOW + ".getElementById("
                           "'QApplication.QMessageBox.QPushButton').click()")
        self.page.wait_for('!!' + SHADOW + ".getElementById("
                           "'QApplication.QMessageBox.QMessageBoxDetailsText.QTextEdit')")
        self.assert_text_stayed_text(
            'QApplication.QMessageBox.qt_msgbox_label',
            "There was an error loading this character.  If you'd like it fixed, E-Mail your "
            f"character file to {PRODUCT.support}, and we'll fix it right away.",
            ['/f1'])
        self.page.message()

        # A file gone before Save: the failure's text quotes its name.
        with self.subTest(where='a failed Save in place'):
            self.needs('chromium', PICKER)
            self.fresh_page('stand-in')
            gone = '\'&lt;\' <b>&amp; <img src=f2>.tpw'
            self.page.put(gone, character(1, b'Hero', 1000))
            self.page.pick(gone)
            self.page.remove(gone)
            self.page.save()
            self.page.wait_for('!!' + MESSAGE)
            self.assert_text_stayed_text(
                'QApplication.QMessageBox.qt_msgbox_label',
                f'The character could not be saved to "{gone}": the file could not be opened: '
                'No such file or directory.\n\nThe file was not changed.', ['/f1', '/f2'])

    def test_typed_text_with_markup_stays_text(self):
        # Typed into Item #1 (five fields on from Name), where text that names no item stays as
        # typed and Save's refusal quotes it.
        typed = ['<img src=t1>', '<b>"&amp;"</b> & \'&lt;\'']
        for text in typed:
            with self.subTest(text=text):
                self.fresh_page()
                self.page.open(self.fixture('hero.tpw', character(1, b'Hero', 1000)))
                for _ in range(5):
                    self.page.key('Tab')
                self.page.type(text)
                self.assert_text_stayed_text(
                    'QApplication.frmMain.centralwidget.cboItem1.QLineEdit', text, ['/t1'])
                self.page.save()
                self.page.wait_for('!!' + MESSAGE)
                self.assert_text_stayed_text(
                    'QApplication.QMessageBox.qt_msgbox_label',
                    f'The character was not saved: Item #1 names no item ("{text}").\n\n'
                    'The file was not changed.', ['/t1'])

    def test_the_download_line_names_the_file_of_each_save(self):
        # Where Save can only hand the file over as a download, the line above the window says
        # which file each Save downloaded, and what the player has to do with it.
        said = ('The character was downloaded as "{}". To keep it, put the downloaded file (the '
                'browser may have changed its name) in place of your old character file.')
        for name, game in (('first.tpw', 1), ('second.tw', 2)):
            with self.subTest(name=name):
                self.page.open(self.fixture(name, character(game, b'Hero', 1000)))
                self.page.save()
                self.page.downloaded(name)
                self.assertEqual(self.page.evaluate(
                    "[document.getElementById('note').hidden,"
                    " document.getElementById('note').textContent]"), [False, said.format(name)])

    def test_the_licence_line_links_to_what_the_page_owes(self):
        # Below the window, never over it, in a browser window of the common sizes and in one too
        # small for the editor's window (the page then scrolls): links to the editor's licence,
        # the notices of the parts the page holds and the page's source archive, each a file of
        # the site.
        owed = ['LICENSE.txt', 'THIRD-PARTY-NOTICES.txt',
                f'{PRODUCT.package}-{PRODUCT.version}-web-source.tar']
        for size in ((1024, 768), (1366, 657), (640, 480)):
            with self.subTest(size=size):
                self.fresh_page(size=size)
                line = self.page.evaluate("""(() => {
                    const line = document.getElementById('owed').getBoundingClientRect();
                    const frame = %s.querySelector('.qt-window').getBoundingClientRect();
                    return [line.top, line.bottom, line.left, line.right,
                            document.documentElement.scrollHeight, frame.top, frame.bottom];
                })()""" % SHADOW)
                top, bottom, left, right, page_bottom, window_top, window_bottom = line
                # At the foot of the page, across it, one line high; the window above it.
                self.assertEqual((bottom, left), (page_bottom, 0))
                self.assertGreaterEqual(right, size[0])
                self.assertGreater(bottom - top, 10)
                self.assertLessEqual(window_bottom, top)
                self.assertGreaterEqual(window_top, 0)
        said = self.page.evaluate("""(() => {
            const line = document.getElementById('owed');
            return [line.textContent.replace(/\\s+/g, ' '),
                    [...line.querySelectorAll('a')].map((a) => a.getAttribute('href'))];
        })()""")
        self.assertEqual(said, ['Licence and source: licence \u00b7 third-party notices \u00b7 '
                                'source archive', owed])
        for name in owed:
            with self.subTest(name=name):
                self.assertTrue(os.path.isfile(os.path.join(SITE, name)))
                status = self.page.evaluate(
                    f"fetch({name!r}, {{ method: 'HEAD', cache: 'no-store' }})"
                    ".then((r) => r.status)",
                    wait=True)
                self.assertEqual(status, 200)
                self.assertIn('/' + name, self.server.paths)

    @only_in('chromium', PICKER)
    def test_a_cancelled_file_system_picker_opens_nothing(self):
        # With the File System Access API the page shows its picker, which headless Chromium
        # cancels at once: nothing is loaded, nothing said, and Save has nowhere to write.
        self.fresh_page('picker')
        self.assertEqual(self.page.evaluate('typeof showOpenFilePicker'), 'function')
        self.page.menu('f', 0)
        self.assertTrue(self.page.says_nothing())
        self.page.save()
        self.assertTrue(self.page.says_nothing())
        with self.assertRaises(TimeoutError):
            self.page.browser.next_event('Browser.downloadProgress', 3)

    def test_about_says_the_days_until_the_promised_day(self):
        # Chosen by the menu's letters, as a player who knows them would.
        self.page.key('h', ALT)
        self.page.key('a')
        days = (datetime.date(1999, 5, 5) - datetime.date.today()).days
        self.assertTrue(self.page.message().endswith(
            "This version does not yet edit Dunmarrow III characters.  That'll be coming in "
            f"{days} days."))

    def test_exit_closes_the_editor_and_the_page_says_so(self):
        self.page.menu('f', 2)
        self.page.wait_for("document.getElementById('note').textContent =="
                           " 'The editor was closed. Reload the page to start it again.'")
        self.assertFalse(self.page.evaluate("!!document.getElementById('screen')"))
        # The licence line stays.
        self.assertTrue(self.page.evaluate("document.getElementById('owed').textContent"
                                           ".startsWith('Licence and source')"))

    def test_nothing_kept_and_only_the_pages_files_fetched(self):
        # The bytes kept first: Firefox makes the store of the origin's caches when it is asked
        # for their names.
        with self.subTest(what='the bytes kept'):
            used = self.page.storage_used()
            if used is None:
                self.skipTest(f'{ENGINE} does not tell a page the bytes it keeps for it')
            self.assertEqual(used, 0)
        kept = self.page.evaluate(
            "(async () => [localStorage.length, sessionStorage.length, document.cookie,"
            " (await indexedDB.databases()).length, (await caches.keys()).length,"
            " (await navigator.serviceWorker.getRegistrations()).length])()", wait=True)
        self.assertEqual(kept, [0, 0, '', 0, 0, 0])
        own = {'/' + name for name in os.listdir(SITE)}
        self.assertLessEqual(set(self.server.paths), own)

    def test_the_program_arrives_compressed_and_whole(self):
        # Sent as the compressed copy beside it, in an encoding the browser asked for; what the
        # browser has after decoding it is the program, byte for byte.
        program = f'{PRODUCT.package}.wasm'
        page = self.page
        self.assertIn(self.server.encodings.get('/' + program), {'br', 'gzip'})
        # Asked for once: the page's head starts the program's download, and the loader takes
        # that response rather than asking again.
        self.assertEqual(self.server.paths.count('/' + program), 1, self.server.paths)
        with open(os.path.join(SITE, program), 'rb') as f:
            expected = hashlib.sha256(f.read()).hexdigest()
        arrived = page.evaluate(
            f"(async () => {{ const bytes = await (await fetch('{program}')).arrayBuffer();"
            " const digest = await crypto.subtle.digest('SHA-256', bytes);"
            " return [...new Uint8Array(digest)]"
            ".map(b => b.toString(16).padStart(2, '0')).join(''); })()", wait=True)
        self.assertEqual(arrived, expected)

    def test_a_name_of_any_characters_is_drawn(self):
        # The page draws with fonts of its own, cut down to the characters a name can be (their
        # build checks that each is drawn as Qt's whole font draws it): a name of characters
        # from each part of Windows-1252 leaves ink where the same file with an empty name
        # leaves none.
        from PIL import Image, ImageChops
        names = (b'', bytes([0x8C, 0xC6, 0x80, 0xD8, 0x9F, 0xD0, 0xDE, 0xDF, 0xE6, 0x9C, 0x89,
                             0xFF, 0xBE, 0xA7]))  # "ŒÆ€ØŸÐÞßæœ‰ÿ¾§"
        shots = []
        for number, name in enumerate(names):
            self.page.open(self.fixture(f'hero{number}.tpw', character(1, name, 1000)))
            # The screen reader's copy of the field follows the window's own a little later.
            self.page.wait_for(SHADOW + ".getElementById('QApplication.frmMain.centralwidget"
                               f".txtName').textContent === {json.dumps(name.decode('cp1252'))}")
            shot = os.path.join(self.work, f'name{number}.png')
            self.page.screenshot(shot)
            shots.append(Image.open(shot).convert('L'))
        inked = ImageChops.difference(*shots).point(lambda level: 255 if level > 64 else 0)
        # A caret that blinked between the two shots changes a few dozen pixels; fourteen
        # characters drawn, several hundred.
        self.assertGreater(inked.histogram()[255], 200)


def tally(result):
    """The tests of a run that passed, failed and were skipped, by name; a test some of whose
    subtests were skipped passed, when the rest did."""
    def name(test):
        return getattr(test, 'test_case', test).id()

    failed = {name(test) for test, _ in result.failures + result.errors}
    skipped = {test.id() for test, _ in result.skipped if not hasattr(test, 'test_case')}
    return result.testsRun - len(failed | skipped), len(failed), len(skipped - failed)


def main():
    global SITE, ENGINE, GAMES
    args = sys.argv[1:]
    engines = []
    while args and args[0].startswith('--browser'):
        option = args.pop(0)
        engines.append(option.partition('=')[2] or (args.pop(0) if args else ''))
    if not engines:
        engines = [name for name in os.environ.get('BROWSER', '').split(',') if name]
    engines = engines or list(ENGINES)
    if not args or not set(engines) <= set(ENGINES):
        print(__doc__.split('Usage: ')[1], file=sys.stderr)
        sys.exit(2)
    SITE = os.path.abspath(args[0])
    GAMES = format_facts(write_character())
    totals = [0, 0, 0]
    for engine in engines:
        ENGINE = engine
        FIRST_PAINTS.clear()
        print(f'=== The browser tests in {engine}', flush=True)
        started = time.monotonic()
        try:
            result = unittest.main(argv=[sys.argv[0], '-v', *args[1:]], exit=False).result
        finally:
            BROWSERS.close()
        took = time.monotonic() - started
        counts = tally(result)
        totals = [total + count for total, count in zip(totals, counts)]
        print('=== {}: {} passed, {} failed, {} skipped, in {:.0f} s'.format(engine, *counts, took))
        for test, why in result.skipped:
            print(f'    skipped: {test.id().removeprefix(__name__ + ".")}: {why}')
        if FIRST_PAINTS:
            paints = sorted(FIRST_PAINTS)
            print(f'=== {engine}: the window first drawn {paints[len(paints) // 2]:.2f} s after '
                  f'navigation (median of {len(paints)} fresh pages; {paints[0]:.2f} s to '
                  f'{paints[-1]:.2f} s)', flush=True)
    print('browsers: {} passed, {} failed, {} skipped'.format(*totals))
    sys.exit(1 if totals[1] else 0)


if __name__ == '__main__':
    main()
