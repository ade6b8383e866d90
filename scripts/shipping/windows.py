"""The editor for 64-bit Windows, built here on Debian and checked under Wine:
 - cross-builds the program (with --test, and its tests) with mingw-w64 and Qt for Windows
   (build/windows);
 - with --test, runs every test suite under Wine, on a virtual display and in a Wine prefix of its
   own;
 - packs the zip and the installer, each with the notices of the parts it ships and its bill of
   materials, which also lies beside each package and is validated; and the source archive: the
   editor's source at this commit, Debian's source package of the kit's Qt and the kit's recipe;
 - with --test, checks the packages as a user has them:
   - unzips the zip into a fresh folder and starts the program from there, and checks that it
     draws the text of a character dropped onto it, with no option given;
   - plays a whole session of that program through the system's own open dialog and checks that
     it wrote nothing but the character file: the user's folders and registry are as they were;
   - installs the installer silently, starts the installed program, uninstalls it again and
     checks that the user's folders and registry are as they were before;
 - with --reproducible, builds the packed program once more in a second folder and checks that
   its zip is the same, byte for byte.
The packages' times and the programs' PE time stamps are SOURCE_DATE_EPOCH."""

import contextlib
import os
import re
import shutil
import subprocess
from pathlib import Path

from . import qtkit, steps
from .base import (fresh_folder, output, product, Refusal, remove, removed_on_failure, ROOT, run,
                   say, sha256, source_date_epoch)
from .debian import ensure_packages


TOOLCHAIN = ROOT / "cmake/mingw-w64-x86_64.cmake"
# Qt for 64-bit Windows: Core, Gui, Widgets, Test, the windows, direct2d, offscreen and minimal
# platform plugins and the modern Windows style; shared libraries, release. Source paths are kept
# out of the libraries' strings. Tablet events are off: Debian's source package does not carry the
# wintab header.
KIT = qtkit.Kit(
    what="Windows", release="13", shared="windows",
    archive_name=f"qt-{qtkit.QT_VERSION}-mingw-w64-x86_64.tar.xz", variable="DUNMARROW_WINDOWS_KIT",
    folder="qt6", cache="build/windows-kit",
    packages=("g++-mingw-w64-x86-64-posix", "mingw-w64-tools", "qt6-base-dev",
              "qt6-base-dev-tools", "cmake", "ninja-build", "dpkg-dev", "xz-utils", "patch"),
    own_patches=(),
    recipe=("README.md", "build-kit-6.8", "mingw-w64-x86_64.cmake"),
    minutes=30,
    toolchain=str(TOOLCHAIN),
    configure=("-DBUILD_SHARED_LIBS=ON", "-DFEATURE_opengl=OFF", "-DFEATURE_icu=OFF",
               "-DFEATURE_vulkan=OFF", "-DFEATURE_tabletevent=OFF", "-DINPUT_opengl=no",
               "-DFEATURE_opengl_dynamic=OFF", "-DFEATURE_dynamicgl=OFF"),
    file_prefix="qt6-mingw")

# What the build, the checks under Wine and the packing need, besides the kit's.
PACKAGES = ("libgtest-dev", "wine", "wine64", "xvfb", "nsis", "unzip", "fonts-dejavu-core",
            "icoutils", "git", "python3-cyclonedx-lib", "python3-jsonschema")
CXX = "x86_64-w64-mingw32-g++-posix"
OBJDUMP = "x86_64-w64-mingw32-objdump"

# mingw-w64's C runtime is in every program and library mingw-w64 builds: their start-up code
# (crt2.o or dllcrt2.o, libmingw32.a and what these take from libmingwex.a) is linked into each. A
# file holds it when it holds the runtime's message on a relocation it cannot make, which
# libmingw32.a's pseudo-reloc.c writes: the editor, Qt's libraries and plugins, the compiler's
# runtime libraries and NSIS's System.dll do; NSIS's stub, which has no C runtime, does not.
CRT_MARKER = b"Mingw-w64 runtime failure"
# The compiler's runtime libraries the packages carry.
RUNTIME = ("libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll")

