// SPDX-License-Identifier: MIT
#pragma once

// The check the fuzz targets of photo formats make of a decoded picture's orientation.

#include "decodingsupport.h"
#include "exiforientation.h"

namespace tessik::fuzz {

// The orientation read from the file is one of the eight, and turning by it gives the turned
// size (or fails only for want of memory).
inline void checkOrientation(const decoding::DecodeOutcome &outcome)
{
    if (outcome.orientation < 1 || outcome.orientation > 8)
        __builtin_trap();
    if (outcome.ok()) {
        QImage turned = outcome.image;
        const QSize expected = decoding::orientedSize(turned.size(), outcome.orientation);
        if (decoding::turnUpright(turned, outcome.orientation) && turned.size() != expected)
            __builtin_trap();
    }
}

} // namespace tessik::fuzz
