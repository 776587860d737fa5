// SPDX-License-Identifier: MIT
#pragma once

// Our AVIF reader, on Debian's libavif (with its AV1 decoders). Of an animation (an "avis"
// sequence) the first frame is read.
// - A file whose boxes do not fit in it is refused as truncated before libavif sees it
//   (isobmff.h).
// - The picture's size is checked against the limits of decodingsupport.h before libavif is
//   asked (its "ispe" properties, isobmff.h) and once libavif has read the file's structure,
//   before any pixel is decoded (libavif is given the same limits).
//   The picture's memory is taken then, and the pixels are decoded in a child process straight
//   into it (isolateddecode.h): libavif ends its process when an allocation of its own fails,
//   which so ends only the child and is told as a want of memory. Where the memory for libavif's
//   planes is plainly not there, no child is started.
// - Orientation: the turn and mirror properties ("irot", "imir") are given as the outcome's
//   orientation (exiforientation.h), for the caller to apply as for a JPEG's Exif tag. A file
//   with them is turned by them alone (writers put the same turn in the Exif block too); one
//   without them has the orientation of its Exif block given.
// - Colours: 8 bits a channel (deeper pictures are scaled down), alpha not premultiplied.
// Refused, with a reason: truncated or damaged files (libavif's own message is given), pictures
// over the limits, too little memory ("there is not enough memory to ...").

#include "decodingsupport.h"

#include <QByteArrayView>

namespace tessik::decoding {

// Decodes `bytes` holding a whole AVIF file.
DecodeOutcome decodeAvif(QByteArrayView bytes);

// The Exif orientation (1 to 8) that turning by `irotAngle` quarter turns anticlockwise (0 to 3,
// or -1 for no "irot") and then mirroring by `imirMode` (0 top and bottom exchanged, 1 left and
// right, -1 for no "imir") amounts to.
int orientationOfTransforms(int irotAngle, int imirMode);

} // namespace tessik::decoding
