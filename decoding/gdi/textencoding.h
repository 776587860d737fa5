// SPDX-License-Identifier: MIT
#pragma once

// Text helpers of the metafile player: turning a metafile font's bytes into text with the code
// page its character set names, and a Windows face name into faces this system has.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace tessik::decoding::gdi {

// The character set value of a metafile font that means the face's own symbol encoding.
inline constexpr int symbolCharSet = 2;

// Decodes text bytes written for the font character set `charSet`: Windows-1252 for ANSI and
// DEFAULT (bytes 0x80..0x9F are the euro, curly quotes, dashes...), the other single-byte and
// the East Asian Windows code pages when Qt knows them (else Windows-1252), and for SYMBOL the
// Symbol font's own codes mapped to the Unicode characters they show (Greek, maths).
QString decodeText(QByteArrayView bytes, int charSet);

// Whether text in `charSet` may use two bytes a character (then per-byte spacing arrays must be
// merged per character).
bool isMultiByteCharSet(int charSet);

// The faces to ask for, best first, for a metafile's face name: the name itself, then the
// metric-compatible faces usually installed in its place (Arial -> Liberation Sans, Nimbus
// Sans...), then a generic face for the font family bits of `pitchAndFamily`.
QStringList faceCandidates(const QString &faceName, int pitchAndFamily, int charSet);

} // namespace tessik::decoding::gdi
