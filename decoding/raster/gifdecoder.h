// SPDX-License-Identifier: MIT
#pragma once

// The first picture of a GIF file, decoded with Debian's giflib (libgif7) record by record:
// the logical screen and the first image's descriptor are read and checked against Tessik's
// limits before the picture is allocated, and then the image is decoded a row at a time
// straight into the ARGB32 picture (giflib's whole-file reader would keep a raster of every
// frame besides). Every GIF goes this way; Qt's GIF reader is not used (it refuses screens of
// 2^28 pixels and more, while Tessik reads up to maxPicturePixels, exactly that, and it turns
// a file cut short into a picture with a blank part).
//
// The pixels are those Qt's reader gives for the first frame:
// - the picture is the logical screen (a screen side of 0, which some encoders write, takes
//   the first image's extent instead), and the image is drawn at its place on it, cut off at
//   the screen's edges;
// - where the image does not cover the screen: transparent when a graphic control extension
//   before the image names a transparent colour, else the global table's background colour
//   (white when the index is past the table), else opaque black;
// - the transparent colour (of the last graphic control extension before the image) is
//   transparent; an index past the colour table (local, else global) is transparent when the
//   image has a transparent colour and opaque white when not; without any colour table every
//   pixel is opaque black.
// Transparent pixels become white on the page, as every picture's transparency does.
//
// Refused, with a reason: a file that ends before the first image's last row ("the file is
// truncated (...)"), image data that ends early or is damaged (giflib's reason in the
// message), no image at all, a screen or first image over the limits, and too little memory
// ("there is not enough memory to ...").

#include "decodingsupport.h"

#include <QByteArrayView>

namespace tessik::decoding {

// True when `bytes` start with a GIF signature ("GIF87a" or "GIF89a").
bool looksLikeGif(QByteArrayView bytes);

// The logical screen's size of a GIF file (0 x 0 when the file is too short to tell).
QSize gifScreenSize(QByteArrayView bytes);

// Decodes the first picture of the GIF file `bytes`.
DecodeOutcome decodeGifFirstFrame(QByteArrayView bytes);

} // namespace tessik::decoding
