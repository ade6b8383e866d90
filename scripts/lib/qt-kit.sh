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

# qt_kit_key ARCHIVE: what a kit in the cache was made from, noted in CACHE/kit-ready: the
# archive's SHA-256 as its .sha256 gives it, so that a new archive replaces the kit an older one
# left; a kit built here from Debian's source is keyed by the list of patches applied to it.
qt_kit_key() {
    if [ -f "$1" ]; then
        echo "archive $(cut -d' ' -f1 "$1.sha256" 2>/dev/null)"
    else
        echo "source qt6-base $QT_KIT_SOURCE_VERSION $(sha256sum <"$qt_patches/KIT-PATCHES.txt" | cut -d' ' -f1)"
    fi
}

# qt_kit_ready CACHE KIT VERSION KEY: prints KIT when an earlier run left it ready, made from what
# KEY names and with the patches applied here; otherwise clears the way for a new one and fails.
qt_kit_ready() {
    if [ -f "$1/kit-ready" ] && [ "$(cat "$1/kit-ready")" = "$4" ] && qt_kit_version_ok "$2" "$3" &&
        qt_kit_patches_check "$2" 2>/dev/null; then
        echo "$2"
        return 0
    fi
    rm -rf "$2" "$1/kit-ready"
    mkdir -p "$1"
    return 1
}

# qt_kit_unpack ARCHIVE CACHE: checks the archive against its .sha256 and unpacks it into CACHE.
qt_kit_unpack() {
    (cd "$(dirname "$1")" && sha256sum --status -c "$(basename "$1").sha256" 2>/dev/null) ||
        { echo "The Qt kit $1 does not match its checksum" >&2; return 1; }
    tar -C "$2" -xJf "$1"
}

# qt_kit_done CACHE KIT VERSION KEY: marks the kit ready once it is that Qt version with the
# patches the editor expects, and prints KIT.
qt_kit_done() {
    qt_kit_version_ok "$2" "$3" || { echo "The Qt kit in $2 is not Qt $3" >&2; return 1; }
    qt_kit_patches_check "$2" || return 1
    echo "$4" >"$1/kit-ready"
    echo "$2"
}

# qt_kit_take CACHE KIT VERSION ARCHIVE BUILD...: prints KIT, the kit of that Qt version in CACHE,
# after making it if needed: taken as it is when an earlier run left it there from what is given
# now (qt_kit_key); unpacked from ARCHIVE once it matches its .sha256; and where there is no
# ARCHIVE, built from $qt_source by the command BUILD.... Each way ends by checking the kit's
# version and its KIT-PATCHES.txt (qt_kit_done).
qt_kit_take() {
    local cache=$1 kit=$2 version=$3 archive=$4 key
    shift 4
    key="$(qt_kit_key "$archive")"
    qt_kit_ready "$cache" "$kit" "$version" "$key" && return 0
    if [ -f "$archive" ]; then
        qt_kit_unpack "$archive" "$cache" || return 1
    else
        echo "No ready Qt kit: building Qt $version from Debian's qt6-base source ($(basename "$archive") is not there)" >&2
        "$@" >&2 || return 1
    fi
    qt_kit_done "$cache" "$kit" "$version" "$key" || { rm -rf "$kit"; return 1; }
}

# qt_kit_patches_check KIT: the kit's KIT-PATCHES.txt lists exactly the patches that were applied
# here to Debian's source ($qt_patches/KIT-PATCHES.txt: every upstream fix of Debian's series and
# the kit's own patches), each with the same SHA-256: a kit without a fix the editor expects, or
# with a patch nobody here can name, is not used.
qt_kit_patches_check() {
    local listed="$1/KIT-PATCHES.txt" line
    [ -f "$listed" ] ||
        { echo "The Qt kit in $1 has no KIT-PATCHES.txt: which of Qt's fixes it carries is unknown" >&2; return 1; }
    while read -r line; do
        grep -qxF "$line" "$listed" ||
            { echo "The Qt kit in $1 lacks the fix ${line%% *} (KIT-PATCHES.txt)" >&2; return 1; }
    done < <(grep -v '^#' "$qt_patches/KIT-PATCHES.txt")
    while read -r line; do
        grep -qxF "$line" "$qt_patches/KIT-PATCHES.txt" ||
            { echo "The Qt kit in $1 carries a patch the editor does not know: ${line%% *} (KIT-PATCHES.txt)" >&2; return 1; }
    done < <(grep -v '^#' "$listed")
}

