"""The third-party notices of a package's folder and its bill of materials (bom.py writes the
bill): each shipped file named with the parts whose code is in it, each part with its licence,
copyright, source and the licence's text, from facts only: the program's own (Package), Qt's from
the kit's own bill of materials and Qt's source (QtKit, qt_components), Debian's from dpkg and the
package's declarations (debian_components), and what a program's link shows (linked_files). A
folder that ships a file no part claims, or names a licence whose text cannot be found, is
refused with one line naming the cause, and nothing is written. SOURCE_DATE_EPOCH is the bill's
time; the same inputs give the same bytes."""

import fnmatch
import json
import os
import re
import subprocess
import textwrap
from dataclasses import dataclass
from pathlib import Path
from urllib.parse import quote

from . import qtkit
from .base import output, product, Refusal, sha256
from .bom import cyclonedx, package_files

NOTICES = "THIRD-PARTY-NOTICES.txt"
# The editor's own licence.
LICENCE = "GPL-3.0-or-later"
# Debian's texts of the common licences, by SPDX identifier.
COMMON_LICENCES = {
    "Apache-2.0": "Apache-2.0",
    "GPL-2.0-only": "GPL-2",
    "GPL-2.0-or-later": "GPL-2",
    "GPL-3.0-only": "GPL-3",
    "GPL-3.0-or-later": "GPL-3",
    "LGPL-2.1-only": "LGPL-2.1",
    "LGPL-2.1-or-later": "LGPL-2.1",
    "LGPL-3.0-only": "LGPL-3",
    "LGPL-3.0-or-later": "LGPL-3",
    "MPL-2.0": "MPL-2.0",
    "CC0-1.0": "CC0-1.0",
}
COMMON_LICENCES_DIR = "/usr/share/common-licenses"


# --- What is written of, and what the package's files hold -----------------------------------

@dataclass(frozen=True)
class Package:
    """What a package's notices say of the package as a whole. Where a part allows less than the
    program's own licence does, the package as a whole is under a licence of its own: the bill
    then gives that to the package, and the program's own licence to a component of the
    program's own files. A shipped file may hold the package's source, the package's own as its
    notices are."""
    name: str
    bom_name: str  # the bill is BOM_NAME.cdx.json
    version: str
    licence: str
    supplier: str
    own: tuple  # the program's own files in the package
    source_note: str
    runtime: Path = None  # the declarations of the Debian packages' files it ships
    whole_licence: str = None  # where a part allows less than the program's own licence
    source_archive: str = None  # a shipped file that holds the package's source


def editor(version, own, source_note, runtime, whole_licence=None, source_archive=None):
    """The editor's package of VERSION: its name, bill and supplier as the top CMakeLists.txt
    sets them, under the editor's own licence."""
    facts = product()
    return Package(facts.name, facts.package, version, LICENCE, facts.vendor, tuple(own),
                   source_note, runtime, whole_licence, source_archive)


@dataclass(frozen=True)
class Qt:
    """The Qt kit a package ships parts of, the source it was built from (its qt_attribution.json
    files and LICENSES/), the folder with KIT-PATCHES.txt and the patches applied to that source,
    and Debian's version of the qt6-base source package."""
    kit: Path
    source: Path
    patches: Path = None
    source_version: str = None


def built_qt(kit, source):
    """Qt as KIT, built from SOURCE (qtkit.QtSource), has it."""
    return Qt(kit, source.tree, source.patches, qtkit.QT_SOURCE_VERSION)


class Claims:
    """What a package's files hold besides the program's own code, as the steps find it: Qt's
    libraries and objects linked into a file, pieces of a Qt module, files of this system a
    shipped file is a copy of or was linked with, files of the package that are not in its
    folder (the installer itself, what it writes), and shipped files that are others
    compressed."""

    def __init__(self):
        self.qt = []  # (shipped file, kit path, "linked" or "part")
        self.debian = []  # (shipped file, path on this system)
        self.outside = {}  # name: what it is
        self.compressed = {}  # copy: the shipped file it is compressed

    def qt_contains(self, name, paths):
        self.qt += [(name, str(path), "linked") for path in paths]

    def qt_part_of(self, name, paths):
        self.qt += [(name, str(path), "part") for path in paths]

    def debian_file(self, name, path):
        self.debian.append((name, str(path)))

    def outside_file(self, name, what):
        self.outside[name] = what

    def compressed_copy(self, copy, name):
        self.compressed[copy] = name

    def linked(self, program, files, kit, build):
        """PROGRAM holds FILES, as its linker's map names them (linked_files): those of KIT as
        Qt's, those of BUILD, the folder it was built in, as the program's own, and any other as a
        Debian package's."""
        qt, debian = split_linked(files, kit, build)
        self.qt_contains(program, qt)
        for path in debian:
            self.debian_file(program, path)


def split_linked(files, kit, build):
    """FILES, real paths, as the files of KIT (by their path in it) and those of neither KIT nor
    BUILD."""
    kit, build = f"{Path(kit).resolve()}/", f"{Path(build).resolve()}/"
    return ([path[len(kit):] for path in files if path.startswith(kit)],
            [path for path in files if not path.startswith(kit) and not path.startswith(build)])


# --- A program's link ---------------------------------------------------------------------------