# The installer's own code: NSIS's stub for its compressor and processor (LZMA, CPack's, and
# 64-bit Windows: packaging/windows/NSIS.template.in), which is also the uninstaller it writes;
# and the plug-ins its script calls, which it unpacks into a temporary folder when it runs:
# System.dll, which FileFunc's GetSize calls. The uninstaller's part of the script calls none.
# After packing, check_installer_code holds these against the script CPack made.
NSIS_STUB = Path("/usr/share/nsis/Stubs/lzma-amd64-unicode")
NSIS_PLUGINS = Path("/usr/share/nsis/Plugins/amd64-unicode")
INSTALLER_PLUGINS = ("System.dll",)
UNINSTALLER_PLUGINS = ()


def configure(kit, folder, *options):
    """-O2: GCC's -O3 warns falsely about std::string copies (-Wrestrict) and warnings are
    errors."""
    qtkit.build_folder_for(kit, folder)
    run("cmake", "-S", ROOT, "-B", folder, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
        "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG", "-DDUNMARROW_WERROR=ON",
        f"-DCMAKE_TOOLCHAIN_FILE={kit}/lib/cmake/Qt6/qt.toolchain.cmake",
        f"-DQT_CHAINLOAD_TOOLCHAIN_FILE={TOOLCHAIN}",
        f"-DCMAKE_CROSSCOMPILING_EMULATOR={ROOT}/scripts/lib/wine-run", *options, quiet=True)


def cache_value(folder, name):
    for line in (Path(folder) / "CMakeCache.txt").read_text().splitlines():
        if line.startswith(f"{name}="):
            return line.split("=", 1)[1]
    raise Refusal(f"{folder}/CMakeCache.txt has no {name}")


def compiler_file(name):
    return Path(output(CXX, f"-print-file-name={name}")).resolve()


def holds_crt(path):
    return CRT_MARKER in Path(path).read_bytes()


def crt_library():
    """The runtime's libmingw32.a, as the notices name it for each file that holds the runtime
    (its package is mingw-w64's); it holds the message, or the notices could not tell."""
    library = compiler_file("libmingw32.a")
    if not holds_crt(library):
        raise Refusal(f"{library} lacks the C runtime's message \"{CRT_MARKER.decode()}\": the "
                      "notices cannot tell which files hold the runtime")
    return library


def source_note(version):
    archive = f"{product().package}-{version}-windows-x64-source.tar"
    qt = qtkit.QT_SOURCE_VERSION
    return (f"The corresponding source of this package is in {archive},\n"
            "published beside it: the editor's source at the commit it was built from, Debian's "
            "source package\n"
            f"of Qt (qt6-base {qt}) and the recipe of the Qt build the package carries, with a\n"
            "README on rebuilding the package from them. The source of the parts that Debian "
            "built (the\n"
            "mingw-w64 and GCC runtimes, and NSIS's code in the installer) is Debian's, as each "
            "part below says.")


def source_readme(version):
    """What the README of the source archive says of the packages of VERSION."""
    package = product().package
    return steps.Readme(
        what="for 64-bit Windows",
        packages=f"{package}-{version}-windows-x64.zip and {package}-{version}-windows-x64.exe",
        made="the packages were", carried="the packages carry",
        kit="""; THIRD-PARTY-NOTICES.txt names the files each one changes), and, when the
    packages were made with the ready kit, its recipe build-kit-6.8, the mingw-w64 toolchain file
    it uses and the kit's README.""",
        runtime="""\
The mingw-w64 runtime libraries (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) and
the C runtime linked into every program and library are Debian 13's own; THIRD-PARTY-NOTICES.txt
names the Debian source package and version each was built from ("apt-get source NAME=VERSION").""",
        rebuild="""\
To rebuild the packages, on Debian 13 (or on Debian 12, which builds in a fresh Debian 13 root),
as root or with sudo, from the folder this README is in:""",
        after="""\
scripts/windows installs what it needs from Debian's packages. With no kit archive in qt-kit/, it
builds the Qt kit from qt6-base/ here (nothing is fetched: about 30 minutes), applying the patches
that qt-kit/KIT-PATCHES.txt lists, and checks the list it made against that one; then it builds
and tests the editor and writes the packages into build/windows/packages. The zip then holds the
same program, built from the same source with the same patches.""")


