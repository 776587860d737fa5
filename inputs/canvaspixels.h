// SPDX-License-Identifier: MIT
#pragma once

// The picture's pixels as the canvas holds them, shared by the canvas built from a whole
// picture and the one filled while its picture is decoded, so both hold the same values.

#include <QtGui/qrgb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessik::inputs {

// One picture pixel (0xAARRGGBB) as a colour value over white (red in the low byte).
uint32_t overWhite(QRgb argb);

// `count` picture pixels as colour values over white; `to` may be `from`.
void toColorValues(const QRgb *from, uint32_t *to, size_t count);

// For each of `target` pixels along a side, the one of `source` pixels it samples (nearest
// neighbour, at pixel centres).
std::vector<int> sampleIndices(int target, int source);

} // namespace tessik::inputs
