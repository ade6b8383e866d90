# shellcheck shell=bash disable=SC2154 # root, kit, build, packages, zip, installer: scripts/windows
# What the Windows packages owe their parts: the notices of every part shipped and a bill of
# materials (scripts/lib/notices), which the packages carry and which lie beside them, checked; and
# the source archive beside them. Phases of scripts/windows, which sources this after
# scripts/lib/windows-kit.sh; they read its root, kit, build, packages, zip and installer, and set
# qt_dsc, qt_source, qt_patches (fetch_qt_source) and source_archive.

# Debian's source package of the kit's Qt (scripts/lib/qt-kit.sh), kept in build/windows-kit.
fetch_qt_source() {
    windows_kit_source "$root" "$root/build/windows-kit"
}

# The mingw-w64 runtime libraries the packages carry, as NAME=PATH: the compiler's own files.
runtime_files() {
    local cxx=x86_64-w64-mingw32-g++-posix dll
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        echo "$dll=$(readlink -f "$($cxx -print-file-name="$dll")")"
    done
}

# mingw-w64's C runtime is in every program and library mingw-w64 builds: their start-up code
# (crt2.o or dllcrt2.o, libmingw32.a and what these take from libmingwex.a) is linked into each.
# A file holds it when it holds the runtime's message on a relocation it cannot make, which
# libmingw32.a's pseudo-reloc.c writes: the editor, Qt's libraries and plugins, the compiler's
# runtime libraries and NSIS's System.dll do; NSIS's stub, which has no C runtime, does not.
CRT_MARKER="Mingw-w64 runtime failure"

# crt_library: the runtime's libmingw32.a, as the notices name it for each file that holds the
# runtime (its package is mingw-w64's); it holds the message, or the notices could not tell.
crt_library() {
    local library
    library="$(readlink -f "$(x86_64-w64-mingw32-g++-posix -print-file-name=libmingw32.a)")"
    grep -qaF "$CRT_MARKER" "$library" ||
        { echo "$library lacks the C runtime's message \"$CRT_MARKER\": the notices cannot tell which files hold the runtime" >&2; return 1; }
    echo "$library"
}

holds_crt() { grep -qaF "$CRT_MARKER" "$1"; }

# The installer's own code: NSIS's stub for its compressor and processor (LZMA, CPack's, and
# 64-bit Windows: packaging/windows/NSIS.template.in), which is also the uninstaller it writes;
# and the plug-ins its script calls, which it unpacks into a temporary folder when it runs:
# System.dll, which FileFunc's GetSize calls. The uninstaller's part of the script calls none.
# After packing, check_installer_code holds these against the script CPack made.
NSIS_STUB=/usr/share/nsis/Stubs/lzma-amd64-unicode
NSIS_PLUGINS=/usr/share/nsis/Plugins/amd64-unicode
INSTALLER_PLUGINS=(System.dll)
UNINSTALLER_PLUGINS=()

