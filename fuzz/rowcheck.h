// SPDX-License-Identifier: MIT
#pragma once

// The check the fuzz targets of the formats decoded row by row make: where a row decoder opens,
// its rows are the whole-picture decoder's, and it fails exactly where that one fails, so a
// page written while its picture is decoded is never one the picture decoded whole would not
// give.

#include "decodingsupport.h"
#include "raster/rowdecoder.h"

#include <cstring>
#include <vector>

namespace tessik::fuzz {

// `whole` is the outcome of decoding `bytes` whole, its pixels as stored.
inline void checkRows(const QByteArray &bytes, const decoding::DecodeOutcome &whole)
{
    decoding::DecodeOptions asStored;
    asStored.autoRotate = false;
    const std::unique_ptr<decoding::RowDecoder> rows = decoding::openRowDecoder(bytes, asStored);
    if (!rows)
        return;
    const QSize size = rows->size();
    if (whole.ok() && size != whole.value().image.size())
        __builtin_trap();
    std::vector<QRgb> line(static_cast<size_t>(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        if (!rows->readRow(line.data())) {
            // Failing where the whole picture is decoded is a difference.
            if (whole.ok())
                __builtin_trap();
            return;
        }
        if (whole.ok()
            && std::memcmp(line.data(), whole.value().image.constScanLine(y), line.size() * sizeof(QRgb)) != 0)
            __builtin_trap();
    }
    // Every row came: the whole picture must have come too.
    if (!whole.ok())
        __builtin_trap();
}

} // namespace tessik::fuzz
