// SPDX-License-Identifier: MIT
#pragma once

// The checks the fuzz targets of the picture decoders make of a decoder's outcome.

#include "decodingsupport.h"
#include "exiforientation.h"

#include <optional>

namespace tessik::fuzz {

// The orientation read from the file is one of the eight, and turning by it gives the turned
// size (or fails only for want of memory).
inline void checkOrientation(const decoding::StoredPicture &picture)
{
    if (picture.orientation < 1 || picture.orientation > 8)
        __builtin_trap();
    QImage turned = picture.image;
    const QSize expected = decoding::orientedSize(turned.size(), picture.orientation);
    if (decoding::turnUpright(turned, picture.orientation) && turned.size() != expected)
        __builtin_trap();
}

// A decoder gives either a picture or a failure with a reason. The picture is what every
// decoder promises: ARGB32, at least one pixel a side, within the size limits, of `size` where
// the target knows it from the header, with an orientation it can be turned by.
inline void checkOutcome(const decoding::DecodeOutcome &outcome, std::optional<QSize> size = std::nullopt)
{
    if (!outcome.ok()) {
        if (outcome.failure().reason().isEmpty())
            __builtin_trap();
        return;
    }
    checkOrientation(outcome.value());
    const QImage &image = outcome.value().image;
    if (image.format() != QImage::Format_ARGB32 || image.width() < 1 || image.height() < 1
        || decoding::pictureSizeProblem(image.width(), image.height()))
        __builtin_trap();
    if (size && image.size() != *size)
        __builtin_trap();
}

} // namespace tessik::fuzz
