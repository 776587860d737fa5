// SPDX-License-Identifier: MIT
// Decoding files made byte by byte here, for what the real files do not cover: huge or empty
// sizes, truncation at each place, exact channel widening, run-length edge cases, icon image
// choice and masks, the formats left to Qt, and telling the kind from the content.

#include "bitmap/bitmapdecoder.h"
#include "bitmap/icondecoder.h"
#include "bytebuilders.h"
#include "decodingsupport.h"
#include "picturedecoder.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tessik::test;
using tessik::decoding::DecodedPicture;
using tessik::decoding::decodePicture;

namespace {

// Writes `content` to a file called `name` in a fresh folder and decodes it.
class CraftedFile : public ::testing::Test
{
protected:
    DecodedPicture decodeAs(const QString &name, const QByteArray &content)
    {
        m_path = m_dir.filePath(name);
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        return decodePicture(m_path);
    }

    // The start every message must have.
    QString messageStart() const
    {
        return QStringLiteral("Cannot read \"%1\": ").arg(QDir::toNativeSeparators(m_path));
    }

    QTemporaryDir m_dir;
    QString m_path;
};

std::string text(const QString &s)
{
    return s.toStdString();
}

// Sets the file size field of a bitmap file to its real size.
QByteArray withSizeField(QByteArray file)
{
    QByteArray size;
    put32(size, quint32(file.size()));
    return file.replace(2, 4, size);
}

QByteArray rows24(int width, int height, QRgb colour)
{
    QByteArray row;
    for (int x = 0; x < width; ++x)
        row += bytes({ qBlue(colour), qGreen(colour), qRed(colour) });
    row.resize((row.size() + 3) / 4 * 4, '\0');
    return row.repeated(height);
}

// ---------------------------------------------------------------------------------------------
// Sizes and limits

struct SizeCase
{
    const char *name;
    qint32 width;
    qint32 height;
    const char *fragment;
};

class RefusedSize : public CraftedFile, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(RefusedSize, IsRefusedBeforeAnyPixelIsRead)
{
    const SizeCase &c = GetParam();
    BitmapFields fields;
    fields.width = c.width;
    fields.height = c.height;
    // 118 bytes in all, whatever the header claims.
    const DecodedPicture decoded
        = decodeAs(QStringLiteral("claims.bmp"), bitmapFile(fields, {}, QByteArray(64, '\x7f')));
    EXPECT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.errorMessage().startsWith(messageStart())) << text(decoded.errorMessage());
    EXPECT_TRUE(decoded.errorMessage().contains(QLatin1String(c.fragment))) << text(decoded.errorMessage());
}

const SizeCase sizeCases[] = {
    { "WiderThanTheSideLimit", 32769, 1, "at most 32768 pixels a side and 268435456 pixels in all" },
    { "TallerThanTheSideLimit", 1, 40000, "at most 32768 pixels a side and 268435456 pixels in all" },
    { "MorePixelsThanTheLimit", 16385, 16384, "at most 32768 pixels a side and 268435456 pixels in all" },
    { "TopDownTallerThanTheLimit", 1, -40000, "at most 32768 pixels a side" },
    { "NegativeWidth", -5, 5, "negative width (-5)" },
    { "ZeroWidth", 0, 5, "no pixels" },
    { "ZeroHeight", 5, 0, "no pixels" },
    // Within the limits, but 1 GiB of pixels that a 118-byte file cannot hold: refused on
    // the file's length before a picture is allocated.
    { "LargestPictureInATinyFile", 16384, 16384, "truncated (pixel data ends after 0 of 16384 rows)" },
};

INSTANTIATE_TEST_SUITE_P(Crafted, RefusedSize, ::testing::ValuesIn(sizeCases),
                         [](const ::testing::TestParamInfo<SizeCase> &row) { return std::string(row.param.name); });

