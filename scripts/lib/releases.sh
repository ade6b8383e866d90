# shellcheck shell=bash
# The Debian releases the editor is built and tested on, and what differs between them.
# Sourced by the scripts in scripts/.

# Release number and code name, the oldest first.
RELEASES=(12:bookworm 13:trixie)

known_releases() {
    local entry names=()
    for entry in "${RELEASES[@]}"; do
        names+=("${entry%%:*} (${entry#*:})")
    done
    echo "${names[*]}"
}

# Prints the code name of a release given by number or code name; fails for any other.
release_codename() {
    local entry
    for entry in "${RELEASES[@]}"; do
        if [ "$1" = "${entry%%:*}" ] || [ "$1" = "${entry#*:}" ]; then
            echo "${entry#*:}"
            return 0
        fi
    done
    return 1
}
