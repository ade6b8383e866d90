# shellcheck shell=bash disable=SC2154 # root, kit, version, qt_dsc, qt_source, qt_patches: scripts/web
# What the page's zip owes its parts: the editor's licence, the notices of every part the page
# ships and a bill of materials (scripts/lib/notices), which the zip carries and which also lies
# beside it, checked; and the source archive, which the page's folder and so the zip carry. Qt's
# wasm platform plugin is offered under GPL-3.0-only (or a commercial licence), so the page as a
# whole is under GPL-3.0-only; the editor's own code stays GPL-3.0-or-later. Sourced by
# scripts/web after scripts/lib/web-kit.sh; reads its root, kit and version, and qt_dsc and
# qt_source (qt_source_unpacked, scripts/lib/qt-kit.sh).

# link_inputs MAP [SECTION]: the files the linker's map says the program holds code or data of
# (an archive for each of its members), one a line; with SECTION (a regular expression), only
# those that gave it such a section (em_js: JavaScript that Emscripten writes into the .js).
link_inputs() {
    sed -nE 's/^ +[-0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +([^ ]+\.(a\([^)]*\)|o)):\(('"${2:-.*}"')\)$/\1/p' "$1" |
        sed -E 's/\([^)]*\)$//' | LC_ALL=C sort -u
}

