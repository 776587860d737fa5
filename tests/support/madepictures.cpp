// SPDX-License-Identifier: MIT
#include "madepictures.h"

#include "bytebuilders.h"
#include "testsupport.h"
#include "wmfwriter.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

namespace tessik::test {

namespace {

// The program's folder of made pictures; `name` written by `make` unless it is there.
QString madeFile(const QString &name, const std::function<QByteArray()> &make)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (!QFileInfo::exists(path))
        writeFileContents(path, make());
    return path;
}

QRgb patternColour(int x, int y)
{
    return qRgb((x * 2) & 0xFF, (y * 4) & 0xFF, ((x / 8 + y / 8) % 2) ? 0xE0 : 0x30);
}

QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, patternColour(x, y));
    }
    return image;
}

// Bottom-up rows of 24-bit pixels, each padded to whole 4 bytes.
QByteArray pixels24(const QImage &image)
{
    QByteArray out;
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
        }
        out.resize((out.size() + 3) / 4 * 4, '\0');
    }
    return out;
}

QList<QRgb> sixteenColours()
{
    QList<QRgb> palette;
    for (int i = 0; i < 16; ++i)
        palette << qRgb(i * 17, 255 - i * 13, (i * 97) & 0xFF);
    return palette;
}

} // namespace

QImage smallImage()
{
    return patternImage(127, 64);
}

QString madeBitmap()
{
    return madeFile(QStringLiteral("small.bmp"), [] { return encoded(smallImage(), "BMP"); });
}

QString madePng()
{
    return madeFile(QStringLiteral("small.png"), [] { return encoded(smallImage(), "PNG"); });
}

QString madeJpeg()
{
    return madeFile(QStringLiteral("small.jpg"), [] { return encoded(smallImage(), "JPEG"); });
}

QString madeRunLengthBitmap()
{
    return madeFile(QStringLiteral("small-rle.bmp"), [] {
        const int width = 127, height = 64;
        QByteArray pixels;
        for (int y = height - 1; y >= 0; --y) {
            // Runs of up to 16 pixels of one palette index, then the end of the row.
            for (int x = 0; x < width;) {
                const int index = (x / 16 + y / 8) % 16;
                const int run = std::min(16 - x % 16, width - x);
                pixels.append(char(run));
                pixels.append(char(index));
                x += run;
            }
            pixels.append(bytes({ 0, 0 }));
        }
        pixels.append(bytes({ 0, 1 }));
        BitmapFields fields;
        fields.width = width;
        fields.height = height;
        fields.bitCount = 8;
        fields.compression = 1;
        fields.colorsUsed = 16;
        return bitmapFile(fields, sixteenColours(), pixels);
    });
}

QString madeDib()
{
    return madeFile(QStringLiteral("small.dib"), [] {
        BitmapFields fields;
        fields.width = 70;
        fields.height = 46;
        return dibHeader(fields) + pixels24(patternImage(70, 46));
    });
}

QString madeSquareBitmap()
{
    return madeFile(QStringLiteral("square.bmp"), [] { return encoded(patternImage(128, 128), "BMP"); });
}

QString madeLargeBitmap()
{
    return madeFile(QStringLiteral("large.bmp"), [] { return encoded(patternImage(435, 353), "BMP"); });
}

QString madeBadBitmap()
{
    return madeFile(QStringLiteral("badbitcount.bmp"), [] {
        BitmapFields fields;
        fields.width = 127;
        fields.height = 64;
        fields.bitCount = 30000;
        return bitmapFile(fields, {}, QByteArray(1024, '\0'));
    });
}

namespace {

// One image of an icon or cursor: a 32-bit bitmap of twice its height (the colours, then the
// mask), `side` pixels square; its corners transparent, a band half transparent.
QByteArray iconImage(int side)
{
    BitmapFields fields;
    fields.width = side;
    fields.height = side * 2;
    fields.bitCount = 32;
    QByteArray out = dibHeader(fields);
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x) {
            const bool corner = (x < 3 || x >= side - 3) && (y < 3 || y >= side - 3);
            const int alpha = corner ? 0 : (y < side / 4 ? 0x80 : 0xFF);
            const QRgb c = patternColour(x * 4, y * 4);
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            out.append(char(alpha));
        }
    }
    // The mask: 1 bit a pixel, rows padded to 4 bytes; set where the picture is transparent.
    const int maskRow = (side + 31) / 32 * 4;
    for (int y = side - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < side; ++x) {
            const bool corner = (x < 3 || x >= side - 3) && (y < 3 || y >= side - 3);
            if (corner)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out += row;
    }
    return out;
}

} // namespace

QString madeIcon()
{
    return madeFile(QStringLiteral("icon.ico"), [] { return iconFile({ { 16, 16, iconImage(16) } }, 1); });
}

QString madeCursor()
{
    return madeFile(QStringLiteral("cursor.cur"), [] { return iconFile({ { 32, 32, iconImage(32) } }, 2); });
}

QString madeTextMetafile()
{
    return madeFile(QStringLiteral("text.wmf"), [] {
        // 14031 x 9921 units at 1200 a inch: 1122 x 794 pixels.
        WmfWriter w;
        w.setWindowOrg(0, 0).setWindowExt(14031, 9921);
        w.createPen(0, 40, qRgb(0, 0, 0)).selectObject(0);
        w.createBrush(0, qRgb(255, 255, 200)).selectObject(1);
        w.rectangle(200, 200, 13831, 9721);
        w.createBrush(0, qRgb(200, 30, 30)).selectObject(2);
        w.ellipse(1000, 3000, 5000, 8000);
        w.createBrush(0, qRgb(30, 60, 200)).selectObject(3);
        w.polygon({ { 7000, 8500 }, { 13000, 8500 }, { 10000, 3500 } });
        w.createFont(900, "Sans", 700).selectObject(4);
        w.setTextColor(qRgb(0, 100, 0)).setBkMode(1);
        w.textOut(1000, 800, "Tessik draws metafile text");
        return w.placeable(0, 0, 14031, 9921, 1200);
    });
}

QString madePicture(const QString &name)
{
    for (QString (*make)() : { madeBitmap, madePng, madeJpeg, madeRunLengthBitmap, madeDib, madeSquareBitmap,
                               madeLargeBitmap, madeBadBitmap, madeIcon, madeCursor, madeTextMetafile }) {
        const QString path = make();
        if (QFileInfo(path).fileName() == name)
            return path;
    }
    throw std::invalid_argument("no made picture " + name.toStdString());
}

} // namespace tessik::test
