// SPDX-License-Identifier: MIT
// Draws a metafile (Windows or enhanced) or an SVG as Tessik decodes it, onto white at its natural size
// or at a width given, and writes it as a PNG: for looking at a picture beside another
// renderer's opinion of it.
//
//   tessik-emf-render <picture> <out.png> [width]

#include "picturedecoder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tessik-emf-render <picture> <out.png> [width]\n");
        return 2;
    }
    const tessik::decoding::DecodedPicture decoded = tessik::decoding::decodePicture(QString::fromLocal8Bit(argv[1]));
    if (!decoded.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(decoded.failure().message()));
        return 1;
    }
    const tessik::decoding::Picture &picture = decoded.value();
    QImage image = picture.image;
    if (picture.vector) {
        QSize size = picture.vector->naturalSize();
        if (argc > 3)
            size = QSize(atoi(argv[3]), std::max(1, atoi(argv[3]) * size.height() / std::max(1, size.width())));
        image = QImage(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const tessik::decoding::DrawReport report = picture.vector->draw(painter, size);
        std::printf("%d x %d: %lld records played, %lld skipped%s%s\n", size.width(), size.height(),
                    static_cast<long long>(report.played), static_cast<long long>(report.skipped),
                    report.stopped.isEmpty() ? "" : "; ", qPrintable(report.stopped));
    }
    return image.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
