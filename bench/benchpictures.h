// SPDX-License-Identifier: MIT
#pragma once
// Pictures of four kinds made in memory for the benchmarks of the colour tolerance: a photo,
// a screenshot, a drawing and a metafile drawn to a canvas.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessik::bench {

struct Picture
{
    const char *name;
    size_t width;
    size_t height;
    std::vector<uint32_t> pixels;
};

// Smooth gradients of a photo, with sensor noise; 12 megapixels.
Picture photo();
// Flat panels, a few colours, and rows of small dark glyph-like marks, as a screenshot has.
Picture screenshot();
// A drawing: flat fills, outlines and a smooth shaded circle, anti-aliased at its edge.
Picture drawing();
// What a metafile drawn to a canvas looks like: flat shapes and text with hard edges on white,
// and a gradient fill drawn in bands of a few colours.
Picture metafile();

// Writes the picture as a 24-bit bitmap, for timing tessik-cli on it; false when it failed.
bool writeBitmap(const Picture &picture, const std::string &path);

} // namespace tessik::bench
