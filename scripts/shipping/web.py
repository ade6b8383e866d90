"""The editor in a web page: built with Qt for WebAssembly into a folder of static files
(index.html, start.js, page.js, page.css, the icon, qtloader.js, the program's .js and .wasm, and
what the page owes the people it is served to, which its "Licence and source" line links to: the
editor's licence, the notices of every part the page ships, its bill of materials and its source
archive), packed as a zip that is the same bytes for the same commit, with its bill beside it.
Qt's wasm platform plugin is offered under GPL-3.0-only (or a commercial licence), so the page as
a whole is under GPL-3.0-only; the editor's own code stays GPL-3.0-or-later."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from . import notices, qtkit, steps, webfonts
from .bom import check_bom, written_twice_alike
from .base import (fresh_folder, output, product, Refusal, remove, removed_on_failure, ROOT, run,
                   say, source_date_epoch)
from .debian import ensure_packages


KIT = qtkit.Kit(
    what="WebAssembly", release="13", shared="web",
    archive_name=f"qt-{qtkit.QT_VERSION}-wasm-small.tar.xz", variable="DUNMARROW_WEB_KIT",
    folder="qt6-wasm", cache="build/web-kit",
    packages=("emscripten", "nodejs", "qt6-base-dev-tools", "cmake", "ninja-build", "xz-utils",
              "dpkg-dev", "patch"),
    # Qt's screen-reader layer of the page puts the widgets' text into the page as text, never
    # as HTML.
    own_patches=("0001-wasm-accessibility-text-as-text.patch",),
    recipe=("README.md", "build-kit-wasm"),
    minutes=40,
    # Static Core, Gui, Widgets, OpenGL and the wasm platform plugin, single-threaded, built with
    # Debian's emscripten made an SDK as Qt looks for one.
    toolchain="/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake",
    configure=("-DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten", "-DBUILD_SHARED_LIBS=OFF",
               "-DFEATURE_thread=OFF"),
    environment=lambda work: {"EMSDK": str(emsdk(Path(work) / "emsdk"))},
    # Built for size, without the parts of Qt the page never uses.
    options="packaging/web/qt-kit.options")

# What packing the page and checking it need, besides the kit's.
PACKAGES = ("qt6-base-dev", "zip", "unzip", "git", "python3", "python3-cyclonedx-lib",
            "python3-jsonschema", "brotli", *webfonts.PACKAGES)
# What the browser tests need: WebKitGTK's WebDriver brings MiniBrowser with its library; the
# tests build the test support's write_character for this machine (CMake and Ninja come with the
# kit's packages).
TEST_PACKAGES = ("chromium", "firefox-esr", "webkitgtk-webdriver", "xvfb", "python3-websockets",
                 "fonts-dejavu-core", "g++")
# What the page's build folder holds of the page, besides the program.
PAGE = ("index.html", "start.js", "page.js", "page.css", "qtloader.js")
# The compressed copies beside each file the page fetches, which a static server sends in its
# place to a browser that accepts them (Content-Encoding: br or gzip): each made with its tool at
# its best and nothing of the file's name or time in it, and decompressed again to check it.
COMPRESSIONS = ((".br", ("brotli", "-q", "11", "-w", "24", "-c"), ("brotli", "-d", "-c")),
                (".gz", ("gzip", "-9", "-n", "-c"), ("gzip", "-d", "-c")))
# Below this size a compressed copy saves less than a request's headers.
SMALLEST_COMPRESSED = 1024


def emsdk(folder):
    """FOLDER made an emscripten SDK as Qt's CMake looks for one (its .emscripten names the
    emscripten root relative to it): Debian's emscripten, whose frozen cache of system libraries
    stays where it is (EM_CACHE must stay unset)."""
    folder = Path(folder)
    (folder / "upstream").mkdir(parents=True, exist_ok=True)
    link = folder / "upstream/emscripten"
    remove(link)
    link.symlink_to("/usr/share/emscripten")
    (folder / ".emscripten").write_text("EMSCRIPTEN_ROOT = 'upstream/emscripten'\n")
    return folder


def source_note(version):
    archive = f"{product().package}-{version}-web-source.tar"
    return f"""The corresponding source of this page is in {archive}, beside
the page (its "Licence and source" line links to it): the editor's source at the commit it was
built from, Debian's source package of Qt (qt6-base {qtkit.QT_SOURCE_VERSION}) and the recipe of
the Qt build for WebAssembly the page is linked with, with a README on rebuilding the page from
them. The source of Emscripten's runtime and of the C and C++ libraries it links into the page
is Debian's, as each part below says."""


