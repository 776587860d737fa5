#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares tessik-cli end to end with other picture-to-text converters (jp2a, img2txt from
# libcaca, chafa) and with dd writing the same number of bytes, at one output cell per pixel.
#
#   bench/compare.sh [runs] [width] [height]      (defaults: 7 rounds of 4000 x 3000)
#
# With TESSIK_COMPARE_BASE=<another tessik-cli> that program runs too (as "base-photo"), for
# a before-and-after comparison of a change in one run.
#
# Makes a photo-like picture (smooth waves of colour with noise: almost every pixel starts a new
# colour run) as a 24-bit bitmap, a JPEG, a PNG and a WebP, and a flat one (four colours in large
# areas, a run-length 8-bit bitmap), with tessik-make-photos. Every contender runs once a round,
# each round in another order, so a machine busy with other work slows all alike; each run is
# timed with every process it starts (tessik-time-tree waits for the last of them, so the helper
# that frees a page tessik-cli replaced is counted), and replaces its output of the round before.
# Prints each contender's median and range, its throughput, processor time and peak memory, and
# ratios taken within each round, as medians and ranges, with the machine's load.
#
# Needs a release build (made here in build-compare/, with the window's GO timer) and, for their
# rows, jp2a, caca-utils (img2txt) and chafa: the script installs nothing, it says which are
# missing and leaves their rows out.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-7}
width=${2:-4000}
height=${3:-3000}
cells=$((width * height))

missing=()
others=()
for tool in jp2a:jp2a img2txt:caca-utils chafa:chafa; do
    if command -v "${tool%%:*}" >/dev/null; then others+=("${tool%%:*}"); else missing+=("${tool#*:}"); fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "not installed, left out: ${missing[*]} (apt-get install --no-install-recommends ${missing[*]})" >&2
fi

# The release build with the window's GO timer, which the release preset leaves out.
cmake --preset release -B build-compare -DTESSIK_BENCHMARKS=ON >/dev/null
cmake --build build-compare --target tessik-cli tessik-window-go tessik-make-photos tessik-time-tree -j 4 >/dev/null
bin=$PWD/build-compare/bin
cli=$bin/tessik-cli
base=${TESSIK_COMPARE_BASE:+$(realpath "$TESSIK_COMPARE_BASE")}

work=$(mktemp -d "${TMPDIR:-/tmp}/tessik-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "Making ${width} x ${height} test pictures in $work" >&2
"$bin/tessik-make-photos" . "$width" "$height"

contenders=(tessik-photo tessik-photo-jpeg tessik-photo-png tessik-photo-webp window-photo dd-photo ddsync-photo
    ddmv-photo tessik-flat dd-flat ddsync-flat ddmv-flat)
[[ -n $base ]] && contenders=(base-photo "${contenders[@]}")
for tool in "${others[@]}"; do contenders+=("$tool-photo"); done

# timed COMMAND...: COMMAND timed with every process it starts, into time.out; its output into
# run.out.
timed() { "$bin/tessik-time-tree" time.out "$@" >run.out 2>/dev/null || true; }

# launch NAME: one run of the contender NAME.
launch() {
    case $1 in
    tessik-photo) timed "$cli" -q -o photo.htm photo.bmp ;;
    tessik-photo-jpeg) timed "$cli" -q -o photo-jpeg.htm photo.jpg ;;
    tessik-photo-png) timed "$cli" -q -o photo-png.htm photo.png ;;
    tessik-photo-webp) timed "$cli" -q -o photo-webp.htm photo.webp ;;
    base-photo) timed "$base" -q -o base-photo.htm photo.bmp ;;
    # The window's GO, timed inside the program from the click to the page in place.
    window-photo) timed "$bin/tessik-window-go" photo.bmp "$work/window.htm" 1 ;;
    # Each dd replaces its own earlier copy, as tessik-cli replaces its page.
    dd-photo) timed dd if=photo.htm of=dd-photo.out bs=1M status=none ;;
    # The same, and flushed to the disk before dd ends, as tessik-cli flushes its page.
    ddsync-photo) timed dd if=photo.htm of=dd-photo.out bs=1M conv=fdatasync status=none ;;
    # The same bytes written the way a page must be replaced safely: a new file, then a rename
    # over the old one (on ext4 the rename also has the new file's blocks allocated).
    ddmv-photo) timed sh -c "dd if=photo.htm of=dd-photo.new bs=1M status=none && mv dd-photo.new dd-photo.out" ;;
    tessik-flat) timed "$cli" -q -o flat.htm flat.bmp ;;
    dd-flat) timed dd if=flat.htm of=dd-flat.out bs=1M status=none ;;
    ddsync-flat) timed dd if=flat.htm of=dd-flat.out bs=1M conv=fdatasync status=none ;;
    ddmv-flat) timed sh -c "dd if=flat.htm of=dd-flat.new bs=1M status=none && mv dd-flat.new dd-flat.out" ;;
    jp2a-photo) timed jp2a --colors --html "--size=${width}x${height}" --output=jp2a.htm photo.jpg ;;
    img2txt-photo) timed sh -c "img2txt -W $width -H $height -f html photo.jpg > img2txt.htm" ;;
    # chafa writes terminal text (it has no web page): the same cells, coloured by escape sequences.
    chafa-photo) timed sh -c "chafa --format symbols --symbols block --size ${width}x${height} photo.jpg > chafa.ans" ;;
    esac
}