def linked_files(map_path, folder, sections=None):
    """The files whose code or data a program holds, from the map its linker wrote (-Map=MAP; GNU
    ld's or wasm-ld's): each archive (for any of its members) or object that gave the program a
    section of some size, by its real path, sorted; with SECTIONS (a regular expression), only
    those that gave it such a section (em_js: JavaScript that Emscripten writes into the
    program's .js). A member of an import library is left out: it gives the program only what it
    takes to call a library loaded when the program runs (its sections .idata$*, and a jump into
    that library), not that library's code. A relative path is taken from FOLDER, where the
    program was linked; the sections the linker made itself, which name no file, are left out."""
    path = Path(map_path)
    if not path.is_file() or path.stat().st_size == 0:
        raise Refusal(f"No linker's map {map_path}: the notices cannot say what the program holds")
    sections_of = {}
    text = path.read_text(encoding="utf-8", errors="replace")
    for source, section, size in map_sections(text, map_path):
        if size and (sections is None or re.fullmatch(sections, section)):
            sections_of.setdefault(source, set()).add(section)
    return sorted({os.path.realpath(os.path.join(folder, re.sub(r"\([^()]*\)$", "", source)))
                   for source, names in sections_of.items()
                   if not any(name.startswith(".idata") for name in names)})


def map_sections(text, name):
    """The sections the linker's map NAME says each object or archive member gave the program, as
    (file, section, size)."""
    if re.match(r"\s*Addr\s+Off\s+Size\s+Out\s+In\s+Symbol\s*\n", text):
        # wasm-ld: "ADDRESS OFFSET SIZE FILE:(SECTION)", in hex, the address "-" where there is
        # none.
        for match in re.finditer(r"^ +[-0-9a-f]+ +[0-9a-f]+ +([0-9a-f]+) +"
                                 r"([^ \n]+\.(?:a\([^)\n]*\)|o)):\((.*)\)$", text, re.M):
            yield match.group(2), match.group(3), int(match.group(1), 16)
        return
    start = text.find("Linker script and memory map")
    if start < 0:
        raise Refusal(f"{name} is not a map of GNU ld: it has no memory map")
    pending = None
    for line in text[start:].split("\n"):
        # " .text  0xADDRESS  0xSIZE  FILE", or the section's name alone on a line when it is
        # long, and the rest on the next one.
        whole = re.match(r"^ (\.\S+|COMMON)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        rest = re.match(r"^\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line) if pending else None
        if whole:
            section, size, source = whole.group(1), whole.group(2), whole.group(3)
        elif rest:
            section, size, source = pending, rest.group(1), rest.group(2)
        else:
            alone = re.match(r"^ (\.\S+|COMMON)$", line)
            pending = alone.group(1) if alone else None
            continue
        pending = None
        if re.search(r"\.(a|o|obj|res)(\([^()]*\))?$", source):
            yield source, section, int(size, 16)


# --- Writing them ----------------------------------------------------------------------------

def write(folder, out, package, claims, qt=None):
    """THIRD-PARTY-NOTICES.txt and PACKAGE.bom_name.cdx.json of the files in FOLDER (every one of
    them is shipped), into OUT, the bill's time SOURCE_DATE_EPOCH; returns what they name, one
    line a part. CLAIMS says what the files hold besides the program's own code; QT is the Qt
    the package ships parts of. A folder that cannot be described is refused with one line naming
    the cause, and nothing is written."""
    try:
        return write_them(folder, out, package, claims, qt)
    except Refusal as refusal:
        raise Refusal(f"notices: {refusal}") from None


def write_them(folder, out, package, claims, qt):
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    hashes = package_files(folder)
    files = sorted(hashes)
    bom_file = package.bom_name + ".cdx.json"
    for made in (NOTICES, bom_file):
        if made in files:
            raise Refusal(f"{folder} already holds {made}")
    own = [f for f in package.own if f in files]
    for missing in sorted(set(package.own) - set(files)):
        raise Refusal(f"the package lacks {missing}, the program's own file")
    archive = [package.source_archive] if package.source_archive else []
    if archive and archive[0] not in files:
        raise Refusal(f"the package lacks {archive[0]}, its source archive")

    # Files of the package that are not in the folder: the package itself when it is a program
    # (an installer), and what it writes when it runs (its uninstaller).
    outside = dict(claims.outside)
    for name in outside:
        if name in files:
            raise Refusal(f"{name} is in {folder}, not outside it")

    # Files that are another shipped file compressed: they hold what it holds.
    compressed = dict(claims.compressed)
    for copy, original in sorted(compressed.items()):
        if copy not in files:
            raise Refusal(f"the package lacks {copy}, a compressed {original}")
        if original not in files:
            raise Refusal(f"{copy} is a compressed {original}, which the package lacks")
    own += [copy for copy, original in sorted(compressed.items()) if original in own]

    kit = QtKit(qt.kit, qt.source) if qt else None
    patches = read_patches(qt.patches) if qt and qt.patches else []
    source_version = qt.source_version if qt else None
    qt_claims = list(claims.qt)
    # A library of the kit that a file is a copy of (the kit's bin/X ships as X, its plugins/K/X
    # as K/X); it may be named as made with files of this system too (the C runtime linked into
    # it).
    for path in files:
        if path in own + archive or path in compressed or path in {c[0] for c in qt_claims}:
            continue
        if kit is not None:
            kit_path = path if path.startswith("bin/") else None
            for candidate in ("bin/" + path, "plugins/" + path):
                if "./" + candidate in kit.files:
                    kit_path = candidate
            if kit_path:
                qt_claims.append((path, kit_path, "copy"))

    components = qt_components(kit, qt_claims) if kit else []
    if package.runtime:
        components += debian_components(package.runtime, claims.debian)
    for component in components:
        component["files"] += [copy for copy, original in sorted(compressed.items())
                               if original in component["files"]]
    claimed = set(own + archive)
    for component in components:
        claimed.update(component["files"])
    unclaimed = [f for f in files + sorted(outside) if f not in claimed]
    if unclaimed:
        raise Refusal(f"no component claims {', '.join(unclaimed)}: name its part and licence "
                      f"before shipping it")
    debian_qt = "Debian's source package qt6-base" + (
        f" {source_version}" if source_version else "")
    for component in components:
        if component["source"] == "qt":
            component["source_text"] = f"Qt {kit.qt.get('PackageVersion')}: {debian_qt}" + (
                ", with the patches listed at the top applied" if patches else "") + \
                ", in the corresponding source (above)"
            component["pedigree"] = pedigree(kit, component, patches, source_version)
        else:
            component["source_text"] = component["source"]
    components.sort(key=lambda c: (c["name"].lower(), c["ref"]))

    own_texts = {}
    if "LICENSE.txt" in own:
        for licence in licence_ids(package.licence):
            own_texts[licence] = "The text is in LICENSE.txt."
    program = {"name": package.name, "version": package.version, "licence": package.licence,
               "whole_licence": package.whole_licence, "supplier": package.supplier,
               "files": own + archive + [NOTICES], "own": own}
    texts = licence_texts(components + [dict(program, texts={})] + (
        [dict(program, licence=package.whole_licence, texts={})] if package.whole_licence
        else []), own_texts, kit)

    changes = patches_text(kit, patches, source_version) if patches else []
    notices = notices_text(program, components, texts, package.source_note, changes)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, NOTICES), "w", encoding="utf-8", newline="\r\n") as f:
        f.write(notices)
    hashes[NOTICES] = sha256(os.path.join(out, NOTICES))
    with open(os.path.join(out, bom_file), "w", encoding="utf-8") as f:
        f.write(cyclonedx(program, components, hashes, outside, epoch))
    return "".join(f"  {c['name']} {c['version']}: {c['licence']}\n" for c in components)


