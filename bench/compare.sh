#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares tessik-cli end to end with two other picture-to-HTML converters (jp2a, img2txt
# from libcaca) and with dd writing the same number of bytes, at one output cell per pixel.
#
#   bench/compare.sh [runs] [width] [height]      (defaults: 5 runs of 4000 x 3000)
#
# With TESSIK_COMPARE_BASE=<another tessik-cli> that program runs too (as "base-photo"), for
# a before-and-after comparison of a change in one run.
#
# Makes a photo-like picture (plasma with noise: almost every pixel starts a new colour run,
# a 24-bit bitmap) and a flat one (four colours in large areas, a run-length 8-bit bitmap), runs every contender `runs` times,
# interleaved, and prints the median wall-clock times, throughput, peak memory and ratios.
# Needs ImageMagick, jp2a and caca-utils (installed when missing, as scripts/install-deps.sh
# does) and a release build of tessik-cli (made here in build-compare/).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
width=${2:-4000}
height=${3:-3000}
cells=$((width * height))

need=()
convert -version 2>/dev/null | grep -q "Version: ImageMagick" || need+=(imagemagick)
command -v jp2a >/dev/null || need+=(jp2a)
command -v img2txt >/dev/null || need+=(caca-utils)
if [[ ${#need[@]} -gt 0 ]]; then
    if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo -n); fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
fi

# The release build with the window's GO timer, which the release preset leaves out.
cmake --preset release -B build-compare -DTESSIK_BENCHMARKS=ON >/dev/null
cmake --build build-compare --target tessik-cli tessik-window-go -j "$(nproc)" >/dev/null
cli=$PWD/build-compare/bin/tessik-cli
window_go=$PWD/build-compare/bin/tessik-window-go

work=$(mktemp -d "${TMPDIR:-/tmp}/tessik-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Making ${width} x ${height} test pictures in $work"
convert -size "${width}x${height}" -seed 7 plasma:fractal -attenuate 0.6 +noise Uniform \
    -type TrueColor BMP3:photo.bmp
convert photo.bmp -quality 92 photo.jpg
# Clip art: four colours without antialiasing, stored as clip art usually is, a run-length
# 8-bit bitmap.
convert -size "${width}x${height}" xc:white +antialias \
    -fill '#3060C0' -draw "rectangle $((width / 20)),$((height / 15)) $((width * 9 / 20)),$((height * 14 / 15))" \
    -fill '#E04020' -draw "circle $((width * 3 / 4)),$((height / 2)) $((width * 3 / 4)),$((height / 10))" \
    -fill black -draw "rectangle 0,$((height * 29 / 30)) $width,$height" \
    -type Palette -compress RLE BMP3:flat.bmp

# tessik-cli leaves freeing the space of a page it replaced to a helper process of its own
# ("tessik-free") that outlives it. The next contender starts once it is done (an ended helper
# waiting to be collected does not count), so none is slowed down by the one before.
settle() {
    local tries=0
    while pgrep -r D,R,S -x -f tessik-free >/dev/null && ((tries++ < 500)); do sleep 0.01; done
}

# time_run NAME COMMAND...: appends "seconds peak_kilobytes" to NAME.times.
time_run() {
    local name=$1 start end
    shift
    # Every run starts with no unwritten data waiting for the disk, so no contender is slowed
    # down by the writing of the one before.
    sync
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o time.out "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    settle
    echo "$(echo "($end - $start) / 1000000000" | bc -l) $(cat time.out)" >>"$name.times"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One warm-up of each, so every contender reads its input from the page cache.
"$cli" -q -o photo.htm photo.bmp
"$cli" -q -o flat.htm flat.bmp
dd if=photo.htm of=dd-photo.out bs=1M status=none
dd if=flat.htm of=dd-flat.out bs=1M status=none
photo_bytes=$(stat -c %s photo.htm)
flat_bytes=$(stat -c %s flat.htm)

for ((run = 1; run <= runs; run++)); do
    echo "run $run of $runs"
    time_run tessik-photo "$cli" -q -o photo.htm photo.bmp
    # The JPEG right after the bitmap, so both start alike: not after the others' outputs of
    # half a gigabyte, which the system must first make room for.
    time_run tessik-photo-jpeg "$cli" -q -o photo-jpeg.htm photo.jpg
    if [[ -n ${TESSIK_COMPARE_BASE:-} ]]; then
        time_run base-photo "$TESSIK_COMPARE_BASE" -q -o base-photo.htm photo.bmp
    fi
    # Each dd replaces its own earlier copy, as tessik-cli replaces its page.
    time_run dd-photo dd if=photo.htm of=dd-photo.out bs=1M status=none
    # The same, and flushed to the disk before dd ends, as tessik-cli flushes its page.
    time_run ddsync-photo dd if=photo.htm of=dd-photo.out bs=1M conv=fdatasync status=none
    # The same bytes written the way a page must be replaced safely: a new file, then a rename
    # over the old one (on ext4 the rename also has the new file's blocks allocated).
    time_run ddmv-photo sh -c "dd if=photo.htm of=dd-photo.new bs=1M status=none && mv dd-photo.new dd-photo.out"
    time_run tessik-flat "$cli" -q -o flat.htm flat.bmp
    time_run dd-flat dd if=flat.htm of=dd-flat.out bs=1M status=none
    time_run ddsync-flat dd if=flat.htm of=dd-flat.out bs=1M conv=fdatasync status=none
    time_run ddmv-flat sh -c "dd if=flat.htm of=dd-flat.new bs=1M status=none && mv dd-flat.new dd-flat.out"
    time_run jp2a-photo jp2a --colors --html --size="${width}x${height}" --output=jp2a.htm photo.jpg
    time_run img2txt-photo sh -c "img2txt -W $width -H $height -f html photo.jpg > img2txt.htm"
    # The window's GO, timed inside the program from the click to the page in place.
    sync
    /usr/bin/time -f "%M" -o window.mem "$window_go" photo.bmp "$work/window.htm" 1 2>/dev/null >window.secs
    settle
    echo "$(cat window.secs) $(cat window.mem)" >>window-photo.times
done
cmp -s window.htm photo.htm || echo "warning: the window's page differs from tessik-cli's" >&2

secs() { cut -d' ' -f1 "$1.times" | median; }
peak() { cut -d' ' -f2 "$1.times" | median; }

printf '\n%s, %d x %d = %d cells, %d runs, medians\n' "$(uname -n)" "$width" "$height" "$cells" "$runs"
printf "%s, nproc %s\n" "$(grep -m1 "model name" /proc/cpuinfo | cut -d: -f2- | sed "s/^ //")" "$(nproc)"
printf '\n%-22s %9s %12s %10s\n' contender seconds "Mcells/s" "peak MB"
contenders=(tessik-photo tessik-photo-jpeg window-photo dd-photo ddsync-photo ddmv-photo tessik-flat dd-flat ddsync-flat
    ddmv-flat jp2a-photo img2txt-photo)
[[ -n ${TESSIK_COMPARE_BASE:-} ]] && contenders=(base-photo "${contenders[@]}")
for name in "${contenders[@]}"; do
    s=$(secs "$name")
    printf '%-22s %9.3f %12.1f %10.0f\n' "$name" "$s" "$(echo "$cells / $s / 1000000" | bc -l)" \
        "$(echo "$(peak "$name") / 1024" | bc -l)"
done
printf '\npage bytes: photo %d (%.1f per cell), flat %d\n' "$photo_bytes" \
    "$(echo "$photo_bytes / $cells" | bc -l)" "$flat_bytes"
ratio() { echo "$(secs "$1") / $(secs "$2")" | bc -l; }
printf 'tessik photo / dd fdatasync:   %.2f   (goal: at most 1.2)\n' "$(ratio tessik-photo ddsync-photo)"
printf 'tessik JPEG / tessik bitmap:   %.2f   (goal: at most 1.4)\n' "$(ratio tessik-photo-jpeg tessik-photo)"
printf 'tessik photo / dd same bytes:  %.2f\n' "$(ratio tessik-photo dd-photo)"
printf 'tessik photo / dd then mv:     %.2f\n' "$(ratio tessik-photo ddmv-photo)"
printf 'tessik flat / dd fdatasync:    %.2f\n' "$(ratio tessik-flat ddsync-flat)"
printf 'tessik flat / dd same bytes:   %.2f\n' "$(ratio tessik-flat dd-flat)"
printf 'tessik flat / dd then mv:      %.2f\n' "$(ratio tessik-flat ddmv-flat)"
if [[ -n ${TESSIK_COMPARE_BASE:-} ]]; then
    printf 'tessik photo / base photo:     %.2f\n' "$(ratio tessik-photo base-photo)"
fi
printf 'window GO / tessik-cli photo:  %.2f (GO starts from the loaded picture)\n' "$(ratio window-photo tessik-photo)"
printf 'jp2a / tessik (same JPEG):     %.1f x faster   (goal: at least 10)\n' "$(ratio jp2a-photo tessik-photo-jpeg)"
printf 'img2txt / tessik (same JPEG):  %.1f x faster\n' "$(ratio img2txt-photo tessik-photo-jpeg)"
