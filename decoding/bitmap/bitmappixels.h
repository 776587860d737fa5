// SPDX-License-Identifier: MIT
#pragma once

// Uncompressed bitmap rows: indexed (1, 2, 4, 8 bits), 24-bit, 16- and 32-bit through colour
// masks, 64-bit linear light; and the AND mask of an icon image. Part of the bitmap decoder
// (bitmapdecoder.h); not for use elsewhere.

#include "bitmaplayout.h"

#include <QImage>
#include <QString>

#include <optional>

namespace tessik::decoding::bitmap {

// Decodes the uncompressed rows `lay` describes into `image`, which it allocates once the
// file is known to hold every row (the last row's padding may be missing). Sets `alphaUsed`
// when the picture keeps an alpha channel. Nothing on success, otherwise why not (the rows end
// early, a mask is not one run of bits, the picture is over the limits or does not fit in
// memory).
std::optional<Failure> decodePlain(const ByteReader &src, const Layout &lay, QImage &image, bool &alphaUsed);

// Clears the alpha of every pixel of `image` whose AND-mask bit is 1. The mask follows the
// colour pixels in the same row order. Empty on success, otherwise the reason (the mask ends
// early).
QString applyAndMask(const ByteReader &src, const Layout &lay, QImage &image);

} // namespace tessik::decoding::bitmap
