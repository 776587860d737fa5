#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times SVG pages end to end with two builds of tessik-cli, for a before-and-after comparison
# of the SVG renderer: the 5,000-path drawing at 100 %, 300 % and 999 % and desktop-like icons
# at 100 % and 999 % (the drawings tessik-svg-bench writes), each run `runs` times, the two
# programs interleaved. Prints the median and range of the wall-clock times, in ms, and
# whether the page was drawn only in part (the note on standard error).
#
#   bench/svg-compare.sh BEFORE-CLI AFTER-CLI [runs]     (default 5 runs)
#
# Needs a build with the benchmarks (build/bin/tessik-svg-bench), or TESSIK_SVG_BENCH naming one.
set -euo pipefail
cd "$(dirname "$0")/.."

before=$1
after=$2
runs=${3:-5}
writer=${TESSIK_SVG_BENCH:-build/bin/tessik-svg-bench}

work=$(mktemp -d "${TMPDIR:-/tmp}/tessik-svg-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$writer" write "$work"

now() { date +%s%N; }
summary() { sort -n | awk '{ v[NR] = $1 } END { printf "%8.0f (%.0f-%.0f)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

printf '%-16s %6s  %-26s %-26s\n' drawing scale "before ms (range)" "after ms (range)"
for case in paths5000:100 paths5000:300 paths5000:999 icon-folder:100 icon-folder:999 icon-mail:100 \
    icon-256:100 icon-256:999; do
    name=${case%%:*}
    scale=${case##*:}
    : >"$work/before.times"
    : >"$work/after.times"
    for ((r = 0; r < runs; r++)); do
        for which in before after; do
            cli=$before
            [[ $which == after ]] && cli=$after
            start=$(now)
            "$cli" -s "$scale" -o "$work/page.htm" "$work/$name.svg" 2>"$work/$which.err" >/dev/null
            echo $((($(now) - start) / 1000000)) >>"$work/$which.times"
        done
    done
    part() { grep -q "drawn only in part" "$work/$1.err" && echo " part" || echo " whole"; }
    printf '%-16s %5s%%  %s%-6s  %s%-6s\n' "$name" "$scale" "$(summary <"$work/before.times")" "$(part before)" \
        "$(summary <"$work/after.times")" "$(part after)"
done
