"""The two Qt kits the editor is built with away from Debian's own Qt: for Windows (mingw-w64) and
for WebAssembly. Both are built from one Debian source package of Qt, patched with the upstream
fixes of Debian's series and the kit's own patches; the notices of the packages are made from that
source and their source archives carry it.

A kit lives in a cache folder of its own and is ready there once it has been unpacked (or built)
and found to be the Qt version the editor expects, with the patches applied here listed in its
KIT-PATCHES.txt; an archive of a kit is unpacked only when it matches the .sha256 beside it, and
a new archive replaces the kit an older one left."""

import os
import re
import shutil
import subprocess
from dataclasses import dataclass
from pathlib import Path

from .base import fresh_folder, Refusal, remove, ROOT, run, say, sha256

QT_VERSION = "6.8.2"
# Debian's source package both kits are built from.
QT_SOURCE_VERSION = "6.8.2+dfsg-9+deb13u2"
# Debian's names of its files: the version without its epoch, the upstream part.
DSC = f"qt6-base_{QT_SOURCE_VERSION.split(':')[-1]}.dsc"
ORIG = f"qt6-base_{QT_SOURCE_VERSION.split('-')[0]}.orig.tar.xz"
DEBIAN_TARBALL = f"qt6-base_{QT_SOURCE_VERSION.split(':')[-1]}.debian.tar.xz"
TREE = f"qtbase-everywhere-src-{QT_SOURCE_VERSION.split('+')[0]}"
LIST = "KIT-PATCHES.txt"
LIST_HEADER = f"# Applied to {TREE} before this kit was built: patch, SHA-256"
# Where a kit configured with options beyond its recipe's lists them, as its recipe copies them.
OPTIONS = "KIT-OPTIONS.txt"


def listed_lines(path):
    """The lines of a KIT-PATCHES.txt but its comments and blank ones, each with its number."""
    return [(number, line) for number, line in enumerate(Path(path).read_text().splitlines(), 1)
            if line.strip() and not line.startswith("#")]


def entries(path):
    """The lines of a KIT-PATCHES.txt but its comments and blank ones."""
    return [line for _, line in listed_lines(path)]


def listed_patches(path):
    """The patches a KIT-PATCHES.txt names, in the order they were applied, as (path, SHA-256):
    each of its lines a patch's path beside the list and its SHA-256. A line that is not stops
    it."""
    patches = []
    for number, line in listed_lines(path):
        fields = line.split()
        if len(fields) != 2 or not re.fullmatch(r"[0-9a-f]{64}", fields[1]) \
                or os.path.isabs(fields[0]) or ".." in fields[0].split("/"):
            raise Refusal(f"{path}, line {number}: not a patch's path and its SHA-256")
        patches.append((fields[0], fields[1]))
    return patches


def upstream_fix(path):
    """Whether a patch, by its path as KIT-PATCHES.txt names it, is one of the fixes of Debian's
    series taken from later Qt releases, which Debian names upstream_*: the kits carry those alone
    of Debian's patches, the others being its packaging's."""
    return path.startswith("debian/patches/upstream_")


def options_of(path):
    """The configure options of a list of them: one a line, "#" starting a comment."""
    found = (line.split("#", 1)[0].strip() for line in Path(path).read_text().splitlines())
    return [option for option in found if option]


# --- Debian's source package -------------------------------------------------------------------

def dsc_files(dsc):
    """The files a .dsc names, with their SHA-256."""
    sums, on = [], False
    for line in Path(dsc).read_text().splitlines():
        if line.startswith("Checksums-Sha256:"):
            on = True
        elif on and line.startswith(" "):
            digest, _, name = line.split()
            sums.append((digest, name))
        elif on:
            break
    return sums


def source_verified(folder):
    """The .dsc is in FOLDER and every file it names has its SHA-256."""
    dsc = Path(folder) / DSC
    if not dsc.is_file():
        return False
    files = dsc_files(dsc)
    return bool(files) and all((dsc.parent / name).is_file() and sha256(dsc.parent / name) == digest
                               for digest, name in files)


