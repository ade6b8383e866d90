# shellcheck shell=bash
# Qt for WebAssembly (Qt 6.8.2 built from Debian 13's qt6-base source with Debian 13's
# emscripten: static Core, Gui, Widgets, OpenGL and the wasm platform plugin, single-threaded).
# Its host tools are Debian's qt6-base-dev-tools of the same version, and it builds with that
# release's emscripten only: WEB_KIT_RELEASE. Sourced by scripts/web.
#
# web_kit ROOT CACHE prints the kit's folder (CACHE/qt6-wasm), after unpacking it if needed from
# $DUNMARROW_WEB_KIT or ROOT/../shared/web/qt-$WEB_KIT_QT_VERSION-wasm.tar.xz, checked against the
# .sha256 beside it; then checks that it is the Qt version the editor expects.

. "$(dirname "${BASH_SOURCE[0]}")/qt-kit.sh"

WEB_KIT_QT_VERSION=6.8.2
WEB_KIT_RELEASE=13
# What building with the kit needs (Debian 13's names).
WEB_KIT_PACKAGES=(emscripten nodejs qt6-base-dev-tools cmake ninja-build xz-utils)

web_kit() {
    local root=$1 cache=$2
    local kit="$cache/qt6-wasm"
    qt_kit_ready "$cache" "$kit" "$WEB_KIT_QT_VERSION" && return 0
    local archive=${DUNMARROW_WEB_KIT:-$root/../shared/web/qt-$WEB_KIT_QT_VERSION-wasm.tar.xz}
    [ -f "$archive" ] || {
        echo "No Qt kit for WebAssembly: $archive is missing (its recipe is build-kit-wasm beside it)" >&2
        return 1
    }
    qt_kit_unpack "$archive" "$cache" || return 1
    qt_kit_done "$cache" "$kit" "$WEB_KIT_QT_VERSION"
}

# web_emsdk FOLDER: makes FOLDER an emscripten SDK as Qt's CMake looks for one (its .emscripten
# names the emscripten root relative to it): Debian's emscripten, whose frozen cache of system
# libraries stays where it is (EM_CACHE must stay unset).
web_emsdk() {
    mkdir -p "$1/upstream"
    ln -sfn /usr/share/emscripten "$1/upstream/emscripten"
    echo "EMSCRIPTEN_ROOT = 'upstream/emscripten'" >"$1/.emscripten"
}