TEST_F(CraftedFile, PixelDataEndingEarlyIsReportedWithTheRowsThereAre)
{
    BitmapFields fields;
    fields.width = 4;
    fields.height = 40;
    const QByteArray whole = bitmapFile(fields, {}, rows24(4, 40, qRgb(1, 2, 3)));
    const DecodedPicture decoded = decodeAs(QStringLiteral("cut.bmp"), withSizeField(whole.left(54 + 12 * 12 + 5)));
    EXPECT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.errorMessage(),
              messageStart() + QStringLiteral("the file is truncated (pixel data ends after 12 of 40 rows)."));
}

TEST_F(CraftedFile, MissingPaddingAfterTheLastRowIsAccepted)
{
    BitmapFields fields;
    fields.width = 1;
    fields.height = 2;
    const QByteArray whole = bitmapFile(fields, {}, rows24(1, 2, qRgb(10, 20, 30)));
    const DecodedPicture decoded = decodeAs(QStringLiteral("short.bmp"), withSizeField(whole.left(whole.size() - 1)));
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(decoded.value().image.pixel(0, 1), qRgb(10, 20, 30));
}

TEST_F(CraftedFile, FileSizeFieldLargerThanTheFileIsIgnoredWhileThePixelsAreThere)
{
    BitmapFields fields;
    fields.width = 1;
    fields.height = 2;
    const QByteArray whole = bitmapFile(fields, {}, rows24(1, 2, qRgb(10, 20, 30)));
    // One byte of the last row's padding is missing, and the size field still counts it.
    const DecodedPicture decoded = decodeAs(QStringLiteral("short.bmp"), whole.left(whole.size() - 1));
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 1), qRgb(10, 20, 30));
}

TEST_F(CraftedFile, PaletteEndingEarlyIsRefused)
{
    BitmapFields fields;
    fields.bitCount = 8; // 256 colours, as colorsUsed is 0
    const QList<QRgb> palette(256, qRgb(9, 9, 9));
    const QByteArray file
        = withSizeField(bitmapFile(fields, palette, bytes({ 0, 0, 0, 0 })).left(14 + 40 + 10 * 4 + 2));
    const DecodedPicture decoded = decodeAs(QStringLiteral("palette.bmp"), file);
    EXPECT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.errorMessage().contains(QLatin1String("the palette ends after 10 of 256 colours")))
        << text(decoded.errorMessage());
}

TEST_F(CraftedFile, HeaderEndingEarlyIsRefused)
{
    const DecodedPicture decoded = decodeAs(QStringLiteral("header.bmp"), bitmapFile({}, {}, {}).left(30));
    EXPECT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.errorMessage().contains(QLatin1String("ends inside the bitmap header")))
        << text(decoded.errorMessage());
}

// ---------------------------------------------------------------------------------------------
// Pixel values

TEST_F(CraftedFile, PaletteIndexPastThePaletteIsOpaqueBlack)
{
    BitmapFields fields;
    fields.width = 3;
    fields.bitCount = 8;
    fields.colorsUsed = 2;
    const DecodedPicture decoded = decodeAs(
        QStringLiteral("index.bmp"), bitmapFile(fields, { qRgb(200, 0, 0), qRgb(0, 200, 0) }, bytes({ 0, 1, 7, 0 })));
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgb(200, 0, 0));
    EXPECT_EQ(decoded.value().image.pixel(1, 0), qRgb(0, 200, 0));
    EXPECT_EQ(decoded.value().image.pixel(2, 0), qRgb(0, 0, 0));
}

