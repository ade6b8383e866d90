# shellcheck shell=bash
# What the two Qt kits share (for Windows: scripts/lib/windows-kit.sh; for WebAssembly:
# scripts/lib/web-kit.sh): a kit lives in a cache folder of its own and is ready there once it has
# been unpacked (or built) and found to be the Qt version the editor expects; an archive of a kit
# is unpacked only when it matches the .sha256 beside it. Both kits are built from one Debian
# source package of Qt, which the notices of the packages are made from and which their source
# archives carry.

# Debian's source package both kits are built from.
QT_KIT_SOURCE_VERSION=6.8.2+dfsg-9+deb13u2

# qt_kit_version_ok KIT VERSION: whether the kit in KIT is that Qt version.
qt_kit_version_ok() {
    grep -q "^set(PACKAGE_VERSION \"$2\")" "$1/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake" 2>/dev/null
}

# qt_kit_ready CACHE KIT VERSION: prints KIT when an earlier run left it ready; otherwise clears
# the way for a new one and fails.
qt_kit_ready() {
    if [ -f "$1/kit-ready" ] && qt_kit_version_ok "$2" "$3"; then
        echo "$2"
        return 0
    fi
    rm -rf "$2" "$1/kit-ready"
    mkdir -p "$1"
    return 1
}

# qt_kit_unpack ARCHIVE CACHE: checks the archive against its .sha256 and unpacks it into CACHE.
qt_kit_unpack() {
    echo "Taking the Qt kit in $(basename "$1")" >&2
    (cd "$(dirname "$1")" && sha256sum --quiet -c "$(basename "$1").sha256") >&2 ||
        { echo "The Qt kit $1 does not match its checksum" >&2; return 1; }
    tar -C "$2" -xJf "$1"
}

# qt_kit_done CACHE KIT VERSION: marks the kit ready once it is that Qt version, and prints KIT.
qt_kit_done() {
    qt_kit_version_ok "$2" "$3" || { echo "The Qt kit in $2 is not Qt $3" >&2; return 1; }
    touch "$1/kit-ready"
    echo "$2"
}

# qt_source_package FOLDER: Debian's source package of the kits' Qt (qt6-base
# $QT_KIT_SOURCE_VERSION: its .dsc, the original tarball and Debian's changes) in FOLDER, fetched
# with apt-get source unless it is there already, and checked against the .dsc's SHA-256 sums (apt
# checks the .dsc itself against the archive's signed index as it fetches it).
qt_source_package() {
    local folder=$1 dsc
    dsc="$folder/qt6-base_${QT_KIT_SOURCE_VERSION#*:}.dsc"
    if ! qt_source_package_verified "$folder" 2>/dev/null; then
        rm -rf "$folder"
        mkdir -p "$folder/.apt/lists/partial" "$folder/.apt/sources.d"
        # Through a sources list of our own, made from the machine's binary sources: the
        # machine's apt configuration is not changed.
        local f
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f" >"$folder/.apt/sources.d/$(basename "$f")"
        done
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$f" ] && sed -n 's/^deb /deb-src /p' "$f" >"$folder/.apt/sources.d/$(basename "$f")"
        done
        local apt_src=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$folder/.apt/sources.d"
            -o "Dir::State::Lists=$folder/.apt/lists")
        (cd "$folder" && apt-get "${apt_src[@]}" update -qq &&
            apt-get "${apt_src[@]}" source -qq --download-only "qt6-base=$QT_KIT_SOURCE_VERSION") >&2 ||
            { echo "Could not fetch Debian's source package qt6-base $QT_KIT_SOURCE_VERSION" >&2; return 1; }
        rm -rf "$folder/.apt"
        qt_source_package_verified "$folder" ||
            { echo "Debian's source package qt6-base $QT_KIT_SOURCE_VERSION does not match its .dsc" >&2; return 1; }
    fi
    echo "$dsc"
}

# qt_source_package_verified FOLDER: the .dsc is there and every file it names has its SHA-256.
qt_source_package_verified() {
    local folder=$1 dsc sums
    dsc="$folder/qt6-base_${QT_KIT_SOURCE_VERSION#*:}.dsc"
    [ -f "$dsc" ] || return 1
    sums="$(sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)$/\1  \2/p' "$dsc")"
    [ -n "$sums" ] && (cd "$folder" && echo "$sums" | sha256sum --quiet --strict -c -)
}

# qt_source_unpacked CACHE: Debian's source package of the kits' Qt, checked against its .dsc, kept
# in CACHE/qt-source-package and unpacked in CACHE/qt-source; sets qt_dsc (the .dsc) and qt_source
# (the unpacked qtbase: its qt_attribution.json files and LICENSES/ are what the notices of Qt's
# parts are made from).
qt_source_unpacked() {
    local cache=$1
    qt_dsc="$(qt_source_package "$cache/qt-source-package")" || return 1
    # shellcheck disable=SC2034 # for the phases that make the notices
    qt_source="$cache/qt-source/qtbase-everywhere-src-${QT_KIT_SOURCE_VERSION%%+*}"
    if [ ! -f "$cache/qt-source/unpacked-from" ] || ! cmp -s "$qt_dsc" "$cache/qt-source/unpacked-from"; then
        rm -rf "$cache/qt-source"
        mkdir -p "$cache/qt-source"
        tar -C "$cache/qt-source" -xJf "$(dirname "$qt_dsc")/qt6-base_${QT_KIT_SOURCE_VERSION%%-*}.orig.tar.xz"
        cp "$qt_dsc" "$cache/qt-source/unpacked-from"
    fi
    echo "  $(basename "$qt_dsc") and the files it names, their SHA-256 as it gives them"
}

# qt_source_package_copy DSC FOLDER: the .dsc and every file it names, into FOLDER.
qt_source_package_copy() {
    local file
    mkdir -p "$2"
    cp "$1" "$2/"
    while read -r file; do
        cp "$(dirname "$1")/$file" "$2/"
    done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ [0-9a-f]\{64\} [0-9]* //p' "$1")
}

# source_folder ROOT VERSION DSC FOLDER: FOLDER made afresh with what every source archive holds:
# the editor's source at ROOT's last commit (git archive, as dunmarrow-editor-VERSION.tar.gz),
# Debian's source package of the kit's Qt (DSC and its files, in qt6-base/) and an empty qt-kit/
# for the kit's recipe. Prints the commit.
source_folder() {
    local root=$1 version=$2 dsc=$3 folder=$4 commit
    rm -rf "$folder"
    mkdir -p "$folder/qt-kit"
    commit="$(git -C "$root" rev-parse HEAD)"
    [ -z "$(git -C "$root" status --porcelain)" ] ||
        echo "  the work tree has changes not committed: the archive holds the last commit only" >&2
    git -C "$root" archive --format=tar.gz --prefix="dunmarrow-editor-$version/" \
        -o "$folder/dunmarrow-editor-$version.tar.gz" "$commit"
    qt_source_package_copy "$dsc" "$folder/qt6-base"
    echo "$commit"
}

# source_tar PARENT NAME ARCHIVE: PARENT/NAME as a plain tar (its files are compressed already),
# its entries in order, owned by nobody in particular and dated SOURCE_DATE_EPOCH.
source_tar() {
    chmod -R u+w,go-w,a+rX "$1/$2"
    find "$1/$2" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    tar -C "$1" --sort=name --owner=0 --group=0 --numeric-owner \
        --mtime="@$SOURCE_DATE_EPOCH" --format=gnu -cf "$3" "$2"
}
