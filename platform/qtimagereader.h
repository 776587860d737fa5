// SPDX-License-Identifier: MIT
#pragma once

// Decoding through Qt's image readers, for the raster formats we do not decode ourselves:
// JPEG (Qt's own reader; also inside a bitmap), WebP, TIFF and TGA (Debian's
// qt6-image-formats-plugins). Given the same care as our own decoders:
// - the picture's size is read from its header and checked against the limits of
//   decodingsupport.h before any pixel is decoded; a reader that cannot tell the size is not
//   asked to decode (TIFF and TGA headers can claim any size);
// - a JPEG's markers are first walked (jpegstructure.h) for its end marker and enough scan
//   data for its size, and a TGA is checked for the length its pixels need, so a file cut
//   short is refused as truncated rather than decoded into a grey or black part (Qt's TGA
//   reader takes only TGA 2.0 files, which end in a footer: others are refused);
// - the picture's memory is taken before decoding, so too little memory gives "there is not
//   enough memory to decode ..." instead of a reader's vague failure or an abort; where a
//   reader fails and what it needs cannot be had, that is the reason given too (the WebP
//   reader makes its own picture, so none is taken for it);
// - floating-point TIFF pictures Qt's reader cannot read (grey levels, 64 bits) are refused
//   saying so, rather than with the reader's "Unable to read image data";
// - of an animation or a multi-page file only the first picture is read;
// - the picture is given as stored, with the Exif orientation of a JPEG, TIFF or WebP file in
//   the outcome, for the caller to apply.
// GIF is not read here but with giflib (gifdecoder.h).

#include "decodingsupport.h"

#include <QByteArray>
#include <QByteArrayView>

namespace tessik::platform {

// Qt's name for the format of a picture file whose first bytes are `bytes`, for the formats
// above that carry a signature: "jpeg", "webp" or "tiff"; null for anything else.
const char *qtReaderFormatOf(QByteArrayView bytes);

// True when `bytes` start with a TGA header Qt's reader takes: an uncompressed true-colour
// picture (type 2, 16, 24 or 32 bits a pixel) without a colour map. TGA has no signature, so
// this is only asked once every other kind has been ruled out.
bool looksLikeTga(QByteArrayView bytes);

// Decodes `bytes` holding a whole file of `format` (Qt's name: "jpeg", "webp", "tiff",
// "tga") with Qt's reader. Returns the picture converted to ARGB32 (not premultiplied), or
// the reason it cannot be: over the limits, truncated, not enough memory, the reader's own
// message, or the reader is missing (the plugins are not installed).
DecodeOutcome decodeWithQtReader(const QByteArray &bytes, const char *format);

} // namespace tessik::platform
