"""A Wine prefix on a virtual display, for the checks of the Windows build (packages.py), and what
a user has in it: their folders, files and registry, to compare before and after a step."""

import difflib
import os
import re
import subprocess
from pathlib import Path

from shipping.base import fresh_folder, Refusal, say, sha256


def winpath(path):
    return "Z:" + str(path).replace("/", "\\")


class Wine:
    """The Wine prefix in SESSION/prefix on a virtual display of its own, which ends with it (its
    Wine server too); the prefix stays in SESSION for the next step. Wine needs a display even
    for the tests that draw offscreen. Mono and Gecko are not wanted (they would ask to be
    installed), nor Wine's copies of Start-menu entries among the desktop's menus and in the
    registry, which are Wine's and not the installer's, and which it leaves when the entry
    goes."""

    def __init__(self, session):
        self.session = Path(session)
        self.prefix = self.session / "prefix"
        self.env = {**os.environ, "WINEPREFIX": str(self.prefix), "WINEARCH": "win64",
                    "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}
        self.xvfb = None

    @classmethod
    def made(cls, session):
        """A fresh prefix in SESSION, which is emptied first."""
        wine = cls(fresh_folder(session))
        with wine:
            say("Making a Wine prefix...")
            subprocess.run(["wineboot", "--init"], env=wine.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            wine.wait()
        return wine

    def __enter__(self):
        read, write = os.pipe()
        with open(self.session / "xvfb.log", "w") as log:
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                          "1280x1024x24", "-nolisten", "tcp"], pass_fds=(write,),
                                         stderr=log)
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            self.__exit__(None, None, None)
            raise Refusal(f"Xvfb did not start: {(self.session / 'xvfb.log').read_text()}")
        self.env["DISPLAY"] = f":{number}"
        return self

    def __exit__(self, *_):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()

    def run(self, *argv, env=None, check=True, capture=False, cwd="/"):
        result = subprocess.run([str(a) for a in argv], env={**self.env, **(env or {})},
                                cwd=cwd, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE if capture else None, text=True)
        if check and result.returncode != 0:
            raise Refusal(f"{' '.join(str(a) for a in argv[:2])} failed under Wine "
                          f"(status {result.returncode})")
        return result.stdout if capture else result.returncode

    def wait(self):
        subprocess.run(["wineserver", "-w"], env=self.env)

    def user_state(self):
        """What the user has: their folders and files (all but the temporary ones) with each
        file's size and content, and their registry as Wine keeps it, without the times it notes
        of each key. Wine saves the registry when its server ends."""
        self.wait()
        users = self.prefix / "drive_c/users"
        entries, sums = [], []
        for path in [users, *users.rglob("*")]:
            if "Temp" in path.relative_to(users).parts:
                continue
            relative = "./" + str(path.relative_to(users)) if path != users else "."
            kind = "l" if path.is_symlink() else "d" if path.is_dir() else "f"
            entries.append(f"{relative} {kind} {path.lstat().st_size}")
            if kind == "f":
                sums.append(f"{sha256(path)}  {relative}")
        registry = []
        for line in (self.prefix / "user.reg").read_text(errors="replace").splitlines():
            if line.startswith("#time="):
                continue
            registry.append(re.sub(r"^(\[.*\]) [0-9]*$", r"\1", line))
        return "\n".join(sorted(entries, key=lambda s: s.encode()) +
                         sorted(sums, key=lambda s: s.split("  ", 1)[1].encode()) + registry)

    def reg(self, *argv):
        return subprocess.run(["wine", "reg", *argv], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)


def show_difference(before, after):
    for line in difflib.unified_diff(before.splitlines(), after.splitlines(), "before", "after",
                                     lineterm=""):
        print(line, flush=True)
