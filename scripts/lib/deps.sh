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
        local sudo=()
        [ "$(id -u)" -ne 0 ] && sudo=(sudo)
        "${sudo[@]}" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get build-dep -y -qq \
            --no-install-recommends "$checkout/"
    fi
    ensure_packages "$@"
}

# What the developer's own builds and checks need beyond the package's build: clang, its
# sanitizer and fuzzer runtimes and llvm-symbolizer for the sanitizer build and the fuzz targets
# (scripts/test, scripts/fuzz), Google Benchmark for bench/, and weston and qt6-wayland for the
# test of the start on Wayland, locales-all for a locale with a decimal comma, in which the number
# rule must still read a point. Where Debian releases differ: scripts/lib/releases.sh.
DEVELOPER_PACKAGES=(clang libclang-rt-dev llvm libbenchmark-dev weston qt6-wayland locales-all)
