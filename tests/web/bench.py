#!/usr/bin/env python3
"""What the page costs a player: the size of everything it loads (raw, gzip -9 and brotli -q 11)
and the time from navigation to the first drawn frame of the editor's window in headless
Chromium, the median of RUNS fresh browsers; a benchmark, not a test: it prints, it never fails
on a figure.

The first paint is taken in the page: a script the browser runs before the page's own (through
the DevTools protocol, so the page is not changed) looks every 5 ms for the window's canvas and
notes the time of the next animation frame after it appears.

Usage: tests/web/bench.py SITE-FOLDER [RUNS] [CHROMIUM]
"""

import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import Server  # noqa: E402
from cdp import Browser  # noqa: E402

WATCH = """
(() => {
    const look = setInterval(() => {
        const screen = document.querySelector('#qt-shadow-container');
        if (screen && screen.shadowRoot && screen.shadowRoot.querySelector('.qt-window canvas')) {
            clearInterval(look);
            requestAnimationFrame(() => { window.__firstPaint = performance.now(); });
        }
    }, 5);
})();
"""


def sizes(site):
    rows = []
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        brotli = subprocess.run(['brotli', '-q', '11', '-c'], input=data, capture_output=True,
                                check=True).stdout
        rows.append((name, len(data), len(gzip.compress(data, 9)), len(brotli)))
    return rows


def first_paint(site, chromium):
    server = Server(site)
    work = tempfile.mkdtemp()
    browser = Browser(chromium, os.path.join(work, 'profile'))
    try:
        target = next(t for t in browser.send('Target.getTargets')['targetInfos']
                      if t['type'] == 'page')
        session = browser.send('Target.attachToTarget',
                               {'targetId': target['targetId'], 'flatten': True})['sessionId']
        browser.send('Page.enable', session=session)
        browser.send('Page.addScriptToEvaluateOnNewDocument', {'source': WATCH}, session=session)
        browser.send('Page.navigate', {'url': server.origin + '/index.html'}, session=session)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            value = browser.send('Runtime.evaluate',
                                 {'expression': 'window.__firstPaint', 'returnByValue': True},
                                 session=session)['result'].get('value')
            if value is not None:
                return value / 1000
            time.sleep(0.05)
        raise RuntimeError('the window was never drawn')
    finally:
        browser.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    site = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    chromium = sys.argv[3] if len(sys.argv) > 3 else '/usr/bin/chromium'
    rows = sizes(site)
    print(f"{'file':28} {'raw':>12} {'gzip -9':>12} {'brotli -q 11':>14}")
    for name, raw, gz, br in rows:
        print(f'{name:28} {raw:12,} {gz:12,} {br:14,}')
    print(f"{'everything the page loads':28} {sum(r[1] for r in rows):12,} "
          f"{sum(r[2] for r in rows):12,} {sum(r[3] for r in rows):14,}")
    times = [first_paint(site, chromium) for _ in range(runs)]
    print(f'first paint of the window after navigation, median of {runs}: '
          f'{statistics.median(times):.2f} s (fastest {min(times):.2f} s, slowest {max(times):.2f} s)')


if __name__ == '__main__':
    main()