def licence_ids(expression):
    """The licence and exception identifiers of an SPDX expression."""
    words = re.findall(r"[A-Za-z0-9.+:-]+", expression)
    return [w for w in words if w not in ("AND", "OR", "WITH")]


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


# --- Qt's bill of materials (SPDX 2.3 tag-value) --------------------------------------------

def read_spdx_tag_value(path):
    """Packages and files of an SPDX tag-value document: {spdx_id: fields}, the relationships
    as (subject, kind, object), which file id each FileName is, and the sources each file was
    made from (Qt's bill names them, one a GENERATED_FROM relationship, in its comment)."""
    elements, relations, files, sources = {}, [], {}, {}
    current = None
    generated = None
    text = read_text(path)
    # <text>...</text> values may run over several lines.
    for match in re.finditer(r"^(\w+): (<text>.*?</text>|[^\n]*)$", text, re.M | re.S):
        tag, value = match.group(1), match.group(2)
        if value.startswith("<text>"):
            value = value[len("<text>"):-len("</text>")]
        if tag != "RelationshipComment":
            generated = None
        if tag in ("PackageName", "FileName"):
            current = {"kind": tag, "name": value}
        elif tag == "SPDXID" and current is not None:
            current["id"] = value
            elements[value] = current
            if current["kind"] == "FileName":
                files[current["name"]] = value
        elif tag == "Relationship":
            parts = value.split()
            if len(parts) == 3:
                relations.append(tuple(parts))
                if parts[1] == "GENERATED_FROM":
                    generated = parts[0]
        elif tag == "RelationshipComment" and generated is not None:
            source = re.sub(r"^/src_dir/qtbase/", "", value.strip())
            sources.setdefault(generated, []).append(os.path.normpath(source))
        elif tag == "ExternalRef" and current is not None:
            current.setdefault("ExternalRefs", []).append(value)
        elif current is not None:
            current.setdefault(tag, value)
    return elements, relations, files, sources


# Libraries a program loads at run time, each a file of its own.
SHARED_LIBRARY = re.compile(r"\.(dll|dylib|so)(\.[0-9.]+)?$")

# Parts that Qt's bill names for a module although their code is not in its library: Qt's build
# names their folders for the module whatever it is built with (src/gui/CMakeLists.txt lists rhi,
# opengl and ../3rdparty/VulkanMemoryAllocator unconditionally, and pixman on any Unix), or leaves
# their code out itself.
# By the Id of the part's qt_attribution.json entry, whether the part is built in, from facts of
# the kit (its architecture: mkspecs/qconfig.pri's QT_ARCH; the features it was built with or
# without: mkspecs/modules/qt_lib_*.pri) and of the module's library (the sources the kit's bill
# lists for it). What the kit does not say (no sources listed, a feature named nowhere), the part
# is taken as built.
PCRE2_JIT_ARCHITECTURES = {"arm", "arm64", "i386", "x86_64", "mips", "mips64", "power", "power64",
                           "sparc"}
BUILT_ONLY_WHEN = {
    # Vulkan's memory allocator is compiled into QRhi's Vulkan back end alone.
    "vulkanmemoryallocator": lambda kit, sources: sources is None
    or "src/gui/rhi/qrhivulkan.cpp" in sources,
    # Khronos' OpenGL headers are included by Qt's OpenGL code alone (qopengl.h): the OpenGL ES 2
    # ones when it is built for OpenGL ES 2, the others when it is built for desktop OpenGL.
    "opengl-headers": lambda kit, sources: kit.feature("opengl") is not False
    and kit.feature("opengles2") is not True,
    "opengl-es2-headers": lambda kit, sources: kit.feature("opengles2") is not False,
    # The compiled mipmap shader belongs to the Direct 3D back ends, built for Windows alone.
    "rhi-miniengine-d3d12-mipmap": lambda kit, sources: sources is None
    or "src/gui/rhi/cs_mipmap_p.h" in sources,
    # Pixman's draw helpers are assembled for ARM's NEON alone.
    "pixman": lambda kit, sources: sources is None
    or "src/3rdparty/pixman/pixman-arm-neon-asm.S" in sources,
    # FreeType's own copy of zlib (its src/gzip) is never built: Qt builds FreeType with
    # FT_CONFIG_OPTION_SYSTEM_ZLIB (src/3rdparty/freetype/CMakeLists.txt), and FreeType then uses
    # Qt's zlib, a part of its own.
    "freetype-zlib": lambda kit, sources: False,
    # PCRE2's just-in-time compiler is built only for the processors its src/config.h names.
    "pcre2-sljit": lambda kit, sources: kit.arch is None or kit.arch in PCRE2_JIT_ARCHITECTURES,
}


