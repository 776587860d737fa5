// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

namespace tessik::test {

// The plain colours the drawing tests paint with and look for.
inline constexpr QRgb red = qRgb(255, 0, 0);
inline constexpr QRgb green = qRgb(0, 255, 0);
inline constexpr QRgb blue = qRgb(0, 0, 255);
inline constexpr QRgb white = qRgb(255, 255, 255);
inline constexpr QRgb black = qRgb(0, 0, 0);

} // namespace tessik::test