def copy_source_package(dsc, folder):
    """The .dsc and every file it names, into FOLDER."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(dsc, folder)
    for _, name in dsc_files(dsc):
        shutil.copy(Path(dsc).parent / name, folder)


def source_package(folder):
    """Debian's source package of the kits' Qt in FOLDER, checked against the .dsc's SHA-256 sums
    (apt checks the .dsc itself against the archive's signed index as it fetches it): taken from
    the folder $DUNMARROW_QT_SOURCE when that is set (a source archive's qt6-base/: nothing is
    fetched then), and otherwise fetched with apt-get source unless FOLDER holds it already.
    Returns the .dsc."""
    folder = Path(folder)
    if source_verified(folder):
        return folder / DSC
    remove(folder)
    given = os.environ.get("DUNMARROW_QT_SOURCE")
    if given:
        if not (Path(given) / DSC).is_file():
            raise Refusal(f"No {DSC} in {given} (DUNMARROW_QT_SOURCE)")
        copy_source_package(Path(given) / DSC, folder)
        if not source_verified(folder):
            remove(folder)
            raise Refusal(f"The source package in {given} does not match its .dsc")
        return folder / DSC
    # Through a sources list of our own, made from the machine's binary sources: the machine's
    # apt configuration is not changed.
    apt = folder / ".apt"
    (apt / "lists" / "partial").mkdir(parents=True)
    (apt / "sources.d").mkdir()
    for source in Path("/etc/apt/sources.list.d").glob("*.sources"):
        text = re.sub(r"(?m)^Types: deb$", "Types: deb-src", source.read_text())
        (apt / "sources.d" / source.name).write_text(text)
    for source in [Path("/etc/apt/sources.list"), *Path("/etc/apt/sources.list.d").glob("*.list")]:
        if source.is_file():
            lines = [re.sub(r"^deb ", "deb-src ", line) for line in source.read_text().splitlines()
                     if line.startswith("deb ")]
            (apt / "sources.d" / source.name).write_text("".join(f"{x}\n" for x in lines))
    options = ["-o", "Dir::Etc::SourceList=/dev/null",
               "-o", f"Dir::Etc::SourceParts={apt}/sources.d",
               "-o", f"Dir::State::Lists={apt}/lists"]
    if (run("apt-get", *options, "update", "-qq", cwd=folder, check=False) != 0 or
            run("apt-get", *options, "source", "-qq", "--download-only",
                f"qt6-base={QT_SOURCE_VERSION}", cwd=folder, check=False) != 0):
        raise Refusal(f"Could not fetch Debian's source package qt6-base {QT_SOURCE_VERSION}")
    remove(apt)
    if not source_verified(folder):
        raise Refusal(f"Debian's source package qt6-base {QT_SOURCE_VERSION} does not match "
                      "its .dsc")
    return folder / DSC


# --- The patches --------------------------------------------------------------------------------

def patch_source(tree, debian_tarball, out, own_folder, own_names):
    """Applies to Qt's source in TREE what the kits are built with, as the kits' own recipe does
    (qt-patches/apply beside the kits): first the upstream fixes of Debian's own qt6-base (the
    patches of its debian/patches/series whose names begin with "upstream_": security and bug
    fixes taken from later Qt releases), in the series' order, then the kit's own patches, in the
    order given. Debian's packaging-only patches are left out. OUT gets KIT-PATCHES.txt, the list
    of what was applied with each patch's SHA-256, in the kit's own words, and each patch at the
    path the list names. A patch that does not apply stops it, naming the patch."""
    out = Path(out)
    (out / "debian").mkdir(parents=True, exist_ok=True)
    if run("tar", "-C", out, "-xJf", debian_tarball, "debian/patches", check=False) != 0:
        raise Refusal(f"Cannot unpack Debian's patches of Qt from {debian_tarball}")
    series = [f"debian/patches/{line.split()[0]}"
              for line in (out / "debian/patches/series").read_text().splitlines() if line.split()]
    applied = [name for name in series if upstream_fix(name)]
    for name in own_names:
        if not (Path(own_folder) / name).is_file():
            raise Refusal(f"The kit's own patch {name} is not in {own_folder}")
        shutil.copy(Path(own_folder) / name, out / name)
        applied.append(name)
    listed = [LIST_HEADER]
    for name in applied:
        with open(out / name, "rb") as patch:
            status = run("patch", "-d", tree, "-p1", "--forward", "--quiet", "--reject-file=-",
                         stdin=patch, quiet=True, stderr=subprocess.DEVNULL, check=False)
        if status != 0:
            raise Refusal(f"The patch {name} does not apply to Qt's source")
        listed.append(f"{name} {sha256(out / name)}")
    (out / LIST).write_text("".join(f"{line}\n" for line in listed))
    # Only what was applied stays beside the list.
    for patch in (out / "debian/patches").rglob("*"):
        if patch.is_file() and str(patch.relative_to(out)) not in applied:
            patch.unlink()


@dataclass(frozen=True)
class QtSource:
    """Debian's source of the kits' Qt as unpacked and patched here: the .dsc, the patched qtbase
    (its qt_attribution.json files and LICENSES/ are what the notices of Qt's parts are made from,
    and a kit built here is built from it) and the folder with KIT-PATCHES.txt, the list of what
    was applied, and each patch at the path the list names."""
    dsc: Path
    tree: Path
    patches: Path

    def build_environment(self, **more):
        """The environment a kit's build of this source runs in, with MORE. Git looks no further
        up than the source's own folder: Qt names its version in its bill of materials after the
        git repository its source is in, and a kit built here lies inside the editor's checkout,
        whose commit is no version of Qt."""
        return {**os.environ, "GIT_CEILING_DIRECTORIES": str(self.tree.parent), **more}


def unpacked_source(cache, own_folder, own_names=()):
    """Debian's source package of the kits' Qt, checked against its .dsc, kept in
    CACHE/qt-source-package, unpacked in CACHE/qt-source and patched as the kit was
    (patch_source), unless an earlier run left it so. The kit's own patches, OWN_NAMES, are taken
    from the folder OWN_FOLDER."""
    cache = Path(cache)
    dsc = source_package(cache / "qt-source-package")
    unpacked = cache / "qt-source"
    source = QtSource(dsc, unpacked / TREE, cache / "qt-patches")
    own = [Path(own_folder) / name for name in own_names]
    key = dsc.read_text() + "".join(
        f"{patch.name}\n{sha256(patch) if patch.is_file() else ''}\n" for patch in own)
    mark = unpacked / "unpacked-from"
    if not mark.is_file() or mark.read_text() != key or not (source.patches / LIST).is_file():
        remove(source.patches)
        fresh_folder(unpacked)
        try:
            run("tar", "-C", unpacked, "-xJf", dsc.parent / ORIG)
            patch_source(source.tree, dsc.parent / DEBIAN_TARBALL, source.patches, own_folder,
                         own_names)
        except BaseException:
            remove(unpacked)
            remove(source.patches)
            raise
        mark.write_text(key)
    say(f"  {DSC} and the files it names, their SHA-256 as it gives them; "
        f"{len(entries(source.patches / LIST))} patches applied")
    return source


def check_kit_patches(kit, patches):
    """The kit's KIT-PATCHES.txt lists exactly the patches applied here to Debian's source
    (PATCHES/KIT-PATCHES.txt: every upstream fix of Debian's series and the kit's own patches),
    each with the same SHA-256: a kit without a fix the editor expects, or with a patch nobody here
    can name, is not used."""
    listed = Path(kit) / LIST
    if not listed.is_file():
        raise Refusal(f"The Qt kit in {kit} has no {LIST}: which of Qt's fixes it carries is "
                      "unknown")
    missing, unknown = differences(entries(listed), entries(Path(patches) / LIST))
    if missing:
        raise Refusal(f"The Qt kit in {kit} lacks the fix {missing.split()[0]} ({LIST})")
    if unknown:
        raise Refusal(f"The Qt kit in {kit} carries a patch the editor does not know: "
                      f"{unknown.split()[0]} ({LIST})")


def differences(have, want):
    """The first of WANT that HAVE lacks, and the first of HAVE that WANT lacks (None: none)."""
    return (next((item for item in want if item not in have), None),
            next((item for item in have if item not in want), None))


def passes(check, *arguments):
    """Whether CHECK(*ARGUMENTS) passes rather than refuses."""
    try:
        check(*arguments)
        return True
    except Refusal:
        return False


def check_kit_options(kit, expected):
    """The kit was configured with exactly the options EXPECTED lists beyond its recipe's (None:
    none), as its KIT-OPTIONS.txt says: a kit built otherwise holds other parts of Qt than the
    page and its notices are made for, and is not used."""
    listed = Path(kit) / OPTIONS
    want = options_of(expected) if expected else []
    if not listed.is_file():
        if want:
            raise Refusal(f"The Qt kit in {kit} has no {OPTIONS}: it was not configured with the "
                          f"options of {Path(expected).name}")
        return
    missing, unknown = differences(options_of(listed), want)
    if missing:
        raise Refusal(f"The Qt kit in {kit} was configured without {missing} ({OPTIONS})")
    if unknown:
        raise Refusal(f"The Qt kit in {kit} was configured with {unknown}, which the editor "
                      f"does not expect ({OPTIONS})")


# --- The kits -----------------------------------------------------------------------------------

# What every kit is configured with, as the kits' recipes configure them: a release build without
# Qt's examples and tests or the parts of Qt the editor never uses, with Qt's own copies of the
# libraries it would otherwise take from the system.
CONFIGURE = ("-DCMAKE_BUILD_TYPE=Release", "-DQT_BUILD_EXAMPLES=OFF", "-DQT_BUILD_TESTS=OFF",
             "-DFEATURE_dbus=OFF", "-DFEATURE_sql=OFF", "-DFEATURE_network=OFF",
             "-DFEATURE_concurrent=OFF", "-DFEATURE_printsupport=OFF", "-DFEATURE_xml=OFF",
             "-DFEATURE_system_zlib=OFF", "-DFEATURE_system_pcre2=OFF", "-DFEATURE_system_png=OFF",
             "-DFEATURE_system_jpeg=OFF", "-DFEATURE_system_freetype=OFF",
             "-DFEATURE_system_harfbuzz=OFF", "-DFEATURE_system_doubleconversion=OFF")


def build_folder_for(kit, folder):
    """FOLDER, where a program is built with KIT (a kit's folder in its cache, as Kit.take gives
    it), emptied first when a build there was made with another kit: a kit unpacked from an
    archive keeps the archive's file times, older than that build's, so the build tool would keep
    what it had linked with the other kit."""
    folder = Path(folder)
    made_with = (Path(kit).parent / "kit-ready").read_text()
    mark = folder / "made-with-kit"
    if not (mark.is_file() and mark.read_text() == made_with):
        remove(folder)
        folder.mkdir(parents=True)
        mark.write_text(made_with)
    return folder


def kit_version_ok(kit, version=QT_VERSION):
    config = Path(kit) / "lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake"
    return config.is_file() and \
        f'set(PACKAGE_VERSION "{version}")' in config.read_text().splitlines()


@dataclass(frozen=True)
class Kit:
    """One kind of kit: where its archive is, what builds with it, and how it is built here."""
    what: str  # "Windows", "WebAssembly"
    release: str  # the Debian release whose compiler and Qt tools build with it
    shared: str  # its folder in ../shared
    archive_name: str
    variable: str  # the environment variable that names another archive
    folder: str  # the kit's folder in the cache
    cache: str  # the cache, in the checkout
    packages: tuple  # what building it and building with it need
    own_patches: tuple  # its own patches, in patches/ beside its archive
    recipe: tuple  # the files beside its archive that the source archives carry
    minutes: int  # about how long building it takes on 2 cores
    toolchain: str  # the CMake toolchain file it is built with
    configure: tuple  # its recipe's configure options beyond CONFIGURE
    # The editor's list of Qt's configure options the kit is built with beyond its recipe's,
    # relative to the checkout ("": none).
    options: str = ""
    # The folder name that its build gives the source's paths in its libraries' strings ("": none
    # given).
    file_prefix: str = ""
    # What its build's environment holds beyond the source's, given the folder it is built in.
    environment: object = None

    def options_file(self):
        return ROOT / self.options if self.options else None

    def configure_options(self):
        """The options of options_file(), for building the kit here."""
        return options_of(self.options_file()) if self.options else []

    def archive(self):
        given = os.environ.get(self.variable)
        return Path(given) if given else ROOT.parent / "shared" / self.shared / self.archive_name

    def cache_folder(self):
        return ROOT / self.cache

    def source(self, cache=None):
        """Debian's source of the kit's Qt, patched as the kit is."""
        return unpacked_source(cache or self.cache_folder(), self.archive().parent / "patches",
                               self.own_patches)

    def key(self, source):
        """What a kit in the cache was made from: the archive's SHA-256 as its .sha256 gives it,
        so that a new archive replaces the kit an older one left; a kit built here is keyed by the
        list of patches applied to it."""
        archive = self.archive()
        if archive.is_file():
            checksum = Path(f"{archive}.sha256")
            return f"archive {checksum.read_text().split()[0] if checksum.is_file() else ''}"
        options = f" {sha256(self.options_file())}" if self.options else ""
        return f"source qt6-base {QT_SOURCE_VERSION} {sha256(source.patches / LIST)}{options}"

    def build(self, source, kit, work):
        """The kit built from SOURCE into KIT in the folder WORK, as its recipe builds it."""
        work = fresh_folder(work)
        env = source.build_environment(**(self.environment(work) if self.environment else {}))
        flags = []
        if self.file_prefix:
            prefix_map = (f"-ffile-prefix-map={source.tree.parent}/={self.file_prefix}/ "
                          f"-ffile-prefix-map={work}/={self.file_prefix}/")
            flags = [f"-DCMAKE_C_FLAGS={prefix_map}", f"-DCMAKE_CXX_FLAGS={prefix_map}"]
        run("cmake", "-S", source.tree, "-B", work / "build", "-G", "Ninja",
            f"-DCMAKE_TOOLCHAIN_FILE={self.toolchain}", f"-DCMAKE_INSTALL_PREFIX={kit}", *flags,
            *self.host_paths(), *CONFIGURE, *self.configure, *self.configure_options(), env=env)
        run("cmake", "--build", work / "build", "--parallel", str(os.cpu_count()), env=env)
        run("cmake", "--install", work / "build", env=env)

    def take(self, source, build=None, cache=None):
        """The kit's folder in the cache, after making it if needed: taken as it is when an
        earlier run left it there from what is given now; unpacked from the archive once it
        matches its .sha256; and where there is no archive, built from SOURCE by BUILD(source,
        kit, work) (by default, the build method). Each way ends by checking the kit's version and
        its KIT-PATCHES.txt."""
        cache = Path(cache or self.cache_folder())
        kit, ready, key = cache / self.folder, cache / "kit-ready", self.key(source)
        if not (ready.is_file() and ready.read_text() == f"{key}\n" and kit_version_ok(kit) and
                passes(check_kit_patches, kit, source.patches) and
                passes(check_kit_options, kit, self.options_file())):
            self.make(source, build or self.build, cache, kit)
            ready.write_text(f"{key}\n")
        options = f" and the {len(self.configure_options())} options of its {OPTIONS}" \
            if self.options else ""
        say(f"  {kit}: Qt {QT_VERSION} with the {len(entries(kit / LIST))} patches of its {LIST}"
            f"{options}")
        return kit

    def make(self, source, build, cache, kit):
        remove(kit)
        remove(cache / "kit-ready")
        cache.mkdir(parents=True, exist_ok=True)
        archive = self.archive()
        try:
            if archive.is_file():
                checksum = Path(f"{archive}.sha256")
                if (not checksum.is_file() or
                        checksum.read_text().split()[:1] != [sha256(archive)]):
                    raise Refusal(f"The Qt kit {archive} does not match its checksum")
                run("tar", "-C", cache, "-xJf", archive)
            else:
                say(f"No ready Qt kit: building Qt {QT_VERSION} from Debian's qt6-base source "
                    f"({archive.name} is not there; about {self.minutes} minutes)")
                build(source, kit, cache / "kit-work")
                shutil.copy(source.patches / LIST, kit / LIST)
                if self.options:
                    shutil.copy(self.options_file(), kit / OPTIONS)
                remove(cache / "kit-work")
            if not kit_version_ok(kit):
                raise Refusal(f"The Qt kit in {kit} is not Qt {QT_VERSION}")
            check_kit_patches(kit, source.patches)
            check_kit_options(kit, self.options_file())
        except BaseException:
            remove(kit)
            raise

    def host_paths(self):
        """The kit's host tools are Debian's own Qt of the same version, at /usr."""
        return ["-DQT_HOST_PATH=/usr", "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake"]
