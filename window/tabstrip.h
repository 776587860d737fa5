#pragma once

#include <cmath>

namespace tessik::window {

// Positions inside the window's container are measured in twips, 15 to the pixel.
inline constexpr int TwipsPerPixel = 15;

// A horizontal position in pixels (possibly fractional) as whole twips.
inline int twipsFromPixels(double pixels)
{
    return static_cast<int>(std::lround(pixels * TwipsPerPixel));
}

// The tab (0 Files, 1 Web Page, 2 Font / Fill, 3 Extra Html, 4 About) that a release at `x`
// twips from the strip's left edge selects, or -1 for none. Each band is 1227 twips wide,
// a little wider than a drawn tab; the last one runs to the strip's right edge.
inline int tabForTwips(int x)
{
    if (x > 4908)
        return 4;
    if (x > 3681)
        return 3;
    if (x > 2454)
        return 2;
    if (x > 1227)
        return 1;
    if (x > 0)
        return 0;
    return -1;
}

} // namespace tessik::window
