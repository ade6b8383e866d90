#!/usr/bin/python3
"""What the page costs a player: the size of everything it loads (raw, gzip -9 and brotli -q 11)
and the time from navigation to the first drawn frame of the editor's window, in Chromium,
Firefox ESR and WebKitGTK (headless, or on an X display of their own, as tests/web/browser_test.py
starts them), the median of RUNS fresh browsers of each, with where that time goes (the program's
bytes arrived, compiled and instantiated, Qt's screen made in the page); once on this machine's
own link and once on a slower one, as a player's: 20 Mbit/s with 40 ms before each response. A
benchmark, not a test: it prints, it never fails on a figure (only on a page that could not be
measured).

The server sends the site's compressed copies (.br, .gz) to a browser that accepts them, as a
static host does, and says which each engine took. The slower link is the server's own: each
response begins 40 ms after its request, and the bodies of all the responses share one link of
20 Mbit/s, so every engine goes through the same one.

The first paint is taken in the page: a script the browser runs before the page's own (through
the DevTools protocol and WebDriver BiDi, so the page is not changed) looks every 5 ms for the
window's canvas and notes the time of the next animation frame after it appears. WebKit's
WebDriver runs a script only once the page has loaded: a stage that came before it is not taken
(on the machine's own link the program is being compiled by then), nor the first paint of a run
whose window was drawn before it. The browsers are started as tests/web/browser_test.py starts
them, with a profile of their own, but Chromium with both of V8's WebAssembly compilers, as a
player's has them; WebKit runs without JavaScriptCore's middle WebAssembly tier, as
tests/web/webdriver.py starts it (see there why). The sizes are those of the files the page asked
the server for in the first run of each engine.

With --desktop PROGRAM, the same number of start-ups of the desktop editor built with the start-up
probe (bench/run builds it as build/bench/bench/startup_editor) are timed in the same run, from
its start to its first window shown and drawn, on the display in DISPLAY or offscreen, and each
engine's median is given as so many times the desktop's.

Usage: tests/web/bench.py [--desktop PROGRAM] [--engine ENGINE]... SITE-FOLDER [RUNS]
  ENGINE: chromium, firefox or webkit; all three by default. RUNS: fresh browsers of each engine
  on each link (10). The binaries: CHROMIUM, FIREFOX, WEBKIT_DRIVER and MINIBROWSER, where they
  are not Debian's.
"""

import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import textwrap
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import BROWSERS, ENCODINGS, ENGINES, PAGES, Server  # noqa: E402

# The links the page is loaded over: the machine's own, and a player's slower one (the server's
# latency before each response, in seconds, and the rate its bodies share, in bytes a second).
LINKS = (('local', {}),
         ('20 Mbit/s, 40 ms', {'latency': 0.040, 'rate': 20e6 / 8}))

# What each engine's page is started with: Chromium without the tests' V8 flag that keeps
# WebAssembly on its baseline compiler (the last --js-flags is the one V8 takes) and without the
# flag that hides the File System Access API, as a player's Chromium runs the page.
PAGE_OPTIONS = {
    'chromium': {'files': 'picker', 'flags': ('--js-flags=--no-liftoff-only',)},
    'firefox': {},
    'webkit': {},
}

WATCH = """
(() => {
    const stages = window.__stages = {};
    const mark = (name) => { if (!(name in stages)) stages[name] = performance.now(); };
    const screen = () => document.querySelector('#qt-shadow-container')?.shadowRoot;
    const drawn = () => !!screen()?.querySelector('.qt-window canvas');
    // Where the engine runs this only after the page's own scripts, what is there already has
    // no time of its own.
    if (drawn()) {
        window.__firstPaint = null;
        return;
    }
    if (screen()) stages.screen = null;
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
        if (screen()) mark('screen');
        if (drawn()) {
            clearInterval(look);
            requestAnimationFrame(() => { window.__firstPaint = performance.now(); });
        }
    }, 5);
})();
"""
# The first paint and where the time to it went, read once it was drawn: the program's bytes all
# arrived, the program compiled and instantiated, Qt's screen made in the page (the program's
# main has run as far as its QApplication). Milliseconds after navigation; null where not taken.
MEASURED = """
(() => {
    const program = performance.getEntriesByType('resource')
        .find((e) => e.name.split('?')[0].endsWith('.wasm'));
    return {paint: window.__firstPaint, loaded: program ? program.responseEnd : null,
            compiled: window.__stages.compiled ?? null, screen: window.__stages.screen ?? null};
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


def sent(site, encodings):
    """The bytes the server sent for the files of the site it was asked for, {path: encoding}:
    each file's compressed copy where it sent that."""
    suffixes = dict(ENCODINGS)
    total = 0
    for path, encoding in encodings.items():
        name = os.path.join(site, path.lstrip('/').split('?')[0])
        if os.path.isfile(name):
            total += os.path.getsize(name + suffixes.get(encoding, ''))
    return total


def first_paint(engine, site, link):
    """A fresh browser of ENGINE shows the page over LINK (the Server's options): the seconds
    from navigation to the window's first paint and to each of the STAGES before it (None where
    not taken), and the encoding the server sent each path it was asked for in."""
    server = Server(site, **link)
    work = tempfile.mkdtemp(prefix='dunmarrow-bench.')
    page = None
    try:
        page = PAGES[engine](server, work, before=[WATCH], show=False, **PAGE_OPTIONS[engine])
        # Asked seldom, so as to take little of the page's time; a question the browser could
        # not answer while it went from the blank page to the site's is asked again.
        deadline = time.monotonic() + 120
        while True:
            try:
                if not page.evaluate('window.__firstPaint === undefined'):
                    break
            except (AssertionError, RuntimeError):
                if time.monotonic() > deadline:
                    raise
            if time.monotonic() > deadline:
                raise RuntimeError('the window was never drawn')
            time.sleep(0.1)
        measured = page.evaluate(MEASURED)
        return ({name: None if measured.get(name) is None else measured[name] / 1000
                 for name in ('paint', *(name for name, _ in STAGE_NAMES))},
                dict(server.encodings))
    finally:
        if page is not None:
            page.close()
        BROWSERS.close()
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