class QtKit:
    """Qt as the kit's own SPDX bill of materials (KIT/sbom/*.spdx) describes it: which module each
    library or plugin of the kit is, which third-party code each module holds and which sources
    each library was built from; the qt_attribution.json files of Qt's source give each part's
    copyright and licence files, and its LICENSES/ the licence texts."""

    def __init__(self, kit, source):
        boms = sorted(f for f in os.listdir(os.path.join(kit, "sbom")) if f.endswith(".spdx")) \
            if os.path.isdir(os.path.join(kit, "sbom")) else []
        if not boms:
            raise Refusal(f"the Qt kit {kit} has no bill of materials (sbom/*.spdx)")
        self.elements, self.relations, self.files, self.sources = {}, [], {}, {}
        for bom in boms:
            elements, relations, files, sources = read_spdx_tag_value(
                os.path.join(kit, "sbom", bom))
            self.elements.update(elements)
            self.relations += relations
            self.files.update(files)
            self.sources.update(sources)
        self.bom_names = boms
        self.source = source
        self.licences = os.path.join(source, "LICENSES")
        if not os.path.isdir(self.licences):
            raise Refusal(f"Qt's source {source} has no LICENSES folder")
        self.qt = next((e for e in self.elements.values() if e["id"] == "SPDXRef-Package-qtbase"),
                       None)
        if self.qt is None:
            raise Refusal(f"the Qt kit's bill of materials {boms[0]} describes no qtbase")
        # Qt's configure takes the commit of the git repository its source lies in, if any, for
        # qtbase's version: a kit built inside a checkout would be named after that commit.
        conf = os.path.join(source, ".cmake.conf")
        release = re.search(r'QT_REPO_MODULE_VERSION\s+"([^"]+)"',
                            read_text(conf) if os.path.isfile(conf) else "")
        if release is None:
            raise Refusal(f"Qt's source {source} has no .cmake.conf that names its version")
        if self.qt.get("PackageVersion") != release.group(1):
            raise Refusal(f"the Qt kit's bill of materials {boms[0]} gives qtbase's version as "
                          f"'{self.qt.get('PackageVersion')}', not {release.group(1)}, the "
                          "version of its source")
        # The processor the kit's code is for: of a kit made on another machine (cross_compile),
        # qconfig.pri names the machine it was made on first (host_build), then its own.
        qconfig = os.path.join(kit, "mkspecs", "qconfig.pri")
        text = read_text(qconfig) if os.path.isfile(qconfig) else ""
        arch = re.findall(r"^\s*QT_TARGET_ARCH\s*=\s*(\S+)", text, re.M) or \
            re.findall(r"^\s*QT_ARCH\s*=\s*(\S+)", text, re.M)
        self.arch = arch[-1] if arch else None
        # The features the kit was configured with and without, as its modules' .pri files say.
        self.features = {}
        modules = os.path.join(kit, "mkspecs", "modules")
        for pri in sorted(os.listdir(modules)) if os.path.isdir(modules) else []:
            if pri.startswith("qt_lib_") and pri.endswith(".pri"):
                for match in re.finditer(r"^QT\.\w+\.(enabled|disabled)_features\s*\+?=(.*)$",
                                         read_text(os.path.join(modules, pri)), re.M):
                    for name in match.group(2).split():
                        self.features.setdefault(name, match.group(1) == "enabled")

    def module_of(self, kit_path):
        file_id = self.files.get("./" + kit_path)
        if file_id is None:
            return None
        for subject, kind, obj in self.relations:
            if kind == "CONTAINS" and obj == file_id:
                return subject
        return None

    def static_module_of(self, kit_path, beside=False):
        """The module a file of a static kit belongs to, or None when the kit does not say.
        Besides the libraries the bill lists, a static kit has the objects a program links as they
        are (a module's resources, a plugin's registration), each in a folder named after its
        module, objects-CONFIG/MODULE_resources_N/ or objects-CONFIG/MODULE_init/; and, with
        BESIDE, files installed beside a plugin's library, alone in its folder (the wasm plugin's
        qtloader.js), which are that plugin's."""
        module = self.module_of(kit_path)
        if module is not None:
            return module
        where = re.search(r"(?:^|/)objects-[^/]+/([^/]+?)(?:_resources_\d+|_init)/", kit_path)
        if where:
            named = [i for i, e in self.elements.items()
                     if e["kind"] == "PackageName" and e["name"] == where.group(1)]
            return named[0] if len(named) == 1 else None
        # A static library of a module whose package the bill lists without its file (Qt's entry
        # point, lib/libQt6EntryPoint.a, of EntryPointPrivate): Qt names a module's library after
        # the module, without "Private".
        where = re.fullmatch(r"lib/libQt6(\w+)\.a", kit_path)
        if where:
            named = [i for i, e in self.elements.items() if e["kind"] == "PackageName"
                     and "-qt-module-" in i
                     and e["name"] in (where.group(1), where.group(1) + "Private")]
            return named[0] if len(named) == 1 else None
        if not beside:
            return None
        folder = "./" + os.path.dirname(kit_path) + "/"
        beside = {self.module_of(f[2:]) for f in self.files
                  if f.startswith(folder) and "/" not in f[len(folder):]}
        return beside.pop() if len(beside) == 1 else None

    def feature(self, name):
        """Whether the kit was built with the feature: True, False, or None when it does not say."""
        return self.features.get(name)

    def contained_files(self, package_id):
        return [self.elements[o] for s, k, o in self.relations
                if s == package_id and k == "CONTAINS" and o in self.elements
                and self.elements[o]["kind"] == "FileName"]

    def holds_files(self, package_id):
        return bool(self.contained_files(package_id))

    def holds_shared_library(self, package_id):
        return any(SHARED_LIBRARY.search(f["name"]) for f in self.contained_files(package_id))

    def library_sources(self, package_id):
        """The sources the kit's bill lists for the module's library, or None when it lists none."""
        sources = set()
        for file in self.contained_files(package_id):
            sources.update(self.sources.get(file["id"], []))
        return sources or None

    def is_attribution(self, package_id):
        """Third-party code inside the module that names it (Qt's bill calls such a package
        MODULE_Attribution_ID), as opposed to a library of its own or a module."""
        return "-qt-3rdparty-sources-" in package_id

    def is_bundled_library(self, package_id):
        """Third-party code that Qt builds as a library of its own (BundledZLIB, BundledPcre2...),
        which is in whatever links it, whether or not the kit installs it as a file."""
        return "-qt-bundled-3rdparty-module-" in package_id

    def holds_code(self, package_id):
        """Whether the package is code: a module or plugin with a library, or a bundled library.
        A module without one is a set of build settings (Platform, GlobalConfig) or headers
        (ZlibPrivate)."""
        return self.is_bundled_library(package_id) or self.holds_files(package_id)

    def entry_of(self, package_id):
        """The qt_attribution.json entry a package was made from, as (file, index), or None."""
        comment = self.elements.get(package_id, {}).get("PackageComment", "")
        where = re.search(r"/src_dir/qtbase/(\S+qt_attribution\.json)\s+Entry index: (\d+)",
                          comment)
        return (where.group(1), int(where.group(2))) if where else None

    def parts_in(self, module, how):
        """The packages whose code a shipped file holds that is, or is linked with, the library of
        MODULE (see qt_components): the module itself and, following what it depends on, the
        code built into its library:
         - a module or plugin with a library of its own is in that library and no other: of a
           kit of shared libraries, one with a shared library (a bundled library that the kit
           installs as a static one, as libQt6BundledFreetype.a, is built into the shared library
           that uses it); of a static kit, one with any library, which is in a program only when
           its link names it;
         - the third-party code attributed to a package is in that package's library, if it has
           code at all: the parts attributed to build settings (the CMake scripts of Platform)
           are in no file;
         - an attribution that is a bundled library's own entry (Gui names zlib, whose code is
           BundledZLIB's) is that library's code, wherever that library is;
         - BUILT_ONLY_WHEN says of a few parts whether their code is built at all."""
        if how == "part":
            return [module]
        stops = self.holds_shared_library if how == "copy" else self.holds_files
        bundled_entries = {self.entry_of(p) for p in self.elements if self.is_bundled_library(p)}
        bundled_entries.discard(None)
        seen, todo = [module], [module]
        while todo:
            current = todo.pop()
            for child in [o for s, k, o in self.relations if s == current and k == "DEPENDS_ON"]:
                if child in seen:
                    continue
                if self.is_attribution(child):
                    if not self.holds_code(current) or self.entry_of(child) in bundled_entries:
                        continue
                    entry, _ = self.attribution(self.elements.get(child, {}))
                    built = BUILT_ONLY_WHEN.get((entry or {}).get("Id"))
                    if built is not None and not built(self, self.library_sources(current)):
                        continue
                    seen.append(child)
                elif not stops(child):
                    seen.append(child)
                    todo.append(child)
        return seen

    def attribution(self, package):
        """The qt_attribution.json entry a package of the bill was made from, and the folder it
        is in; or None, None."""
        where = self.entry_of(package.get("id"))
        if where is None:
            return None, None
        relative, index = where
        path = os.path.join(self.source, relative)
        if not os.path.isfile(path):
            raise Refusal(f"Qt's source lacks the attribution {relative} that the kit's bill names")
        entries = json.loads(read_text(path), strict=False)
        entries = entries if isinstance(entries, list) else [entries]
        if index >= len(entries):
            raise Refusal(f"Qt's attribution {relative} has no entry {index}")
        return entries[index], os.path.dirname(path)

    def licence_text(self, licence):
        path = os.path.join(self.licences, licence + ".txt")
        return read_text(path) if os.path.isfile(path) else None


