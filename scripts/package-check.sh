#!/usr/bin/env bash
# Builds the Debian package from a release build in build-package/, installs it, checks that
# the installed tessik-cli converts a bitmap and a metafile and that the package holds every
# file a desktop needs, then removes the package again, also when a step failed.
# As root, or with sudo that needs no password (like scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
else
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
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTESSIK_BENCHMARKS=OFF \
    -DTESSIK_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/tessik_*.deb
(cd "$build" && cpack -G DEB >/dev/null)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/tessik_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { echo "package-check: no $deb was made" >&2; ls "$build"/*.deb >&2 || true; exit 1; }
echo "package-check: built $deb"
dpkg-deb --field "$deb" Package Version Depends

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
fixtures=../shared/fixtures
for picture in bmp/bmpsuite-g-rgb24.bmp wmf/libwmf-text.wmf; do
    page="$scratch/$(basename "$picture").htm"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/tessik-cli -q --title "Package check" \
        -o "$page" "$fixtures/$picture" || fail "the installed tessik-cli could not convert $picture"
    grep -q "<title>Package check</title>" "$page" || fail "the page of $picture has no title"
    [[ $(wc -c <"$page") -gt 1000 ]] || fail "the page of $picture is too small"
done

files=$(dpkg -L tessik)
for path in /usr/bin/tessik /usr/bin/tessik-cli /usr/share/tessik/help/help1.html \
    /usr/share/applications/org.example.tessik.desktop /usr/share/metainfo/org.example.tessik.metainfo.xml \
    /usr/share/man/man1/tessik-cli.1.gz; do
    grep -qx "$path" <<<"$files" || fail "the package has no $path"
done
for size in 16 22 24 32 48 64 128 256; do
    path=/usr/share/icons/hicolor/${size}x${size}/apps/org.example.tessik.png
    grep -qx "$path" <<<"$files" || fail "the package has no $path"
done
if grep -E -- '-dev( |,|$)' <<<"$(dpkg-deb --field "$deb" Depends)"; then
    fail "the package depends on a development package"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate /usr/share/applications/org.example.tessik.desktop
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net /usr/share/metainfo/org.example.tessik.metainfo.xml >/dev/null \
        || fail "the installed metainfo does not validate"
fi
echo "package-check: $deb installs, converts a bitmap and a metafile, and holds every file"