class Build:
    """The editor built for Windows in one folder, with what it packs."""

    def __init__(self, folder, kit, source):
        self.folder, self.kit, self.source = Path(folder), kit, source

    @property
    def version(self):
        return cache_value(self.folder, "CMAKE_PROJECT_VERSION:STATIC")

    def program_claims(self, claims):
        """What the editor's program holds besides its own code, as the linker's map shows it
        (packaging/windows/windows.cmake): a static library of the kit as Qt's, a file of this
        system (the C runtime, libgcc) as Debian's. The libraries it loads are not in it: their
        import libraries only give it the calls into them."""
        program = f"{product().package}.exe"
        kit, linked = f"{self.kit}/", []
        for path in steps.link_inputs(self.folder / f"{product().package}.map", self.folder):
            if path.startswith(kit):
                linked.append(path[len(kit):])
            elif not path.startswith(f"{self.folder}/") and path.startswith("/"):
                claims.debian_file(program, path)
        claims.qt_contains(program, linked)

    def write_notices(self):
        """Installs what the build packs into a folder of its own, strips it as CPack does
        (packaging/windows/strip.cmake) and writes the notices of every part shipped and the bill
        of materials: notices/ for the zip, notices-installer/ for the installer, which also holds
        its own code and writes the uninstaller (the packages then carry them:
        packaging/windows/installer-notices.cmake). Returns what each names."""
        facts = product()
        stage = self.folder / "notices-stage"
        for name in ("notices", "notices-installer", "notices-stage"):
            remove(self.folder / name)
        claims = steps.Claims()
        self.program_claims(claims)
        try:
            run("cmake", "--install", self.folder, "--prefix", stage, quiet=True)
            run("cmake", f"-DCPACK_TEMPORARY_INSTALL_DIRECTORY={stage}",
                f"-DCPACK_DUNMARROW_STRIP={cache_value(self.folder, 'CMAKE_STRIP:FILEPATH')}",
                "-P", ROOT / "packaging/windows/strip.cmake")
            version = self.version
            crt = crt_library()
            for dll in RUNTIME:
                claims.debian_file(dll, compiler_file(dll))
            for file in sorted(str(p.relative_to(stage)) for p in stage.rglob("*")
                               if p.is_file() and p.suffix.lower() in (".exe", ".dll")):
                if holds_crt(stage / file):
                    claims.debian_file(file, crt)
            notices = steps.Notices(own=(f"{facts.package}.exe", "LICENSE.txt"),
                                    source_note=source_note(version),
                                    runtime=ROOT / "packaging/windows/runtime.json")
            zip_log = steps.write_notices(stage, self.folder / "notices", notices, claims,
                                          self.kit, self.source, version)
            # The installer holds the same files, its own code, and writes the uninstaller.
            installer = f"{facts.package}-{version}-windows-x64.exe"
            claims.outside(installer, "the installer itself: NSIS's stub, the plug-ins its script "
                                      "calls and the files above, compressed")
            claims.outside("Uninstall.exe", "written by the installer when it installs: NSIS's "
                                            "stub with the uninstaller's script")
            claims.debian_file(installer, NSIS_STUB)
            claims.debian_file("Uninstall.exe", NSIS_STUB)
            for owner, plugins in ((installer, INSTALLER_PLUGINS),
                                   ("Uninstall.exe", UNINSTALLER_PLUGINS)):
                for plugin in plugins:
                    claims.debian_file(owner, NSIS_PLUGINS / plugin)
                    if holds_crt(NSIS_PLUGINS / plugin):
                        claims.debian_file(owner, crt)
            with removed_on_failure(self.folder / "notices"):
                installer_log = steps.write_notices(stage, self.folder / "notices-installer",
                                                    notices, claims, self.kit, self.source, version)
        finally:
            remove(stage)
        return zip_log, installer_log

    def pack(self, packages, *generator):
        run("cpack", *generator, "-B", packages, cwd=self.folder, quiet=True)


