#!/usr/bin/env python3
"""The editor's page in a real browser: Debian's Chromium, headless, on a server of the built
folder bound to 127.0.0.1, driven with the keyboard as a player drives it.

Files go in through the browser's file picker and come back as downloads: a headless Chromium
answers a File System Access picker (showOpenFilePicker) with nothing, whatever the driver asks
(the picker is aborted), so these runs hide that API (--disable-blink-features=
FileSystemAccessLocal) and the page takes the way of the browsers that lack it: an
<input type=file> whose chooser the DevTools protocol answers, and a download for Save.

A message box's text is read as a screen reader reads it: the page's own "Enable Screen Reader"
button makes Qt mirror every window's widgets as accessible elements, the message among them.

Usage: tests/web/browser_test.py SITE-FOLDER [CHROMIUM]
"""

import base64
import datetime
import functools
import http.server
import os
import shutil
import struct
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402

SITE = None
CHROMIUM = '/usr/bin/chromium'

# The character files' facts: the name starts the record in a field of 15 bytes, ended by a 0
# byte; the numbers are little-endian two's complement.
NAME_FIELD = 15
GAMES = {
    1: {'suffix': 'tpw', 'size': 77, 'experience': 69, 'gold': 73, 'hp_max': 45},
    2: {'suffix': 'tw', 'size': 75, 'experience': 67, 'gold': 71, 'hp_max': 35},
}


def character(game, name, gold, extra=b''):
    """A character file of the game: the name, the gold, everything else 0 bytes, then extra
    bytes beyond the record that no save may touch."""
    facts = GAMES[game]
    data = bytearray(facts['size'])
    data[0:len(name)] = name
    data[facts['gold']:facts['gold'] + 4] = struct.pack('<i', gold)
    return bytes(data) + extra


class Server:
    """A static server of the site that notes every path asked for."""

    def __init__(self, folder):
        self.paths = []
        paths = self.paths

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                paths.append(self.path)

        self.httpd = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(Handler, directory=folder))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.origin = f'http://127.0.0.1:{self.httpd.server_port}'

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


KEYS = {
    'Enter': ('Enter', 13, '\r'), 'Tab': ('Tab', 9, None), 'Escape': ('Escape', 27, None),
    'Backspace': ('Backspace', 8, None), 'Down': ('ArrowDown', 40, None),
    'Home': ('Home', 36, None), 'End': ('End', 35, None),
}
ALT, CTRL, SHIFT = 1, 2, 8
SHADOW = "document.querySelector('#qt-shadow-container').shadowRoot"
MESSAGE = SHADOW + ".querySelector('textarea[id$=\"QMessageBox.qt_msgbox_label\"]')"


