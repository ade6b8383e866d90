#!/usr/bin/python3
"""Checks the Windows build and its packages under Wine as a user has them, one step at a time, in
the Wine prefix of BUILD/wine, which the first step makes afresh and the others share:

  prefix      a fresh Wine prefix
  tests       every test suite of the build (ctest), drawing offscreen
  unzipped    the zip unzipped into a fresh folder: it holds the program, the licence, the
              notices and the bill of materials; every library a program or plugin loads is in
              it or is Windows' own; every program is a Windows GUI program; the program carries
              its icon and its version, starts from there and draws the text of a character
              dropped onto it, with no option and with another font engine; its PE time stamp and
              the zip's file times are SOURCE_DATE_EPOCH
  session     a whole session of the unzipped program through the system's own open dialog,
              played from a registry where no Qt program has left settings and again beside
              those another Qt program left: it writes nothing but the character file
  installer   the installer installed silently: the program, its uninstaller, its Start-menu
              entry, its entry among the installed programs with its size, the zip's files and
              the installer's own notices and bill; the installed program started, uninstalled,
              and the user's folders and registry as they were; a programs folder the installer
              did not make stays
  screenshot  the window of the unzipped program drawn into FILE.png, a game-2 character opened

scripts/windows --test runs them in this order, each in a phase of its own (--screenshot: the
prefix and the screenshot). The programs with a probe linked in are taken from BUILD.

Usage: tests/windows/packages.py [--build BUILD] STEP [ARGUMENT...]
  prefix | tests KIT | unzipped ZIP VERSION | session ZIP
  | installer ZIP INSTALLER INSTALLER-NOTICES | screenshot ZIP FILE.png
"""

import argparse
import re
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "scripts"))

from shipping.bom import check_bom  # noqa: E402
from shipping.base import (fresh_folder, output, product, Refusal, remove, run,  # noqa: E402
                           say, source_date_epoch)
from shipping.windows import compiler_file, OBJDUMP  # noqa: E402
from wine import show_difference, Wine, winpath  # noqa: E402


def pe_subsystem(path):
    """The Windows subsystem a program's PE header names (2: a program of its own windows, started
    without a console; 3: a console program), read from its optional header, the same place in
    32- and 64-bit programs. None when PATH is not a PE program."""
    data = Path(path).read_bytes()
    if len(data) < 64:
        return None
    pe = int.from_bytes(data[60:64], "little")
    if data[pe:pe + 4] != b"PE\0\0" or len(data) < pe + 24 + 70:
        return None
    return int.from_bytes(data[pe + 24 + 68:pe + 24 + 70], "little")


def check_gui_programs(folder, *more):
    """Every program in FOLDER (and the files named) opens no console window beside its own when
    a user starts it from Explorer or the Start menu: Windows' GUI subsystem, which Wine does not
    tell from the console one when it runs them."""
    folder = Path(folder)
    programs = sorted(p for p in folder.rglob("*") if p.is_file() and p.suffix.lower() == ".exe")
    programs += [Path(p) for p in more]
    shown = []
    console = []
    for program in programs:
        name = str(program.relative_to(folder)) if folder in program.parents else program.name
        subsystem = pe_subsystem(program)
        if subsystem != 2:
            console.append(f"{name} is not a Windows GUI program (subsystem "
                           f"{subsystem if subsystem is not None else 'unreadable'})")
        shown.append(name)
    if console:
        raise Refusal("; ".join(console))
    say(f"  Windows GUI programs, no console: {' '.join(shown)} ")


