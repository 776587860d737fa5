// SPDX-License-Identifier: MIT
// GIF through our reader on giflib: the first frame of the seeds and of GIFs written here
// (interlaced, local tables, transparency, images off their screen's corner or past its
// edges) gives Qt's GIF reader's pixels; files cut short, damaged or over the limits are
// refused with a reason.

#include "picturedecoder.h"
#include "raster/gifdecoder.h"
#include "testcolours.h"
#include "testsupport.h"

#include <QImage>

#include <vector>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

// What gifFile() writes: one image (or none), with the fields a GIF file's reader must follow.
struct GifPicture
{
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<QRgb> global {}; // none when empty
    int background = 0;
    int transparent = -1; // a graphic control extension naming this index, when 0 or more
    bool image = true;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<QRgb> local {}; // none when empty
    bool interlaced = false;
    std::vector<quint8> indices {}; // width x height, rows top to bottom
    qsizetype pixelsWritten = -1; // fewer than all: the image data ends early
    int codeSize = 8;
};

// A colour table's size field: the table holds 2 << field entries (padded with black).
int tableField(const std::vector<QRgb> &table)
{
    int field = 0;
    while ((2 << field) < int(table.size()))
        ++field;
    return field;
}

void putTable(QByteArray &gif, const std::vector<QRgb> &table)
{
    for (int i = 0; i < (2 << tableField(table)); ++i) {
        const QRgb c = i < int(table.size()) ? table[size_t(i)] : 0;
        gif.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
}

// LZW data whose codes never grow wider than the first: a clear code every 200 pixels
// keeps the table small, each pixel its own code.
QByteArray lzwData(const std::vector<quint8> &pixels, int codeSize)
{
    const int clear = 1 << codeSize;
    const int bitsPerCode = codeSize + 1;
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += bitsPerCode;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % 200 == 0)
            put(clear);
        put(pixels[i]);
    }
    put(clear + 1);
    if (count > 0)
        codes.append(char(bits & 0xFF));
    QByteArray blocks;
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        blocks.append(char(block.size())).append(block);
    }
    return blocks.append('\0');
}

QByteArray gifFile(const GifPicture &p)
{
    QByteArray gif("GIF89a");
    put16(gif, quint32(p.screenWidth));
    put16(gif, quint32(p.screenHeight));
    gif.append(char(p.global.empty() ? 0 : 0xF0 | tableField(p.global))).append(char(p.background)).append('\0');
    if (!p.global.empty())
        putTable(gif, p.global);
    if (p.transparent >= 0)
        gif.append("\x21\xF9\x04\x01\0\0", 6).append(char(p.transparent)).append('\0');
    if (p.image) {
        gif.append(',');
        put16(gif, quint32(p.left));
        put16(gif, quint32(p.top));
        put16(gif, quint32(p.width));
        put16(gif, quint32(p.height));
        gif.append(char((p.local.empty() ? 0 : 0x80 | tableField(p.local)) | (p.interlaced ? 0x40 : 0)));
        if (!p.local.empty())
            putTable(gif, p.local);
        // Rows in the order they are stored.
        std::vector<int> rows;
        if (p.interlaced) {
            for (const auto &[start, step] : { std::pair { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } })
                for (int y = start; y < p.height; y += step)
                    rows.push_back(y);
        } else {
            for (int y = 0; y < p.height; ++y)
                rows.push_back(y);
        }
        std::vector<quint8> stored;
        if (p.indices.size() == size_t(p.width) * size_t(p.height)) {
            for (const int y : rows)
                stored.insert(stored.end(), p.indices.begin() + qsizetype(y) * p.width,
                              p.indices.begin() + qsizetype(y + 1) * p.width);
        }
        if (p.pixelsWritten >= 0)
            stored.resize(size_t(p.pixelsWritten));
        gif.append(char(p.codeSize)).append(lzwData(stored, p.codeSize));
    }
    return gif.append(';');
}

constexpr QRgb transparent = 0; // only its alpha is compared

const std::vector<QRgb> fourColours = { red, green, blue, white };