class Page:
    """The editor's page in a fresh browser profile, with the keyboard and the file chooser."""

    def __init__(self, server, work, file_system_access=False):
        self.server = server
        self.profile = os.path.join(work, 'profile')
        self.downloads = os.path.join(work, 'downloads')
        os.makedirs(self.downloads)
        flags = [] if file_system_access else ['--disable-blink-features=FileSystemAccessLocal']
        self.browser = Browser(CHROMIUM, self.profile, flags)
        b = self.browser
        target = next(t for t in b.send('Target.getTargets')['targetInfos'] if t['type'] == 'page')
        self.session = b.send('Target.attachToTarget',
                              {'targetId': target['targetId'], 'flatten': True})['sessionId']
        self.send('Page.enable')
        self.send('Runtime.enable')
        self.send('Emulation.setDeviceMetricsOverride',
                  {'width': 1024, 'height': 768, 'deviceScaleFactor': 1, 'mobile': False})
        self.send('Page.setInterceptFileChooserDialog', {'enabled': True})
        b.send('Browser.setDownloadBehavior',
               {'behavior': 'allow', 'downloadPath': self.downloads, 'eventsEnabled': True})
        self.started = time.monotonic()
        self.send('Page.navigate', {'url': server.origin + '/index.html'})
        self.wait_for("!!document.querySelector('#qt-shadow-container')?.shadowRoot"
                      "?.querySelector('.qt-window canvas')", 30)
        self.shown_after = time.monotonic() - self.started
        self.evaluate(SHADOW + ".querySelector('button.hidden-visually-read-by-screen-reader')"
                      ".click()")
        time.sleep(0.5)

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def evaluate(self, expression, wait=False):
        result = self.send('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                                'awaitPromise': wait})
        return result['result'].get('value')

    def wait_for(self, expression, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.05)
        raise AssertionError('never true: ' + expression)

    def key(self, name, modifiers=0):
        if name in KEYS:
            code, vk, text = KEYS[name]
            key = code if name in ('Down',) else name
        elif not name.isascii():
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
        self.send('Input.dispatchKeyEvent', down)
        self.send('Input.dispatchKeyEvent', {'type': 'keyUp', 'key': key, 'code': code,
                                             'windowsVirtualKeyCode': vk, 'modifiers': modifiers})
        time.sleep(0.1)

    def type(self, text):
        for letter in text:
            self.key(letter)

    def retype(self, text):
        """Replaces the text of the field that has the focus."""
        self.key('a', CTRL)
        self.type(text)

    def menu(self, letter, downs):
        """Alt+letter opens the menu; the entry is reached with the arrow keys and Enter."""
        self.key(letter, ALT)
        time.sleep(0.3)
        for _ in range(downs):
            self.key('Down')
        self.key('Enter')
        time.sleep(0.3)

    def open(self, path):
        """File > Open a Character, the file chosen in the browser's chooser."""
        self.menu('f', 0)
        chooser = self.browser.next_event('Page.fileChooserOpened', 10)
        self.send('DOM.setFileInputFiles',
                  {'files': [path], 'backendNodeId': chooser['params']['backendNodeId']})
        time.sleep(1)

    def save(self):
        self.menu('f', 1)
        time.sleep(0.5)

    def downloaded(self, name, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            event = self.browser.next_event('Browser.downloadProgress', deadline - time.monotonic())
            if event['params']['state'] == 'completed':
                break
        with open(os.path.join(self.downloads, name), 'rb') as f:
            return f.read()

    def message(self):
        """The text of the message box shown, or None when none is; the box is then closed with
        Enter."""
        time.sleep(0.5)
        text = self.evaluate(MESSAGE + "?.value ?? null")
        if text is not None:
            self.key('Enter')
            time.sleep(0.3)
            self.wait_for("!" + MESSAGE)
        return text

    def screenshot(self, path):
        data = self.send('Page.captureScreenshot', {'format': 'png'})['data']
        with open(path, 'wb') as f:
            f.write(base64.b64decode(data))

    def close(self):
        self.browser.close()


class PageTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.server = Server(SITE)
        self.page = None
        self.fresh_page()
        self.files = os.path.join(self.work, 'files')
        os.makedirs(self.files)

    def fresh_page(self):
        """The page as a player first sees it, in a browser of its own: the focus in
        Experience."""
        if self.page is not None:
            self.page.close()
        self.page = Page(self.server, tempfile.mkdtemp(dir=self.work))

    def tearDown(self):
        self.page.close()
        self.server.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def fixture(self, name, data):
        path = os.path.join(self.files, name)
        with open(path, 'wb') as f:
            f.write(data)
        return path

    def test_open_edit_save_each_game(self):
        # The name field holds bytes after its end that only a longer name would overwrite,
        # and the file goes on beyond the record: neither may change.
        for game in (1, 2):
            with self.subTest(game=game):
                self.fresh_page()
                facts = GAMES[game]
                extra = b'\xAAtail'
                name = 'hero.' + facts['suffix']
                original = bytearray(character(game, b'Heroine\0JUNK', 1000, extra))
                self.page.open(self.fixture(name, original))
                # The form starts in Experience: Name is before it, Gold after it.
                # The name field takes no letter that the file cannot store (an omega).
                self.page.key('Tab', SHIFT)
                self.page.retype('Zed\u03a9')
                self.page.key('Tab')
                self.page.key('Tab')
                self.page.retype('4242')
                self.page.save()
                self.assertIsNone(self.page.message())
                expected = bytearray(original)
                expected[0:4] = b'Zed\0'
                expected[facts['gold']:facts['gold'] + 4] = (4242).to_bytes(4, 'little')
                self.assertEqual(self.page.downloaded(name), bytes(expected))

    def test_save_refuses_what_the_file_cannot_hold(self):
        path = self.fixture('hero.tpw', character(1, b'Hero', 1000))
        cases = [
            # (the field's place in the Tab order from Experience, the text typed, the message's
            # first paragraph). Points are signed 16-bit numbers: -32768 is the smallest.
            (2, '-40000', 'The character was not saved: Hit Points (Max) is below the smallest '
                          'value it can hold (-32768).'),
        ]
        for moves, text, said in cases:
            with self.subTest(text=text):
                self.fresh_page()
                self.page.open(path)
                for _ in range(abs(moves)):
                    self.page.key('Tab', SHIFT if moves < 0 else 0)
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
                text = self.page.message()
                if said is None:
                    self.assertIsNone(text)
                else:
                    self.assertTrue(text.startswith(said), text)
        # Save still writes the character shown, with its edit, under the first file's name.
        self.page.save()
        expected = bytearray(character(1, b'Hero', 77))
        self.assertEqual(self.page.downloaded('hero.tpw'), bytes(expected))

    def test_a_cancelled_file_system_picker_opens_nothing(self):
        # With the File System Access API the page shows its picker, which headless Chromium
        # cancels at once: nothing is loaded, nothing said, and Save has nowhere to write.
        self.page.close()
        self.page = Page(self.server, tempfile.mkdtemp(dir=self.work), file_system_access=True)
        self.assertEqual(self.page.evaluate('typeof showOpenFilePicker'), 'function')
        self.page.menu('f', 0)
        self.assertIsNone(self.page.message())
        self.page.save()
        self.assertIsNone(self.page.message())
        with self.assertRaises(TimeoutError):
            self.page.browser.next_event('Browser.downloadProgress', 3)

    def test_about_says_the_days_until_the_promised_day(self):
        self.page.menu('h', 0)
        days = (datetime.date(1999, 5, 5) - datetime.date.today()).days
        self.assertTrue(self.page.message().endswith(
            "This version does not yet edit Dunmarrow III characters.  That'll be coming in "
            f"{days} days."))

    def test_exit_closes_the_editor_and_the_page_says_so(self):
        self.page.menu('f', 2)
        self.page.wait_for("document.getElementById('note').textContent =="
                           " 'The editor was closed. Reload the page to start it again.'")
        self.assertFalse(self.page.evaluate("!!document.getElementById('screen')"))

    def test_nothing_kept_and_only_the_pages_files_fetched(self):
        kept = self.page.evaluate(
            "(async () => [localStorage.length, sessionStorage.length, document.cookie,"
            " (await indexedDB.databases()).length, (await caches.keys()).length,"
            " (await navigator.serviceWorker.getRegistrations()).length])()", wait=True)
        self.assertEqual(kept, [0, 0, '', 0, 0, 0])
        usage = self.page.send('Storage.getUsageAndQuota', {'origin': self.server.origin})
        self.assertEqual(usage['usage'], 0)
        own = {'/' + name for name in os.listdir(SITE)}
        self.assertLessEqual(set(self.server.paths), own)


def main():
    global SITE, CHROMIUM
    SITE = os.path.abspath(sys.argv[1])
    if len(sys.argv) > 2:
        CHROMIUM = sys.argv[2]
    unittest.main(argv=[sys.argv[0], '-v'])


if __name__ == '__main__':
    main()