# write_notices BUILD: installs what BUILD packs into a folder of its own, strips it as CPack does
# (packaging/windows/strip.cmake) and writes the notices of every part shipped and the bill of
# materials (scripts/lib/notices): BUILD/notices/ for the zip, BUILD/notices-installer/ for the
# installer, which also holds its own code and writes the uninstaller (the packages then carry
# them: packaging/windows/installer-notices.cmake). Stops, naming it, at a file that no part
# claims or a licence without its text. With qt_patches set (a folder with the kit's
# KIT-PATCHES.txt and each patch it lists), the notices name the patches applied to Qt.
write_notices() {
    local folder=$1 stage="$1/notices-stage" version crt claims=() file installer plugin
    rm -rf "$folder/notices" "$folder/notices-installer" "$stage"
    program_claims "$folder" >/dev/null || return 1
    cmake --install "$folder" --prefix "$stage" >/dev/null
    cmake -DCPACK_TEMPORARY_INSTALL_DIRECTORY="$stage" \
        -DCPACK_DUNMARROW_STRIP="$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$folder/CMakeCache.txt")" \
        -P "$root/packaging/windows/strip.cmake"
    version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$folder/CMakeCache.txt")"
    crt="$(crt_library)" || { rm -rf "$stage"; return 1; }
    while read -r file; do claims+=("$file"); done < <(program_claims "$folder")
    while read -r file; do claims+=(--debian-file "$file"); done < <(runtime_files)
    while read -r file; do
        ! holds_crt "$stage/$file" || claims+=(--debian-file "$file=$crt")
    done < <(cd "$stage" && find . -type f \( -iname '*.exe' -o -iname '*.dll' \) -printf '%P\n' | LC_ALL=C sort)
    notices_of "$folder" "$version" "$stage" notices "${claims[@]}" || { rm -rf "$stage"; return 1; }
    # The installer holds the same files, its own code, and writes the uninstaller.
    installer="dunmarrow-editor-$version-windows-x64.exe"
    claims+=(--outside "$installer=the installer itself: NSIS's stub, the plug-ins its script calls and the files above, compressed"
        --outside "Uninstall.exe=written by the installer when it installs: NSIS's stub with the uninstaller's script"
        --debian-file "$installer=$NSIS_STUB" --debian-file "Uninstall.exe=$NSIS_STUB")
    for plugin in "${INSTALLER_PLUGINS[@]}"; do
        claims+=(--debian-file "$installer=$NSIS_PLUGINS/$plugin")
        ! holds_crt "$NSIS_PLUGINS/$plugin" || claims+=(--debian-file "$installer=$crt")
    done
    for plugin in "${UNINSTALLER_PLUGINS[@]}"; do
        claims+=(--debian-file "Uninstall.exe=$NSIS_PLUGINS/$plugin")
        ! holds_crt "$NSIS_PLUGINS/$plugin" || claims+=(--debian-file "Uninstall.exe=$crt")
    done
    notices_of "$folder" "$version" "$stage" notices-installer "${claims[@]}" ||
        { rm -rf "$stage" "$folder/notices"; return 1; }
    rm -rf "$stage"
}

