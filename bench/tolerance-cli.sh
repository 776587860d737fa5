#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times tessik-cli writing whole pages at several colour tolerances, on the four pictures of
# tessik-tolerance-table (a 12 MP photo-like picture, a screenshot, a drawing, a metafile
# canvas), written as 24-bit bitmaps:
#
#   bench/tolerance-cli.sh [runs] [tolerances...]     (defaults: 9 rounds of 0 2 4 8 16)
#
# The programs come from build/bin, or from TESSIK_BIN_DIR when it is set. With
# TESSIK_TOLERANCE_BASE=<another tessik-cli> that program writes every page too, beside this
# one in each round, for a before-and-after comparison of a change. Every round runs each
# tolerance once on each picture, the tolerances in another order each round, so a machine busy
# with other work slows all alike; each run is timed with every process it starts
# (tessik-time-tree) and replaces its page of the round before, as a user's run would. Prints
# per picture and tolerance the median and range of the seconds, the page's bytes and the
# median and range of the ratio to tolerance 0 within each round.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-9}
shift || true
tolerances=("$@")
[[ ${#tolerances[@]} -gt 0 ]] || tolerances=(0 2 4 8 16)
[[ ${tolerances[0]} == 0 ]] || tolerances=(0 "${tolerances[@]}")

bin=$(realpath "${TESSIK_BIN_DIR:-build/bin}")
base=${TESSIK_TOLERANCE_BASE:+$(realpath "$TESSIK_TOLERANCE_BASE")}
for program in tessik-cli tessik-tolerance-table tessik-time-tree; do
    [[ -x $bin/$program ]] || { echo "no $bin/$program: build first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tessik-tolerance.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bin/tessik-tolerance-table" --bitmaps .
pictures=(photo screenshot drawing metafile)

# once PROGRAM PAGE PICTURE TOLERANCE: one run, its seconds appended to PAGE.times.
once() {
    # No unwritten data of the run before waits for the disk.
    sync
    "$bin/tessik-time-tree" time.out "$1" -q --tolerance "$4" -o "$2.htm" "$3.bmp"
    cut -d' ' -f1 time.out >>"$2.times"
}

# run PICTURE TOLERANCE: the page by this build (and by the base, in turns first or second).
run() {
    if [[ -z $base ]]; then
        once "$bin/tessik-cli" "$1-$2" "$1" "$2"
    elif ((RANDOM % 2)); then
        once "$bin/tessik-cli" "$1-$2" "$1" "$2"
        once "$base" "base-$1-$2" "$1" "$2"
    else
        once "$base" "base-$1-$2" "$1" "$2"
        once "$bin/tessik-cli" "$1-$2" "$1" "$2"
    fi
}

# One warm-up round: the bitmaps in the page cache, and a page for every run to replace.
for picture in "${pictures[@]}"; do
    for tolerance in "${tolerances[@]}"; do run "$picture" "$tolerance"; done
done
rm -f ./*.times
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
count=${#tolerances[@]}
for ((round = 0; round < runs; round++)); do
    echo "round $((round + 1)) of $runs" >&2
    for picture in "${pictures[@]}"; do
        for ((i = 0; i < count; i++)); do run "$picture" "${tolerances[$(((i + round) % count))]}"; done
    done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# stats FILE: "median min max" of its numbers.
stats() {
    sort -g "$1" | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}

printf '\n%d rounds, %s, nproc %s\n' "$runs" "$(grep -m1 "model name" /proc/cpuinfo | cut -d: -f2- | sed "s/^ //")" \
    "$(nproc)"
printf 'load average (1, 5, 15 min): %s before, %s after\n' "$load_before" "$load_after"
# ratio A B: the per-round ratios of A's seconds to B's, as "median min max".
ratio() {
    paste -d' ' "$1.times" "$2.times" | awk '{ print $1 / $2 }' >ratio.tmp
    stats ratio.tmp
}

for picture in "${pictures[@]}"; do
    printf '\n%s\n  %3s %8s %15s %12s %8s %15s' "$picture" tol seconds range bytes "/ tol 0" range
    [[ -n $base ]] && printf ' %8s %8s %15s %8s' "base s" "/ tol 0" range "/ base"
    printf '\n'
    for tolerance in "${tolerances[@]}"; do
        page=$picture-$tolerance
        read -r s lo hi < <(stats "$page.times")
        read -r r rlo rhi < <(ratio "$page" "$picture-0")
        printf '  %3d %8.3f %7.3f-%-7.3f %12d %8.2f %7.2f-%-7.2f' "$tolerance" "$s" "$lo" "$hi" \
            "$(stat -c %s "$page.htm")" "$r" "$rlo" "$rhi"
        if [[ -n $base ]]; then
            cmp -s "$page.htm" "base-$page.htm" || echo "warning: the base writes another $page.htm" >&2
            read -r bs _ _ < <(stats "base-$page.times")
            read -r br brlo brhi < <(ratio "base-$page" "base-$picture-0")
            read -r nb _ _ < <(ratio "$page" "base-$page")
            printf ' %8.3f %8.2f %7.2f-%-7.2f %8.2f' "$bs" "$br" "$brlo" "$brhi" "$nb"
        fi
        printf '\n'
    done
done