TEST_F(CraftedFile, MaskChannelsOfOddWidthsAreWidenedWithRounding)
{
    // red: 1 bit; green: 10 bits; blue: 5 bits; alpha: none.
    BitmapFields fields;
    fields.width = 2;
    fields.bitCount = 16;
    fields.compression = 3;
    fields.masks = { 0x0001, 0x07FE, 0xF800 };
    // pixel 0: red 1, green 512, blue 16; pixel 1: red 0, green 1023, blue 1
    const quint32 p0 = 1 | 512 << 1 | 16 << 11;
    const quint32 p1 = 0 | 1023 << 1 | 1 << 11;
    QByteArray pixels;
    put16(pixels, p0);
    put16(pixels, p1);
    const DecodedPicture decoded = decodeAs(QStringLiteral("masks.bmp"), bitmapFile(fields, {}, pixels));
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    // 512 * 255 / 1023 = 127.6; 16 * 255 / 31 = 131.6; 255 / 31 = 8.2
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgb(255, 128, 132));
    EXPECT_EQ(decoded.value().image.pixel(1, 0), qRgb(0, 255, 8));
}

TEST_F(CraftedFile, AlphaMaskInAVersion5HeaderGivesTransparency)
{
    BitmapFields fields;
    fields.width = 2;
    fields.bitCount = 32;
    fields.compression = 3;
    fields.headerSize = 124;
    fields.masks = { 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000 }; // stored R, G, B, A
    const DecodedPicture decoded
        = decodeAs(QStringLiteral("alpha.bmp"), bitmapFile(fields, {}, bytes({ 10, 20, 30, 128, 1, 2, 3, 0 })));
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgba(10, 20, 30, 128));
    EXPECT_EQ(qAlpha(decoded.value().image.pixel(1, 0)), 0);
}

TEST_F(CraftedFile, UnmaskedAlphaThatIsZeroEverywhereMeansOpaque)
{
    // 32-bit pixels without masks whose alpha byte only the V5 header's alpha mask names.
    BitmapFields fields;
    fields.width = 2;
    fields.bitCount = 32;
    fields.compression = 0;
    fields.headerSize = 124;
    fields.masks = { 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000 };
    const DecodedPicture decoded
        = decodeAs(QStringLiteral("noalpha.bmp"), bitmapFile(fields, {}, bytes({ 10, 20, 30, 0, 1, 2, 3, 0 })));
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgb(30, 20, 10));
    EXPECT_EQ(decoded.value().image.pixel(1, 0), qRgb(3, 2, 1));

    // With some alpha set, it is used.
    const DecodedPicture withAlpha
        = decodeAs(QStringLiteral("alpha.bmp"), bitmapFile(fields, {}, bytes({ 10, 20, 30, 0, 1, 2, 3, 64 })));
    ASSERT_TRUE(withAlpha.ok()) << text(withAlpha.errorMessage());
    EXPECT_EQ(qAlpha(withAlpha.value().image.pixel(0, 0)), 0);
    EXPECT_EQ(withAlpha.value().image.pixel(1, 0), qRgba(3, 2, 1, 64));
}

TEST_F(CraftedFile, PaddingByteOfPlain32BitPixelsIsIgnored)
{
    BitmapFields fields;
    fields.width = 2;
    fields.bitCount = 32;
    const DecodedPicture decoded
        = decodeAs(QStringLiteral("padding.bmp"), bitmapFile(fields, {}, bytes({ 10, 20, 30, 0, 1, 2, 3, 99 })));
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgb(30, 20, 10));
    EXPECT_EQ(decoded.value().image.pixel(1, 0), qRgb(3, 2, 1));
}

TEST_F(CraftedFile, MaskThatIsNotOneRunOfBitsIsRefused)
{
    BitmapFields fields;
    fields.bitCount = 16;
    fields.compression = 3;
    fields.masks = { 0x0505, 0x00F0, 0xF000 };
    const DecodedPicture decoded = decodeAs(QStringLiteral("gaps.bmp"), bitmapFile(fields, {}, bytes({ 0, 0, 0, 0 })));
    EXPECT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.errorMessage().contains(QLatin1String("0x00000505"))) << text(decoded.errorMessage());
}

