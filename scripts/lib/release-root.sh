# shellcheck shell=bash
# Which Debian release this system is, and running a command in a fresh root of a release.
# Sourced by scripts/windows and scripts/package, after scripts/lib/deps.sh and
# scripts/lib/releases.sh.
#
# The release is what the system says of itself in /etc/os-release (Debian's base-files keeps it
# up to date): a developer's machine and a root made by scripts/clean-root say it the same way.
# /etc/dunmarrow-clean-root, which scripts/clean-root leaves in its roots, tells only that this
# is such a root, made for one command and removed after it.

# Prints this system's Debian release number as /etc/os-release gives it; nothing on a system
# that is not Debian or has no number (testing and unstable).
this_release() {
    [ -r /etc/os-release ] || return 0
    # shellcheck disable=SC1091 # the system's own file
    (. /etc/os-release && [ "${ID:-}" = debian ] && echo "${VERSION_ID:-}") || true
}

# in_release [--fresh] RELEASE: whether this system is that Debian release (12 or bookworm, 13 or
# trixie); with --fresh, also a root that scripts/clean-root made, where a command may install
# and change what it likes.
in_release() {
    local fresh=0 number
    if [ "$1" = --fresh ]; then
        fresh=1
        shift
    fi
    number="$(release_number "$1")" || return 1
    [ "$(this_release)" = "$number" ] || return 1
    [ "$fresh" = 0 ] || [ -e /etc/dunmarrow-clean-root ]
}

# run_in_fresh_root [--time-limit SECONDS] RELEASE OUT COMMAND [ARG...]: runs the command in a
# fresh root of the release (scripts/clean-root, through sudo when not root), from a clone of the
# checkout's last commit, with the folder OUT of this machine at /out for what it hands back.
# What it hands back then belongs to whoever ran this, not to root. Returns the command's status.
run_in_fresh_root() {
    local limit=()
    if [ "$1" = --time-limit ]; then
        limit=(--time-limit "$2")
        shift 2
    fi
    local release=$1 out=$2 status=0
    shift 2
    mkdir -p "$out"
    "$(dirname "${BASH_SOURCE[0]}")/../clean-root" "${limit[@]}" --out "$out" "$release" "$@" ||
        status=$?
    # Without sudo scripts/clean-root refused, and nothing was handed back.
    if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null &&
        ! sudo chown -R "$(id -u):$(id -g)" "$out" && [ "$status" -eq 0 ]; then
        status=1
    fi
    return "$status"
}
