"""What every step of the shipping tool stands on: running a command, a refusal that names its
cause, the phases' times, the packages' time and the files a step leaves behind when it fails."""

import hashlib
import os
import shutil
import subprocess
import time
from contextlib import contextmanager
from functools import lru_cache
from pathlib import Path

# The checkout this tool belongs to.
ROOT = Path(__file__).resolve().parent.parent.parent


class Refusal(Exception):
    """The one message a step stops with, naming the cause. The tool prints it and ends with
    STATUS once what the step was making has been removed."""

    def __init__(self, message, status=1):
        super().__init__(message)
        self.status = status


def say(text=""):
    print(text, flush=True)


def run(*argv, cwd=None, env=None, quiet=False, check=True, stdin=None, stdout=None,
        stderr=None, input=None):
    """Runs a command and waits for it; returns its status. With quiet, its standard output goes
    nowhere (its errors still show); STDIN, STDOUT and STDERR give it a file (or subprocess's
    DEVNULL, and STDOUT for its errors) in place of this one's, INPUT a text to read. A failure
    raises Refusal, naming the command, unless check is False."""
    return command(argv, cwd, env, check, stdin, subprocess.DEVNULL if quiet else stdout, stderr,
                   input)[0]


def output(*argv, cwd=None, env=None, check=True, stdin=None, stderr=None, text=True):
    """A command's standard output, its last line end taken off; without text, its bytes as they
    are. Otherwise as run."""
    result = command(argv, cwd, env, check, stdin, subprocess.PIPE, stderr, None, text)[1]
    return result.rstrip("\n") if text else result


def command(argv, cwd, env, check, stdin, stdout, stderr, input, text=True):
    """What run and output share: the command's status and its output, if it was asked for. A
    command that cannot be started (a program that is not there) is refused, checked or not. A
    tool stopped while the command runs (a signal, an interrupt) ends it first, politely (SIGTERM,
    which it may pass on to what it started), and waits for it."""
    argv = [str(a) for a in argv]
    try:
        process = subprocess.Popen(argv, cwd=cwd, env=env, text=text, stdout=stdout,
                                   stderr=stderr,
                                   stdin=subprocess.PIPE if input is not None else stdin)
    except OSError as error:
        raise Refusal(f"cannot run {argv[0]}: {error.strerror}") from None
    with process:
        try:
            said, _ = process.communicate(input)
        except BaseException:
            process.terminate()
            process.wait()
            raise
    if check and process.returncode != 0:
        raise Refusal(f"{' '.join(argv[:3])}{' ...' if len(argv) > 3 else ''} failed "
                      f"(status {process.returncode})")
    return process.returncode, said


class Phases:
    """Each phase of a target, timed; the times are printed at the end."""

    def __init__(self):
        self.times = []

    @contextmanager
    def phase(self, name):
        started = time.monotonic()
        yield
        self.times.append(f"{name}: {round(time.monotonic() - started)} s")

    def report(self):
        for line in self.times:
            say(f"  {line}")


@contextmanager
def removed_on_failure(*paths):
    """What a step makes at PATHS goes again when the step does not end well: a run that stops
    leaves no half-made package behind."""
    try:
        yield
    except BaseException:
        for path in paths:
            remove(path)
        raise


def remove(path):
    path = Path(path)
    if path.is_dir() and not path.is_symlink():
        shutil.rmtree(path)
    elif path.exists() or path.is_symlink():
        path.unlink()


def fresh_folder(path):
    remove(path)
    Path(path).mkdir(parents=True)
    return Path(path)


def source_date_epoch(root=ROOT):
    """The time every package gives its files: SOURCE_DATE_EPOCH when it is set, otherwise the
    time of the checkout's last commit, which is then set for the commands the tool runs."""
    if not os.environ.get("SOURCE_DATE_EPOCH"):
        epoch = output("git", "-C", root, "log", "-1", "--format=%ct", stderr=subprocess.DEVNULL,
                       check=False)
        if not epoch:
            raise Refusal("No commit to take the packages' time from: set SOURCE_DATE_EPOCH")
        os.environ["SOURCE_DATE_EPOCH"] = epoch
    return os.environ["SOURCE_DATE_EPOCH"]


def sha256(path):
    """A file's SHA-256, in hex."""
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


@lru_cache(maxsize=None)
def product():
    """The product's facts as the top CMakeLists.txt sets them (scripts/shipping/product.py)."""
    from .product import ProductError, facts
    try:
        return facts(ROOT)
    except (OSError, ProductError) as error:
        raise Refusal(f"the product's facts cannot be read: {error}")