def source_readme(version):
    """What the README of the source archive says of the page of VERSION."""
    return steps.Readme(
        what="in a web page", packages=f"{product().package}-{version}-web.zip",
        made="the page was", carried="the page is linked with",
        kit=""", then the kit's own patches in patches/; THIRD-PARTY-NOTICES.txt names the
    files each one changes), KIT-OPTIONS.txt, Qt's configure options beyond the recipe's (the
    recipe's third argument), the recipe build-kit-wasm and the kit's README.""",
        runtime="""\
Emscripten's JavaScript runtime and the libraries it links into the page (musl libc, libc++,
libc++abi, compiler-rt, dlmalloc and its own system libraries) are Debian 13's emscripten
package; their source is Debian's source package emscripten, at the version
THIRD-PARTY-NOTICES.txt names ("apt-get source emscripten=VERSION").""",
        rebuild="""\
To rebuild the page, on Debian 13 (or on Debian 12, which builds in a fresh Debian 13 root), as
root or with sudo, from the folder this README is in:""",
        after="""\
scripts/web installs what it needs from Debian's packages. With no kit archive in qt-kit/, it
builds the Qt kit from qt6-base/ here (nothing is fetched: about 40 minutes), applying the patches
that qt-kit/KIT-PATCHES.txt lists (the kit's own from qt-kit/patches/) and configuring it with the
options that the editor's source lists in packaging/web/qt-kit.options, the same as
qt-kit/KIT-OPTIONS.txt, and checks the lists it made against those; then it builds the page into
build/web/site (this archive again among its files) and writes its zip into build/web/packages.""")


class Page:
    """The page built in one folder: the program in FOLDER/build, the page's files in
    FOLDER/site, its zip in FOLDER/packages."""

    def __init__(self, folder, kit, source, version):
        self.folder, self.kit, self.source, self.version = Path(folder), kit, source, version
        package = product().package
        self.site = self.folder / "site"
        self.zip = self.folder / "packages" / f"{package}-{version}-web.zip"
        self.archive = f"{package}-{version}-web-source.tar"
        self.bom = self.site / f"{package}.cdx.json"

    def build(self, quiet=False):
        build = qtkit.build_folder_for(self.kit, self.folder / "build")
        fonts = webfonts.make(self.source.tree, self.folder / "fonts")
        # -Os: the smallest download (the program's own code; Qt's is in the kit). The linker's
        # map says which libraries' code the program holds, for the notices.
        run(self.kit / "bin/qt-cmake", "-S", ROOT, "-B", build, "-G", "Ninja",
            "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_FLAGS_RELEASE=-Os -DNDEBUG",
            "-DDUNMARROW_WERROR=ON", f"-DDUNMARROW_WEB_FONTS={fonts}", *KIT.host_paths(),
            f"-DCMAKE_EXE_LINKER_FLAGS=-Wl,-Map={build}/link.map", quiet=True)
        run("cmake", "--build", build, "-j2", quiet=quiet)
        fresh_folder(self.site)
        fresh_folder(self.zip.parent)
        with removed_on_failure(self.site, self.zip.parent):
            # The build makes the page's own files with the product's facts in them (its
            # index.html links to the source archive by name, which holds the version).
            package = product().package
            for name in (f"{package}.js", f"{package}.wasm", *PAGE):
                shutil.copy(build / "src/web" / name, self.site)
            shutil.copy(ROOT / "src/ui/art/icon-32.png", self.site / "icon.png")
            if not quiet:
                say("The source archive, in the page's folder")
            steps.source_archive(KIT, self.kit, self.source,
                                 steps.SourceArchive(self.archive[:-len(".tar")],
                                                     source_readme(self.version), "scripts/web"),
                                 self.version, self.site / self.archive, self.folder)
            self.copies = compress(self.site, (f"{package}.js", f"{package}.wasm", *PAGE))
            for file in self.site.iterdir():
                file.chmod(0o644)
            self.notices()
            epoch = os.environ["SOURCE_DATE_EPOCH"]
            for file in self.site.iterdir():
                os.utime(file, (int(epoch), int(epoch)))
            steps.zip_folder(self.folder, "site", self.zip)

    def notices(self):
        """The editor's licence, THIRD-PARTY-NOTICES.txt and the bill of materials, into the
        site. What the program holds is what its link shows: every library or object of the Qt
        kit, of Debian's emscripten or of the editor's own build the linker's map names; anything
        else stops it, as a shipped file that no part claims or a licence without its text does,
        leaving the site without notices."""
        package = product().package
        build = self.folder / "build"
        claims = notices.Claims()
        # Every file from outside the build must be a Debian package's, declared in
        # packaging/web/runtime.json.
        claims.linked(f"{package}.wasm", notices.linked_files(build / "link.map", build),
                      self.kit, build)
        scripts = notices.linked_files(build / "link.map", build, "em_js|em_asm")
        claims.qt_part_of(f"{package}.js", notices.split_linked(scripts, self.kit, build)[0])
        out = self.folder / "notices"
        for name in ("LICENSE.txt", "THIRD-PARTY-NOTICES.txt", self.bom.name):
            remove(self.site / name)
        remove(out)
        # The loader is the wasm platform plugin's, installed beside it; Emscripten writes the
        # program's JavaScript from its runtime (preamble.js and the libraries beside it).
        claims.qt_part_of("qtloader.js", ["plugins/platforms/qtloader.js"])
        claims.debian_file(f"{package}.js", "/usr/share/emscripten/src/preamble.js")
        for copy, name in self.copies.items():
            claims.compressed_copy(copy, name)
        shutil.copy(ROOT / "LICENSE", self.site / "LICENSE.txt")
        (self.site / "LICENSE.txt").chmod(0o644)
        page = notices.editor(
            self.version, own=(f"{package}.wasm", f"{package}.js", "index.html", "start.js",
                               "page.js", "page.css", "icon.png", "LICENSE.txt"),
            source_note=source_note(self.version), runtime=ROOT / "packaging/web/runtime.json",
            whole_licence="GPL-3.0-only", source_archive=self.archive)
        try:
            self.log = notices.write(self.site, out, page, claims,
                                     notices.built_qt(self.kit, self.source))
        except Refusal:
            remove(self.site / "LICENSE.txt")
            raise
        for name in ("THIRD-PARTY-NOTICES.txt", self.bom.name):
            shutil.copy(out / name, self.site)
            (self.site / name).chmod(0o644)


