// SPDX-License-Identifier: MIT
// TGA pictures of every kind, written here from a small picture and compared with it pixel by
// pixel: colour-mapped, true-colour and grey, uncompressed and run-length, from every corner;
// the alpha rules; files cut short; and ImageMagick's TGA files, when it is installed.

#include "picturedecoder.h"
#include "testsupport.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

constexpr int W = 5;
constexpr int H = 3;

// 15 pixels, top row first; the first four are one colour, running on from the first row into
// the second in stored order whichever corner the picture starts from.
QList<QRgb> sourcePixels(bool grey)
{
    QList<QRgb> pixels;
    for (int i = 0; i < W * H; ++i) {
        const int k = (i < 2 || i >= W * H - 2) ? 0 : i;
        const int alpha = k == 0 ? 255 : (k * 37) % 256;
        pixels.append(grey ? qRgba(k * 17, k * 17, k * 17, alpha) : qRgba(k * 16, 255 - k * 9, (k * 53) % 256, alpha));
    }
    return pixels;
}

// One pixel layout to write. depth is the size of a stored pixel, which for a mapped picture is
// its index; mapBits is then the size of a map entry. alphaBits goes into the header's descriptor
// byte and does not change the pixel bytes written.
struct Kind
{
    const char *name;
    int imageType; // 1, 2 or 3; run-length adds 8
    int depth;
    int mapBits; // colour-mapped only
    int alphaBits;
};

quint8 to5(int c)
{
    return quint8(c >> 3);
}
// Repeats the top bits in the low ones, so that 31 widens to 255 and not 248; 100 is stored as 12
// and comes back as 99.
int from5(int v)
{
    return v << 3 | v >> 2;
}

// Used for pixels and colour map entries alike. The 15 and 16-bit forms are little-endian words
// with red in the high bits: opaque (0, 255, 0) gives 0x83E0 at 16 bits, stored as E0 83, and
// 0x03E0 at 15 bits. The larger forms are stored blue first, with alpha last at 32 bits.
void appendColour(QByteArray &out, QRgb p, int bits)
{
    if (bits == 15 || bits == 16) {
        const int v
            = to5(qRed(p)) << 10 | to5(qGreen(p)) << 5 | to5(qBlue(p)) | (bits == 16 && qAlpha(p) >= 128 ? 0x8000 : 0);
        out.append(char(v & 0xFF)).append(char(v >> 8));
        return;
    }
    out.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
    if (bits == 32)
        out.append(char(qAlpha(p)));
}

// What a colour of `bits` bits keeps of `p`.
QRgb kept(QRgb p, int bits, int alphaBits)
{
    if (bits == 15 || bits == 16) {
        // The attribute bit is taken as stored, whether the header counts it or not.
        Q_UNUSED(alphaBits);
        const int a = bits == 15 || qAlpha(p) >= 128 ? 255 : 0;
        return qRgba(from5(to5(qRed(p))), from5(to5(qGreen(p))), from5(to5(qBlue(p))), a);
    }
    return bits == 24 ? (p | 0xFF000000u) : p;
}

struct Written
{
    QByteArray file;
    QList<QRgb> expected; // top row first
};

