# shellcheck shell=bash
# What the two Qt kits share (for Windows: scripts/lib/windows-kit.sh; for WebAssembly:
# scripts/lib/web-kit.sh): a kit lives in a cache folder of its own and is ready there once it has
# been unpacked (or built) and found to be the Qt version the editor expects; an archive of a kit
# is unpacked only when it matches the .sha256 beside it.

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
