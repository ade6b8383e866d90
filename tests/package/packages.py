#!/usr/bin/python3
"""The Debian packages as scripts/package built them, checked as it runs this:
 - lintian: lintian --pedantic finds no error, warning or pedantic tag in each .changes and
   everything it lists (the .dsc and its tarball, the .buildinfo and both .deb files);
 - autopkgtest: the tests of debian/tests pass against the packages, installed on this system;
 - same: a second build's .deb files, made from the same commit in another folder, at another
   time, under another umask and time zone, are the first build's to the byte (diffoscope shows
   a difference).
Each says what it found in scripts/package's words, and a fault in one line, with status 1.

Usage: tests/package/packages.py lintian CHANGES...
       tests/package/packages.py autopkgtest OUTPUT CHANGES...
       tests/package/packages.py same FIRST SECOND
"""

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "scripts"))

from shipping.base import Refusal, run, say, sha256  # noqa: E402


def lintian(changes):
    if run("lintian", "--pedantic", "--display-info", "--fail-on", "error,warning,pedantic",
           "--tag-display-limit", "0", *changes, check=False) != 0:
        raise Refusal("lintian reports an error, a warning or a pedantic tag (above)")
    say("package: lintian --pedantic: no error, warning or pedantic tag")


def autopkgtest(output, changes):
    """With OUTPUT for autopkgtest's logs."""
    if run("autopkgtest", "--output-dir", output, *changes, "--", "null", check=False) != 0:
        raise Refusal("autopkgtest failed (above)")


def same(first, second):
    """Each .deb in the folder FIRST or in SECOND is in both, the same to the byte."""
    names = sorted({deb.name for folder in (first, second) for deb in Path(folder).glob("*.deb")})
    if not names:
        raise Refusal(f"no .deb in {first} or {second} to compare")
    different = False
    for name in names:
        deb, other = Path(first) / name, Path(second) / name
        if deb.is_file() and other.is_file() and deb.read_bytes() == other.read_bytes():
            say(f"package: {name} is the same in both builds: {sha256(deb)}")
        else:
            print(f"package: {name} differs between the two builds:", flush=True)
            run("diffoscope", "--text", "-", deb, other, check=False)
            different = True
    if different:
        raise Refusal("the two builds gave different packages (above)")


def main(argv):
    parser = argparse.ArgumentParser(prog="tests/package/packages.py",
                                     description=__doc__.split("\n\n")[0])
    checks = parser.add_subparsers(dest="check", required=True)
    check = checks.add_parser("lintian")
    check.add_argument("changes", nargs="+", type=Path)
    check = checks.add_parser("autopkgtest")
    check.add_argument("output", type=Path)
    check.add_argument("changes", nargs="+", type=Path)
    check = checks.add_parser("same")
    check.add_argument("first", type=Path)
    check.add_argument("second", type=Path)
    options = parser.parse_args(argv)
    if options.check == "lintian":
        lintian(options.changes)
    elif options.check == "autopkgtest":
        autopkgtest(options.output, options.changes)
    else:
        same(options.first, options.second)


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except Refusal as refusal:
        print(f"package: {refusal}", file=sys.stderr, flush=True)
        sys.exit(refusal.status)