TEST_F(CraftedFile, RowsAreBottomUpUnlessTheHeightIsNegative)
{
    BitmapFields fields;
    fields.width = 1;
    fields.height = 2;
    const QByteArray pixels = rows24(1, 1, qRgb(255, 0, 0)) + rows24(1, 1, qRgb(0, 0, 255));
    DecodedPicture decoded = decodeAs(QStringLiteral("up.bmp"), bitmapFile(fields, {}, pixels));
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgb(0, 0, 255));

    fields.height = -2;
    decoded = decodeAs(QStringLiteral("down.bmp"), bitmapFile(fields, {}, pixels));
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(decoded.value().image.pixel(0, 1), qRgb(0, 0, 255));
}

// ---------------------------------------------------------------------------------------------
// Run-length data

struct RunLengthCase
{
    const char *name;
    QByteArray data; // RLE8 codes for a 3 x 2 picture whose palette is {red, green}
    const char *fragment; // empty: decodes to `rows` (top row first, r/g/k for red/green/black)
    const char *rows;
};

const QRgb runPalette[] = { qRgb(255, 0, 0), qRgb(0, 255, 0) };

class RunLength : public CraftedFile, public ::testing::WithParamInterface<RunLengthCase>
{
};

TEST_P(RunLength, DecodesOrRefuses)
{
    const RunLengthCase &c = GetParam();
    BitmapFields fields;
    fields.width = 3;
    fields.height = 2;
    fields.bitCount = 8;
    fields.compression = 1;
    fields.colorsUsed = 2;
    // Named .rle on purpose: the kind comes from the content.
    const DecodedPicture decoded
        = decodeAs(QStringLiteral("runs.rle"), bitmapFile(fields, { runPalette[0], runPalette[1] }, c.data));
    if (*c.fragment) {
        EXPECT_FALSE(decoded.ok());
        EXPECT_TRUE(decoded.errorMessage().contains(QLatin1String(c.fragment))) << text(decoded.errorMessage());
        return;
    }
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    std::string got;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const QRgb p = decoded.value().image.pixel(x, y);
            got += p == runPalette[0] ? 'r' : p == runPalette[1] ? 'g' : p == qRgb(0, 0, 0) ? 'k' : '?';
        }
    }
    EXPECT_EQ(got, c.rows);
}

const RunLengthCase runLengthCases[] = {
    { "RunsAndLiterals", bytes({ 3, 0, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1 }), "", "grgrrr" },
    // The row's padding (to 4 bytes) may be written; it is dropped.
    { "RunIntoThePadding", bytes({ 4, 0, 0, 0, 0, 4, 1, 1, 1, 0, 0, 1 }), "", "gggrrr" },
    { "DeltaSkipsToBlack", bytes({ 1, 1, 0, 2, 1, 1, 1, 0, 0, 1 }), "", "kkrgkk" },
    { "EarlyEndLeavesBlack", bytes({ 2, 0, 0, 1 }), "", "kkkrrk" },
    { "RunPastThePadding", bytes({ 5, 0, 0, 1 }), "runs past the end of row 1", "" },
    { "LiteralPastThePadding", bytes({ 2, 0, 0, 3, 1, 1, 1, 0 }), "runs past the end of row 1", "" },
    { "DeltaPastTheEdge", bytes({ 0, 2, 5, 0, 0, 1 }), "past the edge", "" },
    { "RowsPastTheLast", bytes({ 0, 0, 0, 0, 1, 0, 0, 1 }), "past the last row", "" },
    { "NoEndMark", bytes({ 3, 0, 0, 0 }), "run-length data ends after 1 of 2 rows", "" },
    { "LiteralCutShort", bytes({ 0, 4, 1 }), "run-length data ends after 0 of 2 rows", "" },
};

