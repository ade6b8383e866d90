# Installs the Debian packages named in "$@" that are not installed yet.
# Sourced by the scripts in scripts/; uses sudo when not run as root.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and testing the editor needs; clang, its sanitizer and fuzzer runtimes and
# llvm-symbolizer are for the sanitizer build and the fuzz targets (by the names without a
# version, which bring each release's own clang); the validators, dpkg-dev (dpkg-shlibdeps,
# dpkg-parsechangelog), file, lintian and man-db are for building and checking the .deb and its
# manual page; weston and qt6-wayland for starting the editor on Wayland.
BUILD_PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
    libbenchmark-dev clang libclang-rt-dev llvm desktop-file-utils appstream dpkg-dev file
    lintian man-db weston qt6-wayland)

# Debian 12 (bookworm) and 13 (trixie) both take the names above. Where the two releases differ,
# and how the project copes, nothing choosing by the release's name:
#  - clang: the names without a version bring clang 14 on 12 and clang 19 on 13;
#  - libraries: 13 renamed some packages with a "t64" suffix (libqt6core6t64); the package check
#    (tests/package/check-package) asks dpkg which package holds each library;
#  - AppStream: 12's (0.16) knows only <developer_name>, 13's (1.0) wants <developer>; the
#    description takes the form of the AppStream found (packaging/CMakeLists.txt);
#  - Qt: 13's 6.8 deprecates calls that 12's 6.4 offers (QApplication::setActiveWindow); code and
#    tests use only what both offer without a warning, as warnings are errors;
#  - Windows: the Qt kit of scripts/windows (Qt 6.4.2, scripts/lib/windows-kit.sh) works with
#    12's mingw-w64 only; 13 has no kit of its own yet.