# --- The changes made to Qt's source -------------------------------------------------------

def changed_files(diff):
    """The files a patch (applied with patch -p1) changes, in its order: from its "+++ b/PATH"
    lines, or "--- a/PATH" where it removes the file."""
    files, old = [], None
    for line in diff.splitlines():
        if line.startswith("--- "):
            old = line[4:].split("\t")[0].strip()
        elif line.startswith("+++ "):
            path = line[4:].split("\t")[0].strip()
            if path == "/dev/null":
                path = old or path
            path = path.split("/", 1)[1] if "/" in path else path
            if path not in files:
                files.append(path)
    return files


def read_patches(folder):
    """The patches applied to Qt's source before the kit was built, in that order: FOLDER's
    KIT-PATCHES.txt names each (qtkit.listed_patches), and FOLDER holds each. A patch that is not
    there or is not the one named (its SHA-256 differs) stops it."""
    listing = os.path.join(folder, qtkit.LIST)
    if not os.path.isfile(listing):
        raise Refusal(f"{folder} has no {qtkit.LIST}, "
                      "the list of the patches applied to Qt's source")
    patches = []
    for path, digest in qtkit.listed_patches(listing):
        full, name = os.path.join(folder, path), os.path.basename(path)
        if not os.path.isfile(full):
            raise Refusal(f"{folder} lacks {path}, a patch that {qtkit.LIST} names")
        found = sha256(full)
        if found != digest:
            raise Refusal(f"{path} in {folder} is not the patch that {qtkit.LIST} names: "
                          f"its SHA-256 is {found}, not {digest}")
        patches.append({
            "path": path, "name": name, "sha256": digest, "backport": qtkit.upstream_fix(path),
            "files": changed_files(read_text(full)),
            "cves": [f"CVE-{y}-{n}" for y, n in re.findall(r"cve-(\d{4})-(\d{4,})", name, re.I)],
        })
    if not patches:
        raise Refusal(f"{listing} names no patch")
    return patches


