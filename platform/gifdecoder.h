#pragma once

// Our reader for the first picture of a GIF file, for the GIFs Qt's reader refuses although
// they are within Tessik's limits: Qt's GIF reader takes no picture of 16384 x 16384 pixels
// (2^28) or more, while Tessik reads up to maxPicturePixels, which is exactly that. Every
// other GIF goes to Qt's reader (qtimagereader.h).
//
// Reads the logical screen, the global and local colour tables, the transparent colour of
// the first graphic control extension, and the first image (interlaced or not) at its place
// on the screen. Pixels of the screen the image does not cover, and pixels of the transparent
// colour, are transparent. Indices past the colour table are opaque black.
//
// Refused, with a reason: a file that ends before the first image's last row ("the file is
// truncated"), damaged image data, no image at all, a screen over the limits, and too little
// memory ("there is not enough memory to ...").

#include "decodingsupport.h"

#include <QByteArrayView>

namespace tessik::platform {

// The logical screen's size of a GIF file (0 x 0 when the file is too short to tell).
QSize gifScreenSize(QByteArrayView bytes);

// True for a screen Qt's GIF reader refuses but Tessik's limits allow.
bool gifNeedsOwnReader(QByteArrayView bytes);

// Decodes the first picture of the GIF file `bytes`.
DecodeOutcome decodeGifFirstFrame(QByteArrayView bytes);

} // namespace tessik::platform
