#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds a fuzz target with clang (libFuzzer, ASan, UBSan) in build-fuzz and runs it for a while,
# seeded from the fixtures. Inputs that crash end up in build-fuzz/findings/<target>/; once
# understood, keep each in tests/data/bad-input/<kind>/ named for what it shows.
#
#   scripts/fuzz.sh <target> <seconds>      e.g. scripts/fuzz.sh wmf 600
#
# Targets: bmp, ico, png, tga, heif, avif, jxl, qtformats, svg, wmf, emf, emfplus, ascii, page. With TESSIK_FUZZ_NO_BUILD=1 the target is not rebuilt
# (for running several at once after one build); TESSIK_FUZZ_ARGS adds libFuzzer options. The
# picture corpus is read from TESSIK_FIXTURES_DIR (default ../shared/fixtures, as for the tests).
set -eu

if [ $# -ne 2 ]; then
    echo "usage: scripts/fuzz.sh <target> <seconds>" >&2
    exit 2
fi
target=$1
seconds=$2
cd "$(dirname "$0")/.."
fixtures=${TESSIK_FIXTURES_DIR:-../shared/fixtures}

# Seeds for each target: folders whose files are copied into the scratch corpus.
case "$target" in
bmp) seeds="$fixtures/bmp tests/data/bad-input/bmp" ;;
ico) seeds="$fixtures/ico tests/data/bad-input/ico" ;;
png) seeds="fuzz/seeds/png tests/data/bad-input/page" ;;
tga) seeds="fuzz/seeds/tga tests/data/bad-input/tga" ;;
heif) seeds="fuzz/seeds/heif tests/data/bad-input/heif" ;;
avif) seeds="fuzz/seeds/avif tests/data/bad-input/avif" ;;
jxl) seeds="fuzz/seeds/jxl tests/data/bad-input/jxl" ;;
qtformats) seeds="fuzz/seeds/qtformats tests/data/bad-input/tiff tests/data/bad-input/webp tests/data/bad-input/pnm tests/data/bad-input/page" ;;
svg) seeds="fuzz/seeds/svg tests/data/bad-input/svg" ;;
wmf) seeds="$fixtures/wmf tests/data/bad-input/wmf" ;;
emf) seeds="$fixtures/wmf fuzz/seeds/emf tests/data/bad-input/emf" ;;
emfplus) seeds="fuzz/seeds/emfplus" ;;
ascii) seeds="fuzz/seeds/ascii tests/data/bad-input/ascii" ;;
page) seeds="fuzz/seeds/page $fixtures/bmp $fixtures/ico $fixtures/wmf tests/data/bad-input/bmp tests/data/bad-input/ico tests/data/bad-input/wmf tests/data/bad-input/page" ;;
*)
    echo "scripts/fuzz.sh: no seeds known for target '$target'" >&2
    exit 2
    ;;
esac

# A missing seed folder (the corpus not where TESSIK_FIXTURES_DIR says, a folder renamed) would
# leave the fuzzer starting from nothing without a word: stop instead.
for folder in $seeds; do
    if [ ! -d "$folder" ]; then
        echo "scripts/fuzz.sh: the seed folder $folder is missing (TESSIK_FIXTURES_DIR names the picture corpus)" >&2
        exit 1
    fi
done

if [ "${TESSIK_FUZZ_NO_BUILD:-0}" != 1 ]; then
    cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTESSIK_FUZZ=ON -DTESSIK_SANITIZE=ON -DBUILD_TESTING=OFF -DTESSIK_BENCHMARKS=OFF
    cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" --target "fuzz_$target"
fi

corpus=build-fuzz/corpus/$target
findings=build-fuzz/findings/$target
mkdir -p "$corpus" "$findings"
for folder in $seeds; do
    find "$folder" -maxdepth 1 -type f -exec cp {} "$corpus"/ \;
done

LSAN_OPTIONS="suppressions=fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" QT_QPA_PLATFORM=offscreen "build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=1048576 -artifact_prefix="$findings/" ${TESSIK_FUZZ_ARGS:-} "$corpus"
