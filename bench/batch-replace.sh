#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the built-in batch (--output-dir) on many small JPEGs three ways: into an empty folder,
# replacing the pages of an earlier run, and `xargs -P$(nproc)` of single runs replacing them.
#
#   bench/batch-replace.sh [runs] [pictures]      (defaults: 5 runs of 1000 pictures)
#
# TESSIK_CLI=<tessik-cli> picks the program (default: the release build in build-release/);
# TESSIK_BATCH_BASE=<another tessik-cli> adds its replacing batch ("base-replace") for a
# before-and-after comparison. Runs are interleaved, so a machine busy with other work slows
# every contender alike; the script prints each one's median and range of wall-clock times.
# The pictures are made by tessik-make-jpegs (bench/make_jpegs.cpp) of the dev build, or the one
# TESSIK_MAKE_JPEGS names.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
count=${2:-1000}
cli=$(realpath "${TESSIK_CLI:-build-release/bin/tessik-cli}")
make_jpegs=$(realpath "${TESSIK_MAKE_JPEGS:-build/bin/tessik-make-jpegs}")
base=${TESSIK_BATCH_BASE:+$(realpath "$TESSIK_BATCH_BASE")}
jobs=$(nproc)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir pictures
"$make_jpegs" pictures "$count"
ls pictures/*.jpg >list

# A page this program replaced is freed by a helper process ("tessik-free") that may outlive
# it; the next contender starts once it is done, so none is slowed down by the one before.
settle() {
    local tries=0
    while pgrep -r D,R,S -x -f tessik-free >/dev/null && ((tries++ < 3000)); do sleep 0.01; done
}

# time_run NAME COMMAND...: appends the seconds COMMAND took to NAME.times.
time_run() {
    local name=$1 start end
    shift
    sync
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    settle
    echo "$(echo "($end - $start) / 1000000000" | bc -l)" >>"$name.times"
}

batch_into() { "$1" -q --output-dir "$2" $(cat list); }
singles_into() { xargs -P"$jobs" -I{} sh -c '"$0" -q -o "$1/$(basename "${2%.*}").htm" "$2"' "$1" "$2" {} <list; }

mkdir replace singles base
batch_into "$cli" replace
batch_into "$cli" singles
batch_into "$cli" base
settle
for run in $(seq "$runs"); do
    rm -rf empty && mkdir empty
    time_run empty batch_into "$cli" empty
    time_run replace batch_into "$cli" replace
    time_run singles singles_into "$cli" singles
    [[ -n $base ]] && time_run base-replace batch_into "$base" base
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-14s %8s %8s %8s\n' contender median min max
for name in empty replace singles base-replace; do
    [[ -f $name.times ]] || continue
    printf '%-14s %8.3f %8.3f %8.3f\n' "$name" "$(median <"$name.times")" \
        "$(sort -n "$name.times" | head -1)" "$(sort -n "$name.times" | tail -1)"
done
cmp -s <(cat replace/*) <(cat empty/*) && echo "replaced pages are byte-identical to new ones"