# program_claims BUILD: what the editor's program holds besides its own code, as the linker's map
# shows it (BUILD/dunmarrow-editor.map, packaging/windows/windows.cmake): a static library of the
# kit (its entry point) as --qt-contains, a file of this system (the C runtime, libgcc) as
# --debian-file, one argument a line. The libraries it loads are not in it: their import
# libraries only give it the calls into them.
program_claims() {
    local folder=$1 map="$1/dunmarrow-editor.map" inputs input linked=()
    [ -s "$map" ] || { echo "No linker's map $map: the notices cannot say what the program holds" >&2; return 1; }
    inputs="$("$root/scripts/lib/link-inputs" "$map" "$folder")" || return 1
    while read -r input; do
        case $input in
        "$kit"/*) linked+=("${input#"$kit"/}") ;;
        "$folder"/*) ;;
        /*) printf '%s\n' --debian-file "dunmarrow-editor.exe=$input" ;;
        esac
    done <<<"$inputs"
    [ "${#linked[@]}" = 0 ] || printf '%s\n' --qt-contains "dunmarrow-editor.exe=$(IFS=,; echo "${linked[*]}")"
}

# notices_of BUILD VERSION STAGE NAME CLAIM...: the notices and the bill of the files in STAGE,
# into BUILD/NAME (and what they name into BUILD/NAME.log).
notices_of() {
    local folder=$1 version=$2 stage=$3 name=$4 patches=()
    shift 4
    [ -z "${qt_patches:-}" ] || patches=(--qt-patches "$qt_patches")
    "$root/scripts/lib/notices" --folder "$stage" --out "$folder/$name" \
        --name "Dunmarrow Editor" --bom-name dunmarrow-editor --version "$version" \
        --licence GPL-3.0-or-later --supplier "The Dunmarrow Editor team" \
        --own dunmarrow-editor.exe --own LICENSE.txt \
        --source-note "$(source_note "$version")" \
        --qt-kit "$kit" --qt-source "$qt_source" --qt-source-version "$QT_KIT_SOURCE_VERSION" "${patches[@]}" \
        --debian-runtime "$root/packaging/windows/runtime.json" "$@" >"$folder/$name.log" ||
        { rm -rf "${folder:?}/${name:?}"; return 1; }
}

# check_installer_code SCRIPT: the installer CPack made from SCRIPT (its project.nsi) holds the
# code its notices name: NSIS's stub for the compressor and processor the script sets, and the
# plug-ins the installer's and the uninstaller's parts of it call (makensis -PPO: the script as
# NSIS reads it, every include and macro in place).
check_installer_code() {
    local found expected
    found="$(makensis -PPO "$1" 2>/dev/null | awk '
        function unquoted(s) { gsub(/"/, "", s); return s }
        $1 == "Target" { target = unquoted($2) }
        $1 == "SetCompressor" {
            solid = ""
            for (i = 2; i <= NF; i++) if ($i == "/SOLID") solid = "_solid"; else if ($i !~ /^\//) compressor = unquoted($i)
        }
        $1 == "Section" {
            for (i = 2; i <= NF && $i ~ /^\//; i++) {}
            name = unquoted($i); sub(/^[-!]/, "", name)
            un = (name == "Uninstall" || name ~ /^un\./)
        }
        $1 == "Function" { un = (unquoted($2) ~ /^un\./) }
        $1 == "SectionEnd" || $1 == "FunctionEnd" { un = 0 }
        $1 ~ /^[A-Za-z0-9_]+::[A-Za-z0-9_]+$/ {
            split($1, call, "::")
            print (un ? "uninstaller " : "installer ") call[1] ".dll"
        }
        END { print "stub " compressor solid "-" target }' | LC_ALL=C sort -u)" ||
        { echo "makensis could not read $1" >&2; return 1; }
    expected="$( { echo "stub $(basename "$NSIS_STUB")"
        for plugin in "${INSTALLER_PLUGINS[@]}"; do echo "installer $plugin"; done
        for plugin in "${UNINSTALLER_PLUGINS[@]}"; do echo "uninstaller $plugin"; done; } | LC_ALL=C sort -u)"
    [ "$found" = "$expected" ] || {
        echo "The installer does not hold the code its notices name (NSIS_STUB, INSTALLER_PLUGINS and" \
            "UNINSTALLER_PLUGINS in scripts/lib/windows-notices.sh): $(comm -3 <(echo "$expected") <(echo "$found") |
                sed 's/^\t\(.*\)/\1 is in it, not named/; /not named$/!s/$/ is named, not in it/' | paste -sd';' | sed 's/;/; /g')" >&2
        return 1
    }
    echo "  the installer holds NSIS's stub $(basename "$NSIS_STUB") and the plug-ins ${INSTALLER_PLUGINS[*]:-none}" \
        "(the uninstaller: ${UNINSTALLER_PLUGINS[*]:-none}), as its notices name"
}

# What the notices say of the source.
source_note() {
    cat <<EOF
The corresponding source of this package is in dunmarrow-editor-$1-windows-x64-source.tar,
published beside it: the editor's source at the commit it was built from, Debian's source package
of Qt (qt6-base $QT_KIT_SOURCE_VERSION) and the recipe of the Qt build the package carries, with a
README on rebuilding the package from them. The source of the parts that Debian built (the
mingw-w64 and GCC runtimes, and NSIS's code in the installer) is Debian's, as each part below says.
EOF
}

# The bills of materials are valid CycloneDX 1.6 (the schema that Debian's python3-cyclonedx-lib
# carries); the zip's names every file the zip ships with its checksum, the installer's is the one
# written for it (check_installer holds it against the files the installer installs); both come out
# the same bytes when written a second time.
check_boms() {
    "$root/scripts/lib/check-bom" "${zip[0]}.cdx.json" "${zip[0]}"
    cmp -s "${installer[0]}.cdx.json" "$build/notices-installer/dunmarrow-editor.cdx.json" ||
        { echo "the installer's bill of materials is not the one written for it" >&2; exit 1; }
    local again="$build/notices-again" name
    rm -rf "$again"
    mkdir -p "$again"
    cp -r "$build/notices" "$build/notices-installer" "$again/"
    write_notices "$build"
    for name in notices notices-installer; do
        cmp "$build/$name/dunmarrow-editor.cdx.json" "$again/$name/dunmarrow-editor.cdx.json" ||
            { echo "the bill of materials in $name differs when written twice" >&2; exit 1; }
    done
    rm -rf "$again"
    echo "  written twice, the same bytes"
}

# The corresponding source of the packages, beside them: the editor's source at this commit (git
# archive), Debian's source package of the kit's Qt as fetched and checked above, the kit's recipe
# and a README on rebuilding. A plain tar of files that are compressed already, its entries in
# order, owned by nobody in particular and dated SOURCE_DATE_EPOCH.
pack_source() {
    local version name folder commit
    version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
    name="dunmarrow-editor-$version-windows-x64-source"
    folder="$build/$name"
    commit="$(source_folder "$root" "$version" "$folder" "$kit" "$(windows_kit_archive "$root")" \
        README.md build-kit-6.8 mingw-w64-x86_64.cmake)" || exit 1
    source_readme "$version" "$commit" >"$folder/README"
    source_archive="$packages/$name.tar"
    source_tar "$build" "$name" "$source_archive"
    rm -rf "$folder"
    echo "  $(basename "$source_archive"): $(du -h "$source_archive" | cut -f1)"
}

source_readme() {
    cat <<EOF
The corresponding source of Dunmarrow Editor $1 for 64-bit Windows
(dunmarrow-editor-$1-windows-x64.zip and dunmarrow-editor-$1-windows-x64.exe)

dunmarrow-editor-$1.tar.gz
    The editor's source at the commit the packages were built from ($2).
qt6-base/
    Debian's source package of the Qt the packages carry: qt6-base $QT_KIT_SOURCE_VERSION, as
    Debian 13 publishes it (the .dsc names each file's SHA-256). Unpack it with
    "dpkg-source -x qt6-base_${QT_KIT_SOURCE_VERSION#*:}.dsc".
qt-kit/
    How that Qt was built for Windows: KIT-PATCHES.txt, the patches applied to Qt's original
    source before it was built (the upstream fixes of Debian's debian/patches/series, taken from
    later Qt releases; THIRD-PARTY-NOTICES.txt names the files each one changes), and, when the
    packages were made with the ready kit, its recipe build-kit-6.8, the mingw-w64 toolchain file
    it uses and the kit's README.
qt-patches/apply
    How the recipe applies those patches.

The mingw-w64 runtime libraries (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) and
the C runtime linked into every program and library are Debian 13's own; THIRD-PARTY-NOTICES.txt
names the Debian source package and version each was built from ("apt-get source NAME=VERSION").

To rebuild the packages, on Debian 13 (or on Debian 12, which builds in a fresh Debian 13 root),
as root or with sudo, from the folder this README is in:

$(source_rebuild "$1" DUNMARROW_WINDOWS_KIT "qt-$QT_KIT_VERSION-mingw-w64-x86_64.tar.xz" scripts/windows)

scripts/windows installs what it needs from Debian's packages. With no kit archive in qt-kit/, it
builds the Qt kit from qt6-base/ here (nothing is fetched: about 30 minutes), applying the patches
that qt-kit/KIT-PATCHES.txt lists, and checks the list it made against that one; then it builds
and tests the editor and writes the packages into build/windows/packages. The zip then holds the
same program, built from the same source with the same patches.
EOF
}
