// SPDX-License-Identifier: MIT
#pragma once

// How the fuzz targets of the metafile players draw what was read: small, and at the natural
// size up to a bound, each onto white with a small drawing budget, so that each input stays
// quick.

#include <QImage>
#include <QPainter>
#include <QSize>

namespace tessik::fuzz {

// `picture` (a metafile player's picture) drawn at 17 x 13 pixels and at its natural size
// bounded to `largest`, onto white pictures of `format`.
template<typename Picture> void drawSmallAndNatural(const Picture &picture, QImage::Format format, QSize largest)
{
    for (const QSize target : { QSize(17, 13), picture.naturalSize().boundedTo(largest) }) {
        QImage image(target, format);
        image.fill(Qt::white);
        QPainter painter(&image);
        // A budget of 2^22 pixels written: about a second of the instrumented code.
        picture.draw(painter, target, double(1 << 22));
    }
}

} // namespace tessik::fuzz
