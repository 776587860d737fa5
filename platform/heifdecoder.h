// SPDX-License-Identifier: MIT
#pragma once

// Our HEIF reader (the photos of today's phones: HEIC, and the other HEIF brands), on
// Debian's libheif. Of a file with several pictures the primary one is read.
// - A file whose boxes do not fit in it is refused as truncated before libheif sees it
//   (isobmff.h).
// - The picture's size (as shown, and as stored in its "ispe" property) is checked against the
//   limits of decodingsupport.h once libheif has read the file's structure and before any
//   pixel is decoded; the picture's memory is taken, and the memory libheif needs for its own
//   planes is checked to be there, before decoding.
// - Orientation: in HEIF the turn and mirror of a picture are properties of the file ("irot",
//   "imir"), which libheif applies itself while decoding; with `applyTransformations` false the
//   pixels are given as stored (nor is a crop applied). An Exif orientation inside is not
//   applied on top: writers put the same turn in both, and HEIF readers follow the properties.
// - Colours: 8 bits a channel (deeper pictures are scaled down by libheif), alpha not
//   premultiplied.
// Refused, with a reason: truncated or damaged files (libheif's own message is given), pictures
// over the limits, too little memory ("there is not enough memory to ...").

#include "decodingsupport.h"

#include <QByteArrayView>

namespace tessik::platform {

// Decodes `bytes` holding a whole HEIF file. The outcome's orientation is always 1: libheif has
// turned the picture already, unless `applyTransformations` keeps the stored pixels.
DecodeOutcome decodeHeif(QByteArrayView bytes, bool applyTransformations = true);

} // namespace tessik::platform