def patches_text(kit, patches, source_version):
    """What the notices say of the changes made to Qt's source: each patch, in the order they
    were applied, with the files it changes."""
    qt = f"Qt {kit.qt.get('PackageVersion', '')}"
    package = f"Debian's source package qt6-base {source_version}" if source_version \
        else "Debian's source package qt6-base"
    intro = (f"{qt} was built from the upstream source in {package}, with the {len(patches)} "
             f"patches below applied to it in this order, and no other. Each names the files it "
             f"changes. Those in debian/patches/ are Debian's, in its source package; the others "
             f"are the Qt build's own. All are in the corresponding source.")
    out = [f"{qt} as built for this package: the changes made to its source",
           *textwrap.wrap(intro, 78, initial_indent="  ", subsequent_indent="  "), ""]
    for patch in patches:
        why = ("a fix taken from a later Qt release (Debian's)" if patch["backport"]
               else "a change made for this Qt build")
        if patch["cves"]:
            why += "; it resolves " + ", ".join(patch["cves"])
        out += [f"  {patch['path']}", f"    {why[0].upper()}{why[1:]}.",
                f"    SHA-256 {patch['sha256']}", "    Changes:"]
        out += [f"      {f}" for f in patch["files"]] or ["      (no file)"]
        out.append("")
    return out


def pedigree(kit, component, patches, source_version):
    """The bill's pedigree of a Qt component: the upstream Qt it was built from (Debian's
    qt6-base source) and the patches applied that change its files: a module's, those its
    library's sources include (all of them when the kit's bill lists none); a third-party
    part's, those that change the files its attribution names, or else files in its folder."""
    paths, sources = component.get("qt_paths"), component.get("qt_sources")

    def changes(patch):
        if paths is not None:
            return any(f == p or (p.endswith("/") and f.startswith(p))
                       for f in patch["files"] for p in paths)
        return sources is None or any(f in sources for f in patch["files"])

    ancestor = {"type": "library", "name": "qtbase", "version": kit.qt.get("PackageVersion", "")}
    if source_version:
        ancestor["purl"] = f"pkg:deb/debian/qt6-base@{quote(source_version, safe='')}?arch=source"
    result = {"ancestors": [ancestor]}
    applied = []
    for patch in [p for p in patches if changes(p)]:
        entry = {"type": "backport" if patch["backport"] else "unofficial",
                 "diff": {"url": patch["path"]}}
        if patch["cves"]:
            entry["resolves"] = [{"type": "security", "id": cve, "name": cve,
                                  "source": {"name": "NVD",
                                             "url": f"https://nvd.nist.gov/vuln/detail/{cve}"}}
                                 for cve in patch["cves"]]
        applied.append(entry)
    if applied:
        result["patches"] = applied
        result["notes"] = "Patches applied to the upstream source before it was built, each with " \
            "its SHA-256: " + "; ".join(f"{p['path']} {p['sha256']}" for p in patches if changes(p))
    return result


# --- Qt's parts ------------------------------------------------------------------------------

def supplier_of(package):
    supplier = package.get("PackageSupplier", "NOASSERTION")
    return re.sub(r"^(Organization|Person): ", "", supplier)


def qt_components(kit, claims):
    """claims: (shipped file, kit path, how) triples: "copy" (the file is a copy of a library or
    plugin of a kit of shared libraries, or built with it), "linked" (the program is linked with
    a static kit's library or object) or "part" (the file holds a piece of the module itself, such
    as its JavaScript). Returns the components, one per Qt module and one per third-party part,
    each with the shipped files it is in."""
    components = {}
    for shipped, kit_path, how in sorted(claims):
        if how == "copy":
            module = kit.module_of(kit_path)
        else:
            module = kit.static_module_of(kit_path, beside=how == "part")
        if module is None:
            raise Refusal(f"the Qt kit's bill of materials does not list {kit_path} ({shipped})")
        for package_id in kit.parts_in(module, how):
            package = kit.elements.get(package_id)
            if package is None:
                continue
            licence = package.get("PackageLicenseConcluded", "NOASSERTION")
            if licence == "NOASSERTION":
                continue  # the system's own libraries, which are not shipped
            entry, entry_dir = kit.attribution(package)
            if entry is None and package_id != module and not kit.holds_code(package_id):
                continue  # Qt's build settings, which hold no code

            key = (entry or {}).get("Id") or package["name"]
            component = components.get(key)
            if component is None:
                component = make_qt_component(kit, package, entry, entry_dir, licence)
                components[key] = component
            if shipped not in component["files"]:
                component["files"].append(shipped)
    return list(components.values())