def spread(times):
    """The median of TIMES, the fastest and the slowest, as the table shows them."""
    if not times:
        return 'not taken'
    return f'{statistics.median(times):.2f} ({min(times):.2f} to {max(times):.2f})'


def options():
    usage = __doc__.split('Usage: ')[1]
    parser = argparse.ArgumentParser(usage=usage.split('\n')[0].removeprefix('tests/web/'),
                                     description=usage.split('\n', 1)[1])
    parser.add_argument('--desktop', metavar='PROGRAM')
    parser.add_argument('--engine', action='append', choices=ENGINES, dest='engines')
    parser.add_argument('site', metavar='SITE-FOLDER')
    parser.add_argument('runs', metavar='RUNS', type=int, nargs='?', default=10)
    chosen = parser.parse_args()
    chosen.engines = [e for e in ENGINES if e in (chosen.engines or ENGINES)]
    if chosen.runs < 1:
        parser.error('RUNS must be 1 or more')
    return chosen


def main():
    chosen = options()
    site = os.path.abspath(chosen.site)
    runs, engines = chosen.runs, chosen.engines
    # By engine and link: the figures of each run measured; by engine: what the server sent in
    # its first run on the machine's own link.
    paints = {(engine, link): [] for engine in engines for link, _ in LINKS}
    encodings = {}
    failed = []
    # The runs in turn, each engine on each link, so that the machine's changing load falls on
    # all of them alike.
    for run in range(runs):
        for engine in engines:
            for link, server_options in LINKS:
                try:
                    figures, asked = first_paint(engine, site, server_options)
                except Exception as error:  # said at the end; the other runs go on
                    failed.append(f'{engine}, {link}, run {run + 1}: {error}')
                    print(f'run {run + 1}/{runs}, {engine}, {link}: failed: {error}',
                          file=sys.stderr, flush=True)
                    continue
                paints[engine, link].append(figures)
                encodings.setdefault(engine, asked)
                paint = figures['paint']
                print(f'run {run + 1}/{runs}, {engine}, {link}: first paint '
                      f"{'not taken' if paint is None else f'{paint:.2f} s'}",
                      file=sys.stderr, flush=True)

    loaded = {path.lstrip('/').split('?')[0] for asked in encodings.values() for path in asked}
    rows = sizes(site, [name for name in loaded if os.path.isfile(os.path.join(site, name))])
    print(f"\nWhat the page loads, as {', '.join(encodings) or 'no engine'} asked for it")
    print(f"{'file':32} {'raw':>12} {'gzip -9':>12} {'brotli -q 11':>14}")
    for name, raw, gz, br in rows:
        print(f'{name:32} {raw:12,} {gz:12,} {br:14,}')
    print(f"{'everything the page loads':32} {sum(r[1] for r in rows):12,} "
          f"{sum(r[2] for r in rows):12,} {sum(r[3] for r in rows):14,}")
    for engine, asked in encodings.items():
        program = [encoding for path, encoding in asked.items()
                   if path.split('?')[0].endswith('.wasm')]
        print(f'the server sent {engine} {sent(site, asked):,} bytes, the program '
              f"{'as ' + program[0] if program and program[0] else 'as it is'}")

    native = None
    if chosen.desktop is not None:
        desktop_start(chosen.desktop)  # warms the file cache
        starts = [desktop_start(chosen.desktop) for _ in range(runs)]
        native = statistics.median(starts)

    print('\n' + textwrap.fill(
        "From navigation to the first drawn frame of the editor's window, in seconds: the median "
        f'of {runs} fresh browsers of each engine on each link (the fastest to the slowest), and '
        'the medians of the stages before it' + (
            "; x desktop: the median as so many times the desktop editor's start"
            if native is not None else ''), 100))
    heads = ['first paint', *(name for name, _ in STAGE_NAMES)]
    if native is not None:
        heads.append('x desktop')
    print(f"{'engine':9} {'link':17} {heads[0]:>22}" + ''.join(f' {h:>9}' for h in heads[1:]))
    for engine in engines:
        for link, _ in LINKS:
            measured = paints[engine, link]
            times = [m['paint'] for m in measured if m['paint'] is not None]
            line = f'{engine:9} {link:17} {spread(times):>22}'
            for name, _ in STAGE_NAMES:
                stage = [m[name] for m in measured if m[name] is not None]
                line += f" {f'{statistics.median(stage):.2f}' if stage else '-':>9}"
            if native is not None:
                line += f" {f'{statistics.median(times) / native:.1f}' if times else '-':>9}"
            missing = runs - len(times)
            if missing:
                line += f'  ({missing} of {runs} runs not taken)'
            print(line)
    print(textwrap.fill('; '.join(f'{name}: {what}' for name, what in STAGE_NAMES)
                        + '; -: not taken', 100, initial_indent='  ', subsequent_indent='  '))
    if native is not None:
        print(f'The desktop editor\'s first window after its start, median of {runs}: '
              f'{native:.3f} s (fastest {min(starts):.3f} s, slowest {max(starts):.3f} s)')
    if failed:
        print('\nRuns that could not be measured:\n' + '\n'.join('  ' + f for f in failed))
        sys.exit(1)


if __name__ == '__main__':
    main()
