"""The Debian system the tool runs on: which release it is, and installing what a step needs from
Debian's packages (through sudo when not root)."""

import os
import subprocess
from pathlib import Path
from shutil import which

from .base import output, ROOT, Refusal, run, say

# The releases the editor is built and tested on, oldest first: number and code name. Where they
# differ and how the project copes: docs/development.md.
RELEASES = (("12", "bookworm"), ("13", "trixie"))

# What the developer's own builds and checks need beyond the package's build: clang, its
# sanitizer and fuzzer runtimes and llvm-symbolizer for the sanitizer build and the fuzz targets,
# Google Benchmark for bench/, weston and qt6-wayland for the test of the start on Wayland,
# locales-all for a locale with a decimal comma, in which the number rule must still read a point,
# fontTools, Pillow and Debian's DejaVu fonts for the check of the page's fonts.
DEVELOPER_PACKAGES = ("clang", "libclang-rt-dev", "llvm", "libbenchmark-dev", "weston",
                      "qt6-wayland", "locales-all", "python3-fonttools", "python3-pil",
                      "fonts-dejavu-core")


def known_releases():
    return " ".join(f"{number} ({name})" for number, name in RELEASES)


def release_entry(release, status=1):
    """(number, code name) of a release given by either; Refusal with STATUS for any other."""
    for entry in RELEASES:
        if release in entry:
            return entry
    raise Refusal(f"unknown release '{release}'; known: {known_releases()}", status)


def os_release(path="/etc/os-release"):
    facts = {}
    try:
        text = Path(path).read_text()
    except OSError:
        return facts
    for line in text.splitlines():
        key, _, value = line.partition("=")
        facts[key.strip()] = value.strip().strip('"')
    return facts


def this_release():
    """This system's Debian release number, as /etc/os-release gives it; None on a system that is
    not Debian or has no number (testing and unstable)."""
    facts = os_release()
    return facts.get("VERSION_ID") or None if facts.get("ID") == "debian" else None


# The file that tells the project's scripts they run in a root of their own, made for one command
# and removed after it (scripts/clean-root), where a command may install and change what it likes.
FRESH_ROOT_MARK = "etc/dunmarrow-clean-root"


def in_release(release, fresh=False):
    """Whether this system is that release; with fresh, also a root that scripts/clean-root
    made, where a command may install and change what it likes."""
    number, _ = release_entry(release)
    return this_release() == number and (not fresh or (Path("/") / FRESH_ROOT_MARK).exists())


def as_root(*argv):
    return list(argv) if os.getuid() == 0 else ["sudo", "--", *argv]


def apt_get(verb, *names):
    """apt's lists brought up to date, then apt-get VERB without a question and without the
    recommended packages."""
    run(*as_root("apt-get", "update", "-qq"))
    run(*as_root("env", "DEBIAN_FRONTEND=noninteractive", "apt-get", verb, "-y", "-qq",
                 "--no-install-recommends", *names))


def installed(name):
    return "install ok installed" in output("dpkg-query", "-W", "-f=${Status}", name,
                                            stderr=subprocess.DEVNULL, check=False)


def ensure_packages(*names):
    """Installs the Debian packages named that are not installed yet."""
    missing = [name for name in names if not installed(name)]
    if missing:
        say(f"Installing missing packages: {' '.join(missing)}")
        apt_get("install", *missing)


def ensure_build_deps(checkout=ROOT, *names):
    """What building the editor, its tests and its package needs: the Build-Depends of
    debian/control, the one list of it, which apt reads from the checkout; then NAMES."""
    ready = run("dpkg-checkbuilddeps", cwd=checkout, quiet=True, stderr=subprocess.DEVNULL,
                check=False) == 0 if which("dpkg-checkbuilddeps") else False
    if not ready:
        say("Installing the build dependencies named in debian/control")
        apt_get("build-dep", f"{checkout}/")
    ensure_packages(*names)


def build_elsewhere_note(what, release):
    """What a target says when it goes into a fresh root of the release its kit builds with."""
    here = this_release()
    return (f"{what} builds with Debian {release}'s tools; this machine is "
            f"{'Debian ' + here if here else 'not Debian'}. Building in a fresh Debian {release} "
            "root instead (scripts/clean-root), from the last commit of this checkout: changes "
            "not committed are not in it.")


# The first reuse that reads REUSE.toml.
REUSE_LEAST_VERSION = "3"


def reuse_reads_toml():
    """Whether the reuse this system's apt offers reads REUSE.toml."""
    policy = output("apt-cache", "policy", "reuse", stderr=subprocess.DEVNULL, check=False)
    candidate = next((line.split(":", 1)[1].strip() for line in policy.splitlines()
                      if line.strip().startswith("Candidate:")), "")
    return bool(candidate) and candidate != "(none)" and run(
        "dpkg", "--compare-versions", candidate, "ge", REUSE_LEAST_VERSION, check=False) == 0
