"""What every step of the shipping tool stands on: running a command, a refusal that names its
cause, the phases' times, the packages' time and the files a step leaves behind when it fails."""

import hashlib
import os
import shutil
import subprocess
import sys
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


def run(*argv, cwd=None, env=None, quiet=False, check=True, stdin=None):
    """Runs a command and waits for it. With quiet, its standard output goes nowhere (its errors
    still show). A failure raises Refusal, naming the command, unless check is False; then the
    command's status is returned."""
    argv = [str(a) for a in argv]
    result = subprocess.run(argv, cwd=cwd, env=env, stdin=stdin,
                            stdout=subprocess.DEVNULL if quiet else None)
    if check and result.returncode != 0:
        raise Refusal(f"{' '.join(argv[:3])}{' ...' if len(argv) > 3 else ''} failed "
                      f"(status {result.returncode})")
    return result.returncode


def output(*argv, cwd=None, env=None, check=True):
    """A command's standard output, its last line end taken off."""
    argv = [str(a) for a in argv]
    result = subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, text=True)
    if check and result.returncode != 0:
        raise Refusal(f"{' '.join(argv[:3])}{' ...' if len(argv) > 3 else ''} failed "
                      f"(status {result.returncode})")
    return result.stdout.rstrip("\n")


def tool_path(name):
    """A program of this system, or None."""
    return shutil.which(name)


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
        result = subprocess.run(["git", "-C", str(root), "log", "-1", "--format=%ct"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if result.returncode != 0 or not result.stdout.strip():
            raise Refusal("No commit to take the packages' time from: set SOURCE_DATE_EPOCH")
        os.environ["SOURCE_DATE_EPOCH"] = result.stdout.strip()
    return os.environ["SOURCE_DATE_EPOCH"]


def sha256(path):
    """A file's SHA-256, in hex."""
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def fail(message):
    print(message, file=sys.stderr, flush=True)
    sys.exit(1)


@lru_cache(maxsize=None)
def product():
    """The product's facts as the top CMakeLists.txt sets them (scripts/shipping/product.py)."""
    from .product import ProductError, facts
    try:
        return facts(ROOT)
    except (OSError, ProductError) as error:
        raise Refusal(f"the product's facts cannot be read: {error}")
