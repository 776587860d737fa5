// SPDX-License-Identifier: MIT
#pragma once

// EMF+ brushes as Qt brushes: solid colours, hatches (8 x 8 pixels of the output, as GDI+
// aligns them), linear gradients with their blends and preset colours, path gradients (drawn
// as a radial gradient from the centre colour to the surrounding one, inside the boundary) and
// textures, each in output pixels for a painter drawing with the identity transform.

#include "objects.h"

#include <QBrush>
#include <QPainterPath>
#include <QTransform>

#include <optional>

namespace tessik::decoding::emfplus {

struct OutputBrush
{
    QBrush brush;
    // Where a path gradient paints (output pixels): nothing outside its boundary.
    std::optional<QPainterPath> within;
    bool solid = true; // a plain colour: the cheapest fill
};

// The brush for drawing under `toOutput` (world units to output pixels).
OutputBrush outputBrush(const Brush &brush, const QTransform &toOutput);

// The 8 x 8 pattern of a hatch style, a bit a pixel (the low bit leftmost), one byte a row.
std::array<quint8, 8> hatchPattern(int style);

} // namespace tessik::decoding::emfplus