INSTANTIATE_TEST_SUITE_P(Crafted, RunLength, ::testing::ValuesIn(runLengthCases),
                         [](const ::testing::TestParamInfo<RunLengthCase> &row) {
                             return std::string(row.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Icons and cursors

// A 2 x 2 icon image (40-byte header, doubled height) with 32-bit pixels and an AND mask.
QByteArray iconImage32(const std::vector<quint32> &argbBottomUp, quint8 maskRowBottom, quint8 maskRowTop,
                       BitmapFields fields = {})
{
    fields.width = 2;
    fields.height = 4;
    fields.bitCount = 32;
    QByteArray out = dibHeader(fields);
    for (quint32 v : argbBottomUp)
        put32(out, v);
    out += bytes({ maskRowBottom, 0, 0, 0, maskRowTop, 0, 0, 0 });
    return out;
}

// A 2 x 2 icon image with 1-bit pixels (palette black, white) and an AND mask.
QByteArray iconImage1(quint8 rowBottom, quint8 rowTop, quint8 maskRowBottom, quint8 maskRowTop)
{
    BitmapFields fields;
    fields.width = 2;
    fields.height = 4;
    fields.bitCount = 1;
    QByteArray out = dibHeader(fields, { qRgb(0, 0, 0), qRgb(255, 255, 255) });
    out += bytes({ rowBottom, 0, 0, 0, rowTop, 0, 0, 0, maskRowBottom, 0, 0, 0, maskRowTop, 0, 0, 0 });
    return out;
}

TEST_F(CraftedFile, IconAndMaskMakesPixelsTransparent)
{
    // top row: white, black; bottom row: black, white; the mask clears the top-left pixel.
    const QByteArray icon = iconFile({ { 2, 2, iconImage1(0x40, 0x80, 0x00, 0x80) } });
    const DecodedPicture decoded = decodeAs(QStringLiteral("mask.ico"), icon);
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    ASSERT_EQ(decoded.value().image.size(), QSize(2, 2));
    EXPECT_EQ(qAlpha(decoded.value().image.pixel(0, 0)), 0);
    EXPECT_EQ(decoded.value().image.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(decoded.value().image.pixel(0, 1), qRgb(0, 0, 0));
    EXPECT_EQ(decoded.value().image.pixel(1, 1), qRgb(255, 255, 255));
}

TEST_F(CraftedFile, IconAlphaChannelWinsOverTheMask)
{
    const QByteArray icon
        = iconFile({ { 2, 2, iconImage32({ 0x80102030, 0xFF405060, 0x00000000, 0xFF708090 }, 0xC0, 0xC0) } });
    const DecodedPicture decoded = decodeAs(QStringLiteral("alpha.ico"), icon);
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 1), qRgba(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(decoded.value().image.pixel(1, 1), qRgb(0x40, 0x50, 0x60));
    EXPECT_EQ(qAlpha(decoded.value().image.pixel(0, 0)), 0);
    EXPECT_EQ(decoded.value().image.pixel(1, 0), qRgb(0x70, 0x80, 0x90));
}

TEST_F(CraftedFile, IconWithoutAlphaUsesTheMask)
{
    const QByteArray icon
        = iconFile({ { 2, 2, iconImage32({ 0x00102030, 0x00405060, 0x00000000, 0x00708090 }, 0x40, 0x00) } });
    const DecodedPicture decoded = decodeAs(QStringLiteral("noalpha.ico"), icon);
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 1), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(qAlpha(decoded.value().image.pixel(1, 1)), 0);
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(decoded.value().image.pixel(1, 0), qRgb(0x70, 0x80, 0x90));
}

TEST_F(CraftedFile, IconWithAnEmptyAlphaMaskUsesTheAndMask)
{
    BitmapFields fields;
    fields.compression = 3;
    fields.headerSize = 56;
    fields.masks = { 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000 };
    const QByteArray icon
        = iconFile({ { 2, 2, iconImage32({ 0x00102030, 0x00405060, 0x00000000, 0x00708090 }, 0x40, 0x00, fields) } });
    const DecodedPicture decoded = decodeAs(QStringLiteral("masks.ico"), icon);
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 1), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(qAlpha(decoded.value().image.pixel(1, 1)), 0);
    EXPECT_EQ(decoded.value().image.pixel(1, 0), qRgb(0x70, 0x80, 0x90));
}

TEST_F(CraftedFile, IconTakesTheImageWithMostBitsAmongTheLargest)
{
    // Three 2 x 2 images (the directory says 1 x 1: the images' own headers count) and a 1-bit
    // one listed first.
    const QByteArray icon = iconFile({ { 1, 1, iconImage1(0xC0, 0xC0, 0, 0) },
                                       { 1, 1, iconImage32({ 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF }, 0, 0) },
                                       { 1, 1, iconImage1(0x00, 0x00, 0, 0) } });
    const DecodedPicture decoded = decodeAs(QStringLiteral("choice.ico"), icon);
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(CraftedFile, IconImageClaimingAnEnormousSizeIsPassedOver)
{
    // A PNG image whose header claims 4294967295 x 4261412863 pixels: comparing the images'
    // sizes must not overflow, and the good image is still found.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += bytes({ 0, 0, 0, 13 }) + QByteArray("IHDR")
        + bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 8, 6, 0, 0, 0 });
    png += QByteArray(8, '\0');
    const QByteArray icon = iconFile({ { 2, 2, iconImage1(0xC0, 0xC0, 0, 0) }, { 0, 0, png } });
    const DecodedPicture decoded = decodeAs(QStringLiteral("enormous.ico"), icon);
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.size(), QSize(2, 2));
}

