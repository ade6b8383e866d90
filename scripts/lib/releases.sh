# shellcheck shell=bash
# The Debian releases the editor is built and tested on, and what differs between them.
# Sourced by the scripts in scripts/.

# Both releases take the package names of scripts/lib/deps.sh. Where the two releases differ,
# and how the project copes, nothing choosing by the release's name:
#  - clang: the names without a version bring clang 14 on 12 and clang 19 on 13;
#  - libraries: 13 renamed some packages with a "t64" suffix (libqt6core6t64); each release gets
#    a package built in a root of its own (scripts/package), whose dependencies dpkg names;
#  - AppStream: 12's (0.16) knows only <developer_name>, 13's (1.0) wants <developer>; the
#    description takes the form of the AppStream found (packaging/CMakeLists.txt);
#  - Qt: 13's 6.8 deprecates calls that 12's 6.4 offers (QApplication::setActiveWindow); code and
#    tests use only what both offer without a warning, as warnings are errors;
#  - Windows: the Qt kit of scripts/windows (Qt 6.8.2, scripts/lib/windows-kit.sh) works with
#    13's mingw-w64 only; on 12, scripts/windows runs itself in a fresh Debian 13 root;
#  - reuse: 12's (1.1) reads no REUSE.toml, 13's (5) does; scripts/test installs and runs it only
#    where the release's own reuse reads it (reuse_package);
#  - Qt 6.8 on 13 asks the desktop portal for its version over D-Bus as it starts; the Wayland
#    start test passes over what that call leaves when the editor ends before the answer.

# Release number and code name, the oldest first.
RELEASES=(12:bookworm 13:trixie)

known_releases() {
    local entry names=()
    for entry in "${RELEASES[@]}"; do
        names+=("${entry%%:*} (${entry#*:})")
    done
    echo "${names[*]}"
}

# Prints the release's entry in RELEASES, "number:codename", for a release given by number or
# code name; fails for any other.
release_entry() {
    local entry
    for entry in "${RELEASES[@]}"; do
        if [ "$1" = "${entry%%:*}" ] || [ "$1" = "${entry#*:}" ]; then
            echo "$entry"
            return 0
        fi
    done
    return 1
}

# Prints the code name of a release given by number or code name; fails for any other.
release_codename() {
    local entry
    entry="$(release_entry "$1")" || return 1
    echo "${entry#*:}"
}

# Prints the number of a release given by number or code name; fails for any other.
release_number() {
    local entry
    entry="$(release_entry "$1")" || return 1
    echo "${entry%%:*}"
}

# The first reuse that reads REUSE.toml.
REUSE_LEAST_VERSION=3

# Prints "reuse" when the reuse this system's apt offers reads REUSE.toml, nothing otherwise.
reuse_package() {
    local candidate
    candidate="$(apt-cache policy reuse 2>/dev/null | sed -n 's/^ *Candidate: //p')"
    if [ -n "$candidate" ] && [ "$candidate" != "(none)" ] &&
        dpkg --compare-versions "$candidate" ge "$REUSE_LEAST_VERSION"; then
        echo reuse
    fi
}
