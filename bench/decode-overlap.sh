#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the page of one photo-like picture stored four ways (a 24-bit BMP, a JPEG, a PNG and a
# WebP), at its own size and at 10 %, with everything tessik-cli starts counted (the helper that
# frees the page it replaces included): does decoding hide behind writing, and how much memory
# does a small page of a large photo take?
#
#   bench/decode-overlap.sh [runs] [width] [height]      (defaults: 11 runs of 4000 x 3000)
#
# TESSIK_CLI=<tessik-cli> picks the program (default: the release build made in build-compare/);
# TESSIK_COMPARE_BASE=<another tessik-cli> runs that one too ("base-..."), for a before and after,
# and checks that both write the same pages. The contenders run in rounds, each round in another
# order, so a machine busy with other work slows all alike; every ratio is taken within a round
# and given as the median and range over the rounds. Each run replaces its page of the round
# before, as running a command again does.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-11}
width=${2:-4000}
height=${3:-3000}

if [[ -z ${TESSIK_CLI:-} || -z ${TESSIK_TOOLS:-} ]]; then
    cmake --preset release -B build-compare -DTESSIK_BENCHMARKS=ON >/dev/null
    cmake --build build-compare --target tessik-cli tessik-make-photos tessik-time-tree -j 4 >/dev/null
fi
cli=$(realpath "${TESSIK_CLI:-build-compare/bin/tessik-cli}")
tools=$(realpath "${TESSIK_TOOLS:-build-compare/bin}")
base=${TESSIK_COMPARE_BASE:+$(realpath "$TESSIK_COMPARE_BASE")}

work=$(mktemp -d "${TMPDIR:-/tmp}/tessik-overlap.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$tools/tessik-make-photos" . "$width" "$height"

programs=(new)
[[ -n $base ]] && programs+=(base)
contenders=()
for who in "${programs[@]}"; do
    for format in bmp jpg png webp; do
        for scale in 100 10; do contenders+=("$who-$format-$scale"); done
    done
done

# run NAME: one run of the contender NAME ("who-format-scale"), appending "seconds peak-KB
# cpu-seconds" to NAME.times.
run() {
    local who format scale program
    IFS=- read -r who format scale <<<"$1"
    program=$cli
    [[ $who == base ]] && program=$base
    # No unwritten data of the run before waits for the disk.
    sync
    "$tools/tessik-time-tree" time.out "$program" -q -s "$scale" -o "$1.htm" "photo.$format" >/dev/null 2>&1
    cat time.out >>"$1.times"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
# One warm-up round: the pictures in the page cache, and a page for every run to replace.
for name in "${contenders[@]}"; do run "$name"; done
rm -f ./*.times
for ((round = 0; round < runs; round++)); do
    count=${#contenders[@]}
    for ((i = 0; i < count; i++)); do run "${contenders[$(((i + round * 3) % count))]}"; done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

if [[ -n $base ]]; then
    for name in "${contenders[@]}"; do
        [[ $name == new-* ]] || continue
        cmp -s "$name.htm" "base-${name#new-}.htm" || echo "warning: $name and its base write different pages" >&2
    done
fi

# stats COLUMN FILE: "median min max" of a column.
stats() {
    cut -d' ' -f"$1" "$2" | sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}
# ratios A B: the per-round ratios of A's seconds to B's, as "median min max".
ratios() {
    paste -d' ' <(cut -d' ' -f1 "$1.times") <(cut -d' ' -f1 "$2.times") | awk '{ print $1 / $2 }' >ratio.tmp
    stats 1 ratio.tmp
}

printf '%s x %s photo, %d rounds; %s, nproc %s\n' "$width" "$height" "$runs" \
    "$(grep -m1 "model name" /proc/cpuinfo | cut -d: -f2- | sed "s/^ //")" "$(nproc)"
printf 'load average (1, 5, 15 min): %s before, %s after\n\n' "$load_before" "$load_after"
printf '%-16s %8s %17s %8s %9s\n' contender seconds "range" "cpu s" "peak MB"
for name in "${contenders[@]}"; do
    read -r s lo hi < <(stats 1 "$name.times")
    read -r peak _ _ < <(stats 2 "$name.times")
    read -r cpu _ _ < <(stats 3 "$name.times")
    printf '%-16s %8.3f %8.3f-%-8.3f %8.3f %9.1f\n' "$name" "$s" "$lo" "$hi" "$cpu" "$(echo "$peak / 1024" | bc -l)"
done
printf '\n%-34s %7s %17s\n' "ratio (within each round)" median range
for who in "${programs[@]}"; do
    for scale in 100 10; do
        for format in jpg png webp; do
            read -r m lo hi < <(ratios "$who-$format-$scale" "$who-bmp-$scale")
            printf '%-34s %7.3f %8.3f-%-8.3f\n' "$who $format / $who bmp at $scale %" "$m" "$lo" "$hi"
        done
    done
done
if [[ -n $base ]]; then
    for format in bmp jpg png webp; do
        for scale in 100 10; do
            read -r m lo hi < <(ratios "new-$format-$scale" "base-$format-$scale")
            printf '%-34s %7.3f %8.3f-%-8.3f\n' "new / base $format at $scale %" "$m" "$lo" "$hi"
        done
    done
fi
