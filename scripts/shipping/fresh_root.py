"""Runs one command as a newcomer would, in a fresh minimal Debian root of a release: a new clone
of this checkout at its last commit, a read-only view of ../shared beside it, /proc, /sys, /dev
and a private /tmp, a clean environment, root. The root and everything mounted into it are gone
when the run ends, however it ends. A target built elsewhere runs there the same way, and what it
hands back comes into the checkout (elsewhere, hand_back).

scripts/clean-root [--time-limit SECONDS] [--out DIR] RELEASE COMMAND [ARG...] (add_arguments
says what each is) prints the command's output and ends with its exit status (124 when it was
ended at the time limit). Packages come from the mirror that this machine's own apt sources name;
the only thing of the host the root shares is apt's cache of downloaded .deb files.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from shutil import which

from .base import ROOT, Refusal, output, remove, removed_on_failure, run, say
from .debian import FRESH_ROOT_MARK, ensure_packages, release_entry

NAME = "clean-root"
USAGE = "usage: scripts/clean-root [--time-limit SECONDS] [--out DIR] RELEASE COMMAND [ARG...]"
# Room for the root, its packages and two builds.
NEED_GB = 12
# The host's cache of downloaded packages, which the root's apt uses as its own.
CACHE = Path("/var/cache/apt/archives")
# What a failed debootstrap's log says when the mirror cannot be reached.
UNREACHABLE = re.compile(r"Failed getting release file|Temporary failure resolving|"
                         r"Could not resolve|Connection (refused|timed out)|"
                         r"Network is unreachable", re.IGNORECASE)

# Set up inside new mount and process namespaces, as their first process: when the command ends,
# or is ended, every process it started goes and every mount vanishes with them. The kernel
# gives the first process only the signals it handles, so it ends on those itself.
MOUNTS = r'''
mount -t proc proc "$ROOT/proc"
mount --rbind /sys "$ROOT/sys" && mount --make-rslave "$ROOT/sys"
mount --rbind /dev "$ROOT/dev" && mount --make-rslave "$ROOT/dev"
mount -t tmpfs -o mode=1777 tmpfs "$ROOT/tmp"
mount --bind "$CACHE" "$ROOT/var/cache/apt/archives"
mount --bind "$ROOT/var/cache/apt/archives.lock" "$ROOT/var/cache/apt/archives/lock"
if [ -n "$SHARED" ]; then
    mount --bind "$SHARED" "$ROOT/src/shared" && mount -o remount,bind,ro "$ROOT/src/shared"
fi
if [ -n "$OUT" ]; then mount --bind "$OUT" "$ROOT/out"; fi
cd /
trap "exit 143" TERM
trap "exit 130" INT
trap "exit 129" HUP
chroot "$ROOT" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb \
    bash -c 'cd /src/dunmarrow-editor && exec "$@"' command "$@" &
wait $!
'''


# The signals that end a run early; the root goes before it ends.
ENDING = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def warn(message):
    print(f"{NAME}: {message}", file=sys.stderr, flush=True)


def add_arguments(targets):
    """The verb root of scripts/ship, which scripts/clean-root is. An option without its value is
    taken here and refused by main, in the same words as a wrong value."""
    parser = targets.add_parser("root", usage=USAGE[len("usage: "):],
                                help="runs a command in a fresh Debian root (scripts/clean-root)")
    parser.add_argument("--time-limit", nargs="?", const="", default="3600", metavar="SECONDS",
                        help="the command is ended after this many seconds (default 3600)")
    parser.add_argument("--out", nargs="?", const="", metavar="DIR",
                        help="a folder of the host, mounted writable at /out inside, for what the "
                             "command should hand back (screenshots, packages)")
    parser.add_argument("release", nargs="?", help="12 or bookworm, 13 or trixie")
    parser.add_argument("command", nargs=argparse.REMAINDER,
                        help="run from the clone's top folder, e.g. scripts/test, or bash -c '...'")


def arguments(options):
    """(time limit, out folder or None, code name, command) from the OPTIONS of add_arguments
    (options.unknown: those it does not know); Refusal (status 2) for bad ones."""
    if options.unknown:
        raise Refusal(f"unknown option {options.unknown[0]}", 2)
    if not re.fullmatch(r"[1-9][0-9]*", options.time_limit):
        raise Refusal("--time-limit needs a number of seconds", 2)
    out = None
    if options.out is not None:
        if not options.out:
            raise Refusal("--out needs a folder", 2)
        try:
            out = Path(options.out).resolve()
            out.mkdir(parents=True, exist_ok=True)
        except OSError:
            raise Refusal(f"cannot make the folder {options.out}", 2)
    if not options.release or not options.command:
        raise Refusal(USAGE, 2)
    _, codename = release_entry(options.release, status=2)
    return int(options.time_limit), out, codename, options.command


def mirror_of(label):
    """The archive of that label this machine's apt uses, or ''."""
    uris = sorted(set(output("apt-get", "indextargets", "--format", "$(REPO_URI)",
                             f"Label: {label}", stderr=subprocess.DEVNULL, check=False).split()))
    return uris[0] if uris else ""