def make_qt_component(kit, package, entry, entry_dir, licence):
    qt_version = kit.qt.get("PackageVersion", "")
    notices = []
    if entry:
        name = entry.get("Name", package["name"])
        copyright_lines = entry.get("Copyright", [])
        if isinstance(copyright_lines, str):
            copyright_lines = copyright_lines.splitlines()
        files = entry.get("LicenseFiles") or entry.get("LicenseFile") or []
        files = files if isinstance(files, list) else [files]
        for relative in files:
            path = os.path.join(entry_dir, relative)
            if not os.path.isfile(path):
                raise Refusal(f"Qt's source lacks {os.path.relpath(path, kit.source)}, "
                              f"the licence file of {name}")
            notices.append(read_text(path))
        homepage = entry.get("Homepage", "")
        description = entry.get("QtUsage", "")
        licence = entry.get("LicenseId", licence)
        # What is the part's: the files its entry names, or else its folder.
        named = entry.get("Files") or []
        named = named.split() if isinstance(named, str) else named
        folder = [os.path.relpath(os.path.join(entry_dir, f), kit.source).replace(os.sep, "/")
                  for f in named] or [
                      os.path.relpath(os.path.join(entry_dir, entry.get("Path", "")),
                                      kit.source).replace(os.sep, "/") + "/"]
    else:
        name = f"Qt {package['name']}"
        copyright_lines = [package.get("PackageCopyrightText", "NOASSERTION")]
        homepage = kit.qt.get("PackageHomePage", "")
        description = f"Qt {qt_version}, module {package['name']}"
        folder = None
    # A licence that Qt's LICENSES/ lacks: the part's own licence files are its text.
    texts = {}
    if notices:
        for missing in [i for i in licence_ids(licence) if kit.licence_text(i) is None]:
            texts[missing] = f"in the notice of {name} above"
    purl = next((r.split()[-1] for r in package.get("ExternalRefs", [])
                 if " purl pkg:generic/" in r), "")
    return {
        "ref": package["id"].replace("SPDXRef-", "qt:"),
        "name": name,
        "version": package.get("PackageVersion", qt_version),
        "supplier": supplier_of(package),
        "licence": licence,
        "copyright": [line.strip() for line in copyright_lines if line.strip()],
        "notices": notices,
        "homepage": homepage,
        "description": description,
        "purl": purl,
        "texts": texts,
        "source": "qt",
        "qt_paths": folder,
        "qt_sources": None if folder else kit.library_sources(package["id"]),
        "files": [],
    }


# --- Debian's packages ---------------------------------------------------------------------

def dpkg_query(field, package):
    try:
        return output("dpkg-query", "-W", "-f", field, package, stderr=subprocess.DEVNULL)
    except Refusal:
        raise Refusal(f"dpkg-query cannot tell the {field} of Debian's package {package}") from None


def debian_package_of(path):
    """dpkg knows a file by the path its package installed it at: where /bin is a link to /usr/bin,
    that may be the path as given (/bin/true) and not its real path (/usr/bin/true), or the other
    way round."""
    given, real = os.path.abspath(path), os.path.realpath(path)
    for candidate in dict.fromkeys([real, given]):
        try:
            found = output("dpkg-query", "-S", candidate, stderr=subprocess.DEVNULL)
            return found.split(":")[0].strip()
        except Refusal:
            pass
    raise Refusal(f"no Debian package holds {given}" + (f" ({real})" if real != given else ""))


def copyright_paragraph(text, marker, where):
    """The text of a licence in a Debian copyright file: the indented lines from the one that
    starts with MARKER on, unindented ("." lines are blank ones)."""
    lines = text.split("\n")
    start = next((i for i, line in enumerate(lines) if line.startswith(marker)), None)
    if start is None:
        raise Refusal(f"{where} lacks the text {marker.strip()!r}")
    block = []
    for line in lines[start:]:
        if not line.startswith(" "):
            break
        block.append("" if line.strip() == "." else line[1:])
    return "\n".join(block) + "\n"


def built_using(package):
    """The source packages whose code Debian's package holds although it is built from another
    (its Built-Using field, "NAME (= VERSION), ..."), as (name, version) pairs."""
    field = dpkg_query("${Built-Using}", package)
    return re.findall(r"([a-z0-9][a-z0-9.+-]*) \(= ([^)\s]+)\)", field)


def source_of(package, declared):
    """What a Debian part's source is: the text for the notices, the description and the
    source packages as URIs (package URLs) for the bill. A package built from other source
    packages' code (Built-Using: the GCC runtime libraries are gcc-14's code, built by
    gcc-mingw-w64's packaging) names those first, then its own source package as what built it."""
    name = dpkg_query("${source:Package}", package)
    version = dpkg_query("${source:Version}", package)
    within = f", in {declared['source_path']}" if declared.get("source_path") else ""
    used = built_using(package)
    refs = [f"pkg:deb/debian/{n}@{quote(v, safe='')}?arch=source"
            for n, v in used + [(name, version)]]
    if not used:
        return (f"Debian's source package {name} {version} "
                f"(apt-get source {name}={version}){within}",
                f"built from Debian's source package {name} {version}", refs)
    code = ", ".join(f"{n} {v} (apt-get source {n}={v})" for n, v in used)
    return (f"Debian's source package{'s' if len(used) > 1 else ''} {code}{within}; Debian's "
            f"package {package} is built from {'them' if len(used) > 1 else 'it'} "
            "(its Built-Using) "
            f"by Debian's source package {name} {version} (apt-get source {name}={version})",
            "built from Debian's source package" + ("s " if len(used) > 1 else " ")
            + ", ".join(f"{n} {v}" for n, v in used)
            + f" by Debian's source package {name} {version}",
            refs)


