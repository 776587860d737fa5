// SPDX-License-Identifier: MIT
#pragma once

// Our own reader for Windows icon (.ico) and cursor (.cur) files: the directory of images is
// parsed here with every offset and size checked against the file, and the chosen image is
// decoded with our bitmap decoder (for bitmap images, which carry an AND mask) or with Qt's
// PNG reader (for PNG images, as in 256 x 256 icons).

#include "decodingsupport.h"

#include <QByteArrayView>

namespace tessik::decoding {

// An icon file may list this many images at most.
inline constexpr int maxIconImages = 1024;

// True when `data` starts like an icon or cursor file: a 16-bit 0, then type 1 (icon) or
// 2 (cursor). The image count is not looked at.
bool looksLikeIconFile(QByteArrayView data);

// Decodes the best image of an icon or cursor file: the one with the most pixels, then the
// most bits a pixel, the first listed on a tie. Sizes and bit counts are taken from each
// image's own header (the directory's 0 for 256 and its often wrong bit counts are only a
// fallback). Transparent pixels (AND mask bit 1, or alpha 0 in a 32-bit or PNG image) have
// alpha 0. An image that lies outside the file is passed over; when the best image cannot be
// decoded the next best is tried, and when none can, the reason the best one failed is given.
// Fails also when the directory is truncated, lists no image or more than maxIconImages.
DecodeOutcome decodeIconFile(QByteArrayView file);

} // namespace tessik::decoding