def test_under_wine(wine, build, kit):
    """The tests find Qt's and the compiler's libraries through WINEPATH, Qt's plugins in the
    kit. Drawing offscreen, Qt on Windows reads fonts from a folder instead of asking Windows:
    Debian's DejaVu fonts, as the Linux tests use."""
    runtime = compiler_file("libstdc++-6.dll").parent
    pthread = compiler_file("libwinpthread-1.dll").parent
    env = {**wine.env, "WINEPATH": f"{winpath(kit / 'bin')};{winpath(runtime)};{winpath(pthread)}",
           "QT_PLUGIN_PATH": winpath(kit / "plugins"),
           "QT_QPA_FONTDIR": winpath("/usr/share/fonts/truetype/dejavu")}
    run("ctest", "--test-dir", build, "--output-on-failure", "-j2", env=env)


class Checks:
    """The packed program as a user has it, under Wine: the program unzipped and started, a whole
    session played, the installer installed and uninstalled."""

    def __init__(self, build, wine, zip_path):
        self.build, self.wine = build, wine
        self.zip = Path(zip_path)
        # Where the zip is unzipped, for the steps after.
        self.app = self.wine.session / "unzipped" / self.zip.name[:-len(".zip")]

    def unzipped(self):
        """The folder of the unzipped program, which an earlier step made."""
        if not self.app.is_dir():
            raise Refusal(f"{self.zip.name} has not been unzipped in {self.wine.session}: the "
                          "unzipped step comes first")
        return self.app

    def imports(self, folder):
        """Every library a program or plugin in FOLDER loads is in FOLDER or is one of Windows'
        own (api-ms-win-* names are sets of Windows' functions that the loader resolves, not
        files)."""
        folder = Path(folder)
        system32 = self.wine.prefix / "drive_c/windows/system32"
        present = {p.name.lower() for p in folder.iterdir()} | \
            {p.name.lower() for p in system32.iterdir()}
        absent = []
        for file in sorted(p for p in folder.rglob("*") if p.suffix.lower() in (".exe", ".dll")):
            for line in output(OBJDUMP, "-p", file).splitlines():
                match = re.match(r"^\s*DLL Name: (.*)$", line)
                if match:
                    dll = match.group(1).strip()
                    if not dll.lower().startswith("api-ms-win-") and dll.lower() not in present:
                        absent.append(f"{file.relative_to(folder)} needs {dll}, which is not there")
        if absent:
            raise Refusal("; ".join(absent))

    def run_from(self, folder, program, *options, env=None):
        """Runs the editor built with a probe (PROGRAM, in the build) as if it were the program in
        FOLDER, with no option but those given: nothing but FOLDER provides its libraries and
        plugins. Returns its status and what it printed."""
        copy = Path(folder) / program
        shutil.copy(self.build / program, copy)
        environment = {**self.wine.env, **(env or {})}
        environment.pop("WINEPATH", None)
        try:
            result = subprocess.run(["timeout", "300", "wine", winpath(copy), *options], cwd="/",
                                    env=environment, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, text=True)
        finally:
            copy.unlink()
        return result.returncode, result.stdout.replace("\r", "")

    def start_from(self, folder):
        """The program in FOLDER, with the start-up probe: it ends by itself once its window has
        been shown."""
        _, report = self.run_from(folder, "startup_editor.exe")
        if not report.startswith("first-shown "):
            raise Refusal(f"no window from {folder}: {report.strip()}")
        say(f"  window shown: {report.split()[-1]}")

    def text_drawn(self, folder, grab, *options):
        """The program in FOLDER draws the text of its fields: the probe drops a character onto
        the window, reads the window back from the screen and counts the dark pixels in the name
        field, and keeps the picture it read as GRAB."""
        remove(grab)
        status, report = self.run_from(folder, "text_drawn_editor.exe", *options,
                                       env={"DUNMARROW_TEXT_GRAB": winpath(grab)})
        say(f"  {report.strip()}")
        if status != 0 or not report.startswith("name-drawn:"):
            raise Refusal(f"the program in {folder} does not draw the text of its fields")

    def unzipped_program(self, version):
        say("Starting the unzipped program...")
        package = product().package
        unzipped = fresh_folder(self.app.parent)
        run("unzip", "-q", self.zip, "-d", unzipped)
        program = self.app / f"{package}.exe"
        if not all((self.app / name).is_file() for name in
                   (program.name, "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", f"{package}.cdx.json")):
            raise Refusal("the zip lacks the program, the licence, the notices or the bill of "
                          "materials")
        self.imports(self.app)
        check_gui_programs(self.app)
        # The program's own icon, the 32x32 sixteen-colour picture among its sizes: the first
        # picture's header gives its size (40), width 32, height twice 32 (colours and mask), one
        # plane and 4 bits a pixel. And its version.
        icon = subprocess.run(["wrestool", "-x", "--raw", "--type=3", "--name=1", str(program)],
                              stdout=subprocess.PIPE).stdout[:16]
        if [int.from_bytes(icon[i:i + 2], "little") for i in range(0, len(icon), 2)] != \
                [40, 0, 32, 0, 64, 0, 1, 4]:
            raise Refusal(f"{program.name} lacks its 32x32 sixteen-colour icon")
        strings = subprocess.run(["wrestool", "-x", "--raw", "--type=16", str(program)],
                                 stdout=subprocess.PIPE).stdout.replace(b"\0", b"")
        if f"ProductVersion{version}".encode() not in strings:
            raise Refusal(f"{program.name} does not say it is version {version}")
        self.start_from(self.app)
        say("Checking that the window draws its text, with no option...")
        self.text_drawn(self.app, self.build / "text-drawn.png")
        # A player's own choice among Qt's options still holds: here another font engine.
        say("... and with -platform windows:fontengine=freetype...")
        self.text_drawn(self.app, self.wine.session / "text-drawn-freetype.png", "-platform",
                        "windows:fontengine=freetype")
        # The time the packages carry, whoever made them and when.
        epoch = int(source_date_epoch())
        stamp = re.search(r"(?m)^Time/Date\s*(.*)$", output(OBJDUMP, "-p", program)).group(1)
        if output("date", "-d", stamp, "+%s", check=False) != str(epoch):
            raise Refusal(f"{program.name}'s PE time stamp is {stamp}, not SOURCE_DATE_EPOCH")
        odd = [str(p.relative_to(self.app)) for p in self.app.rglob("*")
               if p.is_file() and int(p.stat().st_mtime) != epoch]
        if odd:
            raise Refusal(f"the zip gives a time other than SOURCE_DATE_EPOCH to: {' '.join(odd)}")

    def whole_session(self):
        """A whole session of the unzipped program through the system's own open dialog, played by
        tests/probes/session_autopilot.cpp: Open a character, change its gold, Save, Open again
        (which must start in the character's folder with no name and the first kind of file) and
        Cancel, About, Exit. Only the character may change: the user's folders and registry are
        the same afterwards. It is played twice: from a registry that holds no settings of any Qt
        program, where Qt's file dialog creates the key of the settings all Qt programs share as
        it opens them, and beside the file dialog's settings that another Qt program left, which
        stay as they were."""
        say("Playing a whole session...")
        app = self.unzipped()
        self.wine.reg("delete", r"HKCU\Software\QtProject", "/f")
        self.play_session(app, "from a registry without Qt's settings", r"Software\QtProject")
        say("  from a registry without Qt's settings: only the character changed")
        self.wine.reg("add", r"HKCU\Software\QtProject\OrganizationDefaults\FileDialog", "/v",
                      "lastVisited", "/d", "file:///C:/elsewhere", "/f")
        self.play_session(app)
        say("  only the character changed")

    def play_session(self, app, where=None, absent=None):
        """The session, from a registry without the key ABSENT when it is given."""
        saves = self.wine.prefix / "drive_c/Games/Saves"
        saves.mkdir(parents=True, exist_ok=True)
        saved = self.wine.session / "hero1-saved.tpw"
        # A game-1 character named "Hero", and the same character as the session must save it,
        # with the gold 4242: written from the format's facts by tests/support/write_character.cpp.
        if (self.run_from(app, "write_character.exe", "1", r"C:\Games\Saves\hero1.tpw",
                          "name=Hero")[0] != 0 or
                self.run_from(app, "write_character.exe", "1", winpath(saved), "name=Hero",
                              "gold=4242")[0] != 0):
            raise Refusal("the session's character files could not be written")
        before = self.wine.user_state()
        # As Wine writes the key's path in its user.reg: its keys and those under them.
        if absent and f"\n[{absent}".replace("\\", "\\\\") in before:
            raise Refusal(f"HKCU\\{absent} is in the registry the session starts from")
        status, steps_taken = self.run_from(
            app, "session_editor.exe",
            env={"DUNMARROW_SESSION_FILE": r"C:\Games\Saves\hero1.tpw",
                 "DUNMARROW_SESSION_PICTURES": winpath(self.build)})
        if status != 0 or steps_taken.split() != ["opened", "saved", "cancelled", "about", "exit"]:
            raise Refusal(f"the session did not run through: {' '.join(steps_taken.split())}")
        if (saves / "hero1.tpw").read_bytes() != saved.read_bytes():
            raise Refusal("the session did not save the character as edited")
        after = self.wine.user_state()
        if before != after:
            show_difference(before, after)
            raise Refusal(f"the session{f' {where}' if where else ''} changed the user's folders "
                          "or registry (above)")

    def installer_round(self, installer, installer_notices):
        say("Installing, starting and uninstalling...")
        facts = product()
        wine = self.wine
        app = self.unzipped()
        before = wine.user_state()
        wine.run("wine", winpath(installer), "/S")
        wine.wait()
        appdata = next(iter(sorted((wine.prefix / "drive_c/users").glob("*/AppData/Local"))))
        installed = appdata / "Programs" / facts.name
        shortcut = appdata.parent / "Roaming/Microsoft/Windows/Start Menu/Programs" / \
            f"{facts.name}.lnk"
        key = rf"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\{facts.package}"
        if not (installed / f"{facts.package}.exe").is_file() or \
                not (installed / "Uninstall.exe").is_file():
            raise Refusal("the installer did not install the program and its uninstaller")
        if not shortcut.is_file():
            raise Refusal("the installer made no Start-menu entry")
        if wine.reg("query", key, "/v", "UninstallString").returncode != 0:
            raise Refusal("the installer did not list the program among the installed ones")
        # The size the list of installed programs shows, in KB: that of the installed folder.
        size = re.search(r"REG_DWORD\s*0x([0-9a-fA-F]*)",
                         wine.reg("query", key, "/v", "EstimatedSize").stdout)
        installed_kb = int(output("du", "-sk", "--apparent-size", installed).split()[0])
        if not size or not installed_kb * 9 // 10 < int(size.group(1), 16) <= installed_kb + 64:
            raise Refusal(f"the installer gave the program no EstimatedSize near {installed_kb} KB "
                          f"({size.group(1) if size else 'none'})")
        # The zip and the installer carry the same program, libraries and plugins, byte for byte;
        # the installer its own notices and bill, which also name its code and the uninstaller,
        # and which describe what it installed.

        def files(folder):
            return sorted(str(p.relative_to(folder)) for p in folder.rglob("*")
                          if p.is_file() and p.name != "Uninstall.exe")
        if files(app) != files(installed):
            raise Refusal("the installer does not install the files the zip holds")
        for name in files(app):
            if name in ("THIRD-PARTY-NOTICES.txt", f"{facts.package}.cdx.json"):
                if (installer_notices / name).read_bytes() != (installed / name).read_bytes():
                    raise Refusal(f"the installer's {name} is not the one written for it")
            elif (app / name).read_bytes() != (installed / name).read_bytes():
                raise Refusal(f"the zip's {name} and the installer's differ")
        check_bom(f"{installer}.cdx.json", installed)
        self.imports(installed)
        check_gui_programs(installed, installer)
        self.start_from(installed)
        wine.run("wine", winpath(installed / "Uninstall.exe"), "/S")
        wine.wait()  # the uninstaller goes on in a copy of itself
        if installed.exists() or shortcut.exists():
            raise Refusal("the uninstaller left the program or its Start-menu entry behind")
        if wine.reg("query", key).returncode == 0:
            raise Refusal("the uninstaller left the program listed")
        # Nothing that the installer made stays: no folder (its programs folder included, which
        # it made), no file, no registry value.
        after = wine.user_state()
        if before != after:
            show_difference(before, after)
            raise Refusal("installing and uninstalling changed the user's folders or registry "
                          "(above)")
        # A programs folder that the installer did not make stays, empty as it is.
        (appdata / "Programs").mkdir()
        wine.run("wine", winpath(installer), "/S")
        wine.wait()
        if not (installed / f"{facts.package}.exe").is_file():
            raise Refusal("the installer did not install the program")
        wine.run("wine", winpath(installed / "Uninstall.exe"), "/S")
        wine.wait()
        if not (appdata / "Programs").is_dir() or installed.exists():
            raise Refusal("the uninstaller removed a programs folder it had not made")
        (appdata / "Programs").rmdir()

    def screenshot(self, picture):
        """The window drawn by tools/'s drawer, run as the unzipped program; the zip is unzipped
        here when no step before did."""
        if not self.app.is_dir():
            run("unzip", "-q", self.zip, "-d", fresh_folder(self.app.parent))
        Path(picture).parent.mkdir(parents=True, exist_ok=True)
        drawer = self.app / "dunmarrow-screenshot.exe"
        shutil.copy(self.build / drawer.name, drawer)
        try:
            self.wine.run("wine", drawer.name, winpath(picture), cwd=self.app)
        finally:
            drawer.unlink()
        say(f"Wrote {picture}")