def check_installer_code(script):
    """The installer CPack made from SCRIPT (its project.nsi) holds the code its notices name:
    NSIS's stub for the compressor and processor the script sets, and the plug-ins the
    installer's and the uninstaller's parts of it call (makensis -PPO: the script as NSIS reads
    it, every include and macro in place)."""
    try:
        script_read = output("makensis", "-PPO", script, stderr=subprocess.DEVNULL)
    except Refusal:
        raise Refusal(f"makensis could not read {script}") from None
    found, target, compressor, solid, uninstaller = set(), "", "", "", False
    for line in script_read.splitlines():
        words = line.split()
        if not words:
            continue
        word = words[0]
        if word == "Target" and len(words) > 1:
            target = words[1].replace('"', "")
        elif word == "SetCompressor":
            solid = ""
            for option in words[1:]:
                if option == "/SOLID":
                    solid = "_solid"
                elif not option.startswith("/"):
                    compressor = option.replace('"', "")
        elif word == "Section":
            names = [w for w in words[1:] if not w.startswith("/")]
            name = re.sub(r"^[-!]", "", names[0].replace('"', "")) if names else ""
            uninstaller = name == "Uninstall" or name.startswith("un.")
        elif word == "Function" and len(words) > 1:
            uninstaller = words[1].replace('"', "").startswith("un.")
        elif word in ("SectionEnd", "FunctionEnd"):
            uninstaller = False
        elif re.fullmatch(r"[A-Za-z0-9_]+::[A-Za-z0-9_]+", word):
            found.add(f"{'uninstaller' if uninstaller else 'installer'} {word.split('::')[0]}.dll")
    found.add(f"stub {compressor}{solid}-{target}")
    expected = {f"stub {NSIS_STUB.name}"} | {f"installer {p}" for p in INSTALLER_PLUGINS} | \
        {f"uninstaller {p}" for p in UNINSTALLER_PLUGINS}
    if found != expected:
        problems = [f"{x} is in it, not named" for x in sorted(found - expected)] + \
            [f"{x} is named, not in it" for x in sorted(expected - found)]
        raise Refusal("The installer does not hold the code its notices name (NSIS_STUB, "
                      "INSTALLER_PLUGINS and UNINSTALLER_PLUGINS in scripts/shipping/windows.py): "
                      + "; ".join(problems))
    say(f"  the installer holds NSIS's stub {NSIS_STUB.name} and the plug-ins "
        f"{' '.join(INSTALLER_PLUGINS) or 'none'} (the uninstaller: "
        f"{' '.join(UNINSTALLER_PLUGINS) or 'none'}), as its notices name")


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


def winpath(path):
    return "Z:" + str(path).replace("/", "\\")


