// SPDX-License-Identifier: MIT
#include "orientedphotos.h"

#include "testsupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessik::test {

namespace {

void put16be(QByteArray &out, quint32 value)
{
    out.append(char(value >> 8)).append(char(value));
}

void put32be(QByteArray &out, quint32 value)
{
    put16be(out, value >> 16);
    put16be(out, value & 0xFFFF);
}

quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// For each orientation, the stored corner shown at the top left, top right, bottom left and
// bottom right once the picture is the right way up, from the tag's definition: the first row
// and column of the stored picture belong at the named sides.
struct Shown
{
    Corner topLeft, topRight, bottomLeft, bottomRight;
};
constexpr Shown shownCorners[9] = {
    {},
    { TopLeft, TopRight, BottomLeft, BottomRight }, // 1 as stored
    { TopRight, TopLeft, BottomRight, BottomLeft }, // 2 mirrored
    { BottomRight, BottomLeft, TopRight, TopLeft }, // 3 turned 180
    { BottomLeft, BottomRight, TopLeft, TopRight }, // 4 flipped
    { TopLeft, BottomLeft, TopRight, BottomRight }, // 5 transposed
    { BottomLeft, TopLeft, BottomRight, TopRight }, // 6 turned 90 clockwise
    { BottomRight, TopRight, BottomLeft, TopLeft }, // 7 transverse
    { TopRight, BottomRight, TopLeft, BottomLeft }, // 8 turned 90 counter-clockwise
};

bool near(QRgb pixel, QColor colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 24 && std::abs(qGreen(pixel) - colour.green()) < 24
        && std::abs(qBlue(pixel) - colour.blue()) < 24;
}

// Checks the pixels a little inside each corner of `image` against the four shown corners.
void expectCorners(const QImage &image, const Shown &shown)
{
    const int r = image.width() - 3;
    const int b = image.height() - 3;
    const struct
    {
        const char *where;
        QPoint at;
        Corner expected;
    } corners[] = { { "top left", { 2, 2 }, shown.topLeft },
                    { "top right", { r, 2 }, shown.topRight },
                    { "bottom left", { 2, b }, shown.bottomLeft },
                    { "bottom right", { r, b }, shown.bottomRight } };
    for (const auto &c : corners) {
        const QRgb pixel = image.pixel(c.at);
        EXPECT_TRUE(near(pixel, cornerColour(c.expected)))
            << c.where << ": " << QColor(pixel).name().toStdString() << ", expected "
            << cornerColour(c.expected).name().toStdString();
    }
}

} // namespace

void expectCornersShown(const QImage &image, int orientation)
{
    ASSERT_TRUE(orientation >= 1 && orientation <= 8) << orientation;
    expectCorners(image, shownCorners[orientation]);
}

QColor cornerColour(Corner corner)
{
    switch (corner) {
    case TopLeft:
        return QColor(220, 30, 30);
    case TopRight:
        return QColor(30, 200, 30);
    case BottomLeft:
        return QColor(30, 30, 220);
    case BottomRight:
        return QColor(240, 240, 240);
    }
    return {};
}

QImage quarteredPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    const int w = width / 2;
    const int h = height / 2;
    painter.fillRect(0, 0, w, h, cornerColour(TopLeft));
    painter.fillRect(w, 0, w, h, cornerColour(TopRight));
    painter.fillRect(0, h, w, h, cornerColour(BottomLeft));
    painter.fillRect(w, h, w, h, cornerColour(BottomRight));
    return picture;
}

QByteArray exifOrientationBlock(int orientation, bool littleEndian)
{
    // The TIFF header, then the first directory at byte 8: one entry, the orientation (tag
    // 274, SHORT, one value, stored in the first two of its four bytes), and no next directory.
    QByteArray tiff;
    const auto u16 = [&tiff, littleEndian](quint32 v) { littleEndian ? put16(tiff, v) : put16be(tiff, v); };
    const auto u32 = [&tiff, littleEndian](quint32 v) { littleEndian ? put32(tiff, v) : put32be(tiff, v); };
    tiff.append(littleEndian ? "II" : "MM");
    u16(42);
    u32(8);
    u16(1);
    u16(274);
    u16(3);
    u32(1);
    u16(quint32(orientation));
    u16(0);
    u32(0);
    return tiff;
}

QByteArray jpegWithOrientation(const QImage &picture, int orientation)
{
    const QByteArray jpeg = encoded(picture, "jpeg", { .quality = 95 });
    const QByteArray exif = QByteArray("Exif\0\0", 6) + exifOrientationBlock(orientation);
    QByteArray segment("\xFF\xE1", 2);
    put16be(segment, quint32(exif.size() + 2));
    segment.append(exif);
    // Right after the start marker, where cameras put it.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray pngWithOrientation(const QImage &picture, int orientation)
{
    const QByteArray png = encoded(picture, "png");
    const QByteArray exif = exifOrientationBlock(orientation, true);
    QByteArray chunk;
    put32be(chunk, quint32(exif.size()));
    const QByteArray typed = QByteArray("eXIf") + exif;
    chunk.append(typed);
    put32be(chunk, crc32Of(typed));
    // Before the image data: the signature (8 bytes) and IHDR (25 bytes) come first.
    return png.left(33) + chunk + png.mid(33);
}

QByteArray webpWithOrientation(const QImage &picture, int orientation)
{
    const QByteArray bytes = encoded(picture, "webp", { .quality = 100 }); // lossless
    // RIFF, size, WEBP, then the one image chunk: wrapped in the extended layout, a VP8X
    // chunk first (flags: Exif present) and the EXIF chunk after the image.
    const QByteArray image = bytes.mid(12);
    QByteArray vp8x("VP8X", 4);
    put32(vp8x, 10);
    vp8x.append(char(0x08)).append(3, '\0');
    const quint32 w = quint32(picture.width() - 1);
    const quint32 h = quint32(picture.height() - 1);
    vp8x.append(char(w)).append(char(w >> 8)).append(char(w >> 16));
    vp8x.append(char(h)).append(char(h >> 8)).append(char(h >> 16));
    QByteArray exif("EXIF", 4);
    const QByteArray block = exifOrientationBlock(orientation, false);
    put32(exif, quint32(block.size()));
    exif.append(block);
    if (block.size() % 2 != 0)
        exif.append('\0');
    const QByteArray body = QByteArray("WEBP") + vp8x + image + exif;
    QByteArray riff("RIFF", 4);
    put32(riff, quint32(body.size()));
    return riff + body;
}

} // namespace tessik::test
