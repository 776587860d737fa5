// SPDX-License-Identifier: MIT
#pragma once

// The symbol faces whose codes are pictographs, arrows or maths signs rather than letters
// (Wingdings, Wingdings 2, Wingdings 3, Webdings, MT Extra): a metafile's text in one of them is
// turned into the Unicode characters its codes show, so that a face this system has can draw
// them in place of a face it lacks.

#include <QByteArrayView>
#include <QString>

namespace tessik::decoding::gdi {

// Whether `face` (any case, spaces around it ignored) is one of the symbol faces whose codes
// decodePictographs knows.
bool isPictographFace(const QString &face);

// Decodes text in the symbol face `face` to the Unicode characters its codes show: the pencil,
// scissors, hands, zodiac and circled digits of Wingdings; the pens, check boxes, clocks and
// stars of Wingdings 2; the arrows of Wingdings 3; the buildings, vehicles and weather of
// Webdings; the relations, arrows and double-struck letters of MT Extra. Codes without such a
// character (the Windows logo, MT Extra's pieces of stretched brackets) are kept as Latin-1, so
// the text keeps its place and size. Text of another face is kept as Latin-1: its character set
// decodes it (textencoding.h).
QString decodePictographs(QByteArrayView bytes, const QString &face);

} // namespace tessik::decoding::gdi