class Wine:
    """A virtual display and a Wine prefix of this run's own; both end with it. Wine needs a
    display even for the tests that draw offscreen. Mono and Gecko are not wanted (they would
    ask to be installed), nor Wine's copies of Start-menu entries among the desktop's menus and
    in the registry, which are Wine's and not the installer's, and which it leaves when the
    entry goes."""

    def __init__(self, session):
        self.session = fresh_folder(session)
        self.prefix = self.session / "prefix"
        self.env = {**os.environ, "WINEPREFIX": str(self.prefix), "WINEARCH": "win64",
                    "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}
        self.xvfb = None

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
        say("Making a Wine prefix...")
        subprocess.run(["wineboot", "--init"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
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


class Checks:
    """The packed program as a user has it, under Wine: the program unzipped and started, a whole
    session played, the installer installed and uninstalled."""

    def __init__(self, build, wine, zip_path, installer):
        self.build, self.wine = build, wine
        self.zip, self.installer = Path(zip_path), Path(installer)
        self.app = None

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
        unzipped = fresh_folder(self.wine.session / "unzipped")
        run("unzip", "-q", self.zip, "-d", unzipped)
        self.app = unzipped / self.zip.name[:-len(".zip")]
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
        epoch = int(os.environ["SOURCE_DATE_EPOCH"])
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
        the same afterwards, the file dialog's settings that another Qt program left among them
        included."""
        say("Playing a whole session...")
        self.wine.reg("add", r"HKCU\Software\QtProject\OrganizationDefaults\FileDialog", "/v",
                      "lastVisited", "/d", "file:///C:/elsewhere", "/f")
        saves = self.wine.prefix / "drive_c/Games/Saves"
        saves.mkdir(parents=True, exist_ok=True)
        saved = self.wine.session / "hero1-saved.tpw"
        # A game-1 character named "Hero", and the same character as the session must save it,
        # with the gold 4242: written from the format's facts by tests/support/write_character.cpp.
        if (self.run_from(self.app, "write_character.exe", "1", r"C:\Games\Saves\hero1.tpw",
                          "name=Hero")[0] != 0 or
                self.run_from(self.app, "write_character.exe", "1", winpath(saved), "name=Hero",
                              "gold=4242")[0] != 0):
            raise Refusal("the session's character files could not be written")
        before = self.wine.user_state()
        status, steps_taken = self.run_from(
            self.app, "session_editor.exe",
            env={"DUNMARROW_SESSION_FILE": r"C:\Games\Saves\hero1.tpw",
                 "DUNMARROW_SESSION_PICTURES": winpath(self.build)})
        if status != 0 or steps_taken.split() != ["opened", "saved", "cancelled", "about", "exit"]:
            raise Refusal(f"the session did not run through: {' '.join(steps_taken.split())}")
        if (saves / "hero1.tpw").read_bytes() != saved.read_bytes():
            raise Refusal("the session did not save the character as edited")
        after = self.wine.user_state()
        if before != after:
            show_difference(before, after)
            raise Refusal("the session changed the user's folders or registry (above)")
        say("  only the character changed")

    def installer_round(self, installer_notices):
        say("Installing, starting and uninstalling...")
        facts = product()
        wine = self.wine
        before = wine.user_state()
        wine.run("wine", winpath(self.installer), "/S")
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
        if files(self.app) != files(installed):
            raise Refusal("the installer does not install the files the zip holds")
        for name in files(self.app):
            if name in ("THIRD-PARTY-NOTICES.txt", f"{facts.package}.cdx.json"):
                if (installer_notices / name).read_bytes() != (installed / name).read_bytes():
                    raise Refusal(f"the installer's {name} is not the one written for it")
            elif (self.app / name).read_bytes() != (installed / name).read_bytes():
                raise Refusal(f"the zip's {name} and the installer's differ")
        steps.check_bom(f"{self.installer}.cdx.json", installed)
        self.imports(installed)
        check_gui_programs(installed, self.installer)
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
        wine.run("wine", winpath(self.installer), "/S")
        wine.wait()
        if not (installed / f"{facts.package}.exe").is_file():
            raise Refusal("the installer did not install the program")
        wine.run("wine", winpath(installed / "Uninstall.exe"), "/S")
        wine.wait()
        if not (appdata / "Programs").is_dir() or installed.exists():
            raise Refusal("the uninstaller removed a programs folder it had not made")
        (appdata / "Programs").rmdir()

    def screenshot(self, picture):
        Path(picture).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(self.build / "dunmarrow-screenshot.exe", self.app)
        self.wine.run("wine", "dunmarrow-screenshot.exe", winpath(picture), cwd=self.app)
        say(f"Wrote {picture}")


def show_difference(before, after):
    import difflib
    for line in difflib.unified_diff(before.splitlines(), after.splitlines(), "before", "after",
                                     lineterm=""):
        print(line, flush=True)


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


def ship(options, phases):
    """scripts/windows [--test] [--reproducible] [--screenshot FILE.png]."""
    folder = ROOT / "build/windows"
    packages = folder / "packages"
    # Packages of an earlier run go first: a run that stops leaves none behind.
    remove(packages)
    with phases.phase("packages"):
        ensure_packages(*KIT.packages, *PACKAGES)
        # The same bytes from the same commit: the linker and strip write this as the programs'
        # time stamp, the packages give it to every file (packaging/windows/strip.cmake).
        source_date_epoch()
    with phases.phase("Qt's source package"):
        source = KIT.source()
    with phases.phase("Qt kit"):
        kit = KIT.take(source)
    build = Build(folder, kit, source)
    under_wine = options.test or options.screenshot
    with phases.phase("build"):
        # The tests and the start-up probe only where they run, under Wine: the packed program is
        # the same either way (second_build shows it). Said both ways, as CMake's cache keeps
        # what an earlier run in this folder chose.
        wanted = "ON" if under_wine else "OFF"
        configure(kit, folder, f"-DDUNMARROW_TESTS={wanted}", f"-DDUNMARROW_BENCHMARKS={wanted}")
        run("cmake", "--build", folder, "-j2")
    with removed_on_failure(packages), \
            (Wine(folder / "wine") if under_wine else contextlib.nullcontext()) as wine:
        if options.test:
            with phases.phase("tests under Wine"):
                test_under_wine(wine, folder, kit)
        with phases.phase("packing"):
            zip_path, installer = pack(build, packages)
        with phases.phase("bills of materials"):
            check_boms(build, zip_path, installer)
        with phases.phase("source archive"):
            name = f"{product().package}-{build.version}-windows-x64-source"
            archive = steps.source_archive(
                KIT, kit, source,
                steps.SourceArchive(name, source_readme(build.version), "scripts/windows"),
                build.version, packages / f"{name}.tar", folder)
        checks = Checks(folder, wine, zip_path, installer) if under_wine else None
        if options.test:
            with phases.phase("the unzipped program"):
                checks.unzipped_program(build.version)
            with phases.phase("a whole session"):
                checks.whole_session()
            with phases.phase("install, start, uninstall"):
                checks.installer_round(folder / "notices-installer")
        if options.reproducible:
            with phases.phase("second build and zip"):
                second_build(kit, source, zip_path)
        if options.screenshot:
            with phases.phase("screenshot"):
                checks.screenshot(options.out / "screenshot.png" if options.out
                                  else options.screenshot.resolve())
    say(f"Windows build {'checked' if options.test else 'packed'}: {zip_path.name} and "
        f"{installer.name} in {packages}")
    results = {f"packages/{p.name}": p for p in
               (zip_path, installer, Path(f"{zip_path}.cdx.json"), Path(f"{installer}.cdx.json"),
                archive)}
    if options.test:
        for picture in ("text-drawn.png", "second-open.png", "about.png"):
            results[picture] = folder / picture
    return results


def pack(build, packages):
    say("Packing...")
    remove(packages)
    zip_log, installer_log = build.write_notices()
    say(" The zip:")
    say("".join(f" {line}\n" for line in zip_log.splitlines()).rstrip("\n"))
    say(" The installer, besides:")
    extra = sorted(set(installer_log.splitlines()) - set(zip_log.splitlines()))
    say("".join(f" {line}\n" for line in extra).rstrip("\n"))
    build.pack(packages)
    package = product().package
    zip_path = packages / f"{package}-{build.version}-windows-x64.zip"
    installer = packages / f"{package}-{build.version}-windows-x64.exe"
    if not zip_path.is_file() or not installer.is_file():
        raise Refusal("cpack made no zip or no installer")
    scripts = list((packages / "_CPack_Packages").rglob("NSIS/project.nsi"))
    if not scripts:
        raise Refusal("cpack left no installer script to check")
    check_installer_code(scripts[0])
    remove(packages / "_CPack_Packages")
    # Each package's bill of materials beside it too: the installer's also names its own code
    # and the uninstaller it writes.
    shutil.copy(build.folder / "notices" / f"{package}.cdx.json", f"{zip_path}.cdx.json")
    shutil.copy(build.folder / "notices-installer" / f"{package}.cdx.json", f"{installer}.cdx.json")
    return zip_path, installer


def check_boms(build, zip_path, installer):
    """The bills of materials are valid CycloneDX 1.6; the zip's names every file the zip ships
    with its checksum, the installer's is the one written for it (the installer's round holds it
    against the files the installer installs); both come out the same bytes when written a
    second time."""
    package = product().package
    steps.check_bom(f"{zip_path}.cdx.json", zip_path)
    written = build.folder / "notices-installer" / f"{package}.cdx.json"
    if Path(f"{installer}.cdx.json").read_bytes() != written.read_bytes():
        raise Refusal("the installer's bill of materials is not the one written for it")
    steps.written_twice_alike(build.write_notices,
                              [build.folder / name / f"{package}.cdx.json"
                               for name in ("notices", "notices-installer")])


def second_build(kit, source, zip_path):
    """The same commit makes the same zip: the packed program built once more, from nothing, in
    a second folder (without the tests and benchmarks, which are not packed), and packed again."""
    say("Building the packed program again in a second folder...")
    again = ROOT / "build/windows-again"
    remove(again)
    configure(kit, again, "-DDUNMARROW_TESTS=OFF", "-DDUNMARROW_BENCHMARKS=OFF")
    run("cmake", "--build", again, "-j2", "--target", product().package, quiet=True)
    build = Build(again, kit, source)
    build.write_notices()
    build.pack(again / "packages", "-G", "ZIP")
    steps.same_package(zip_path, again / "packages" / zip_path.name)
    remove(again)


def home(_options):
    """The release the packages are built on, and the checkout's folder they are in."""
    return KIT.release, ROOT / "build/windows"


def handed_back(folder, options):
    """What came back out of a fresh root into FOLDER, said; the screenshot put where asked."""
    if options.screenshot:
        options.screenshot.resolve().parent.mkdir(parents=True, exist_ok=True)
        shutil.move(folder / "screenshot.png", options.screenshot.resolve())
        say(f"Wrote {options.screenshot}")
    say(f"Packages: {' '.join(sorted(p.name for p in (folder / 'packages').iterdir()))} in "
        f"{folder / 'packages'}")