def free_gb(folder):
    room = os.statvfs(folder)
    return room.f_bavail * room.f_frsize // 1024 ** 3


def checks(parent):
    """What the host must offer, checked before anything is made."""
    if run("git", "-C", ROOT, "rev-parse", "--verify", "-q", "HEAD", quiet=True,
           check=False) != 0:
        raise Refusal("the checkout has no commit to clone", 2)
    for tool in ("unshare", "chroot", "mount", "timeout"):
        if not which(tool):
            raise Refusal(f"'{tool}' is missing (Debian packages util-linux, coreutils, mount)",
                          2)
    try:
        ensure_packages("debootstrap")
    except Refusal:
        raise Refusal("could not install debootstrap from Debian's packages", 2)
    mirror = mirror_of("Debian")
    if not mirror:
        raise Refusal("this machine's apt sources name no Debian archive "
                      "(apt-get update, then try again)", 2)
    room = free_gb(parent)
    if room < NEED_GB:
        raise Refusal(f"needs {NEED_GB} GB free in {parent}, has {room} GB", 2)
    return mirror, mirror_of("Debian-Security")


def mounted_under(folder):
    targets = output("findmnt", "-rn", "-o", "TARGET", check=False).splitlines()
    return any(t == str(folder) or t.startswith(f"{folder}/") for t in targets)


def bootstrap(root, codename, mirror, security, parent):
    """A minimal root of the release in ROOT, with its sources and its mark."""
    # debootstrap mounts /proc in the root while it installs: in a mount namespace of its own, so
    # that nothing stays mounted if it is ended halfway.
    with tempfile.NamedTemporaryFile("w+", dir=parent, prefix=f"dunmarrow-{codename}-bootstrap.",
                                     suffix=".log") as log:
        debootstrap = ["debootstrap", "--variant=minbase", "--include=git,ca-certificates",
                       f"--cache-dir={CACHE}", codename, root, mirror]
        status = run("unshare", "--mount", "--propagation", "private", "--", *debootstrap,
                     stdout=log, stderr=subprocess.STDOUT, check=False)
        if status != 0:
            log.seek(0)
            text = log.read()
            sys.stderr.write("".join(text.splitlines(keepends=True)[-15:]))
            if UNREACHABLE.search(text):
                raise Refusal(f"cannot reach the mirror {mirror} for {codename}", 2)
            if "no space left on device" in text.lower():
                raise Refusal(f"the disk under {parent} is full", 2)
            raise Refusal(f"debootstrap could not make the {codename} root (its last lines are "
                          "above)", 2)
    # The same mirror for the release, its updates and its security fixes.
    sources = [f"deb {mirror} {codename} main", f"deb {mirror} {codename}-updates main"]
    if security:
        sources.append(f"deb {security} {codename}-security main")
    (root / "etc/apt/sources.list").write_text("".join(f"{line}\n" for line in sources))
    (root / FRESH_ROOT_MARK).write_text(f"{codename}\n")


def prepare(root):
    """The clone, the folders the mounts go on and what the command's network needs; the
    ../shared folder to show inside, or ''."""
    for folder in ("src/dunmarrow-editor", "src/shared", "out"):
        (root / folder).mkdir(parents=True, exist_ok=True)
    (root / "var/cache/apt/archives.lock").touch()
    run("git", "-c", "advice.detachedHead=false", "clone", "-q", "--no-hardlinks", ROOT,
        root / "src/dunmarrow-editor")
    if output("git", "-C", ROOT, "status", "--porcelain", check=False):
        warn("note: the clone holds the last commit; uncommitted changes are not in it")
    try:
        (root / "etc/resolv.conf").write_bytes(Path("/etc/resolv.conf").read_bytes())
    except OSError:
        pass
    shared = ROOT.parent / "shared"
    return str(shared.resolve()) if shared.is_dir() else ""


def remove_root(root):
    # Mounts live in the command's own mount namespace and end with it; this is a last check so
    # that removing the root can never reach into a folder of the host.
    if mounted_under(root):
        warn(f"something is still mounted under {root}; it is left in place")
    else:
        run("rm", "-rf", "--one-file-system", root, check=False)


