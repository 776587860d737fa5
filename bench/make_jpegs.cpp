// SPDX-License-Identifier: MIT
// Writes COUNT small photo-like JPEGs (smooth colour gradients with a little noise) into a
// folder, for bench/batch-replace.sh: make_jpegs FOLDER COUNT [WIDTH HEIGHT].

#include <QDir>
#include <QImage>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

// Paints numbered pictures one after another into a single reused image and saves them as p0.jpg,
// p1.jpg and so on. The seed is fixed, so the same arguments give the same pixels. The folder must
// already exist, and the first failed save ends the run, leaving the earlier pictures in place.
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER COUNT [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int count = std::atoi(argv[2]);
    const int width = argc > 4 ? std::atoi(argv[3]) : 160;
    const int height = argc > 4 ? std::atoi(argv[4]) : 120;
    QRandomGenerator random(7);
    QImage image(width, height, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        const int shift = i * 37;
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int noise = random.bounded(24);
                // The mask wraps instead of clamping: at width 160, column 159 gives 253, and with
                // shift 37 and noise 10 the sum 300 becomes 44.
                row[x] = qRgb((x * 255 / width + shift + noise) & 255, (y * 255 / height + noise) & 255,
                              ((x + y) * 2 + shift / 3) & 255);
            }
        }
        if (!image.save(folder.filePath(QStringLiteral("p%1.jpg").arg(i)), "JPEG", 90)) {
            std::fprintf(stderr, "%s: could not write picture %d\n", argv[0], i);
            return 1;
        }
    }
    return 0;
}
