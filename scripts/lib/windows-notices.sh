# shellcheck shell=bash disable=SC2154 # root, kit, build, packages, zip, installer: scripts/windows
# What the Windows packages owe their parts: the notices of every part shipped and a bill of
# materials (scripts/lib/notices), which the packages carry and which lie beside them, checked; and
# the source archive beside them. Phases of scripts/windows, which sources this after
# scripts/lib/windows-kit.sh; they read its root, kit, build, packages, zip and installer, and set
# qt_dsc, qt_source and source_archive.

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

# write_notices BUILD: installs what BUILD packs into a folder of its own, strips it as CPack does
# (packaging/windows/strip.cmake) and writes BUILD/notices/: the notices of every part shipped and
# the bill of materials (scripts/lib/notices), which the packages then carry. Stops, naming it, at
# a file that no part claims or a licence without its text.
write_notices() {
    local folder=$1 stage="$1/notices-stage" version claims=() file
    rm -rf "$folder/notices" "$stage"
    cmake --install "$folder" --prefix "$stage" >/dev/null
    cmake -DCPACK_TEMPORARY_INSTALL_DIRECTORY="$stage" \
        -DCPACK_DUNMARROW_STRIP="$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$folder/CMakeCache.txt")" \
        -P "$root/packaging/windows/strip.cmake"
    version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$folder/CMakeCache.txt")"
    while read -r file; do claims+=(--debian-file "$file"); done < <(runtime_files)
    "$root/scripts/lib/notices" --folder "$stage" --out "$folder/notices" \
        --name "Dunmarrow Editor" --bom-name dunmarrow-editor --version "$version" \
        --licence GPL-3.0-or-later --supplier "The Dunmarrow Editor team" \
        --own dunmarrow-editor.exe --own LICENSE.txt \
        --source-note "$(source_note "$version")" \
        --qt-kit "$kit" --qt-source "$qt_source" \
        --debian-runtime "$root/packaging/windows/runtime.json" "${claims[@]}" >"$folder/notices.log" ||
        { rm -rf "$stage" "$folder/notices"; return 1; }
    rm -rf "$stage"
}

# What the notices say of the source.
source_note() {
    cat <<EOF
The corresponding source of this package is in dunmarrow-editor-$1-windows-x64-source.tar,
published beside it: the editor's source at the commit it was built from, Debian's source package
of Qt (qt6-base $QT_KIT_SOURCE_VERSION) and the recipe of the Qt build the package carries, with a
README on rebuilding the package from them. The source of the mingw-w64 runtime libraries is
Debian's, as each part below says.
EOF
}

# The bills of materials are valid CycloneDX 1.6 (the schema that Debian's python3-cyclonedx-lib
# carries), name every file the zip ships with its checksum, and come out the same bytes when
# written a second time.
check_boms() {
    "$root/scripts/lib/check-bom" "${zip[0]}.cdx.json" "${zip[0]}"
    cmp -s "${zip[0]}.cdx.json" "${installer[0]}.cdx.json" ||
        { echo "the zip's and the installer's bills of materials differ" >&2; exit 1; }
    local again="$build/notices-again"
    rm -rf "$again"
    cp -r "$build/notices" "$again"
    write_notices "$build"
    cmp "$build/notices/dunmarrow-editor.cdx.json" "$again/dunmarrow-editor.cdx.json" ||
        { echo "the bill of materials differs when written twice" >&2; exit 1; }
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

    tar -xzf dunmarrow-editor-$1.tar.gz
    cd dunmarrow-editor-$1
    git init -q && git add -A
    git -c user.name=rebuild -c user.email=rebuild@localhost commit -qm source
    SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH DUNMARROW_QT_SOURCE="\$PWD/../qt6-base" \\
        DUNMARROW_WINDOWS_KIT="\$PWD/../qt-kit/qt-$QT_KIT_VERSION-mingw-w64-x86_64.tar.xz" scripts/windows

scripts/windows installs what it needs from Debian's packages. With no kit archive in qt-kit/, it
builds the Qt kit from qt6-base/ here (nothing is fetched: about 30 minutes), applying the patches
that qt-kit/KIT-PATCHES.txt lists, and checks the list it made against that one; then it builds
and tests the editor and writes the packages into build/windows/packages. The zip then holds the
same program, built from the same source with the same patches.
EOF
}