# run NAME: one run of NAME, appending "seconds peak-KB cpu-seconds" to NAME.times.
run() {
    # Every run starts with no unwritten data waiting for the disk, so no contender is slowed
    # down by the writing of the one before.
    sync
    launch "$1"
    if [[ $1 == window-photo ]]; then
        # Its own time of GO, with the process's peak memory and processor time.
        echo "$(cat run.out) $(cut -d' ' -f2- time.out)" >>"$1.times"
    else
        cat time.out >>"$1.times"
    fi
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
# One warm-up round: every input in the page cache, and an output for every run to replace.
for name in "${contenders[@]}"; do
    [[ $name == dd* ]] || run "$name"
done
for name in "${contenders[@]}"; do
    [[ $name == dd* ]] && run "$name"
done
rm -f ./*.times
photo_bytes=$(stat -c %s photo.htm)
flat_bytes=$(stat -c %s flat.htm)
for ((round = 0; round < runs; round++)); do
    echo "round $((round + 1)) of $runs" >&2
    count=${#contenders[@]}
    for ((i = 0; i < count; i++)); do run "${contenders[$(((i + round * 5) % count))]}"; done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
cmp -s window.htm photo.htm || echo "warning: the window's page differs from tessik-cli's" >&2

# stats COLUMN FILE: "median min max" of a column.
stats() {
    cut -d' ' -f"$1" "$2" | sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}
# ratio A B: the per-round ratios of A's seconds to B's, as "median min max".
ratio() {
    paste -d' ' <(cut -d' ' -f1 "$1.times") <(cut -d' ' -f1 "$2.times") | awk '{ print $1 / $2 }' >ratio.tmp
    stats 1 ratio.tmp
}
has() { [[ -f $1.times ]]; }

printf '\n%s, %d x %d = %d cells, %d rounds, medians and ranges\n' "$(uname -n)" "$width" "$height" "$cells" "$runs"
printf "%s, nproc %s\n" "$(grep -m1 "model name" /proc/cpuinfo | cut -d: -f2- | sed "s/^ //")" "$(nproc)"
printf 'load average (1, 5, 15 min): %s before, %s after\n' "$load_before" "$load_after"
printf '\n%-18s %8s %15s %9s %8s %8s\n' contender seconds range "Mcells/s" "cpu s" "peak MB"
for name in "${contenders[@]}"; do
    read -r s lo hi < <(stats 1 "$name.times")
    read -r peak _ _ < <(stats 2 "$name.times")
    read -r cpu _ _ < <(stats 3 "$name.times")
    printf '%-18s %8.3f %7.3f-%-7.3f %9.1f %8.3f %8.0f\n' "$name" "$s" "$lo" "$hi" \
        "$(echo "$cells / $s / 1000000" | bc -l)" "$cpu" "$(echo "$peak / 1024" | bc -l)"
done
printf '\npage bytes: photo %d (%.1f per cell), flat %d\n' "$photo_bytes" \
    "$(echo "$photo_bytes / $cells" | bc -l)" "$flat_bytes"
printf '\n%-34s %7s %15s\n' "ratio (within each round)" median range
show() {
    local m lo hi
    read -r m lo hi < <(ratio "$2" "$3")
    printf '%-34s %7.2f %7.2f-%-7.2f %s\n' "$1" "$m" "$lo" "$hi" "${4:-}"
}
show "tessik photo / dd fdatasync" tessik-photo ddsync-photo "(goal: at most 1.2)"
show "tessik photo / dd same bytes" tessik-photo dd-photo
show "tessik photo / dd then mv" tessik-photo ddmv-photo
show "tessik JPEG / tessik bitmap" tessik-photo-jpeg tessik-photo "(goal: at most 1.15)"
show "tessik PNG / tessik bitmap" tessik-photo-png tessik-photo "(goal: at most 1.15)"
show "tessik WebP / tessik bitmap" tessik-photo-webp tessik-photo "(goal: at most 1.15)"
show "tessik flat / dd fdatasync" tessik-flat ddsync-flat
show "tessik flat / dd same bytes" tessik-flat dd-flat
show "tessik flat / dd then mv" tessik-flat ddmv-flat
[[ -n $base ]] && show "tessik photo / base photo" tessik-photo base-photo
show "window GO / tessik-cli photo" window-photo tessik-photo "(GO starts from the loaded picture)"
for tool in "${others[@]}"; do
    has "$tool-photo" && show "$tool / tessik JPEG" "$tool-photo" tessik-photo-jpeg "(times as long)"
done
