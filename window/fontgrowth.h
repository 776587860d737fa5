// SPDX-License-Identifier: MIT
#pragma once

#include <QFontMetricsF>
#include <QList>
#include <QSizeF>

class QFont;
class QWidget;

namespace tessik::window {

// The window is laid out in pixels for the font it was designed for (9 points). In a larger
// font it grows, across and down, just enough for every caption, box and button to show
// whole, keeping the same arrangement: every place is scaled by the largest need of any
// control on that axis. In the designed font nothing grows, so the window keeps its size and
// places to the pixel.

inline constexpr double DesignedPointSize = 9.0;

// `font` as it would be in the designed size: its point size scaled as the application's
// font differs from the designed one (so a caption drawn larger on purpose stays larger).
QFont designedFont(const QFont &font);

// A font of `points` in the designed layout, scaled as the application's font is.
double scaledPointSize(double points);

// The room a control's caption or content needs, in pixels, measured with `metrics`: its
// width and height, and the width and height of the control that holds it now. Controls with
// nothing to show give an empty need.
struct CaptionNeed
{
    QSizeF need;
    QSizeF has;
};
CaptionNeed captionNeed(const QWidget &control, const QFontMetricsF &metrics);

// The growth across and down (each at least 1) that lets every caption among `root`'s
// descendants show whole: for each control, what it needs in its own font over what it has,
// where what it has is taken as at least what it needed in the designed font.
QSizeF captionGrowth(const QWidget &root);

// Scales the place of every child of each of `containers` by `growth`; the children in
// `keepSize` (pictures, and the progress well of fixed travel) keep their size, at the scaled
// place's left edge and centred down it.
void growPlaces(const QList<QWidget *> &containers, QSizeF growth, const QList<QWidget *> &keepSize);

// `rect` scaled by `growth`, its edges rounded so neighbours stay neighbours.
QRect grownRect(const QRect &rect, QSizeF growth);

} // namespace tessik::window
