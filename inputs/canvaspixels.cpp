// SPDX-License-Identifier: MIT
#include "canvaspixels.h"

namespace tessik::inputs {

uint32_t overWhite(QRgb argb)
{
    const auto alpha = static_cast<uint32_t>(qAlpha(argb));
    uint32_t r = static_cast<uint32_t>(qRed(argb));
    uint32_t g = static_cast<uint32_t>(qGreen(argb));
    uint32_t b = static_cast<uint32_t>(qBlue(argb));
    if (alpha != 255) {
        const uint32_t white = 255 * (255 - alpha);
        r = (r * alpha + white + 127) / 255;
        g = (g * alpha + white + 127) / 255;
        b = (b * alpha + white + 127) / 255;
    }
    return r | (g << 8) | (b << 16);
}

// A run of opaque pixels, the usual case, only has red and blue swapped, in a loop the
// compiler vectorises.
void toColorValues(const QRgb *from, uint32_t *to, size_t count)
{
    uint32_t alphas = 0xFF000000u;
    for (size_t i = 0; i < count; ++i)
        alphas &= from[i];
    if (alphas == 0xFF000000u) {
        for (size_t i = 0; i < count; ++i) {
            const uint32_t p = from[i];
            to[i] = ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i)
        to[i] = overWhite(from[i]);
}

std::vector<int> sampleIndices(int target, int source)
{
    std::vector<int> indices(static_cast<size_t>(target));
    for (int i = 0; i < target; ++i)
        indices[static_cast<size_t>(i)] = static_cast<int>((int64_t { 2 } * i + 1) * source / (int64_t { 2 } * target));
    return indices;
}

} // namespace tessik::inputs
