#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages Tessik needs, when any is missing:
#   scripts/install-deps.sh run    what `make run` needs: to build the programs and start the window
#   scripts/install-deps.sh test   that and what `make test` needs: the test and benchmark
#                                  libraries, the tools the tests run, the fuzzer and the
#                                  package's checks
#   scripts/install-deps.sh        the same as test: everything (CI, the package, the fuzzers)
# As root, or with sudo that needs no password, it installs them itself; otherwise it prints
# the one apt-get line to run and fails.
set -euo pipefail

run_packages=(
    make cmake g++ pkg-config
    qt6-base-dev
    # What Qt's Gui package looks for when it is configured (else CMake says "Could NOT find XKB").
    libxkbcommon-dev
    # SVG drawn by librsvg (with cairo, which it brings); WebP, TIFF and TGA through Qt's image
    # plugins; our PNG reader on libpng, our GIF reader on giflib; HEIF on libheif, AVIF on
    # libavif and JPEG XL on libjxl (found by pkg-config).
    librsvg2-dev qt6-image-formats-plugins libpng-dev zlib1g-dev libgif-dev libheif-dev libavif-dev libjxl-dev
    # JPEG and WebP pictures decoded row by row, while their page is written, on the libraries
    # Qt's readers use.
    libjpeg62-turbo-dev libwebp-dev
    # Symbols of the metafiles' symbol fonts (Wingdings, Webdings...) drawn as their Unicode
    # characters.
    fonts-symbola
)
test_packages=(
    # make format and the format check of CI.
    clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    # The SVG benchmark sets Qt SVG's drawing beside librsvg's (tessik-svg-bench versus); the
    # programs themselves do not use it.
    qt6-svg-dev
    # Other encoders and renderers the format tests compare with: cwebp and img2webp, ppm2tiff
    # and tiffcp, librsvg's rsvg-convert.
    webp libtiff-tools librsvg2-bin
    # The encoders that write the HEIF, AVIF and JPEG XL files of the tests and of the package
    # check: heif-enc, avifenc, cjxl.
    libheif-examples libavif-bin libjxl-tools
    # The fuzz targets (scripts/fuzz.sh): clang and its libFuzzer.
    clang libclang-rt-14-dev
    # The Debian package (scripts/package-check.sh): Debian's build flags (dpkg-dev), the checks
    # of its desktop files, and lintian's verdict on the package.
    dpkg-dev file desktop-file-utils appstream lintian
    # The browser tests render pages in its headless mode.
    chromium
    # scripts/get-fixtures.sh fetches the picture corpus with git, and its tests make repositories.
    git
)

case "${1:-test}" in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: scripts/install-deps.sh [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
# shellcheck source=scripts/as-root.sh
source "$(dirname "$0")/as-root.sh"
if ! as_root; then
    echo "Tessik needs these Debian packages: ${missing[*]}" >&2
    echo "Install them with:  sudo $line" >&2
    exit 1
fi

echo "Installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" $line