def main(options):
    """The command run in a fresh root, as OPTIONS (add_arguments) ask; its status. A run ended
    by a signal ends the command and removes the root, then refuses with 128 and the signal's
    number."""
    time_limit, out, codename, command = arguments(options)
    if os.getuid() != 0:
        if not which("sudo"):
            raise Refusal("needs root, or sudo to become root", 2)
        entry = ROOT / "scripts" / NAME
        os.execvp("sudo", ["sudo", "--", str(entry), "--time-limit", str(time_limit),
                           *(["--out", str(out)] if out else []), codename, *command])
    parent = Path(os.environ.get("DUNMARROW_ROOTS", "/var/tmp"))
    mirror, security = checks(parent)

    def end(signum, _frame):
        # The first signal ends the run; the root goes whatever comes after it.
        for ending in ENDING:
            signal.signal(ending, signal.SIG_IGN)
        ended = "interrupted" if signum == signal.SIGINT else \
            f"ended by {signal.Signals(signum).name}"
        raise Refusal(f"{ended}; removing the root", 128 + signum)

    for signum in ENDING:
        signal.signal(signum, end)
    # apt in the root keeps what it downloads in this machine's own cache, which is all the two
    # share; the cache's lock is the root's own, since apt cannot wait for a lock held by a
    # process outside the root's process namespace (nothing else should download while it runs).
    (CACHE / "partial").mkdir(parents=True, exist_ok=True)
    (CACHE / "lock").touch()
    root = Path(tempfile.mkdtemp(dir=parent, prefix=f"dunmarrow-{codename}."))
    try:
        # The root's top folder is the system's /: open to every user, as programs that drop
        # root's rights (apt's downloads as _apt, man and mandb as man) need.
        root.chmod(0o755)
        # The mounts need a mount namespace of their own; find out now rather than after the
        # download.
        if run("unshare", "--mount", "--propagation", "private", "--", "mount", "-t", "tmpfs",
               "probe", root, quiet=True, check=False) != 0:
            raise Refusal("mounting is not allowed here (a mount namespace with /proc, /sys and "
                          "/dev is needed)", 2)
        started = time.monotonic()
        say(f"{NAME}: making a minimal Debian {codename} root from {mirror}")
        bootstrap(root, codename, mirror, security, parent)
        say(f"{NAME}: root ready in {round(time.monotonic() - started)} s")
        shared = prepare(root)
        environment = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "ROOT": str(root),
                       "CACHE": str(CACHE), "SHARED": shared, "OUT": str(out or "")}
        # Ended by a signal, the command is ended too (run passes the signal on) before the root
        # goes.
        status = run("timeout", "--kill-after=30", time_limit,
                     "unshare", "--mount", "--pid", "--fork", "--kill-child", "--propagation",
                     "private", "--", "bash", "-euo", "pipefail", "-c", MOUNTS, "mounts", *command,
                     env=environment, check=False)
        if status == 124:
            warn(f"the command was ended after its time limit of {time_limit} s")
        say(f"{NAME}: '{' '.join(command)}' in Debian {codename} ended with status {status} "
            f"after {round(time.monotonic() - started)} s")
        return status
    finally:
        for signum in ENDING:
            signal.signal(signum, signal.SIG_IGN)
        remove_root(root)


# --- A target built in a fresh root, and what it hands back ------------------------------------

# A target's run there ends after this long: the Windows packages, with a kit built from source
# and every check, take more than an hour on busy cores.
TIME_LIMIT = 5400


def elsewhere(release, folder, argv):
    """scripts/ship ARGV run in a fresh root of RELEASE (scripts/clean-root, through sudo when not
    root), from a clone of the checkout's last commit. What it hands back comes into the folder
    FOLDER once the run passed, each of its entries in place of the one of that name, and belongs
    to whoever ran this; a run that fails keeps nothing of it."""
    folder = Path(folder)
    staging = folder / f".handed-back-{release}"
    remove(staging)
    staging.mkdir(parents=True)
    with removed_on_failure(staging):
        status = run(ROOT / "scripts" / NAME, "--time-limit", TIME_LIMIT, "--out", staging,
                     release, "scripts/lib/python", "scripts/ship", *argv, "--out", "/out",
                     check=False)
        if os.getuid() != 0 and which("sudo"):
            run("sudo", "chown", "-R", f"{os.getuid()}:{os.getgid()}", staging, check=False)
        if status != 0:
            raise Refusal(f"the run in a fresh Debian {release} root failed (status {status}); "
                          "nothing was kept", status)
    for entry in sorted(staging.iterdir()):
        remove(folder / entry.name)
        entry.rename(folder / entry.name)
    remove(staging)


def hand_back(out, results):
    """Out of a fresh root: RESULTS, a dict of paths in OUT to paths here, copied there (folders
    whole)."""
    for there, here in results.items():
        target = Path(out) / there
        remove(target)
        target.parent.mkdir(parents=True, exist_ok=True)
        if Path(here).is_dir():
            shutil.copytree(here, target)
        else:
            shutil.copy2(here, target)
