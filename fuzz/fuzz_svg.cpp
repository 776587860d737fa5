// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the SVG and SVGZ reader, then draws what it accepts at a small size
// (the size a page at a low scale would ask for) through the aliased paint device.

#include "svgpicture.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tessik::platform::SvgReadResult read = tessik::platform::readSvg(bytes);
    if (read.ok() != read.reason.isEmpty())
        __builtin_trap();
    if (!read.ok())
        return 0;
    const QSize natural = read.picture->naturalSize();
    if (natural.isEmpty() || natural.width() > tessik::platform::maxVectorNaturalSide
        || natural.height() > tessik::platform::maxVectorNaturalSide)
        __builtin_trap();
    const QSize small = natural.boundedTo(QSize(48, 48));
    QImage image(small, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    read.picture->draw(painter, small);
    return 0;
}
