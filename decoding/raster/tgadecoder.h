// SPDX-License-Identifier: MIT
#pragma once

// Our own reader of TGA pictures, every kind TGA 1.0 and 2.0 files hold: colour-mapped (types 1
// and 9: 8- or 16-bit indices into a map of 15-, 16-, 24- or 32-bit colours), true-colour
// (types 2 and 10: 15, 16, 24 or 32 bits a pixel) and grey (types 3 and 11: 8 bits, or 16 with
// alpha), uncompressed or run-length, stored from any corner.
// - TGA has no signature: a file is taken as TGA when its header is consistent (looksLikeTga).
// - The size is checked against the limits of decodingsupport.h before the picture is
//   allocated; a file cut short is refused saying how far its data goes.
// - Run-length packets may run on from one row into the next (TGA 1.0 files do); what a packet
//   holds past the last pixel is ignored.
// - Alpha: a TGA 2.0 file's extension area says whether its alpha is meant (attributes type 3,
//   or 4 for premultiplied); without one the alpha is taken as stored, except that a picture
//   whose header claims no alpha bits and whose alpha is zero everywhere is opaque (many
//   writers leave that byte zero).

#include "decodingsupport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tessik::decoding {

// Empty when `bytes` start with a consistent TGA header: an image type of 1, 2, 3, 9, 10 or 11,
// colour-map fields that fit the type, nonzero sides and a depth the type can have; otherwise
// what is wrong with it, as a phrase (for a file named .tga that is not one).
QString tgaHeaderProblem(QByteArrayView bytes);

inline bool looksLikeTga(QByteArrayView bytes)
{
    return tgaHeaderProblem(bytes).isEmpty();
}

// Decodes a whole TGA file. Returns the picture in ARGB32 (not premultiplied), or the reason it
// cannot be: not a TGA header, over the limits, truncated, an index outside the colour map, not
// enough memory.
DecodeOutcome decodeTga(const QByteArray &bytes);

} // namespace tessik::decoding