// Indices 0, 1, 2, ... along the rows, modulo `modulo`.
std::vector<quint8> counting(int count, int modulo)
{
    std::vector<quint8> indices;
    for (int i = 0; i < count; ++i)
        indices.push_back(quint8(i % modulo));
    return indices;
}

// Equal pixels; a transparent pixel may carry any colour.
bool samePixel(QRgb a, QRgb b)
{
    return (qAlpha(a) == 0 && qAlpha(b) == 0) || a == b;
}

// Our reader gives Qt's reader's pixels for the first frame.
void expectQtsPixels(const QByteArray &bytes, const std::string &name)
{
    const QImage qt = QImage::fromData(bytes, "gif").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(qt.isNull()) << name;
    const DecodeOutcome ours = decodeGifFirstFrame(bytes);
    ASSERT_TRUE(ours.ok()) << name << ": " << ours.errorMessage().toStdString();
    EXPECT_EQ(ours.value().image.format(), QImage::Format_ARGB32) << name;
    ASSERT_EQ(ours.value().image.size(), qt.size()) << name;
    for (int y = 0; y < qt.height(); ++y) {
        for (int x = 0; x < qt.width(); ++x) {
            ASSERT_PRED2(samePixel, ours.value().image.pixel(x, y), qt.pixel(x, y)) << name << " at " << x << "," << y;
        }
    }
}

TEST(GifFiles, OurReaderAgreesWithQtsOnTheFirstFrame)
{
    const QStringList files = { QStringLiteral(TESSIK_SOURCE_DIR "/fuzz/seeds/page/animated.gif"),
                                QStringLiteral(TESSIK_SOURCE_DIR "/fuzz/seeds/page/small.gif"),
                                QStringLiteral(TESSIK_SOURCE_DIR "/fuzz/seeds/qtformats/uniform.gif") };
    for (const QString &file : files) {
        const QByteArray bytes = fileContents(file);
        ASSERT_FALSE(bytes.isEmpty()) << file.toStdString();
        expectQtsPixels(bytes, file.toStdString());
        // Cut inside the first picture (the animation's later frames would not be missed).
        if (!file.contains(QLatin1String("animated"))) {
            const DecodeOutcome cut = decodeGifFirstFrame(bytes.first(bytes.size() / 2));
            ASSERT_FALSE(cut.ok()) << file.toStdString();
            EXPECT_TRUE(cut.failure().reason().contains(QLatin1String("truncated"))) << file.toStdString();
        }
    }
}

struct PixelCheck
{
    int x;
    int y;
    QRgb colour;
};

struct DrawnCase
{
    const char *name;
    GifPicture gif;
    QSize size;
    std::vector<PixelCheck> pixels;
};

