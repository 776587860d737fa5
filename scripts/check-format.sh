#!/usr/bin/env bash
# Fails when a C++ file of the repository is not formatted as .clang-format says.
# With --fix it formats them in place instead (make format).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "Some files are not formatted; run: make format" >&2
    exit 1
fi
