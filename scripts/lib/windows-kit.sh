# shellcheck shell=bash
# Qt for 64-bit Windows, cross-built from Debian's own qt6-base source package with Debian's
# mingw-w64: Core, Gui, Widgets, Test, the windows, direct2d, offscreen and minimal platform
# plugins and the modern Windows style; shared libraries, release. Debian's qt6-base-dev-tools
# (same version) are its host tools (moc, rcc, uic). The kit, that compiler and those tools only
# work together on the one Debian release that has them all: WINDOWS_KIT_RELEASE. Sourced by
# scripts/windows.
#
# windows_kit ROOT CACHE prints the kit's folder (CACHE/qt6), after making it if needed:
#  - already unpacked or built in CACHE from what is given now: taken as it is;
#  - $DUNMARROW_WINDOWS_KIT, or ROOT/../shared/windows/qt-$QT_KIT_VERSION-mingw-w64-x86_64.tar.xz
#    with its .sha256 beside it: checked, then unpacked;
#  - otherwise built from Debian's source package, patched as qt_source_unpacked left it (about 30
#    minutes on 2 cores, 4 GB of disk while it builds).
# Each way ends by checking that the kit is the Qt version the editor expects and that its
# KIT-PATCHES.txt lists the patches applied to that source here (qt_kit_patches_check). Needs
# qt_source_unpacked first (windows_kit_source).

. "$(dirname "${BASH_SOURCE[0]}")/qt-kit.sh"

QT_KIT_VERSION=6.8.2
# The Debian release whose mingw-w64 (GCC 14) and qt6-base-dev-tools (6.8.2) build with the kit.
# shellcheck disable=SC2034 # for the scripts that source this file
WINDOWS_KIT_RELEASE=13

# What building the kit and building with it need.
# shellcheck disable=SC2034 # for the scripts that source this file
WINDOWS_KIT_PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools qt6-base-dev qt6-base-dev-tools
    cmake ninja-build dpkg-dev xz-utils patch)

# The kit's archive; the folder it is in holds its recipe and README.
windows_kit_archive() {
    echo "${DUNMARROW_WINDOWS_KIT:-$1/../shared/windows/qt-$QT_KIT_VERSION-mingw-w64-x86_64.tar.xz}"
}

# windows_kit_source ROOT CACHE: Debian's source of the kit's Qt, patched as the kit is (the Windows
# kit has no patches of its own).
windows_kit_source() {
    qt_source_unpacked "$2" "$(dirname "$(windows_kit_archive "$1")")/patches"
}

# About 30 minutes on 2 cores when it builds the kit.
windows_kit() {
    qt_kit_take "$2" "$2/qt6" "$QT_KIT_VERSION" "$(windows_kit_archive "$1")" \
        windows_kit_build "$1" "$2/qt6" "$2/kit-work"
}

# windows_kit_build ROOT OUTPUT WORK: builds the kit from $qt_source into OUTPUT, with the list of
# the patches applied to it.
windows_kit_build() {
    local root=$1 out=$2 work=$3
    rm -rf "$work"
    mkdir -p "$work"
    # Source paths are kept out of the libraries' strings. Tablet events are off: Debian's source
    # package does not carry the wintab header.
    local map
    map="-ffile-prefix-map=$(dirname "$qt_source")/=qt6-mingw/ -ffile-prefix-map=$work/=qt6-mingw/"
    cmake -S "$qt_source" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$out" \
        -DCMAKE_C_FLAGS="$map" -DCMAKE_CXX_FLAGS="$map" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_sql=OFF \
        -DFEATURE_network=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF \
        -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF -DINPUT_opengl=no \
        -DFEATURE_opengl_dynamic=OFF -DFEATURE_dynamicgl=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_doubleconversion=OFF || return 1
    cmake --build "$work/build" --parallel "$(nproc)" || return 1
    cmake --install "$work/build" || return 1
    cp "$qt_patches/KIT-PATCHES.txt" "$out/"
    rm -rf "$work"
}