TEST_F(CraftedFile, IconSkipsAnImageOutsideTheFile)
{
    QByteArray icon = iconFile({ { 2, 2, iconImage1(0xC0, 0xC0, 0, 0) }, { 2, 2, iconImage1(0, 0, 0, 0) } });
    // Point the first image's offset far past the end.
    icon[6 + 12 + 3] = char(0x70);
    const DecodedPicture decoded = decodeAs(QStringLiteral("outside.cur"), icon);
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgb(0, 0, 0));

    icon.truncate(icon.size() - 1); // now the second one ends past the file too
    const DecodedPicture none = decodeAs(QStringLiteral("outside.cur"), icon);
    EXPECT_FALSE(none.ok());
    EXPECT_TRUE(none.errorMessage().contains(QLatin1String("image 1 of 2 lies outside"))) << text(none.errorMessage());
}

TEST_F(CraftedFile, IconWithTooManyImagesIsRefused)
{
    QByteArray icon = bytes({ 0, 0, 1, 0 });
    put16(icon, tessik::decoding::maxIconImages + 1);
    icon += QByteArray(16 * (tessik::decoding::maxIconImages + 1), '\0');
    const DecodedPicture decoded = decodeAs(QStringLiteral("many.ico"), icon);
    EXPECT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.errorMessage().contains(QLatin1String("1025 images, more than the 1024")))
        << text(decoded.errorMessage());
}

TEST_F(CraftedFile, IconWithATruncatedDirectoryIsRefused)
{
    const DecodedPicture decoded = decodeAs(QStringLiteral("short.ico"), bytes({ 0, 0, 1, 0, 3, 0, 16, 16, 0, 0 }));
    EXPECT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.errorMessage().contains(QLatin1String("list of images ends early")))
        << text(decoded.errorMessage());
}

TEST_F(CraftedFile, IconMaskEndingEarlyIsRefusedWhenItIsNeeded)
{
    const QByteArray image = iconImage1(0, 0, 0, 0);
    const DecodedPicture decoded
        = decodeAs(QStringLiteral("nomask.ico"), iconFile({ { 2, 2, image.left(image.size() - 8) } }));
    EXPECT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.errorMessage().contains(QLatin1String("transparency mask ends after 0 of 2 rows")))
        << text(decoded.errorMessage());
}

// ---------------------------------------------------------------------------------------------
// Formats left to Qt, and the kind taken from the content

QImage testPattern()
{
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(40 * x, 80 * y, 200, x == 4 ? 0 : 255 - 30 * y));
    }
    return image;
}

