#!/usr/bin/python3
"""What the page costs a player: the size of everything it loads (raw, gzip -9 and brotli -q 11)
and the time from navigation to the first drawn frame of the editor's window in headless
Chromium, the median of RUNS fresh browsers, with where that time goes (the program's bytes
arrived, compiled and instantiated, Qt's screen made in the page); a benchmark, not a test: it
prints, it never fails on a figure.

The first paint is taken in the page: a script the browser runs before the page's own (through
the DevTools protocol, so the page is not changed) looks every 5 ms for the window's canvas and
notes the time of the next animation frame after it appears. The sizes are those of the files
the page asked the server for in the first of those runs.

With --desktop PROGRAM, the same number of start-ups of the desktop editor built with the start-up
probe (bench/run builds it as build/bench/bench/startup_editor) are timed in the same run, from
its start to its first window shown and drawn, on the display in DISPLAY or offscreen.

Usage: tests/web/bench.py [--desktop PROGRAM] SITE-FOLDER [RUNS] [CHROMIUM]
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
    const stages = window.__stages = {};
    const mark = (name) => { if (!(name in stages)) stages[name] = performance.now(); };
    for (const name of ['instantiateStreaming', 'instantiate']) {
        const original = WebAssembly[name];
        WebAssembly[name] = function (...args) {
            return original.apply(this, args).then((result) => {
                mark('compiled');
                return result;
            });
        };
    }
    const look = setInterval(() => {
        const screen = document.querySelector('#qt-shadow-container');
        if (screen && screen.shadowRoot) mark('screen');
        if (screen && screen.shadowRoot && screen.shadowRoot.querySelector('.qt-window canvas')) {
            clearInterval(look);
            requestAnimationFrame(() => { window.__firstPaint = performance.now(); });
        }
    }, 5);
})();
"""
# Where the time to the first paint goes, read once it was drawn: the program's bytes all
# arrived, the program compiled and instantiated, Qt's screen made in the page (the program's
# main has run as far as its QApplication).
STAGES = """
(() => {
    const program = performance.getEntriesByType('resource').find((e) => e.name.endsWith('.wasm'));
    return {loaded: program ? program.responseEnd : null, compiled: window.__stages.compiled,
            screen: window.__stages.screen};
})()
"""
STAGE_NAMES = (('loaded', "the program's bytes arrived"),
               ('compiled', 'the program compiled and instantiated'),
               ('screen', "Qt's screen made in the page"))


def sizes(site, names):
    rows = []
    for name in sorted(names):
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        brotli = subprocess.run(['brotli', '-q', '11', '-c'], input=data, capture_output=True,
                                check=True).stdout
        rows.append((name, len(data), len(gzip.compress(data, 9)), len(brotli)))
    return rows


def first_paint(site, chromium, asked=None):
    """Seconds from navigation to the window's first paint, and to each of the STAGES before it;
    the paths the page asked for are added to asked."""
    server = Server(site)
    work = tempfile.mkdtemp()
    browser = Browser(chromium, os.path.join(work, 'profile'))
    try:
        session = browser.attach_page()
        browser.send('Page.addScriptToEvaluateOnNewDocument', {'source': WATCH}, session=session)
        browser.send('Page.navigate', {'url': server.origin + '/index.html'}, session=session)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            value = browser.send('Runtime.evaluate',
                                 {'expression': 'window.__firstPaint', 'returnByValue': True},
                                 session=session)['result'].get('value')
            if value is not None:
                if asked is not None:
                    asked.update(server.paths)
                stages = browser.send('Runtime.evaluate',
                                      {'expression': STAGES, 'returnByValue': True},
                                      session=session)['result'].get('value') or {}
                return value / 1000, {name: (stages.get(name) or 0) / 1000
                                      for name, _ in STAGE_NAMES}
            time.sleep(0.05)
        raise RuntimeError('the window was never drawn')
    finally:
        browser.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)


def desktop_start(program):
    """Seconds from the desktop program's start to its first window shown and drawn, as its
    start-up probe reports it."""
    environment = dict(os.environ)
    if not environment.get('DISPLAY'):
        environment['QT_QPA_PLATFORM'] = 'offscreen'
    started = time.time_ns() // 1000
    report = subprocess.run([program], capture_output=True, text=True, env=environment,
                            timeout=60, check=True).stdout.split()
    if not report or report[0] != 'first-shown':
        raise RuntimeError(f'no report from {program}: {report}')
    return (int(report[1]) - started) / 1e6


def main():
    arguments = sys.argv[1:]
    desktop = None
    if arguments[:1] == ['--desktop']:
        desktop, arguments = arguments[1], arguments[2:]
    site = arguments[0]
    runs = int(arguments[1]) if len(arguments) > 1 else 10
    chromium = arguments[2] if len(arguments) > 2 else '/usr/bin/chromium'
    asked = set()
    paints = [first_paint(site, chromium, asked if run == 0 else None) for run in range(runs)]
    times = [paint for paint, _ in paints]
    loaded = [path.lstrip('/').split('?')[0] for path in asked]
    rows = sizes(site, loaded)
    print(f"{'file':28} {'raw':>12} {'gzip -9':>12} {'brotli -q 11':>14}")
    for name, raw, gz, br in rows:
        print(f'{name:28} {raw:12,} {gz:12,} {br:14,}')
    print(f"{'everything the page loads':28} {sum(r[1] for r in rows):12,} "
          f"{sum(r[2] for r in rows):12,} {sum(r[3] for r in rows):14,}")
    web = statistics.median(times)
    print(f'first paint of the window after navigation, median of {runs}: '
          f'{web:.2f} s (fastest {min(times):.2f} s, slowest {max(times):.2f} s)')
    for name, what in STAGE_NAMES:
        print(f'  {what}: {statistics.median(stages[name] for _, stages in paints):.2f} s')
    if desktop is not None:
        desktop_start(desktop)  # warms the file cache
        starts = [desktop_start(desktop) for _ in range(runs)]
        native = statistics.median(starts)
        print(f'the desktop editor\'s first window after its start, median of {runs}: '
              f'{native:.3f} s (fastest {min(starts):.3f} s, slowest {max(starts):.3f} s); '
              f'the page takes {web / native:.1f} times as long')


if __name__ == '__main__':
    main()