def debian_components(declarations_path, files):
    """files: (shipped file, path on this system) pairs: the shipped file is a copy of that file,
    or, when it is a program, was linked with it. dpkg tells the package, its version and
    maintainer, and /usr/share/doc/PKG/copyright is the notice, shown once for all the package's
    components. The declarations (JSON) give the shipped file's components and licence
    expressions, which Debian's copyright files do not say per file: every one whose "files"
    (patterns of shipped files' names) match the shipped file and, when it says "from" (patterns
    of file names), the system file's name. Its "texts_in_copyright" names where the copyright
    file holds a licence's text, "texts_in_package" another package's copyright file that holds
    it (package, first line); "copyright" and "notice" give a part that the copyright file does
    not mention its own copyright lines and licence statement, "source_path" where in the source
    package it is; "why" is a note for the reader."""
    with open(declarations_path, encoding="utf-8") as f:
        declarations = json.load(f)
    found = []
    for shipped, path in sorted(files):
        matching = [d for d in declarations if any(
            fnmatch.fnmatchcase(shipped, pattern) for pattern in d["files"]) and (
            "from" not in d or any(fnmatch.fnmatchcase(os.path.basename(path), pattern)
                                   for pattern in d["from"]))]
        if not matching:
            raise Refusal(f"{declarations_path} declares no component for {shipped}"
                          + (f" made with {path}" if os.path.basename(path) != shipped else ""))
        package = debian_package_of(path)
        found += [(shipped, declared, package) for declared in matching]

    # A copyright file is shown once, with the first component in the notices whose package has
    # it: several packages of one source package may have the same one.
    def copyright_of(package):
        path = os.path.join("/usr/share/doc", package, "copyright")
        if not os.path.isfile(path):
            raise Refusal(f"Debian's package {package} has no copyright file {path}")
        return read_text(path)

    copyright_shown = {}
    for _, declared, package in sorted(found, key=lambda f: f[1]["name"].lower()):
        if "copyright" not in declared:
            copyright_shown.setdefault(copyright_of(package), (package, declared["name"]))
    components = []
    for shipped, declared, package in found:
        existing = next((c for c in components if c["name"] == declared["name"]), None)
        if existing:
            if shipped not in existing["files"]:
                existing["files"].append(shipped)
            continue
        copyright_path = os.path.join("/usr/share/doc", package, "copyright")
        copyright_text = copyright_of(package)
        shown_in, shown_with = copyright_shown.get(copyright_text, (None, None))
        same = "" if shown_in == package else f", the same as {shown_in}'s"
        texts = {}
        for licence, marker in declared.get("texts_in_copyright", {}).items():
            if marker not in copyright_text:
                raise Refusal(f"{copyright_path} lacks the text of {licence} ({marker!r})")
            texts[licence] = (f"in the notice of {shown_with} above "
                              f"({marker.strip().splitlines()[0]})")
        for licence, (other, marker) in declared.get("texts_in_package", {}).items():
            other_path = os.path.join("/usr/share/doc", other, "copyright")
            if not os.path.isfile(other_path):
                raise Refusal(f"Debian's package {other} has no copyright file {other_path}, "
                              f"the text of {licence}")
            texts[licence] = (f"From Debian's /usr/share/doc/{other}/copyright:\n\n"
                              + copyright_paragraph(read_text(other_path), marker, other_path))
        if "copyright" in declared:
            copyright_lines = declared["copyright"]
            notices = [declared["notice"]] if declared.get("notice") else []
        elif shown_with == declared["name"] and shown_in == package:
            copyright_lines = [f"See Debian's copyright file of {package}, below"]
            notices = [f"Debian's /usr/share/doc/{package}/copyright:\n\n" + copyright_text]
        else:
            copyright_lines = [f"See Debian's copyright file of {package}{same}, in the notice of "
                               f"{shown_with} above"]
            notices = []
        ref = "debian:" + package
        if any(c["ref"] == ref for c in components):
            ref += ":" + re.sub(r"[^A-Za-z0-9.+-]+", "-", declared["name"]).strip("-")
        version = dpkg_query("${Version}", package)
        source, built, refs = source_of(package, declared)
        components.append({
            "ref": ref,
            "name": declared["name"],
            "version": version,
            "supplier": "Debian (" + dpkg_query("${Maintainer}", package) + ")",
            "licence": declared["licence"],
            "copyright": copyright_lines,
            "notices": notices,
            "homepage": dpkg_query("${Homepage}", package),
            "description": f"Debian package {package} {version}, {built}",
            "purl": f"pkg:deb/debian/{package}@{version}"
                    f"?arch={dpkg_query('${Architecture}', package)}",
            "texts": texts,
            "source": source,
            "source_refs": refs,
            "files": [shipped],
        })
    return components


# --- The licence texts ---------------------------------------------------------------------

def licence_texts(components, own_texts, kit):
    """Every licence named by a component, with its text (or where in the notices it is)."""
    texts = {}
    for component in components:
        for licence in licence_ids(component["licence"]):
            if licence in texts:
                continue
            text = component["texts"].get(licence) or own_texts.get(licence)
            if text is None and kit is not None:
                text = kit.licence_text(licence)
            if text is None and licence in COMMON_LICENCES:
                path = os.path.join(COMMON_LICENCES_DIR, COMMON_LICENCES[licence])
                text = read_text(path) if os.path.isfile(path) else None
            if text is None:
                raise Refusal(f"no text of the licence {licence} of {component['name']}")
            texts[licence] = text
    return texts


# --- The notices -----------------------------------------------------------------------------

def notices_text(product, components, texts, source_note, changes):
    rule = "=" * 78
    out = [f"{product['name']} {product['version']}: the parts it ships and their licences",
           "", f"{product['name']} itself is under {product['licence']}: LICENSE.txt.",
           "Beside it, this package holds the parts below, each under its own licence; the texts",
           "of all the licences named are at the end."]
    if product["whole_licence"]:
        out.append(f"This package as a whole, {product['name']} with these parts, is under "
                   f"{product['whole_licence']}.")
    out += ["", source_note, ""]
    if changes:
        out += [rule, *changes]
    for component in components:
        out += [rule, f"{component['name']} {component['version']}",
                f"  Licence: {component['licence']}",
                f"  Supplier: {component['supplier']}"]
        if component["homepage"]:
            out.append(f"  Home page: {component['homepage']}")
        if component["description"]:
            out.append(f"  {component['description']}")
        out.append("  In: " + ", ".join(component["files"]))
        out.append("  Source: " + component["source_text"])
        out += ["", *component["copyright"], ""]
        for notice in component["notices"]:
            out += [notice.rstrip("\n"), ""]
    out += [rule, "The licence texts", rule, ""]
    for licence in sorted(texts):
        out += [f"--- {licence} ---", "", texts[licence].rstrip("\n"), ""]
    return "\n".join(out) + "\n"