# qt_source_package FOLDER: Debian's source package of the kits' Qt (qt6-base
# $QT_KIT_SOURCE_VERSION: its .dsc, the original tarball and Debian's changes) in FOLDER, checked
# against the .dsc's SHA-256 sums (apt checks the .dsc itself against the archive's signed index as
# it fetches it). It is taken from the folder $DUNMARROW_QT_SOURCE when that is set (a source
# archive's qt6-base/: nothing is fetched then), and otherwise fetched with apt-get source unless
# FOLDER holds it already.
qt_source_package() {
    local folder=$1 dsc
    dsc="$folder/qt6-base_${QT_KIT_SOURCE_VERSION#*:}.dsc"
    if qt_source_package_verified "$folder" 2>/dev/null; then
        echo "$dsc"
        return 0
    fi
    rm -rf "$folder"
    if [ -n "${DUNMARROW_QT_SOURCE:-}" ]; then
        local given
        given="$DUNMARROW_QT_SOURCE/$(basename "$dsc")"
        [ -f "$given" ] ||
            { echo "No $(basename "$dsc") in $DUNMARROW_QT_SOURCE (DUNMARROW_QT_SOURCE)" >&2; return 1; }
        qt_source_package_copy "$given" "$folder" 2>/dev/null
        qt_source_package_verified "$folder" ||
            { rm -rf "$folder"; echo "The source package in $DUNMARROW_QT_SOURCE does not match its .dsc" >&2; return 1; }
        echo "$dsc"
        return 0
    fi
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

# qt_source_unpacked CACHE OWN-PATCHES [PATCH...]: Debian's source package of the kits' Qt,
# checked against its .dsc, kept in CACHE/qt-source-package, unpacked in CACHE/qt-source and
# patched as the kit was (qt_source_patch); sets qt_dsc (the .dsc), qt_source (the patched
# qtbase: its qt_attribution.json files and LICENSES/ are what the notices of Qt's parts are made
# from, and a kit built here is built from it) and qt_patches (CACHE/qt-patches: KIT-PATCHES.txt,
# the list of what was applied, and each patch at the path the list names). The kit's own
# patches, PATCH... (names), are taken from the folder OWN-PATCHES.
qt_source_unpacked() {
    local cache=$1 own=$2 key
    shift 2
    qt_dsc="$(qt_source_package "$cache/qt-source-package")" || return 1
    qt_source="$cache/qt-source/qtbase-everywhere-src-${QT_KIT_SOURCE_VERSION%%+*}"
    qt_patches="$cache/qt-patches"
    key="$(cat "$qt_dsc"; for name in "$@"; do echo "$name"; sha256sum <"$own/$name" 2>/dev/null; done)"
    if [ ! -f "$cache/qt-source/unpacked-from" ] || [ "$(cat "$cache/qt-source/unpacked-from")" != "$key" ] ||
        [ ! -f "$qt_patches/KIT-PATCHES.txt" ]; then
        rm -rf "$cache/qt-source" "$qt_patches"
        mkdir -p "$cache/qt-source"
        tar -C "$cache/qt-source" -xJf "$(dirname "$qt_dsc")/qt6-base_${QT_KIT_SOURCE_VERSION%%-*}.orig.tar.xz"
        qt_source_patch "$qt_source" "$(dirname "$qt_dsc")/qt6-base_${QT_KIT_SOURCE_VERSION#*:}.debian.tar.xz" \
            "$qt_patches" "$own" "$@" || { rm -rf "$cache/qt-source" "$qt_patches"; return 1; }
        echo "$key" >"$cache/qt-source/unpacked-from"
    fi
    echo "  $(basename "$qt_dsc") and the files it names, their SHA-256 as it gives them;" \
        "$(grep -vc '^#' "$qt_patches/KIT-PATCHES.txt") patches applied"
}

# qt_source_patch TREE DEBIAN-TARBALL OUT OWN-PATCHES [PATCH...]: applies to Qt's source in TREE
# what the kits are built with, as the kits' own recipe does (qt-patches/apply beside the kits):
# first the upstream fixes of Debian's own qt6-base (the patches of its debian/patches/series whose
# names begin with "upstream_": security and bug fixes taken from later Qt releases), in the
# series' order, then the kit's own patches, in the order given. Debian's packaging-only patches
# are left out. OUT gets KIT-PATCHES.txt, the list of what was applied with each patch's SHA-256,
# in the kit's own words, and each patch at the path the list names. A patch that does not apply
# stops it, naming the patch.
qt_source_patch() {
    local tree=$1 debian=$2 out=$3 own=$4 name
    shift 4
    mkdir -p "$out/debian"
    tar -C "$out" -xJf "$debian" debian/patches || { echo "Cannot unpack Debian's patches of Qt from $debian" >&2; return 1; }
    echo "# Applied to qtbase-everywhere-src-${QT_KIT_SOURCE_VERSION%%+*} before this kit was built: patch, SHA-256" \
        >"$out/KIT-PATCHES.txt"
    local applied=()
    while read -r name _; do
        case $name in upstream_*) applied+=("debian/patches/$name") ;; esac
    done <"$out/debian/patches/series"
    for name in "$@"; do
        [ -f "$own/$name" ] || { echo "The kit's own patch $name is not in $own" >&2; return 1; }
        cp "$own/$name" "$out/$name"
        applied+=("$name")
    done
    for name in "${applied[@]}"; do
        patch -d "$tree" -p1 --forward --quiet --reject-file=- <"$out/$name" >/dev/null 2>&1 ||
            { echo "The patch $name does not apply to Qt's source" >&2; return 1; }
        echo "$name $(sha256sum <"$out/$name" | cut -d' ' -f1)" >>"$out/KIT-PATCHES.txt"
    done
    # Only what was applied stays beside the list.
    find "$out/debian/patches" -type f | while read -r name; do
        grep -qF "${name#"$out/"} " "$out/KIT-PATCHES.txt" || rm "$name"
    done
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

# source_folder ROOT VERSION FOLDER KIT ARCHIVE RECIPE...: FOLDER made afresh with what every
# source archive holds: the editor's source at ROOT's last commit (git archive, as
# dunmarrow-editor-VERSION.tar.gz); Debian's source package of the kit's Qt ($qt_dsc and its
# files, in qt6-base/); in qt-kit/, the kit's KIT-PATCHES.txt, its own patches (patches/) and the
# files RECIPE... from beside its ARCHIVE (its recipe and README; needed when the kit came from
# that archive); and the kits' way of applying the patches, qt-patches/apply, from beside that
# folder, as the recipe finds it. Prints the commit.
source_folder() {
    local root=$1 version=$2 folder=$3 kit=$4 archive=$5 commit name
    shift 5
    local beside
    beside="$(dirname "$archive")"
    rm -rf "$folder"
    mkdir -p "$folder/qt-kit"
    commit="$(git -C "$root" rev-parse HEAD)"
    [ -z "$(git -C "$root" status --porcelain)" ] ||
        echo "  the work tree has changes not committed: the archive holds the last commit only" >&2
    git -C "$root" archive --format=tar.gz --prefix="dunmarrow-editor-$version/" \
        -o "$folder/dunmarrow-editor-$version.tar.gz" "$commit"
    qt_source_package_copy "$qt_dsc" "$folder/qt6-base"
    cp "$kit/KIT-PATCHES.txt" "$folder/qt-kit/"
    while read -r name _; do
        case $name in
        debian/*) ;;  # in Debian's source package, qt6-base/
        *) mkdir -p "$folder/qt-kit/patches" && cp "$qt_patches/$name" "$folder/qt-kit/patches/" ;;
        esac
    done < <(grep -v '^#' "$kit/KIT-PATCHES.txt")
    for name in "$@"; do
        if [ -f "$beside/$name" ]; then
            cp "$beside/$name" "$folder/qt-kit/"
        elif [ -f "$archive" ]; then
            echo "No $name beside the Qt kit's archive in $beside: the source archive needs the kit's recipe" >&2
            return 1
        fi
    done
    if [ -f "$(dirname "$beside")/qt-patches/apply" ]; then
        mkdir -p "$folder/qt-patches"
        cp "$(dirname "$beside")/qt-patches/apply" "$folder/qt-patches/"
    elif [ -f "$archive" ]; then
        echo "No qt-patches/apply beside $beside: the kit's recipe applies its patches with it" >&2
        return 1
    fi
    echo "$commit"
}

# source_rebuild VERSION KIT-VARIABLE ARCHIVE SCRIPT: the commands a source archive's README gives
# for rebuilding from the archive's own files: the editor's source unpacked and committed (the
# scripts take the packages' time from the commit, unless SOURCE_DATE_EPOCH is set, as here), and
# SCRIPT run with Debian's source of Qt from qt6-base/ and the kit's archive, or only its folder,
# qt-kit/, named by KIT-VARIABLE. .ci/source-rebuild runs them as the README prints them.
source_rebuild() {
    cat <<EOF
    tar -xzf dunmarrow-editor-$1.tar.gz
    cd dunmarrow-editor-$1
    git init -q && git add -A
    git -c user.name=rebuild -c user.email=rebuild@localhost commit -qm source
    SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH DUNMARROW_QT_SOURCE="\$PWD/../qt6-base" \\
        $2="\$PWD/../qt-kit/$3" $4
EOF
}

# source_tar PARENT NAME ARCHIVE: PARENT/NAME as a plain tar (its files are compressed already),
# its entries in order, owned by nobody in particular and dated SOURCE_DATE_EPOCH.
source_tar() {
    chmod -R u+w,go-w,a+rX "$1/$2"
    find "$1/$2" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    tar -C "$1" --sort=name --owner=0 --group=0 --numeric-owner \
        --mtime="@$SOURCE_DATE_EPOCH" --format=gnu -cf "$3" "$2"
}