std::vector<DrawnCase> drawnCases()
{
    std::vector<DrawnCase> cases;
    {
        GifPicture p { .screenWidth = 3, .screenHeight = 11, .global = fourColours, .width = 3, .height = 11 };
        p.interlaced = true;
        for (int y = 0; y < 11; ++y)
            p.indices.insert(p.indices.end(), 3, quint8(y % 4));
        cases.push_back(
            { "interlaced", p, { 3, 11 }, { { 0, 0, red }, { 1, 5, green }, { 2, 10, blue }, { 0, 7, white } } });
    }
    {
        GifPicture p { .screenWidth = 2, .screenHeight = 2, .global = { red, green }, .width = 2, .height = 2 };
        p.local = { blue, white };
        p.indices = { 0, 1, 1, 0 };
        cases.push_back({ "a local colour table", p, { 2, 2 }, { { 0, 0, blue }, { 1, 0, white }, { 1, 1, blue } } });
    }
    {
        GifPicture p { .screenWidth = 4, .screenHeight = 1, .global = fourColours, .transparent = 2, .width = 4 };
        p.height = 1;
        p.indices = { 0, 1, 2, 3 };
        cases.push_back(
            { "a transparent colour", p, { 4, 1 }, { { 1, 0, green }, { 2, 0, transparent }, { 3, 0, white } } });
    }
    {
        GifPicture p { .screenWidth = 6, .screenHeight = 5, .global = fourColours, .background = 2 };
        p.left = 3;
        p.top = 2;
        p.width = 2;
        p.height = 2;
        p.indices = { 0, 1, 3, 0 };
        cases.push_back({ "an image off the corner, on the background colour",
                          p,
                          { 6, 5 },
                          { { 0, 0, blue }, { 3, 2, red }, { 4, 2, green }, { 3, 3, white }, { 5, 4, blue } } });
        p.transparent = 1;
        cases.push_back({ "an image off the corner, with a transparent colour",
                          p,
                          { 6, 5 },
                          { { 0, 0, transparent }, { 3, 2, red }, { 4, 2, transparent }, { 5, 4, transparent } } });
    }
    {
        // 5 x 4 at (2, 1) on a 4 x 3 screen: only its top left 2 x 2 pixels show.
        GifPicture p { .screenWidth = 4, .screenHeight = 3, .global = fourColours, .background = 3 };
        p.left = 2;
        p.top = 1;
        p.width = 5;
        p.height = 4;
        p.indices = counting(20, 3);
        cases.push_back({ "an image past its screen's edges",
                          p,
                          { 4, 3 },
                          { { 0, 0, white }, { 2, 1, red }, { 3, 1, green }, { 2, 2, blue }, { 3, 2, red } } });
        p.left = 10;
        p.top = 10;
        cases.push_back({ "an image wholly off its screen", p, { 4, 3 }, { { 0, 0, white }, { 3, 2, white } } });
    }
    {
        GifPicture p { .screenWidth = 4, .screenHeight = 1, .global = { red, green }, .width = 4, .height = 1 };
        p.indices = { 0, 1, 2, 3 };
        cases.push_back(
            { "indices past the colour table", p, { 4, 1 }, { { 1, 0, green }, { 2, 0, white }, { 3, 0, white } } });
        p.transparent = 0;
        cases.push_back({ "indices past the colour table, with a transparent colour",
                          p,
                          { 4, 1 },
                          { { 0, 0, transparent }, { 1, 0, green }, { 2, 0, transparent } } });
    }
    {
        GifPicture p { .screenWidth = 3, .screenHeight = 1, .global = { red, green }, .background = 5 };
        p.width = 1;
        p.height = 1;
        p.indices = { 1 };
        cases.push_back(
            { "a background index past the colour table", p, { 3, 1 }, { { 0, 0, green }, { 2, 0, white } } });
    }
    {
        GifPicture p { .screenWidth = 2, .screenHeight = 1, .width = 2, .height = 1 };
        p.indices = { 0, 1 };
        cases.push_back({ "no colour table at all", p, { 2, 1 }, { { 0, 0, black }, { 1, 0, black } } });
    }
    {
        // Some encoders write a screen of 0 x 0: the image's extent is taken instead.
        GifPicture p { .global = fourColours, .background = 1, .left = 1, .top = 1, .width = 2, .height = 3 };
        p.indices = counting(6, 4);
        cases.push_back({ "a screen of 0 x 0", p, { 3, 4 }, { { 0, 0, green }, { 1, 1, red }, { 2, 3, green } } });
    }
    return cases;
}

TEST(GifFiles, WrittenGifsGiveTheirPixels)
{
    for (const DrawnCase &c : drawnCases()) {
        const QByteArray bytes = gifFile(c.gif);
        const DecodeOutcome ours = decodeGifFirstFrame(bytes);
        ASSERT_TRUE(ours.ok()) << c.name << ": " << ours.errorMessage().toStdString();
        ASSERT_EQ(ours.value().image.size(), c.size) << c.name;
        for (const PixelCheck &check : c.pixels) {
            const QRgb pixel = ours.value().image.pixel(check.x, check.y);
            if (qAlpha(check.colour) == 0)
                EXPECT_EQ(qAlpha(pixel), 0) << c.name << " at " << check.x << "," << check.y;
            else
                EXPECT_EQ(pixel, check.colour) << c.name << " at " << check.x << "," << check.y;
        }
        expectQtsPixels(bytes, c.name);
    }
}

