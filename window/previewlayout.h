// SPDX-License-Identifier: MIT
#pragma once

#include "pageoptions.h"

#include <QFont>
#include <QRectF>

#include <cstddef>

namespace tessik::window {

// Where a browser puts the picture's cells, in the page's CSS pixels. The page has no
// document type, so a browser lays it out in its quirks mode: the body's 8-pixel margin is the
// only space above and left of the picture (the pre element's own margin is dropped at the
// top of the body), and a row is exactly as tall as its line height, 2ch. The font is the one
// the browser picks: the face (or its fixed-pitch default), at the size the font tag's number
// gives for that face (a browser's fixed-pitch default is 13 pixels, a named face 16), made
// 1.2 times larger by Large and smaller by Small, Subscript and Superscript.
struct CellLayout
{
    QFont font; // sized in points for a 96-dpi device (see PreviewDpi)
    double fontPixels = 0; // the font's size in CSS pixels
    double advance = 0; // one character's width
    int charactersPerCell = 2; // as many as the fill has (at least 1)
    double cellWidth = 0;
    double rowHeight = 0;
    double baseline = 0; // from a row's top
    // Underline and strike are lines through whole rows, blank cells too, in the colour of the
    // element that draws them: the page's text colour (black), not the cells' colours. Offsets
    // are from the baseline, down: to the underline's top and the strike-out line's middle.
    bool underline = false;
    bool strike = false;
    double underlineOffset = 0;
    double strikeOffset = 0;
    double lineThickness = 1;

    static constexpr double Margin = 8;

    // The left edge of a row of `characters` characters in a body `bodyWidth` pixels wide
    // (the page's width less both margins): centred when the page centres the picture, unless
    // the row is wider than the body.
    double rowLeft(double rowCharacters, double bodyWidth, bool centred) const;
    double rowTop(size_t row) const { return Margin + static_cast<double>(row) * rowHeight; }
};

// The dots per inch the preview draws at: CSS pixels are 1/96 inch.
inline constexpr int PreviewDpi = 96;

// The size of the font tag's size number `size` (1 to 7) in pixels for a browser's fixed-pitch
// default face (named false) or a named face (named true), before Large and Small.
double fontTagPixels(int size, bool namedFace);

// The cells of `options` as a browser lays them out.
CellLayout cellLayout(const PageOptions &options);

// The whole page's size in CSS pixels for a canvas of `columns` x `rows` cells, shown in a
// view `viewWidth` pixels wide: at least the view's width, and wide enough for a row and
// its margins.
QSizeF pageSize(const CellLayout &layout, size_t columns, size_t rows, double viewWidth);

} // namespace tessik::window