// A TGA file of the source pixels; `mapFirst` is the colour map's first index.
Written writeTga(const Kind &kind, bool runLength, bool topDown, bool rightToLeft, int mapFirst = 0)
{
    const bool grey = kind.imageType == 3;
    const bool mapped = kind.imageType == 1;
    const QList<QRgb> pixels = sourcePixels(grey);
    QList<QRgb> map;
    if (mapped) {
        // Entries are told apart by their full 32-bit value, before any loss of depth, so the map
        // has 12 entries at each map size.
        for (QRgb p : pixels) {
            if (!map.contains(p))
                map.append(p);
        }
    }
    // Multi-byte fields are little-endian. The high bytes of map length, width and height stay
    // zero, so each of these must stay below 256.
    QByteArray tga(18, '\0');
    tga[0] = 3; // an image ID, skipped
    tga[1] = char(mapped ? 1 : 0);
    tga[2] = char(kind.imageType + (runLength ? 8 : 0));
    if (mapped) {
        tga[3] = char(mapFirst & 0xFF);
        tga[4] = char(mapFirst >> 8);
        tga[5] = char(map.size());
        tga[7] = char(kind.mapBits);
    }
    tga[12] = char(W);
    tga[14] = char(H);
    tga[16] = char(kind.depth);
    tga[17] = char(kind.alphaBits | (rightToLeft ? 0x10 : 0) | (topDown ? 0x20 : 0));
    // Three bytes, matching the length in byte 0. The data after it therefore starts at offset 21,
    // a position the tests below compute with.
    tga.append("id!");
    for (QRgb p : map)
        appendColour(tga, p, kind.mapBits);

    const auto stored = [&](QRgb p) {
        QByteArray one;
        // Stored indices count from mapFirst: with 200 the 12 entries become 200 to 211. The sum
        // must not pass 255, as an index is one byte.
        if (mapped)
            one.append(char(map.indexOf(p) + mapFirst));
        else if (grey) {
            one.append(char(qRed(p)));
            if (kind.depth == 16)
                one.append(char(qAlpha(p)));
        } else
            appendColour(one, p, kind.depth);
        return one;
    };
    // Source pixels in the order the file stores them. Bottom-up and right to left, the first one
    // is pixel 14 and the last pixel 0.
    QList<QRgb> order;
    for (int row = 0; row < H; ++row) {
        const int y = topDown ? row : H - 1 - row;
        for (int col = 0; col < W; ++col)
            order.append(pixels[y * W + (rightToLeft ? W - 1 - col : col)]);
    }
    if (!runLength) {
        for (QRgb p : order)
            tga.append(stored(p));
    } else {
        // Runs of equal pixels as run packets, the rest as raw packets of up to three pixels;
        // packets run on across rows.
        for (qsizetype i = 0; i < order.size();) {
            qsizetype same = 1;
            while (i + same < order.size() && order[i + same] == order[i])
                ++same;
            if (same > 1) {
                // The low seven bits hold the count less one, and the pixel is stored once: a pair
                // gives 0x81. A run longer than 128 would not fit, but there are only 15 pixels.
                tga.append(char(0x80 | (same - 1))).append(stored(order[i]));
                i += same;
                continue;
            }
            // A raw packet takes its pixels without looking for a run among them. Top-down from
            // the left, the packets cover pixels 0-1 as a run, then 2-4, 5-7, 8-10, 11-13 and 14
            // raw, so the one with 8-10 crosses a row boundary.
            const qsizetype raw = qMin<qsizetype>(3, order.size() - i);
            tga.append(char(raw - 1));
            for (qsizetype k = 0; k < raw; ++k)
                tga.append(stored(order[i + k]));
            i += raw;
        }
    }
    Written written { tga, {} };
    for (QRgb p : pixels) {
        // 8-bit grey has no room for alpha and is expected opaque; 16-bit grey stores it in a
        // second byte and keeps it.
        QRgb e = grey ? (kind.depth == 16 ? p : (p | 0xFF000000u))
                      : kept(p, mapped ? kind.mapBits : kind.depth, kind.alphaBits);
        written.expected.append(e);
    }
    return written;
}

// ImageMagick's convert, or empty when what is installed under that name is not ImageMagick.
QString imageMagickConvert()
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        return {};
    QProcess process;
    process.start(convert, { QStringLiteral("-version") });
    // waitForFinished also returns false when the program cannot be started, so that case ends in
    // an empty path too.
    if (!process.waitForFinished(10000) || !process.readAllStandardOutput().contains("ImageMagick"))
        return {};
    return convert;
}

// The default name says nothing of the format; tests that depend on the .tga extension pass their
// own.
DecodedPicture decodeBytes(const QByteArray &bytes, const QString &name = QStringLiteral("picture.bin"))
{
    return decodePictureBytes(bytes, name);
}

// Index i stands for column i % W of row i / W, so pixel 7 is x = 2, y = 1. The early ASSERTs end
// this call alone, and the test goes on with its next picture.
void expectPixels(const DecodedPicture &picture, const QList<QRgb> &expected, const std::string &what)
{
    ASSERT_TRUE(picture.ok()) << what << ": " << picture.errorMessage().toStdString();
    ASSERT_EQ(picture.value().image.size(), QSize(W, H)) << what;
    for (int i = 0; i < W * H; ++i)
        EXPECT_EQ(picture.value().image.pixel(i % W, i / W), expected[i]) << what << ", pixel " << i;
}

