// SPDX-License-Identifier: MIT
#pragma once

// Run-length bitmap data: RLE4, RLE8 and OS/2's RLE24, bottom-up, delta codes included. Part
// of the bitmap decoder (bitmapdecoder.h); not for use elsewhere.

#include "bitmaplayout.h"

#include <QImage>
#include <QString>

namespace tessik::decoding::bitmap {

// Decodes the run-length data `lay` describes into `image`, a picture of the size the header
// declares (allocated by the caller, its pixels not yet set). Pixels the data skips stay
// opaque black. Data may reach as far as the padded row of an uncompressed bitmap would (some
// writers encode each row's padding); what lies past the width is dropped. Empty on success,
// otherwise the reason (runs past a row or the picture, data that ends before the last row).
QString decodeRunLength(const ByteReader &src, const Layout &lay, QImage &image);

} // namespace tessik::decoding::bitmap
