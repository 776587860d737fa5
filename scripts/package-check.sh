#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a release build with Debian's hardening flags in
# build-package/ (the preset "package"), has lintian check it (no error, no warning), installs
# it, checks that the installed tessik-cli converts a bitmap, a metafile (with its text drawn),
# a HEIF, an AVIF and a JPEG XL picture and the README's examples, that tessik answers --help and --version without a display, and
# that the package holds every file a desktop needs; then removes the package again, also when
# a step failed. As root, or with sudo that needs no password (like scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=scripts/as-root.sh
source scripts/as-root.sh
if ! as_root; then
    echo "package-check: installing the package needs root or password-less sudo" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive

if dpkg-query -W -f='${Status}' tessik 2>/dev/null | grep -q "install ok installed"; then
    echo "package-check: a tessik package is installed already; remove it first (apt-get remove tessik)" >&2
    exit 1
fi

build=build-package
jobs=$(( $(nproc 2>/dev/null || echo 2) < 4 ? $(nproc 2>/dev/null || echo 2) : 4 ))
# Configured from scratch, so every package CMake looks for is looked for again: none may be
# missing (scripts/install-deps.sh installs what Qt's packages look for, XKB among them).
rm -f "$build/CMakeCache.txt"
configure_log=$(cmake --preset package -DTESSIK_WERROR=ON 2>&1) || { echo "$configure_log" >&2; exit 1; }
if grep -i "could not find" <<<"$configure_log"; then
    echo "package-check: configuring misses a package (scripts/install-deps.sh installs them)" >&2
    exit 1
