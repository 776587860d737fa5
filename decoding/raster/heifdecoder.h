// SPDX-License-Identifier: MIT
#pragma once

// Our HEIF reader (the photos of today's phones: HEIC, and the other HEIF brands), on
// Debian's libheif. Of a file with several pictures the primary one is read.
// - A file whose boxes do not fit in it is refused as truncated before libheif sees it
//   (isobmff.h).
// - The picture's size (as stored in its "ispe" properties, read by isobmff.h before libheif is
//   asked, and as shown) is checked against the limits of decodingsupport.h once libheif has read the file's structure
//   and before any pixel is decoded; the picture's memory is taken, and the memory libheif needs for its own planes is
//   checked to be there, before decoding.
// - Orientation: in HEIF the turn and mirror of a picture are properties of the file ("irot",
//   "imir"), which libheif applies itself while decoding; with `applyTransformations` false the
//   pixels are given as stored (nor is a crop applied). A file with such properties is turned
//   by them alone: phones write the same turn into its Exif block too, and applying both would
//   turn it twice. A file without them (heif-enc makes such files from tagged JPEG photos) has
//   the orientation of its Exif block given in the outcome, for the caller to apply.
// - Colours: 8 bits a channel (deeper pictures are scaled down by libheif), alpha not
//   premultiplied.
// Refused, with a reason: truncated or damaged files (libheif's own message is given), pictures
// over the limits, too little memory ("there is not enough memory to ...").

#include "decodingsupport.h"

#include <QByteArrayView>

namespace tessik::decoding {

// Decodes `bytes` holding a whole HEIF file. The outcome's orientation is that of the Exif block
// when the file has no turn or mirror properties, otherwise 1 (libheif has applied them, unless
// `applyTransformations` keeps the stored pixels).
DecodeOutcome decodeHeif(QByteArrayView bytes, bool applyTransformations = true);

} // namespace tessik::decoding
