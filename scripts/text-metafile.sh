#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# text-metafile.sh FILE: writes a placeable Windows metafile of 960 x 720 pixels at its own size
# that holds 20 lines of black text in a bold 28-pixel font and nothing else, record by record:
# a picture whose page shows whether metafile text is drawn (scripts/package-check.sh).
set -euo pipefail
out=${1:?usage: scripts/text-metafile.sh FILE}

# Little-endian words and double words, appended to the file being written.
word() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
dword() {
    word $(($1 & 0xFFFF))
    word $((($1 >> 16) & 0xFFFF))
}
# A record: its size in words, its function, its parameter words.
record() {
    local function=$1
    shift
    dword $((3 + $#))
    word "$function"
    local w
    for w in "$@"; do word "$w"; done
}
# The parameter words of a byte string, padded with a zero byte to whole words.
text_words() {
    local text=$1
    ((${#text} % 2 == 0)) || text+=$'\x01'
    local i
    for ((i = 0; i < ${#text}; i += 2)); do
        local low high
        low=$(printf %d "'${text:i:1}")
        high=$(printf %d "'${text:i+1:1}")
        ((high == 1)) && high=0
        printf '%d ' $((low | (high << 8)))
    done
}

records=$(mktemp)
trap 'rm -f "$records"' EXIT
{
    record 0x020B 0 0       # SetWindowOrg: y, x
    record 0x020C 720 960   # SetWindowExt: height, width
    # CreateFontIndirect, bold, 28 high: height, width, escapement, orientation, weight; italic,
    # underline, strike-out, character set, and precision, quality, pitch (all 0); the face.
    # shellcheck disable=SC2046
    record 0x02FB $((-28 & 0xFFFF)) 0 0 0 700 0 0 0 0 $(text_words "DejaVu Sans")
    record 0x012D 0         # SelectObject
    record 0x0209 0 0       # SetTextColor: black
    record 0x0102 1         # SetBkMode: transparent
    for ((line = 0; line < 20; ++line)); do
        text="Line $((line + 1)): The quick brown fox jumps over the lazy dog"
        # shellcheck disable=SC2046
        record 0x0521 ${#text} $(text_words "$text") $((16 + line * 34)) 16 # TextOut
    done
    record 0x0000           # the end
} >"$records"

size_words=$(($(stat -c %s "$records") / 2 + 9))
checksum=$((0xCDD7 ^ 0x9AC6 ^ 960 ^ 720 ^ 96))
{
    # The placeable header: key, handle, box (left, top, right, bottom), units per inch,
    # reserved, checksum of the words before it.
    dword 0x9AC6CDD7
    word 0
    word 0
    word 0
    word 960
    word 720
    word 96
    dword 0
    word $checksum
    # The metafile header: in memory, 9 words, version 3, size, objects, largest record, 0.
    word 1
    word 9
    word 0x0300
    dword "$size_words"
    word 1
    dword 40
    word 0
    cat "$records"
} >"$out"