# web_notices FOLDER: FOLDER/site (the page as built in FOLDER/build) gets the editor's licence,
# THIRD-PARTY-NOTICES.txt and dunmarrow-editor.cdx.json. What the program holds is what its link
# shows: every library or object of the Qt kit, of Debian's emscripten or of the editor's own
# build the linker's map names; anything else stops it, as a shipped file that no part claims
# or a licence without its text does (scripts/lib/notices), leaving the site without notices.
web_notices() {
    local folder=$1 site="$1/site" map="$1/build/link.map" input claims=() linked=() scripts=() patches=()
    [ -s "$map" ] || { echo "No linker's map $map: the notices cannot say what the program holds" >&2; return 1; }
    rm -rf "$folder/notices" "$site/LICENSE.txt" "$site/THIRD-PARTY-NOTICES.txt" "$site/dunmarrow-editor.cdx.json"
    while read -r input; do
        case $input in
        "$kit"/*) linked+=("${input#"$kit"/}") ;;
        /*)
            # Every other file from outside the build must be a Debian package's, declared in
            # packaging/web/runtime.json.
            [[ $input == "$folder/build/"* ]] || claims+=(--debian-file "dunmarrow-editor.wasm=$input") ;;
        esac
    done < <(link_inputs "$map")
    while read -r input; do
        [[ $input != "$kit"/* ]] || scripts+=("${input#"$kit"/}")
    done < <(link_inputs "$map" 'em_js|em_asm')
    claims+=(--qt-contains "dunmarrow-editor.wasm=$(IFS=,; echo "${linked[*]}")")
    [ "${#scripts[@]}" = 0 ] || claims+=(--qt-part-of "dunmarrow-editor.js=$(IFS=,; echo "${scripts[*]}")")
    # The loader is the wasm platform plugin's, installed beside it; Emscripten writes the
    # program's JavaScript from its runtime (preamble.js and the libraries beside it).
    claims+=(--qt-part-of "qtloader.js=plugins/platforms/qtloader.js"
        --debian-file "dunmarrow-editor.js=/usr/share/emscripten/src/preamble.js")
    # The patches applied to Qt's source, named with the files they change.
    [ -z "${qt_patches:-}" ] || patches=(--qt-patches "$qt_patches")
    cp "$root/LICENSE" "$site/LICENSE.txt"
    chmod 644 "$site/LICENSE.txt"
    "$root/scripts/lib/notices" --folder "$site" --out "$folder/notices" \
        --name "Dunmarrow Editor" --bom-name dunmarrow-editor --version "$version" \
        --licence GPL-3.0-or-later --whole-licence GPL-3.0-only \
        --supplier "The Dunmarrow Editor team" \
        --own dunmarrow-editor.wasm --own dunmarrow-editor.js --own index.html --own page.js \
        --own page.css --own icon.png --own LICENSE.txt \
        --source-note "$(web_source_note)" \
        --source-archive "dunmarrow-editor-$version-web-source.tar" \
        --qt-kit "$kit" --qt-source "$qt_source" --qt-source-version "$QT_KIT_SOURCE_VERSION" "${patches[@]}" \
        --debian-runtime "$root/packaging/web/runtime.json" "${claims[@]}" >"$folder/notices.log" ||
        { rm -rf "$folder/notices" "$site/LICENSE.txt"; return 1; }
    cp "$folder/notices/THIRD-PARTY-NOTICES.txt" "$folder/notices/dunmarrow-editor.cdx.json" "$site/"
    chmod 644 "$site/THIRD-PARTY-NOTICES.txt" "$site/dunmarrow-editor.cdx.json"
}

web_source_note() {
    cat <<EOF
The corresponding source of this page is in dunmarrow-editor-$version-web-source.tar, beside
the page (its "Licence and source" line links to it): the editor's source at the commit it was
built from, Debian's source package of Qt (qt6-base $QT_KIT_SOURCE_VERSION) and the recipe of
the Qt build for WebAssembly the page is linked with, with a README on rebuilding the page from
them. The source of Emscripten's runtime and of the C and C++ libraries it links into the page
is Debian's, as each part below says.
EOF
}

# web_check_bom ZIP: the bill beside the zip is valid CycloneDX 1.6 (the schema that Debian's
# python3-cyclonedx-lib carries), is the one inside it, names every file the zip ships with its
# checksum, and comes out the same bytes when written a second time.
web_check_bom() {
    local zip=$1 folder again
    folder="$(dirname "$(dirname "$zip")")"
    "$root/scripts/lib/check-bom" "$zip.cdx.json" "$zip"
    unzip -p "$zip" site/dunmarrow-editor.cdx.json | cmp -s - "$zip.cdx.json" ||
        { echo "the bill of materials beside $(basename "$zip") is not the one inside it" >&2; return 1; }
    again="$folder/notices-again"
    rm -rf "$again"
    cp -r "$folder/notices" "$again"
    web_notices "$folder" || return 1
    cmp "$folder/notices/dunmarrow-editor.cdx.json" "$again/dunmarrow-editor.cdx.json" ||
        { echo "the bill of materials differs when written twice" >&2; return 1; }
    rm -rf "$again"
    echo "  written twice, the same bytes"
}

# web_pack_source FOLDER: the corresponding source of the page, in the page's folder
# FOLDER/site: the editor's source at this commit (git archive), Debian's source package of
# the kit's Qt (checked against its .dsc), the kit's recipe and a README on rebuilding.
web_pack_source() {
    local folder=$1 name commit source
    name="dunmarrow-editor-$version-web-source"
    source="$folder/$name"
    commit="$(source_folder "$root" "$version" "$source" "$kit" "$(web_kit_archive "$root")" \
        README.md build-kit-wasm)" || return 1
    web_source_readme "$commit" >"$source/README"
    source_tar "$folder" "$name" "$folder/site/$name.tar"
    rm -rf "$source"
    echo "  $name.tar: $(du -h "$folder/site/$name.tar" | cut -f1)"
}

web_source_readme() {
    cat <<EOF
The corresponding source of Dunmarrow Editor $version in a web page
(dunmarrow-editor-$version-web.zip)

dunmarrow-editor-$version.tar.gz
    The editor's source at the commit the page was built from ($1).
qt6-base/
    Debian's source package of the Qt the page is linked with: qt6-base $QT_KIT_SOURCE_VERSION, as
    Debian 13 publishes it (the .dsc names each file's SHA-256). Unpack it with
    "dpkg-source -x qt6-base_${QT_KIT_SOURCE_VERSION#*:}.dsc".
qt-kit/
    How that Qt was built for WebAssembly: KIT-PATCHES.txt, the patches applied to Qt's original
    source before it was built (the upstream fixes of Debian's debian/patches/series, taken from
    later Qt releases, then the kit's own patches in patches/; THIRD-PARTY-NOTICES.txt names the
    files each one changes), the recipe build-kit-wasm and the kit's README.
qt-patches/apply
    How the recipe applies those patches.

Emscripten's JavaScript runtime and the libraries it links into the page (musl libc, libc++,
libc++abi, compiler-rt, dlmalloc and its own system libraries) are Debian 13's emscripten
package; their source is Debian's source package emscripten, at the version
THIRD-PARTY-NOTICES.txt names ("apt-get source emscripten=VERSION").

To rebuild the page, on Debian 13 (or on Debian 12, which builds in a fresh Debian 13 root), as
root or with sudo, from the folder this README is in:

$(source_rebuild "$version" DUNMARROW_WEB_KIT "qt-$WEB_KIT_QT_VERSION-wasm.tar.xz" scripts/web)

scripts/web installs what it needs from Debian's packages. With no kit archive in qt-kit/, it
builds the Qt kit from qt6-base/ here (nothing is fetched: about 40 minutes), applying the patches
that qt-kit/KIT-PATCHES.txt lists (the kit's own from qt-kit/patches/), and checks the list it
made against that one; then it builds the page into build/web/site (this archive again among its
files) and writes its zip into build/web/packages.
EOF
}
