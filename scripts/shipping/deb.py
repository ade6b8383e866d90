"""The editor's Debian source package and its binary packages (the program and its debug symbols),
built from the checkout's last commit with dpkg-buildpackage in a fresh minimal root of the chosen
Debian release, so that each release gets packages built against its own libraries, and checked by
the packages' tests (tests/package/packages.py): lintian, pedantic tags included; with --test,
autopkgtest; with --reproducible, a second build, in another folder, at another time, under
another umask and time zone, compared with the first. The packages land in
build/packages/<codename>/ only when every step passed."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from . import debian
from .base import fresh_folder, output, product, Refusal, remove, ROOT, run, say


USAGE = "usage: scripts/package [--test] [--reproducible] [RELEASE]"
# The packages' tests, which say what they find in scripts/package's words.
TESTS = ROOT / "tests/package/packages.py"


def release_of(options):
    """The code name of the release named, or of this machine's; Refusal (status 2) when no root
    can be made of it."""
    release = options.release or debian.os_release().get("VERSION_CODENAME")
    if not release:
        raise Refusal("cannot tell this machine's Debian release; name one: "
                      f"{debian.known_releases()}", 2)
    try:
        return debian.release_entry(release)[1]
    except Refusal:
        raise Refusal(f"no root can be made for the release '{release}'; known: "
                      f"{debian.known_releases()}", 2) from None


def check_checkout():
    """The packages are of the last commit, whose changelog names the project's version."""
    if output("git", "-C", ROOT, "status", "--porcelain"):
        raise Refusal("the work tree has changes that are not committed; commit or stash them "
                      "first", 2)
    version = product().version
    first = (ROOT / "debian/changelog").read_text().splitlines()[0]
    match = re.match(rf"^{re.escape(product().package)} \(([^)]*)\)", first)
    changelog = match.group(1) if match else ""
    if changelog != version:
        raise Refusal(f"debian/changelog's newest entry is version '{changelog}', "
                      f"CMakeLists.txt's project is {version}; add an entry (dch -v {version})", 2)


def home(options):
    """The release the packages are for, which they are built in a fresh root of, and the
    checkout's folder they come into; a second release, a release no root can be made of and a
    checkout that holds more than its last commit are refused first."""
    if options.unknown:
        raise Refusal(f"one release at a time; {USAGE}", 2)
    codename = release_of(options)
    check_checkout()
    return codename, ROOT / "build/packages"


def ship(options, phases):
    """scripts/package [--test] [--reproducible] [RELEASE], in a fresh root of the release: what
    the build and the checks need, the build, the checks; the packages go into
    build/packages/<codename> once every one passed."""
    codename = release_of(options)
    work = Path(tempfile.mkdtemp(prefix="dunmarrow-package.", dir="/var/tmp"))
    package = product().package
    try:
        # A fresh clone, so that nothing built or left in the checkout gets into the source
        # package.
        first = work / "first"
        run("git", "clone", "-q", "--no-hardlinks", ROOT, first / package)
        extras = ["lintian"] + (["autopkgtest"] if options.test else []) + \
            (["diffoscope-minimal"] if options.reproducible else [])
        with phases.phase("installing the build dependencies"):
            debian.ensure_build_deps(first / package, *extras)
        with phases.phase("building the source and binary packages"):
            log = dpkg_buildpackage(first)
            for line in log.splitlines():
                if re.search(r"tests passed|tests failed", line):
                    say(line)
        changes = sorted(first.glob(f"{package}_*.changes"))
        with phases.phase("lintian"):
            run(sys.executable, TESTS, "lintian", *changes)
        if options.test:
            with phases.phase("autopkgtest"):
                run(sys.executable, TESTS, "autopkgtest", work / "autopkgtest", *changes)
        if options.reproducible:
            with phases.phase("the second build and its comparison"):
                run(sys.executable, TESTS, "same", first, second_build(work))
        made = list(changes)
        for listed in changes:
            # Every file the .changes lists: .dsc, source tarball, .buildinfo, .deb files.
            section = re.search(r"(?ms)^Files:\n((?: .*\n?)*)", listed.read_text()).group(1)
            made += [first / line.split()[-1] for line in section.splitlines()]
        folder = ROOT / "build/packages"
        fresh_folder(folder / codename)
        for path in made:
            shutil.copy2(path, folder / codename)
        handed_back(folder, options)
        return {f"{codename}/{path.name}": folder / codename / path.name for path in made}
    finally:
        remove(work)


def handed_back(folder, options):
    """Where the packages are, said."""
    codename = release_of(options)
    say(f"package: the {codename} packages are in build/packages/{codename}:")
    run("ls", "-l", folder / codename)


def dpkg_buildpackage(folder, **env):
    """dpkg-buildpackage in FOLDER/<package>, unsigned, on 2 cores; its log."""
    log = Path(folder) / "build.log"
    with open(log, "w") as out:
        status = run("dpkg-buildpackage", "--build=full", "-us", "-uc", "-j2",
                     cwd=Path(folder) / product().package, stdout=out, stderr=subprocess.STDOUT,
                     env={**os.environ, **env}, check=False)
    text = log.read_text(errors="replace")
    if status != 0:
        print("\n".join(text.splitlines()[-60:]), flush=True)
        raise Refusal(f"dpkg-buildpackage failed in {folder} (its last lines are above)")
    return text


def second_build(work):
    """The packages built again from the same commit, in another folder and at another time and
    with other settings of the one who builds, without the tests, which have run once already;
    the folder they are in."""
    second = work / "second/elsewhere"
    run("git", "clone", "-q", "--no-hardlinks", ROOT, second / product().package)
    umask = os.umask(0o002)
    try:
        dpkg_buildpackage(second, TZ="Pacific/Kiritimati", DEB_BUILD_OPTIONS="nocheck")
    finally:
        os.umask(umask)
    return second


def add_arguments(targets):
    parser = targets.add_parser("debian", help="the Debian source and binary packages")
    parser.add_argument("--test", action="store_true",
                        help="also runs the installed-package tests of debian/tests")
    parser.add_argument("--reproducible", action="store_true",
                        help="builds the packages a second time elsewhere; fails unless every "
                             ".deb is the same to the byte")
    parser.add_argument("release", nargs="?",
                        help="12 or bookworm, 13 or trixie; this machine's own by default")
    return parser
