# shellcheck shell=bash
# Installs what the scripts need from Debian's packages.
# Sourced by the scripts in scripts/; uses sudo when not run as root.

# as_root COMMAND [ARG...]: runs the command as root, through sudo when this script is not root.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo -- "$@"
    fi
}

# apt_get VERB [ARG...]: brings apt's lists of packages up to date, then runs apt-get VERB
# (install, build-dep) without asking anything and without the recommended packages.
apt_get() {
    local verb=$1
    shift
    as_root apt-get update -qq
    # Set past sudo, which would drop it from the environment.
    as_root env DEBIAN_FRONTEND=noninteractive apt-get "$verb" -y -qq --no-install-recommends "$@"
}

# Installs the Debian packages named in "$@" that are not installed yet.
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
    apt_get install "${missing[@]}"
}

# Installs what building the editor, its tests and its package needs: the Build-Depends of
# debian/control, the one list of it, which apt reads from the checkout given as $1. Then the
# Debian packages named in the rest of the arguments.
ensure_build_deps() {
    local checkout=$1
    shift
    # dpkg-checkbuilddeps (dpkg-dev) tells without a download whether anything is missing.
    if ! command -v dpkg-checkbuilddeps >/dev/null ||
        ! (cd "$checkout" && dpkg-checkbuilddeps >/dev/null 2>&1); then
        echo "Installing the build dependencies named in debian/control"
        apt_get build-dep "$checkout/"
    fi
    ensure_packages "$@"
}

# What the developer's own builds and checks need beyond the package's build: clang, its
# sanitizer and fuzzer runtimes and llvm-symbolizer for the sanitizer build and the fuzz targets
# (scripts/test, scripts/fuzz), Google Benchmark for bench/, and weston and qt6-wayland for the
# test of the start on Wayland, locales-all for a locale with a decimal comma, in which the number
# rule must still read a point. Where Debian releases differ: scripts/lib/releases.sh.
# shellcheck disable=SC2034 # for the scripts that source this file
DEVELOPER_PACKAGES=(clang libclang-rt-dev llvm libbenchmark-dev weston qt6-wayland locales-all)
