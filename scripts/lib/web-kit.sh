# shellcheck shell=bash
# Qt for WebAssembly (Qt 6.8.2 built from Debian 13's qt6-base source with Debian 13's
# emscripten: static Core, Gui, Widgets, OpenGL and the wasm platform plugin, single-threaded).
# Its host tools are Debian's qt6-base-dev-tools of the same version, and it builds with that
# release's emscripten only: WEB_KIT_RELEASE. Sourced by scripts/web.
#
# web_kit ROOT CACHE prints the kit's folder (CACHE/qt6-wasm), after making it if needed:
#  - already unpacked or built in CACHE from what is given now: taken as it is;
#  - $DUNMARROW_WEB_KIT, or ROOT/../shared/web/qt-$WEB_KIT_QT_VERSION-wasm.tar.xz, checked against
#    the .sha256 beside it, then unpacked;
#  - otherwise built from Debian's source package, patched as qt_source_unpacked left it (about 40
#    minutes on 2 cores).
# Then it checks that the kit is the Qt version the editor expects and that its KIT-PATCHES.txt
# lists the patches applied to that source here (qt_kit_patches_check). Needs qt_source_unpacked
# first (web_kit_source).

. "$(dirname "${BASH_SOURCE[0]}")/qt-kit.sh"

WEB_KIT_QT_VERSION=6.8.2
# shellcheck disable=SC2034 # for the scripts that source this file
WEB_KIT_RELEASE=13
# What building with the kit needs (Debian 13's names).
# shellcheck disable=SC2034 # for the scripts that source this file
WEB_KIT_PACKAGES=(emscripten nodejs qt6-base-dev-tools cmake ninja-build xz-utils dpkg-dev patch)
# The kit's own patches, in the folder patches/ beside its archive, applied after Debian's fixes:
# Qt's screen-reader layer of the page puts the widgets' text into the page as text, never as
# HTML.
WEB_KIT_OWN_PATCHES=(0001-wasm-accessibility-text-as-text.patch)

# The kit's archive; the folder it is in holds its recipe, README and own patches.
web_kit_archive() {
    echo "${DUNMARROW_WEB_KIT:-$1/../shared/web/qt-$WEB_KIT_QT_VERSION-wasm.tar.xz}"
}

# web_kit_source ROOT CACHE: Debian's source of the kit's Qt, patched as the kit is.
web_kit_source() {
    qt_source_unpacked "$2" "$(dirname "$(web_kit_archive "$1")")/patches" "${WEB_KIT_OWN_PATCHES[@]}"
}

# About 40 minutes on 2 cores when it builds the kit.
web_kit() {
    qt_kit_take "$2" "$2/qt6-wasm" "$WEB_KIT_QT_VERSION" "$(web_kit_archive "$1")" \
        web_kit_build "$2/qt6-wasm" "$2/kit-work"
}

# web_kit_build OUTPUT WORK: builds the kit from $qt_source into OUTPUT, as the kit's recipe
# (build-kit-wasm beside its archive) does, with the list of the patches applied to it.
web_kit_build() {
    local out=$1 work=$2
    rm -rf "$work"
    mkdir -p "$work"
    web_emsdk "$work/emsdk"
    EMSDK="$work/emsdk" cmake -S "$qt_source" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
        -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_INSTALL_PREFIX="$out" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_thread=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_doubleconversion=OFF || return 1
    EMSDK="$work/emsdk" cmake --build "$work/build" --parallel "$(nproc)" || return 1
    cmake --install "$work/build" || return 1
    cp "$qt_patches/KIT-PATCHES.txt" "$out/"
    rm -rf "$work"
}

# web_emsdk FOLDER: makes FOLDER an emscripten SDK as Qt's CMake looks for one (its .emscripten
# names the emscripten root relative to it): Debian's emscripten, whose frozen cache of system
# libraries stays where it is (EM_CACHE must stay unset).
web_emsdk() {
    mkdir -p "$1/upstream"
    ln -sfn /usr/share/emscripten "$1/upstream/emscripten"
    echo "EMSCRIPTEN_ROOT = 'upstream/emscripten'" >"$1/.emscripten"
}