TEST_F(CraftedFile, PngIsDecodedExactlyWhateverItsName)
{
    const QImage pattern = testPattern();
    for (const QString &name : { QStringLiteral("pattern.png"), QStringLiteral("pattern.bmp") }) {
        const DecodedPicture decoded = decodeAs(name, encoded(pattern, "png"));
        ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
        EXPECT_EQ(decoded.value().image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(decoded.value().image, pattern) << text(name);
    }
}

TEST_F(CraftedFile, JpegIsDecodedAtItsSize)
{
    QImage grey(16, 8, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    const DecodedPicture decoded = decodeAs(QStringLiteral("photo.dat"), encoded(grey, "jpeg"));
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(decoded.value().image.size(), QSize(16, 8));
    EXPECT_NEAR(qGreen(decoded.value().image.pixel(7, 3)), 128, 3);
    EXPECT_EQ(qAlpha(decoded.value().image.pixel(7, 3)), 255);
}

TEST_F(CraftedFile, GifGivesItsFirstFrame)
{
    // Two 1 x 1 frames over the colour table {red, blue}: index 0, then index 1.
    const QByteArray gif = QByteArray("GIF89a") + bytes({ 1, 0, 1, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255 })
        + bytes({ 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0 })
        + bytes({ 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0 }) + QByteArray(";");
    const DecodedPicture decoded = decodeAs(QStringLiteral("frames.gif"), gif);
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    ASSERT_EQ(decoded.value().image.size(), QSize(1, 1));
    EXPECT_EQ(decoded.value().image.pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(CraftedFile, DamagedPngIsRefused)
{
    const QByteArray png = encoded(testPattern(), "png");
    // Cut short: the chunk list itself says so, before libpng reads anything.
    const DecodedPicture cut = decodeAs(QStringLiteral("cut.png"), png.left(png.size() / 2));
    EXPECT_FALSE(cut.ok());
    EXPECT_TRUE(
        cut.errorMessage().startsWith(messageStart() + QStringLiteral("the file is truncated (the PNG chunk \"")))
        << text(cut.errorMessage());
    // Whole, but with compressed data that does not inflate: libpng's own verdict.
    QByteArray garbled = png;
    const qsizetype data = garbled.indexOf("IDAT") + 4;
    for (qsizetype i = data + 2; i < data + 12 && i < garbled.size() - 12; ++i)
        garbled[i] = char(0xFF);
    const DecodedPicture damaged = decodeAs(QStringLiteral("damaged.png"), garbled);
    EXPECT_FALSE(damaged.ok());
    EXPECT_TRUE(damaged.errorMessage().startsWith(messageStart() + QStringLiteral("the PNG data cannot be decoded")))
        << text(damaged.errorMessage());
}

TEST_F(CraftedFile, BitmapHoldingAPngIsDecoded)
{
    BitmapFields fields;
    fields.width = 5;
    fields.height = 3;
    fields.bitCount = 0;
    fields.compression = 5;
    fields.headerSize = 124;
    const QImage pattern = testPattern();
    const DecodedPicture decoded
        = decodeAs(QStringLiteral("inner.bmp"), bitmapFile(fields, {}, encoded(pattern, "png")));
    ASSERT_TRUE(decoded.ok()) << text(decoded.errorMessage());
    EXPECT_EQ(decoded.value().image, pattern);
}

struct KindCase
{
    const char *name;
    QByteArray content;
    const char *message; // the whole reason, after "Cannot read "...": "
};

class UnreadableKind : public CraftedFile, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(UnreadableKind, IsRefusedWithTheReason)
{
    const KindCase &c = GetParam();
    const DecodedPicture decoded = decodeAs(QStringLiteral("file.bmp"), c.content);
    EXPECT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.errorMessage(), messageStart() + QLatin1String(c.message));
}

const KindCase kindCases[] = {
    { "PlaceableMetafileWithoutItsHeader", bytes({ 0xD7, 0xCD, 0xC6, 0x9A }) + QByteArray(40, '\0'),
      "the Windows metafile's header is damaged (type 0, 0 words long; expected type 1 or 2, 9 words long)." },
    { "PlainMetafileWithAnEmptyRecord", bytes({ 1, 0, 9, 0, 0, 3 }) + QByteArray(30, '\0'),
      "record 1 at byte 18 of the Windows metafile is damaged (it claims to be 0 words long, less than its own "
      "header)." },
    { "Text", QByteArray("just some words, not a picture\n"),
      "it is not a picture Tessik can read (not a bitmap, Windows or enhanced metafile, icon, cursor, PNG, JPEG, GIF, "
      "WebP, TIFF, HEIF, AVIF, JPEG XL, TGA, netpbm, XPM, XBM or SVG file)." },
    { "Empty", QByteArray(), "the file is empty." },
    { "OS2Huffman",
      QByteArray("BM") + QByteArray(12, '\0') +
          [] {
              BitmapFields f;
              f.headerSize = 64;
              f.bitCount = 1;
              f.compression = 3;
              return dibHeader(f);
          }(),
      "it uses OS/2 Huffman 1D compression, which Tessik cannot read." },
    { "Cmyk",
      QByteArray("BM") + QByteArray(12, '\0') +
          [] {
              BitmapFields f;
              f.compression = 11;
              return dibHeader(f);
          }(),
      "it uses CMYK compression (11), which Tessik cannot read." },
};

INSTANTIATE_TEST_SUITE_P(Crafted, UnreadableKind, ::testing::ValuesIn(kindCases),
                         [](const ::testing::TestParamInfo<KindCase> &row) { return std::string(row.param.name); });

TEST(MissingFile, IsNamedInTheMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nothing here.bmp"));
    const DecodedPicture decoded = decodePicture(path);
    EXPECT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.errorMessage(),
              QStringLiteral("Cannot read \"%1\": the file does not exist.").arg(QDir::toNativeSeparators(path)));
}

// ---------------------------------------------------------------------------------------------
// The same picture stored three ways decodes the same.

TEST(SamePicture, HeaderlessDibMatchesTheBitmapFile)
{
    TESSIK_SKIP_WITHOUT_FIXTURES();
    const DecodedPicture bitmap = decodePicture(fixture(QStringLiteral("bmp/imagemagick-input.bmp24")));
    const DecodedPicture dib = decodePicture(fixture(QStringLiteral("bmp/imagemagick-input.dib")));
    ASSERT_TRUE(bitmap.ok()) << text(bitmap.errorMessage());
    ASSERT_TRUE(dib.ok()) << text(dib.errorMessage());
    EXPECT_EQ(dib.value().image.size(), QSize(70, 46));
    EXPECT_EQ(dib.value().image, bitmap.value().image);
}

// The mean difference of the colour channels of two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

TEST(SamePicture, RunLengthBitmapWithPaddedRowsMatchesTheUncompressedOne)
{
    TESSIK_SKIP_WITHOUT_FIXTURES();
    // ImageMagick's run-length rows carry two pixels of padding each, which are dropped. The
    // file has a 256-colour dithered palette, so it is close to the 24-bit one, not equal
    // (rows shifted by one pixel would be about 12 apart).
    const DecodedPicture bitmap = decodePicture(fixture(QStringLiteral("bmp/imagemagick-input.bmp24")));
    const DecodedPicture rle = decodePicture(fixture(QStringLiteral("bmp/imagemagick-input.bmp")));
    ASSERT_TRUE(bitmap.ok()) << text(bitmap.errorMessage());
    ASSERT_TRUE(rle.ok()) << text(rle.errorMessage());
    ASSERT_EQ(rle.value().image.size(), bitmap.value().image.size());
    EXPECT_LT(meanDifference(rle.value().image, bitmap.value().image), 5.0);
}

} // namespace
