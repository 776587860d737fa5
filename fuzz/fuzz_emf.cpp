// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the enhanced metafile reader and draws what it accepts, small and at
// the natural size (bounded, and with a small drawing budget, so each input stays quick).

#include "emf/emfplayer.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tessik::decoding::EmfReadResult read = tessik::decoding::readEmf(bytes);
    if (!read.ok())
        return 0;
    const QSize natural = read.picture->naturalSize();
    for (const QSize target : { QSize(17, 13), natural.boundedTo(QSize(512, 512)) }) {
        QImage image(target, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // A budget of 2^22 pixels written: about a second of the instrumented code.
        read.picture->draw(painter, target, double(1 << 22));
    }
    return 0;
}
