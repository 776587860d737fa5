// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the SVG and SVGZ reader the way a picture file reaches it: each input
// is written to a file and decoded from there (decodePicture), so the whole way is fuzzed, the
// reference filter and the pictures embedded as data: URLs (decoded by our own decoders,
// nested SVG left out) included. What it accepts is then drawn by librsvg, in bands within the
// time budget, at a small size (what a page at a low scale asks for).

#include "decodingsupport.h"
#include "picturedecoder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tessik-fuzz-svg-XXXXXX"));
    static const QString path = folder.filePath(QStringLiteral("input.svg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            __builtin_trap();
    }
    const tessik::decoding::DecodedPicture decoded = tessik::decoding::decodePicture(path);
    if (!decoded.ok()) {
        if (decoded.failure().message().isEmpty())
            __builtin_trap();
        return 0;
    }
    // Only what the SVG reader takes is drawn here; other kinds have their own targets.
    const std::shared_ptr<const tessik::decoding::VectorPicture> &vector = decoded.value().vector;
    if (!vector)
        return 0;
    const QSize natural = vector->naturalSize();
    if (natural.isEmpty() || natural.width() > tessik::decoding::maxVectorNaturalSide
        || natural.height() > tessik::decoding::maxVectorNaturalSide)
        __builtin_trap();
    const QSize small = natural.boundedTo(QSize(48, 48));
    QImage image(small, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const tessik::decoding::DrawReport report = vector->draw(painter, small);
    if (report.partial() == tessik::decoding::partialDrawingNote(QStringLiteral("x"), report).isEmpty())
        __builtin_trap();
    return 0;
}