def arguments(argv):
    parser = argparse.ArgumentParser(prog="tests/windows/packages.py",
                                     description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", type=Path, default=ROOT / "build/windows",
                        help="the Windows build, which holds the programs with a probe linked in "
                             "and, in wine/, the Wine prefix (build/windows)")
    chosen = parser.add_subparsers(dest="step", required=True, metavar="STEP")
    chosen.add_parser("prefix", help="a fresh Wine prefix")
    tests = chosen.add_parser("tests", help="every test suite of the build")
    tests.add_argument("kit", type=Path, help="the Qt kit the build was made with")
    for name, what in (("unzipped", "the unzipped program"), ("session", "a whole session"),
                       ("installer", "install, start, uninstall"),
                       ("screenshot", "the window drawn into FILE.png")):
        step = chosen.add_parser(name, help=what)
        step.add_argument("zip", type=Path)
        if name == "unzipped":
            step.add_argument("version", help="the version the program must say it is")
        elif name == "installer":
            step.add_argument("installer", type=Path)
            step.add_argument("notices", type=Path,
                              help="the folder of the notices written for the installer")
        elif name == "screenshot":
            step.add_argument("picture", type=Path, metavar="FILE.png")
    return parser.parse_args(argv)


def main(argv):
    options = arguments(argv)
    build = options.build.resolve()
    session = build / "wine"
    if options.step == "prefix":
        Wine.made(session)
        return
    if not (session / "prefix").is_dir():
        raise Refusal(f"No Wine prefix in {session}: the prefix step comes first")
    with Wine(session) as wine:
        if options.step == "tests":
            test_under_wine(wine, build, options.kit.resolve())
            return
        checks = Checks(build, wine, options.zip.resolve())
        if options.step == "unzipped":
            checks.unzipped_program(options.version)
        elif options.step == "session":
            checks.whole_session()
        elif options.step == "installer":
            checks.installer_round(options.installer.resolve(), options.notices.resolve())
        else:
            checks.screenshot(options.picture.resolve())


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except Refusal as refusal:
        print(refusal, file=sys.stderr, flush=True)
        sys.exit(refusal.status)
