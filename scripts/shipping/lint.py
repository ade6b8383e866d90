"""The checkout's files (those git tracks, and new ones it does not ignore) checked with the
linters: the C++ files with clang-format (.clang-format), the shell scripts with shellcheck
(.shellcheckrc) and the Python scripts with flake8 (.flake8). A script is known by its name or by
its first line, so a new file is checked without being listed anywhere. Prints how many files each
linter checked; fails after the linters' own reports, which name each file and line at fault."""

import re

from .base import ROOT, Refusal, output, run, say
from .debian import ensure_packages

PACKAGES = ("clang-format", "shellcheck", "python3-flake8")
# flake8 as python3-flake8 installs it, a module of Debian's python3: the first python3 on PATH may
# be a version manager's, which does not see Debian's modules.
FLAKE8 = ("/usr/bin/python3", "-m", "flake8")
# The clang-format releases that leave the code as it is; another may format some of it otherwise.
CLANG_FORMAT_MAJORS = ("14", "19")
SHELL = re.compile(rb"^#!.*[/ ](ba|da)?sh( |$)")
PYTHON = re.compile(rb"^#!.*[/ ]python3?( |$)")


def kinds(names):
    """The files NAMES (relative to the checkout) sorted into C++, shell and Python."""
    cpp, shell, python = [], [], []
    for name in names:
        path = ROOT / name
        if not path.is_file():
            continue
        if name.endswith((".cpp", ".h")):
            cpp.append(name)
        elif name.endswith(".sh"):
            shell.append(name)
        elif name.endswith(".py"):
            python.append(name)
        else:
            with path.open("rb") as file:
                first = file.readline(100).rstrip(b"\n")
            if SHELL.match(first):
                shell.append(name)
            elif PYTHON.match(first):
                python.append(name)
    return cpp, shell, python


def main():
    ensure_packages(*PACKAGES)
    names = output("git", "ls-files", "-z", "--cached", "--others", "--exclude-standard",
                   cwd=ROOT).split("\0")
    cpp, shell, python = kinds([name for name in names if name])
    failed = []
    major = re.search(r"clang-format version (\d+)", output("clang-format", "--version"))
    major = major.group(1) if major else "?"
    if major in CLANG_FORMAT_MAJORS:
        if run("clang-format", "--dry-run", "-Werror", *cpp, cwd=ROOT, check=False) != 0:
            failed.append("clang-format")
        say(f"clang-format {major}: {len(cpp)} C++ files")
    else:
        say(f"skipped: clang-format {major} formats otherwise than "
            f"{', '.join(CLANG_FORMAT_MAJORS)}")
    if run("shellcheck", *shell, cwd=ROOT, check=False) != 0:
        failed.append("shellcheck")
    version = re.search(r"^version: (\S+)", output("shellcheck", "--version"), re.MULTILINE)
    say(f"shellcheck {version.group(1) if version else '?'}: {len(shell)} shell scripts")
    if run(*FLAKE8, *python, cwd=ROOT, check=False) != 0:
        failed.append("flake8")
    version = output(*FLAKE8, "--version").split(" ", 1)[0]
    say(f"flake8 {version}: {len(python)} Python scripts")
    if failed:
        raise Refusal(f"FAILED: {' '.join(failed)} (the files at fault are named above)")
