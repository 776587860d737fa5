// SPDX-License-Identifier: MIT
// netpbm (P1 to P6), XPM and XBM pictures, written here, read through Qt's readers behind our
// header checks: the pixels they were written from, the size limits before decoding, and raw
// files cut short refused; ImageMagick's netpbm files of a PNG, when it is installed.

#include "picturedecoder.h"
#include "testsupport.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessik::decoding;

namespace {

// Ten columns leave a partial byte in the one-bit formats: each row takes two bytes, with two bits
// of the second in use. The XPM and XBM headers below spell 10 and 3 out as text, so a change of
// size has to be made there too.
constexpr int W = 10;
constexpr int H = 3;

// At this size every channel fits a byte: red reaches 225, green 200 and blue 125. A larger W or H
// could take red or green past 255, where qRgb drops the high bits.
QRgb colourAt(int x, int y)
{
    return qRgb(x * 25, y * 100, (x * 7 + y * 31) % 256);
}
// Peaks at 243 for x = 9, y = 2, so each value fits the single byte that P5 gives a pixel.
int greyAt(int x, int y)
{
    return (x * 25 + y * 9) % 256;
}
// Row 0 has ink at x = 0, 3, 6 and 9, and each further row shifts the pattern one column left, so
// swapped rows show up as wrong pixels.
bool inkAt(int x, int y)
{
    return (x + y) % 3 == 0;
}

// A netpbm file of kind 1 to 6 of the pictures above, with a comment in its header.
QByteArray netpbm(int kind)
{
    const bool bitmap = kind == 1 || kind == 4;
    QByteArray out = "P" + QByteArray::number(kind) + "\n# made by the test\n" + QByteArray::number(W) + " "
        + QByteArray::number(H) + "\n";
    // Bitmaps carry no maximum value. For the other kinds 255 lets the samples stand as they are,
    // without rescaling.
    if (!bitmap)
        out += "255\n";
    for (int y = 0; y < H; ++y) {
        uchar bits = 0;
        for (int x = 0; x < W; ++x) {
            const QRgb c = colourAt(x, y);
            switch (kind) {
            case 1:
                out += inkAt(x, y) ? "1 " : "0 ";
                break;
            case 2:
                out += QByteArray::number(greyAt(x, y)) + " ";
                break;
            case 3:
                out += QByteArray::number(qRed(c)) + " " + QByteArray::number(qGreen(c)) + " "
                    + QByteArray::number(qBlue(c)) + " ";
                break;
            case 4:
                // The leftmost pixel takes the highest bit: row 0 becomes 0x92 (x = 0, 3, 6) and
                // 0x40 (x = 9).
                bits |= uchar(inkAt(x, y) ? 0x80 >> (x % 8) : 0);
                // P4 rows start on a byte boundary, so the partial byte is written at the row's
                // end as well. Without the reset, old bits would leak into the next byte.
                if (x % 8 == 7 || x == W - 1) {
                    out += char(bits);
                    bits = 0;
                }
                break;
            case 5:
                out += char(greyAt(x, y));
                break;
            default:
                out += char(qRed(c));
                out += char(qGreen(c));
                out += char(qBlue(c));
                break;
            }
        }
        // The text kinds may break lines between samples; in a raw kind the extra byte would count
        // as pixel data and shift what follows.
        if (kind <= 3)
            out += "\n";
    }
    return out;
}

// In a bitmap 1 means black. qRgb sets alpha to 255, and the comparison covers alpha too.
QRgb expectedNetpbm(int kind, int x, int y)
{
    if (kind == 1 || kind == 4)
        return inkAt(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    if (kind == 2 || kind == 5)
        return qRgb(greyAt(x, y), greyAt(x, y), greyAt(x, y));
    return colourAt(x, y);
}

// A failed ASSERT leaves this function but not the calling test, so a loop over kinds goes on. The
// order matters: value() is read after ok() holds, and pixel() after the size is known to match.
void expectPicture(const DecodedPicture &picture, const std::function<QRgb(int, int)> &expected,
                   const std::string &what)
{
    ASSERT_TRUE(picture.ok()) << what << ": " << picture.errorMessage().toStdString();
    ASSERT_EQ(picture.value().image.size(), QSize(W, H)) << what;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            EXPECT_EQ(picture.value().image.pixel(x, y), expected(x, y)) << what << " at " << x << "," << y;
}

TEST(TextPictures, NetpbmOfEveryKindIsRead)
{
    for (int kind = 1; kind <= 6; ++kind) {
        // The .bin name gives no hint of the format, so the bytes alone have to identify it.
        const DecodedPicture picture = decodePictureBytes(netpbm(kind), QStringLiteral("picture.bin"));
        expectPicture(
            picture, [kind](int x, int y) { return expectedNetpbm(kind, x, y); }, "P" + std::to_string(kind));
    }
}

TEST(TextPictures, XpmAndXbmAreRead)
{
    QByteArray xpm
        = "/* XPM */\nstatic char *picture[] = {\n\"10 3 3 1\",\n\". c #FF0000\",\n\"# c #0000FF\",\n\"  c None\",\n";
    for (int y = 0; y < H; ++y) {
        xpm += '"';
        // Column 0 is a space, the colour None, whatever inkAt says, so transparency is tested on
        // each row. Row 0 reads " ..#..#..#".
        for (int x = 0; x < W; ++x)
            xpm += x == 0 ? ' ' : inkAt(x, y) ? '#' : '.';
        xpm += y == H - 1 ? "\"\n};\n" : "\",\n";
    }
    expectPicture(
        decodePictureBytes(xpm, QStringLiteral("p.bin")),
        [](int x, int y) { return x == 0     ? qRgba(0, 0, 0, 0)
                               : inkAt(x, y) ? qRgb(0, 0, 255)
                                             : qRgb(255, 0, 0); },
        "XPM");

    QByteArray xbm = "#define picture_width 10\n#define picture_height 3\nstatic unsigned char picture_bits[] = {\n";
    for (int y = 0; y < H; ++y) {
        for (int half = 0; half < 2; ++half) {
            int byte = 0;
            // XBM puts the leftmost pixel in the lowest bit, the reverse of P4: row 0 gives 0x49
            // and 0x02. The bound on W leaves the spare bits of the second byte zero.
            for (int bit = 0; bit < 8 && half * 8 + bit < W; ++bit)
                byte |= inkAt(half * 8 + bit, y) ? 1 << bit : 0;
            xbm += QByteArray("0x") + QByteArray::number(byte, 16).rightJustified(2, '0')
                + (y == H - 1 && half == 1 ? "};\n" : ", ");
        }
    }
    expectPicture(
        decodePictureBytes(xbm, QStringLiteral("p.bin")),
        [](int x, int y) { return inkAt(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255); }, "XBM");
}

TEST(TextPictures, SizesAreCheckedFirstAndCutFilesRefused)
{
    // The oversized entries hold almost no pixel data, yet must be refused for their size, which
    // shows that the check comes before the data is needed. 50000 x 2 is just 100000 pixels, so a
    // long side is enough for refusal. The ten-digit P5 sides multiply to about 1.28e19, above the
    // signed 64-bit maximum of about 9.22e18. The last entry needs 2 bytes per row for 2 rows,
    // hence 4.
    const struct
    {
        const char *what;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        { "P6 of 40000 x 40000", "P6\n40000 40000\n255\n" + QByteArray(100, '\0'),
          "40000 x 40000 pixels, more than Tessik reads" },
        // Sides whose product passes 64 bits.
        { "P5 of ten-digit sides", "P5\n2888888888 4444444444\n255\n" + QByteArray(10, '\0'),
          "more than Tessik reads" },
        { "XBM of ten-digit sides",
          "#define p_width 9999999999\n#define p_height 9999999999\nstatic char p_bits[] = { 0x01 };\n",
          "more than Tessik reads" },
        { "P4 of 1 x 300000", "P4 1 300000\n" + QByteArray(10, '\0'), "1 x 300000 pixels, more than Tessik reads" },
        { "P6 cut short", netpbm(6).chopped(5), "the file is truncated (the netpbm picture needs" },
        { "P5 cut short", netpbm(5).chopped(1), "the file is truncated (the netpbm picture needs" },
        { "XPM of 50000 x 2", "/* XPM */\nstatic char *p[] = {\n\"50000 2 1 1\",\n\". c #000000\",\n};\n",
          "50000 x 2 pixels, more than Tessik reads" },
        { "XBM of 2 x 50000", "#define p_width 2\n#define p_height 50000\nstatic char p_bits[] = { 0x01 };\n",
          "2 x 50000 pixels, more than Tessik reads" },
        { "XBM cut short", "#define p_width 16\n#define p_height 2\nstatic char p_bits[] = { 0x01, 0x02,",
          "the file is truncated (the XBM picture needs 4 bytes, the file gives 2)" },
    };
    for (const auto &c : cases) {
        const DecodedPicture picture = decodePictureBytes(c.bytes, QStringLiteral("p.bin"));
        EXPECT_FALSE(picture.ok()) << c.what;
        // Reasons are matched as substrings, so an entry may quote just the stable part of a
        // message.
        EXPECT_TRUE(picture.errorMessage().contains(QLatin1String(c.reason)))
            << c.what << ": " << picture.errorMessage().toStdString();
    }
}

TEST(TextPictures, ImageMagickNetpbmFilesMatchThePng)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    QProcess version;
    if (!convert.isEmpty())
        version.start(convert, { QStringLiteral("-version") });
    // Other programs share the name convert, so the version text decides. The test for an empty
    // path comes first because the process was not started in that case.
    if (convert.isEmpty() || !version.waitForFinished(10000)
        || !version.readAllStandardOutput().contains("ImageMagick"))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    QImage source(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            source.setPixel(x, y, colourAt(x, y));
    const QString png = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(source.save(png));
    for (const char *target : { "ppm:%1/raw.ppm", "pnm:%1/raw.pnm" }) {
        // The prefix tells ImageMagick which format to write. It is not part of the file name, so
        // section() below drops everything up to the first colon before the file is read back.
        const QString out = QString::fromLatin1(target).arg(dir.path());
        QProcess process;
        process.start(convert, { png, out });
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const DecodedPicture picture = decodePicture(out.section(QLatin1Char(':'), 1));
        expectPicture(picture, colourAt, out.toStdString());
    }
}

} // namespace