TEST(TgaReading, EveryKindFromEveryCornerMatchesItsPicture)
{
    const Kind kinds[] = {
        { "mapped 8 into 15", 1, 8, 15, 0 },   { "mapped 8 into 16", 1, 8, 16, 1 }, { "mapped 8 into 24", 1, 8, 24, 0 },
        { "mapped 8 into 32", 1, 8, 32, 8 },   { "true-colour 15", 2, 15, 0, 0 },   { "true-colour 16", 2, 16, 0, 1 },
        { "true-colour 24", 2, 24, 0, 0 },     { "true-colour 32", 2, 32, 0, 8 },   { "grey 8", 3, 8, 0, 0 },
        { "grey 16 with alpha", 3, 16, 0, 8 },
    };
    for (const Kind &kind : kinds) {
        for (const bool runLength : { false, true }) {
            // Bit 0 of the corner selects top-down and bit 1 right to left, giving 80 files in
            // all. Mapped pictures also start their map at index 200 in the last corner, so the
            // offset must be subtracted on reading.
            for (int corner = 0; corner < 4; ++corner) {
                const bool topDown = corner & 1;
                const bool rightToLeft = corner & 2;
                const int mapFirst = kind.imageType == 1 && corner == 3 ? 200 : 0;
                const Written tga = writeTga(kind, runLength, topDown, rightToLeft, mapFirst);
                const std::string what = std::string(kind.name) + (runLength ? ", run-length" : "")
                    + (topDown ? ", top-down" : ", bottom-up") + (rightToLeft ? ", right to left" : "");
                expectPixels(decodeBytes(tga.file), tga.expected, what);
            }
        }
    }
}

// Works on its own copy of the file and appends a 495-byte extension area, then the 26-byte
// footer: two 4-byte offsets and an 18-byte signature with its closing zero. The first offset is
// the file's size before the append; the second, for the developer directory, is zero. The
// attributes type is the last byte of the area.
QByteArray withExtension(QByteArray tga, int attributesType)
{
    const qsizetype extension = tga.size();
    QByteArray area(495, '\0');
    area[0] = char(495 & 0xFF);
    area[1] = char(495 >> 8);
    area[494] = char(attributesType);
    tga.append(area);
    const quint32 offset = quint32(extension);
    tga.append(char(offset & 0xFF))
        .append(char(offset >> 8 & 0xFF))
        .append(char(offset >> 16 & 0xFF))
        .append(char(offset >> 24));
    tga.append(4, '\0').append("TRUEVISION-XFILE.", 17).append('\0');
    return tga;
}

TEST(TgaReading, AlphaFollowsTheExtensionAreaOrElseTheStoredBytes)
{
    const Kind argb { "true-colour 32", 2, 32, 0, 8 };
    // Uncompressed, top-down and left to right, so the blue, green, red and alpha bytes of pixel i
    // start at 21 + 4 * i. The edits below rely on this layout.
    const Written tga = writeTga(argb, false, true, false);
    QList<QRgb> opaque;
    for (QRgb p : tga.expected)
        opaque.append(p | 0xFF000000u);

    expectPixels(decodeBytes(withExtension(tga.file, 3)), tga.expected, "attributes type 3: alpha");
    expectPixels(decodeBytes(withExtension(tga.file, 0)), opaque, "attributes type 0: no alpha");
    expectPixels(decodeBytes(withExtension(tga.file, 2)), opaque, "attributes type 2: undefined, kept");

    // Premultiplied alpha is undone.
    QByteArray premultiplied = tga.file;
    // Wraps the expected list without copying it, so the list has to outlive the image. Rows of 20
    // bytes are already 4-byte aligned and need no padding.
    const QImage straight(reinterpret_cast<const uchar *>(tga.expected.constData()), W, H, QImage::Format_ARGB32);
    const QImage pre = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < W * H; ++i) {
        const QRgb raw = reinterpret_cast<const QRgb *>(pre.constScanLine(i / W))[i % W];
        const qsizetype at = 18 + 3 + qsizetype(i) * 4;
        // Just the colour bytes are replaced, as premultiplying leaves alpha unchanged.
        premultiplied[at] = char(qBlue(raw));
        premultiplied[at + 1] = char(qGreen(raw));
        premultiplied[at + 2] = char(qRed(raw));
    }
    const DecodedPicture undone = decodeBytes(withExtension(premultiplied, 4));
    ASSERT_TRUE(undone.ok()) << undone.errorMessage().toStdString();
    // Compared with Qt's own round trip and not with the source colours, because small alphas lose
    // precision: with alpha 3, red 112 is stored as 1 and comes back as 85.
    for (int i = 0; i < W * H; ++i)
        EXPECT_EQ(undone.value().image.pixel(i % W, i / W),
                  pre.convertToFormat(QImage::Format_ARGB32).pixel(i % W, i / W))
            << "premultiplied, pixel " << i;

    // Without an extension area: an alpha of zero everywhere is opaque when the header claims
    // no alpha bits, and as stored when it claims them.
    QByteArray zeroAlpha = tga.file;
    for (int i = 0; i < W * H; ++i)
        zeroAlpha[18 + 3 + i * 4 + 3] = 0;
    QList<QRgb> transparent;
    for (QRgb p : tga.expected)
        transparent.append(p & 0x00FFFFFFu);
    expectPixels(decodeBytes(zeroAlpha), transparent, "alpha bits 8, alpha zero");
    // Clears the alpha count but keeps the top-down bit, without which the picture would be read
    // upside down.
    zeroAlpha[17] = char(0x20);
    expectPixels(decodeBytes(zeroAlpha), opaque, "no alpha bits, alpha zero");
    // A header without alpha bits over a stored alpha that is not all zero: as stored.
    QByteArray unclaimed = tga.file;
    unclaimed[17] = char(0x20);
    expectPixels(decodeBytes(unclaimed), tga.expected, "no alpha bits, alpha stored");
}