// The way a user meets it: a GIF decoded by content, and its second frame never read.
TEST(GifFiles, OnlyTheFirstFrameIsRead)
{
    GifPicture first { .screenWidth = 2, .screenHeight = 1, .global = fourColours, .width = 2, .height = 1 };
    first.indices = { 0, 1 };
    QByteArray bytes = gifFile(first);
    bytes.chop(1); // the trailer
    // A second image cut short in its data: reading it would fail the file.
    bytes.append(",\0\0\0\0\x02\0\x01\0\0\x02\x0A\xFF\xFF", 14);
    const DecodedPicture decoded = decodePictureBytes(bytes, QStringLiteral("two.gif"));
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    EXPECT_EQ(decoded.value().image.pixel(0, 0), red);
    EXPECT_EQ(decoded.value().image.pixel(1, 0), green);
}

struct RefusedCase
{
    const char *name;
    QByteArray bytes;
    const char *reason;
};

std::vector<RefusedCase> refusedCases()
{
    GifPicture rows { .screenWidth = 4, .screenHeight = 4, .global = fourColours, .transparent = 3 };
    rows.width = 4;
    rows.height = 4;
    rows.indices = counting(16, 4);
    const QByteArray whole = gifFile(rows);
    const qsizetype descriptor = 13 + 12 + 8; // header, table, graphic control extension

    GifPicture early = rows;
    early.pixelsWritten = 8;
    QByteArray codeSize = whole;
    codeSize[descriptor + 10] = 9;
    GifPicture big { .screenWidth = 20000, .screenHeight = 20000, .global = fourColours, .width = 1, .height = 1 };
    big.indices = { 0 };
    GifPicture bigImage { .screenWidth = 10, .screenHeight = 10, .global = fourColours, .width = 40000, .height = 1 };
    GifPicture noImage { .screenWidth = 4, .screenHeight = 4, .global = fourColours, .image = false };
    QByteArray defective = whole.first(descriptor + 11);
    defective[descriptor + 10] = 2;
    defective.append("\x05\xFF\x12\x34\x56\x78\0;", 8);
    QByteArray unknown = whole.first(13 + 12);
    unknown.append("\x99;", 2);
    return {
        { "cut in the header", whole.first(10), "the file is truncated (it ends inside the GIF header)" },
        { "cut in the colour table", whole.first(16), "the file is truncated (it ends inside the colour table)" },
        { "cut in an extension", whole.first(13 + 12 + 4), "the file is truncated (it ends before its first image)" },
        { "cut in the image descriptor", whole.first(descriptor + 5),
          "the file is truncated (it ends inside the image descriptor)" },
        { "cut in the image data", whole.first(whole.size() - 6),
          "the file is truncated (the GIF image data ends after " },
        { "image data ending early", gifFile(early), "the GIF image data ends after 2 of 4 rows" },
        { "damaged image data", defective, "the GIF image data is damaged after 0 of 4 rows (giflib: " },
        { "an LZW code size of 9", codeSize, "the GIF data is damaged (an LZW code size of 9)" },
        { "an unknown block", unknown, "the GIF data cannot be decoded (giflib: " },
        { "no image", gifFile(noImage), "the GIF file holds no image" },
        { "a screen over the limits", gifFile(big), "the picture is 20000 x 20000 pixels, more than Tessik reads" },
        { "a first image over the limits", gifFile(bigImage),
          "its first image is 40000 x 1 pixels, more than Tessik reads" },
    };
}

TEST(GifFiles, DamagedOrOversizedGifsAreRefusedWithTheReason)
{
    for (const RefusedCase &c : refusedCases()) {
        const DecodeOutcome outcome = decodeGifFirstFrame(c.bytes);
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_TRUE(outcome.failure().reason().contains(QLatin1String(c.reason)))
            << c.name << ": " << outcome.failure().reason().toStdString();
    }
}

} // namespace
