#!/usr/bin/env bash
# Installs the Debian packages Tessik needs to build and test, when any is missing.
# As root, or with sudo that needs no password, it installs them itself; otherwise it prints
# the one apt-get line to run and fails.
set -euo pipefail

packages=(
    make cmake g++ pkg-config
    # make format and the format check of CI.
    clang-format
    qt6-base-dev
    # Symbols of the metafiles' symbol fonts (Wingdings, Webdings...) drawn as their Unicode
    # characters.
    fonts-symbola
    libgtest-dev libgmock-dev libbenchmark-dev
    # The fuzz targets (scripts/fuzz.sh): clang and its libFuzzer.
    clang libclang-rt-14-dev
    # The Debian package (scripts/package-check.sh) and the checks of its desktop files.
    dpkg-dev file desktop-file-utils appstream
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
else
    echo "Tessik needs these Debian packages: ${missing[*]}" >&2
    echo "Install them with:  sudo $line" >&2
    exit 1
fi

echo "Installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" $line