fi
cmake --build --preset package -j "$jobs"
rm -f "$build"/tessik_*.deb
(cd "$build" && cpack -G DEB >/dev/null)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/tessik_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { echo "package-check: no $deb was made" >&2; ls "$build"/*.deb >&2 || true; exit 1; }
echo "package-check: built $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends

# lintian, pedantic: any error or warning fails; the pedantic and informational notes are
# shown. (It warns when it runs as root; that line is its own, not about the package.)
echo "package-check: lintian --pedantic --info $deb"
lintian --pedantic --info --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2) \
    || { echo "package-check: lintian does not accept $deb" >&2; exit 1; }

scratch=$(mktemp -d)
remove_package() {
    "${sudo[@]}" apt-get remove -y -q tessik >/dev/null || echo "package-check: could not remove tessik" >&2
    rm -rf "$scratch"
}
trap remove_package EXIT
"${sudo[@]}" apt-get install -y -q --no-install-recommends "./$deb" >/dev/null

fail() {
    echo "package-check: $*" >&2
    exit 1
}

installed_version=$(/usr/bin/tessik-cli --version)
[[ "$installed_version" == "tessik-cli $version" ]] || fail "tessik-cli --version says \"$installed_version\""

# A bitmap, and a metafile with text: its text is drawn on the offscreen platform, which must
# come with the package's dependencies. No display is used.
# Runs a command with no display to reach and no platform chosen.
without_display() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"
}
# The bitmap of the README's examples, and a metafile of text made here.
scripts/text-metafile.sh "$scratch/text.wmf"
for picture in examples/logo.bmp "$scratch/text.wmf"; do
    page="$scratch/$(basename "$picture").htm"
    without_display /usr/bin/tessik-cli -q --title "Package check" \
        --bg-color FFFFFF -o "$page" "$picture" || fail "the installed tessik-cli could not convert $picture"
    grep -q "<title>Package check</title>" "$page" || fail "the page of $picture has no title"
    [[ $(wc -c <"$page") -gt 1000 ]] || fail "the page of $picture is too small"
done

# A HEIF, an AVIF and a JPEG XL picture, written here by the formats' own encoders from the
# PNG icon: each must give a page of as many lines as the icon's own.
icon=resources/icons/tessik-32.png
[[ -f $icon ]] || fail "the icon $icon is missing"
without_display /usr/bin/tessik-cli -q -o "$scratch/icon.png.htm" "$icon" || fail "the installed tessik-cli could not convert $icon"
icon_lines=$(wc -l <"$scratch/icon.png.htm")
heif-enc -q 90 -o "$scratch/icon.heic" "$icon" >/dev/null || fail "heif-enc could not write a HEIF picture"
avifenc "$icon" "$scratch/icon.avif" >/dev/null || fail "avifenc could not write an AVIF picture"
cjxl "$icon" "$scratch/icon.jxl" >/dev/null 2>&1 || fail "cjxl could not write a JPEG XL picture"
for picture in "$scratch/icon.heic" "$scratch/icon.avif" "$scratch/icon.jxl"; do
    page="$scratch/$(basename "$picture").htm"
    without_display /usr/bin/tessik-cli -q -o "$page" "$picture" || fail "the installed tessik-cli could not convert $picture"
    lines=$(wc -l <"$page")
    [[ $lines -eq $icon_lines ]] || fail "the page of $picture has $lines lines, the icon's $icon_lines"
done
echo "package-check: the installed tessik-cli converts HEIF, AVIF and JPEG XL pictures"

# An SVG picture: librsvg is loaded when it is read, by the name the package depends on.
printf '%s' "<svg xmlns='http://www.w3.org/2000/svg' width='12' height='8'><rect width='12' height='8' fill='#c03020'/></svg>" \
    >"$scratch/red.svg"
without_display /usr/bin/tessik-cli -q -o "$scratch/red.svg.htm" "$scratch/red.svg" \
    || fail "the installed tessik-cli could not convert an SVG picture"
grep -q '#C03020' "$scratch/red.svg.htm" || fail "the SVG picture's colour is not on its page"
echo "package-check: the installed tessik-cli draws SVG pictures"

# The cells of one colour on a page: the fill characters of its font runs, two per cell.
cells_of_colour() {
    grep -o "<font color=\"#$2\">[^<]*" "$1" | sed 's/^<font color="#[0-9A-F]*">//' | tr -cd 'X' | wc -c \
        | awk '{ print int($1 / 2) }'
}
# The metafile's 20 lines of text are black and nothing else is: many thousands of black cells
# when the fonts are there (how many depends on the fonts installed), none when they are missing.
text_cells=$(cells_of_colour "$scratch/text.wmf.htm" 000000)
[[ $text_cells -ge 10000 ]] || fail "the metafile's text was not drawn: $text_cells black cells on its page"
echo "package-check: the metafile's text is drawn ($text_cells black cells)"

# The README's examples of the command line, as written there but with the installed program,
# on a copy of the inputs they name.
sed -n '/^## The command line$/,/^## /p' README.md | sed -n '/^```sh$/,/^```$/p' | grep -v '^```' \
    | sed 's#build/bin/tessik-cli#/usr/bin/tessik-cli#g' >"$scratch/examples.sh"
[[ $(wc -l <"$scratch/examples.sh") -ge 3 ]] || fail "the README's examples were not found"
mkdir -p "$scratch/examples-run/resources"
cp -r examples "$scratch/examples-run/"
cp -r resources/icons "$scratch/examples-run/resources/"
(cd "$scratch/examples-run" && bash -e "$scratch/examples.sh") 2>"$scratch/examples.log" \
    || { cat "$scratch/examples.log" >&2; fail "the README's examples do not run"; }
grep -q "<title>Our logo</title>" "$scratch/examples-run/logo.htm" || fail "the README's first example wrote no logo page"
grep -q "<code>" "$scratch/examples-run/poem.htm" || fail "the README's second example wrote no page in a code tag"
[[ $(grep -c $'\r$' "$scratch/examples-run/pages/logo.htm") -eq 41 ]] \
    || fail "the README's third example did not write a page of 40 x 40 cells"

# The window answers --help and --version without a display and without a window.
without_display /usr/bin/tessik --help | grep -q "^Usage: tessik" \
    || fail "tessik --help does not answer without a display"
[[ $(without_display /usr/bin/tessik --version) == "tessik $version" ]] \
    || fail "tessik --version does not say tessik $version"

files=$(dpkg -L tessik)
for path in /usr/bin/tessik /usr/bin/tessik-cli /usr/share/tessik/help/help1.html \
    /usr/share/applications/org.example.tessik.desktop /usr/share/metainfo/org.example.tessik.metainfo.xml \
    /usr/share/man/man1/tessik-cli.1.gz /usr/share/man/man1/tessik.1.gz /usr/share/doc/tessik/copyright \
    /usr/share/doc/tessik/changelog.gz /usr/share/lintian/overrides/tessik \
    /usr/share/bash-completion/completions/tessik-cli /usr/share/bash-completion/completions/tessik; do
    grep -qx "$path" <<<"$files" || fail "the package has no $path"
done
for size in 16 22 24 32 48 64 128 256; do
    path=/usr/share/icons/hicolor/${size}x${size}/apps/org.example.tessik.png
    grep -qx "$path" <<<"$files" || fail "the package has no $path"
done
depends=$(dpkg-deb --field "$deb" Depends)
recommends=$(dpkg-deb --field "$deb" Recommends)
if grep -E -- '-dev( |,|$)' <<<"$depends"; then
    fail "the package depends on a development package"
fi
for needed in librsvg2-2 libcairo2 qt6-image-formats-plugins; do
    grep -qw "$needed" <<<"$depends" || fail "the package does not depend on $needed"
done
for wanted in xdg-utils fonts-symbola; do
    grep -qw "$wanted" <<<"$recommends" || fail "the package does not recommend $wanted"
done
if command -v man >/dev/null; then
    for page in tessik tessik-cli; do
        man -w "$page" >/dev/null || fail "man $page finds no manual page"
    done
fi
# The installed completion registers both commands and completes an option of tessik-cli.
for command in tessik-cli tessik; do
    bash -c "source /usr/share/bash-completion/completions/$command && complete -p tessik-cli tessik" \
        >/dev/null || fail "the bash completion installed as $command does not register both commands"
done
completed=$(bash -c 'source /usr/share/bash-completion/completions/tessik-cli
    COMP_WORDS=(tessik-cli --for); COMP_CWORD=1; _tessik_cli; echo "${COMPREPLY[*]}"')
[[ $completed == "--format" ]] || fail "the bash completion completes --for to \"$completed\""
desktop-file-validate /usr/share/applications/org.example.tessik.desktop
# --no-net: the check does not depend on the network being there.
appstreamcli validate --no-net /usr/share/metainfo/org.example.tessik.metainfo.xml >/dev/null \
    || fail "the installed metainfo does not validate"
echo "package-check: lintian accepts $deb; it installs, converts a bitmap, a metafile with its text and the"
echo "package-check: README's examples, answers tessik --help without a display, and holds every file"
