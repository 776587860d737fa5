#!/bin/sh
# SPDX-License-Identifier: MIT
# A short run of every fuzz target, for CI: each first replays the bad-input corpus and its
# seeds (so an old finding that comes back fails here), then mutates them for a while. All
# targets run at once; the script fails when any of them finds a crash, a hang, a leak or a
# memory blow-up, and prints what it found.
#
#   scripts/fuzz-smoke.sh [seconds]      default 45 seconds a target
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-45}
targets="bmp ico png tga heif avif jxl qtformats svg wmf emf emfplus ascii page"

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSIK_FUZZ=ON -DTESSIK_SANITIZE=ON -DBUILD_TESTING=OFF -DTESSIK_BENCHMARKS=OFF >/dev/null
fuzzers=""
for target in $targets; do fuzzers="$fuzzers fuzz_$target"; done
# shellcheck disable=SC2086 # one word a target
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" --target $fuzzers

logs=build-fuzz/smoke
rm -rf "$logs"
mkdir -p "$logs"
pids=""
for target in $targets; do
    TESSIK_FUZZ_NO_BUILD=1 scripts/fuzz.sh "$target" "$seconds" >"$logs/$target.log" 2>&1 &
    pids="$pids $!"
done

failed=""
set -- $targets
for pid in $pids; do
    if ! wait "$pid"; then
        failed="$failed $1"
    fi
    shift
done

for target in $targets; do
    runs=$(grep -o 'Done [0-9]* runs' "$logs/$target.log" | tail -n 1 || true)
    echo "fuzz_$target: ${runs:-no runs}"
done
if [ -n "$failed" ]; then
    for target in $failed; do
        echo "---- fuzz_$target found something (build-fuzz/findings/$target/):" >&2
        grep -E 'ERROR|SUMMARY|Test unit written|^    #[0-9]+ .* in tessik' "$logs/$target.log" | head -n 40 >&2
    done
    exit 1
fi
