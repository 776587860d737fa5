#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a C++ file of the repository is not formatted as .clang-format says, or does not
# name its licence at the top.
# With --fix it formats them in place instead (make format).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
    clang-format -i "${files[@]}"
    exit 0
fi
# Every C++ file names its licence on its first line.
unlicensed=()
for file in "${files[@]}"; do
    head -n 2 "$file" | grep -q 'SPDX-License-Identifier: MIT' || unlicensed+=("$file")
done
if [[ ${#unlicensed[@]} -gt 0 ]]; then
    printf '%s: no SPDX-License-Identifier line at the top\n' "${unlicensed[@]}" >&2
    exit 1
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "Some files are not formatted; run: make format" >&2
    exit 1
fi
