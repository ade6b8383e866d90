"""The editor for 64-bit Windows, built here on Debian and packed:
 - cross-builds the program (with --test or --screenshot, and its tests and the programs with a
   probe) with mingw-w64 and Qt for Windows (build/windows);
 - packs the zip and the installer, each with the notices of the parts it ships and its bill of
   materials, which also lies beside each package and is validated; and the source archive: the
   editor's source at this commit, Debian's source package of the kit's Qt and the kit's recipe;
 - with --test, has tests/windows/packages.py run every test suite under Wine and check the
   packages as a user has them, each step in a phase of its own;
 - with --reproducible, builds the packed program once more in a second folder and checks that
   its zip is the same, byte for byte.
The packages' times and the programs' PE time stamps are SOURCE_DATE_EPOCH."""

import re
import shutil
import subprocess
import sys
from pathlib import Path

from . import notices, qtkit, steps
from .bom import check_bom, written_twice_alike
from .base import (output, product, Refusal, remove, removed_on_failure, ROOT, run,
                   say, source_date_epoch)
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

# The checks of the build and the packages under Wine, which --test and --screenshot run.
CHECKS = ROOT / "tests/windows/packages.py"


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
        package = product().package
        claims.linked(f"{package}.exe",
                      notices.linked_files(self.folder / f"{package}.map", self.folder),
                      self.kit, self.folder)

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
        claims = notices.Claims()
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
            editor = notices.editor(version, own=(f"{facts.package}.exe", "LICENSE.txt"),
                                    source_note=source_note(version),
                                    runtime=ROOT / "packaging/windows/runtime.json")
            qt = notices.built_qt(self.kit, self.source)
            zip_log = notices.write(stage, self.folder / "notices", editor, claims, qt)
            # The installer holds the same files, its own code, and writes the uninstaller.
            installer = f"{facts.package}-{version}-windows-x64.exe"
            claims.outside_file(installer, "the installer itself: NSIS's stub, the plug-ins its "
                                           "script calls and the files above, compressed")
            claims.outside_file("Uninstall.exe", "written by the installer when it installs: "
                                                 "NSIS's stub with the uninstaller's script")
            claims.debian_file(installer, NSIS_STUB)
            claims.debian_file("Uninstall.exe", NSIS_STUB)
            for owner, plugins in ((installer, INSTALLER_PLUGINS),
                                   ("Uninstall.exe", UNINSTALLER_PLUGINS)):
                for plugin in plugins:
                    claims.debian_file(owner, NSIS_PLUGINS / plugin)
                    if holds_crt(NSIS_PLUGINS / plugin):
                        claims.debian_file(owner, crt)
            with removed_on_failure(self.folder / "notices"):
                installer_log = notices.write(stage, self.folder / "notices-installer", editor,
                                              claims, qt)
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

    def check(step, *arguments):
        run(sys.executable, CHECKS, "--build", folder, step, *arguments)

    with removed_on_failure(packages):
        if under_wine:
            check("prefix")
        if options.test:
            with phases.phase("tests under Wine"):
                check("tests", kit)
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
        if options.test:
            with phases.phase("the unzipped program"):
                check("unzipped", zip_path, build.version)
            with phases.phase("a whole session"):
                check("session", zip_path)
            with phases.phase("install, start, uninstall"):
                check("installer", zip_path, installer, folder / "notices-installer")
        if options.reproducible:
            with phases.phase("second build and zip"):
                second_build(kit, source, zip_path)
        if options.screenshot:
            with phases.phase("screenshot"):
                check("screenshot", zip_path, options.out / "screenshot.png" if options.out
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
    check_bom(f"{zip_path}.cdx.json", zip_path)
    written = build.folder / "notices-installer" / f"{package}.cdx.json"
    if Path(f"{installer}.cdx.json").read_bytes() != written.read_bytes():
        raise Refusal("the installer's bill of materials is not the one written for it")
    written_twice_alike(build.write_notices,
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
