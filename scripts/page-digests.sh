#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints one line per page that tessik-cli writes for every shared fixture and every file of
# the bad-input corpus, under a few sets of options: the options, the picture, the exit status
# and the sha256 of the page (or "-" when none was written). Two runs of this script on two
# builds tell whether a change altered any page:
#   scripts/page-digests.sh build/bin/tessik-cli > before.txt   (on the old build)
#   scripts/page-digests.sh build/bin/tessik-cli > after.txt && diff before.txt after.txt
set -uo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${1:-build/bin/tessik-cli}")
fixtures=../shared/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

option_sets=(
    ""
    "-s 37 --fill @ --tag code --bold --small --center --title T --bg-color FFFFFF"
    "-s 150 --ascii tests/data/bad-input/ascii/markup-and-direction-marks.txt --italic --sup --face Courier --size 2"
)

mapfile -t pictures < <(find "$fixtures/bmp" "$fixtures/ico" "$fixtures/wmf" tests/data/bad-input -type f \
    ! -name '*.md' ! -path '*/ascii/*' | LC_ALL=C sort)
for options in "${option_sets[@]}"; do
    for picture in "${pictures[@]}"; do
        rm -f "$work/page.htm"
        # shellcheck disable=SC2086 # the option sets are split on purpose
        timeout 60 "$cli" -q $options -o "$work/page.htm" "$picture" >/dev/null 2>&1
        status=$?
        digest=-
        [[ -f "$work/page.htm" ]] && digest=$(sha256sum <"$work/page.htm" | cut -d' ' -f1)
        printf '%s\t%s\t%s\t%s\n' "${options:-default}" "${picture#"$fixtures"/}" "$status" "$digest"
    done
done