def compress(site, names):
    """Beside each of the files NAMES in SITE that is not small, its compressed copies
    (COMPRESSIONS); {copy: file}. A copy that does not decompress to its file stops it."""
    copies = {}
    for name in names:
        path = Path(site) / name
        if path.stat().st_size < SMALLEST_COMPRESSED:
            continue
        content = path.read_bytes()
        for suffix, pack, unpack in COMPRESSIONS:
            copy = path.with_name(name + suffix)
            with open(path, "rb") as original, open(copy, "wb") as packed:
                if run(*pack, stdin=original, stdout=packed, check=False) != 0:
                    raise Refusal(f"{pack[0]} could not compress {name}")
            with open(copy, "rb") as packed:
                again = output(*unpack, stdin=packed, stderr=subprocess.DEVNULL, text=False,
                               check=False)
            if again != content:
                raise Refusal(f"{copy.name} does not decompress to {name}")
            copies[copy.name] = name
    return copies


def ship(options, phases):
    """scripts/web [--test] [--reproducible]."""
    out = ROOT / "build/web"
    ensure_packages(*KIT.packages, *PACKAGES)
    if options.test:
        ensure_packages(*TEST_PACKAGES)
    os.environ.pop("EM_CACHE", None)
    # The page and the zip of an earlier run go first: a run that stops leaves none behind.
    remove(out / "site")
    remove(out / "packages")
    source_date_epoch()
    version = product().version
    with phases.phase("Qt's source package"):
        say("Qt's source package, for the kit's patches, the notices and the source archive")
        source = KIT.source()
    with phases.phase("Qt kit"):
        kit = KIT.take(source)
    os.environ["EMSDK"] = str(emsdk(KIT.cache_folder() / "emsdk"))
    page = Page(out, kit, source, version)
    # The second build of the comparison is made beside the first, in another folder: each
    # spends half its time in the optimizer, on one core.
    again = Page(ROOT / "build/web-again", kit, source, version) if options.reproducible else None
    try:
        if again:
            remove(again.folder)
        with phases.phase("build and pack" + (", twice at once" if again else "")):
            steps.at_once(page.build, *([lambda: again.build(quiet=True)] if again else []))
        if again:
            with removed_on_failure(page.site, page.zip.parent):
                steps.same_package(page.zip, again.zip)
    finally:
        if again:
            remove(again.folder)
    wasm = page.site / f"{product().package}.wasm"
    say(f"The page's program: {wasm.stat().st_size} bytes, "
        f"{output('sh', '-c', f'gzip -9c {wasm} | wc -c')} with gzip -9")
    say("The parts the page ships, and their licences:")
    say("".join(f" {line}\n" for line in page.log.splitlines()).rstrip("\n"))
    bom = Path(f"{page.zip}.cdx.json")
    shutil.copy(out / "notices" / page.bom.name, bom)
    with phases.phase("bill of materials"), removed_on_failure(page.zip.parent):
        say("The bill of materials")
        check_bom(bom, page.zip)
        if steps.zip_member(page.zip, f"site/{page.bom.name}") != bom.read_bytes():
            raise Refusal(f"the bill of materials beside {page.zip.name} is not the one inside it")
        written_twice_alike(page.notices, [out / "notices" / page.bom.name])
    if options.test:
        with phases.phase("browser tests"):
            run(sys.executable, ROOT / "tests/web/browser_test.py", "--browser", "chromium",
                "--browser", "firefox", "--browser", "webkit", page.site)
    say(f"The page: {page.site}; its zip: {page.zip}")
    return {"site": page.site, "packages": page.zip.parent}


def home(_options):
    """The release the page is built on, and the checkout's folder it is in."""
    return KIT.release, ROOT / "build/web"


def handed_back(folder, options):
    """What came back out of a fresh root into FOLDER, said."""
    packages = folder / "packages"
    say(f"The page: {folder / 'site'}; its zip: "
        f"{' '.join(sorted(p.name for p in packages.iterdir()))} in {packages}")
