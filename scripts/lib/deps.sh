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
# manual page; weston and qt6-wayland for starting the editor on Wayland; locales-all for a
# locale with a decimal comma, in which the number rule must still read a point. Where Debian
# releases differ: scripts/lib/releases.sh.
BUILD_PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
    libbenchmark-dev clang libclang-rt-dev llvm desktop-file-utils appstream dpkg-dev file
    lintian man-db weston qt6-wayland locales-all)
