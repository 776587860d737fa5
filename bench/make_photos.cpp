// SPDX-License-Identifier: MIT
// Writes the pictures bench/compare.sh and bench/decode-overlap.sh time, through Qt's own
// writers (and a run-length bitmap written here): make_photos FOLDER WIDTH HEIGHT.
//   photo.bmp, .jpg, .png, .webp  a photo-like picture: smooth waves of colour with noise on
//                                 top, so that almost every pixel starts a new colour run
//   flat.bmp                      clip art: four colours in large areas, a run-length 8-bit bitmap

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            const auto wave
                = [&](double a, double b, double c) { return 128 + 110 * std::sin(a * u * 6.28 + b * v * 6.28 + c); };
            const int noise = int(random.bounded(40)) - 20;
            const auto channel = [noise](double value) { return qBound(0, int(value) + noise, 255); };
            row[x] = qRgb(channel(wave(3, 1, 0)), channel(wave(1, 4, 2)), channel(wave(2, -3, 4)));
        }
    }
    return image;
}

// Four colours in large areas, as clip art is, stored as clip art usually is: an 8-bit bitmap
// with run-length rows, bottom row first.
QByteArray flatBitmap(int width, int height)
{
    const auto indexAt = [width, height](int x, int y) {
        if (y >= height * 29 / 30)
            return 3;
        if (x >= width / 20 && x <= width * 9 / 20 && y >= height / 15 && y <= height * 14 / 15)
            return 1;
        const double dx = x - width * 3 / 4.0;
        const double dy = y - height / 2.0;
        return dx * dx + dy * dy <= (height * 0.4) * (height * 0.4) ? 2 : 0;
    };
    QByteArray pixels;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width;) {
            const int index = indexAt(x, y);
            int run = 1;
            while (x + run < width && run < 255 && indexAt(x + run, y) == index)
                ++run;
            pixels.append(char(run)).append(char(index));
            x += run;
        }
        pixels.append('\0').append('\0');
    }
    pixels.append('\0').append('\1');
    const quint32 palette[4] = { 0xFFFFFF, 0x3060C0, 0xE04020, 0x000000 };
    QByteArray file;
    const auto u16 = [&file](quint32 v) { file.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
    const auto u32 = [&](quint32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const quint32 offset = 14 + 40 + 4 * 4;
    file.append("BM");
    u32(offset + quint32(pixels.size()));
    u32(0);
    u32(offset);
    u32(40);
    u32(quint32(width));
    u32(quint32(height));
    u16(1);
    u16(8);
    u32(1); // run-length, 8 bits a pixel
    u32(quint32(pixels.size()));
    u32(2835);
    u32(2835);
    u32(4);
    u32(4);
    for (const quint32 colour : palette)
        u32(colour);
    return file + pixels;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FOLDER WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const QImage picture = photo(width, height);
    bool ok = picture.convertToFormat(QImage::Format_RGB888).save(folder.filePath("photo.bmp"), "BMP")
        && picture.save(folder.filePath("photo.jpg"), "JPEG", 92) && picture.save(folder.filePath("photo.png"), "PNG")
        && picture.save(folder.filePath("photo.webp"), "WEBP", 90);
    QFile flat(folder.filePath("flat.bmp"));
    ok = ok && flat.open(QIODevice::WriteOnly) && flat.write(flatBitmap(width, height)) > 0;
    if (!ok) {
        std::fprintf(stderr, "%s: could not write the pictures\n", argv[0]);
        return 1;
    }
    return 0;
}