TEST(TgaReading, DamagedFilesAreRefusedSayingWhy)
{
    const Kind rgb { "true-colour 24", 2, 24, 0, 0 };
    const Written plain = writeTga(rgb, false, false, false);
    const Written packed = writeTga(rgb, true, false, false);
    const Written mapped = writeTga({ "mapped", 1, 8, 24, 0 }, false, false, false);
    QByteArray badIndex = mapped.file;
    // The final byte is the last stored pixel's index; the map covers 0 to 11.
    badIndex[badIndex.size() - 1] = char(250);
    QByteArray bigPacket = packed.file;
    bigPacket.append(char(0xFF)).append(3, '\x7F'); // a run past the last pixel is ignored
    QByteArray huge = plain.file;
    huge[12] = huge[13] = huge[14] = huge[15] = char(0xFF);
    // Where each cut falls: 16 bytes off the 45 of pixel data leave 29, one full row of 15. The
    // last run-length packet is a single raw pixel of 4 bytes, so its loss leaves 14 pixels, two
    // full rows and part of a third. The map keeps 10 of its 12 entries. Names ending in .tga
    // matter where the expected message mentions the name.
    const struct
    {
        const char *what;
        QByteArray bytes;
        const char *name;
        const char *reason; // null: read
    } cases[] = {
        { "pixels cut short", plain.file.chopped(16), "a.tga",
          "the file is truncated (pixel data ends after 1 of 3 rows)" },
        { "run-length data cut short", packed.file.chopped(4), "a.tga",
          "the file is truncated (the run-length data ends after 2 of 3 rows)" },
        { "colour map cut short", mapped.file.first(18 + 3 + 10 * 3), "a.tga",
          "the file is truncated (the colour map ends after 10 of" },
        { "header cut short", plain.file.first(10), "a.tga",
          "it is named as a TGA picture, but the file is truncated" },
        { "index outside the map", badIndex, "a.bin", "a pixel's colour index 250 is outside the TGA colour map" },
        { "larger than the limits", huge, "a.bin", "65535 x 65535 pixels, more than Tessik reads" },
        { "a text file named .tga", QByteArray("hello, world: a line of text that is not a picture\n"), "a.tga",
          "it is named as a TGA picture, but its TGA" },
        { "a packet past the last pixel", bigPacket, "a.tga", nullptr },
    };
    for (const auto &c : cases) {
        const DecodedPicture picture = decodeBytes(c.bytes, QString::fromLatin1(c.name));
        // No reason means the file must still be read, with the same pixels as without the added
        // packet.
        if (c.reason == nullptr) {
            expectPixels(picture, packed.expected, c.what);
            continue;
        }
        EXPECT_FALSE(picture.ok()) << c.what;
        EXPECT_TRUE(picture.errorMessage().contains(QLatin1String(c.reason)))
            << c.what << ": " << picture.errorMessage().toStdString();
    }
}

// ImageMagick's TGA files, uncompressed and run-length, of a PNG: the same pixels as the PNG.
TEST(TgaReading, ImageMagickFilesMatchThePngTheyWereMadeFrom)
{
    const QString convert = imageMagickConvert();
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    // Alpha runs from 76 to 238 after four opaque columns, so no pixel is fully transparent and
    // each colour has to survive the conversion.
    QImage source(23, 17, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgba(x * 11, y * 15, (x * y) % 256, x < 4 ? 255 : 40 + x * 9));
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(source.save(png));
    for (const QString &compression : { QStringLiteral("None"), QStringLiteral("RLE") }) {
        const QString tga = dir.filePath(QStringLiteral("logo-%1.tga").arg(compression));
        QProcess process;
        process.start(convert, { png, QStringLiteral("-compress"), compression, tga });
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const DecodedPicture picture = decodePicture(tga);
        ASSERT_TRUE(picture.ok()) << picture.errorMessage().toStdString();
        ASSERT_EQ(picture.value().image.size(), source.size());
        // ASSERT stops at the first wrong pixel, so a bad file does not report all 391.
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                ASSERT_EQ(picture.value().image.pixel(x, y), source.pixel(x, y))
                    << compression.toStdString() << " " << x << "," << y;
    }
}

} // namespace
