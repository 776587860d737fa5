// SPDX-License-Identifier: MIT
#pragma once

// Vector pictures (metafiles, SVG) drawn for the drawing tests to look at.

#include "picturedecoder.h"

#include <QImage>
#include <QPainter>
#include <QSize>

namespace tessik::test {

struct DrawnPicture
{
    QImage image;
    decoding::DrawReport report;
};

// `picture` drawn at `size` onto white, as a page's canvas is, and the report of the drawing.
inline DrawnPicture drawnOnWhite(const decoding::VectorPicture &picture, QSize size)
{
    DrawnPicture drawn { QImage(size, QImage::Format_RGB32), {} };
    drawn.image.fill(Qt::white);
    QPainter painter(&drawn.image);
    drawn.report = picture.draw(painter, size);
    return drawn;
}

// The colour at `x`, `y`, with the padding byte of a 32-bit pixel read as opaque.
inline QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

} // namespace tessik::test
