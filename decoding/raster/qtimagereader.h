// SPDX-License-Identifier: MIT
#pragma once

// Decoding through Qt's image readers, for the raster formats we do not decode ourselves:
// JPEG (Qt's own reader; also inside a bitmap), netpbm (PBM, PGM, PPM: P1 to P6), XPM and XBM
// (Qt's own readers), WebP and TIFF (Debian's qt6-image-formats-plugins). Given the same care
// as our own decoders:
// - the picture's size is read from its header and checked against the limits of
//   decodingsupport.h before any pixel is decoded; a reader that cannot tell the size is not
//   asked to decode (TIFF, netpbm and XPM headers can claim any size);
// - a JPEG's markers are first walked (jpegstructure.h) for its end marker and enough scan
//   data for its size, so a file cut short is refused as truncated rather than decoded into a
//   grey part;
// - the picture's memory is taken before decoding, so too little memory gives "there is not
//   enough memory to decode ..." instead of a reader's vague failure or an abort; where a
//   reader fails and what it needs cannot be had, that is the reason given too (the WebP
//   reader makes its own picture, so none is taken for it);
// - floating-point TIFF pictures Qt's reader cannot read (grey levels, 64 bits) are refused
//   saying so, rather than with the reader's "Unable to read image data";
// - of an animation or a multi-page file only the first picture is read;
// - the picture is given as stored, with the Exif orientation of a JPEG, TIFF or WebP file in
//   the outcome, for the caller to apply.
// GIF is not read here but with giflib (gifdecoder.h), TGA by our own reader (tgadecoder.h).

#include "decodingsupport.h"

#include <QByteArray>
#include <QByteArrayView>

namespace tessik::decoding {

// Qt's name for the format of a picture file whose first bytes are `bytes`, for the formats
// above that carry a signature: "jpeg", "webp", "tiff", "pbm", "pgm", "ppm", "xpm" or "xbm";
// null for anything else.
const char *qtReaderFormatOf(QByteArrayView bytes);

// Decodes `bytes` holding a whole file of `format` (Qt's name, as qtReaderFormatOf gives) with Qt's reader. Returns the
// picture converted to ARGB32 (not premultiplied), or the reason it cannot be: over the limits, truncated, not enough
// memory, the reader's own message, or the reader is missing (the plugins are not installed).
DecodeOutcome decodeWithQtReader(const QByteArray &bytes, const char *format);

} // namespace tessik::decoding
