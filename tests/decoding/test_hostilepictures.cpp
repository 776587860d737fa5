// SPDX-License-Identifier: MIT
// Pictures that claim more than they hold, or that the readers underneath fail on for reasons
// of their own: a JPEG with too little scan data for its size, a WebP that needs more memory
// than there is, floating-point TIFF pictures. Each through the decoder and end to end through
// the real tessik-cli.

#include "clitesting.h"
#include "orientedphotos.h"
#include "picturedecoder.h"
#include "raster/jpegstructure.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtNumeric>
#include <qfloat16.h>

#include <cstring>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

void put16be(QByteArray &out, quint32 value)
{
    out.append(char(value >> 8)).append(char(value));
}

QByteArray segment(quint8 marker, const QByteArray &body)
{
    QByteArray out;
    out.append(char(0xFF)).append(char(marker));
    put16be(out, quint32(body.size() + 2));
    return out + body;
}

// A JPEG of `components` (1 or 3; 3 with the chroma halved both ways) whose frame marker is
// `frame` (C0 sequential, C2 progressive) and whose first scan holds `scanData`. Its Huffman
// tables have one code of one bit each: DC difference 0, and end of block, so every zero bit of
// scan data is one code and a sequential scan of all zeros is a valid, grey picture of two bits
// a block.
QByteArray jpegOf(int width, int height, int components, quint8 frame, const QByteArray &scanData)
{
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray sof(1, char(8));
    put16be(sof, quint32(height));
    put16be(sof, quint32(width));
    sof.append(char(components));
    for (int c = 0; c < components; ++c)
        sof.append(char(c + 1)).append(char(components == 3 && c == 0 ? 0x22 : 0x11)).append('\0');
    jpeg += segment(frame, sof);
    const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(15, '\0') + QByteArray(1, '\0');
    jpeg += segment(0xC4, QByteArray(1, '\x00') + oneCode);
    jpeg += segment(0xC4, QByteArray(1, '\x10') + oneCode);
    QByteArray sos(1, char(components));
    for (int c = 0; c < components; ++c)
        sos.append(char(c + 1)).append('\0');
    const bool progressive = frame == 0xC2;
    sos.append('\0').append(char(progressive ? 0 : 63)).append('\0');
    jpeg += segment(0xDA, sos);
    jpeg += scanData;
    jpeg.append("\xFF\xD9", 2);
    return jpeg;
}

struct ScanCase
{
    const char *name;
    QByteArray jpeg;
    bool refused;
};

void PrintTo(const ScanCase &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<ScanCase> scanCases()
{
    // 1600 x 1600 in three components: 200 x 200 blocks of luminance and 100 x 100 of each
    // chroma, 60,000 blocks, so at least 7,500 bytes.
    return {
        { "SmallSequentialWithItsBits", jpegOf(16, 16, 3, 0xC0, QByteArray("\x00\x0F", 2)), false },
        { "LargeSequentialWithTwoBitsABlock", jpegOf(1600, 1600, 3, 0xC0, QByteArray(15000, '\0')), false },
        { "LargeSequentialWithOneBitABlock", jpegOf(1600, 1600, 3, 0xC0, QByteArray(7500, '\0')), false },
        { "LargeSequentialJustShort", jpegOf(1600, 1600, 3, 0xC0, QByteArray(7499, '\0')), true },
        { "GreyOneComponentShort", jpegOf(1600, 1600, 1, 0xC0, QByteArray(4999, '\0')), true },
        { "GreyOneComponentEnough", jpegOf(1600, 1600, 1, 0xC0, QByteArray(5000, '\0')), false },
        { "ProgressiveAtTheLimitWithNoScanData", jpegOf(16384, 16384, 3, 0xC2, QByteArray()), true },
        { "ProgressiveWithAFewBytes", jpegOf(4000, 3000, 3, 0xC2, QByteArray(200, '\0')), true },
        // libjpeg skips bytes that are not a marker and reads on: so must the check
        { "JunkBeforeTheFrame",
          [] {
              const QByteArray jpeg = jpegOf(16384, 16384, 3, 0xC2, QByteArray());
              return jpeg.left(2) + "junk" + jpeg.mid(2);
          }(),
          true },
    };
}

class JpegScanData : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(JpegScanData, IsRefusedWhenTooShortForTheFrame)
{
    const JpegOutline outline = outlineJpeg(GetParam().jpeg);
    EXPECT_EQ(!outline.problem.isEmpty(), GetParam().refused) << outline.problem.toStdString();
    if (GetParam().refused) {
        EXPECT_TRUE(outline.problem.startsWith(QLatin1String("the file is truncated (")))
            << outline.problem.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, JpegScanData, ::testing::ValuesIn(scanCases()),
                         [](const auto &row) { return std::string(row.param.name); });

// The smallest real scans: a picture of one colour, progressive with optimised tables (whose
// first DC scan costs one bit a block), greyscale and in colour; and a few ordinary ones.
TEST(JpegScanData, RealPicturesOfEveryKindAreRead)
{
    QImage noise(301, 199, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    }
    QImage flat(2048, 1536, QImage::Format_RGB32);
    flat.fill(QColor(90, 120, 200));
    const QImage flatGrey = flat.convertToFormat(QImage::Format_Grayscale8);
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::red);
    for (const QImage &picture : { noise, flat, flatGrey, dot }) {
        for (const int quality : { 1, 75, 100 }) {
            for (const bool progressive : { false, true }) {
                for (const bool optimized : { false, true }) {
                    const QByteArray jpeg = encoded(picture, "jpeg", { quality, progressive, optimized });
                    const DecodedPicture decoded = decodePictureBytes(jpeg, QStringLiteral("photo.jpg"));
                    EXPECT_TRUE(decoded.ok())
                        << picture.width() << " x " << picture.height() << ", quality " << quality
                        << (progressive ? ", progressive" : "") << (optimized ? ", optimised" : "") << ": "
                        << decoded.errorMessage().toStdString();
                    EXPECT_EQ(decoded.value().size(), picture.size());
                }
            }
        }
    }
}

// The hand-made scans decode as libjpeg reads them: a grey picture.
TEST(JpegScanData, AHandMadeScanOfZerosIsAGreyPicture)
{
    const DecodedPicture decoded
        = decodePictureBytes(jpegOf(1600, 1600, 3, 0xC0, QByteArray(15000, '\0')), QStringLiteral("grey.jpg"));
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    EXPECT_EQ(decoded.value().size(), QSize(1600, 1600));
    EXPECT_EQ(decoded.value().image.pixel(1599, 1599), qRgb(128, 128, 128));
}

// End to end: a progressive JPEG of 237 bytes declaring 16384 x 16384 pixels with its end
// marker and no scan data was once a grey page of half a gigabyte.
TEST(JpegScanData, TheCommandLineRefusesAJpegWithoutScanData)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture
        = testData(QStringLiteral("bad-input/page/jpeg-progressive-16384-by-16384-without-scan-data.jpg"));
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    const CliResult run = runCli(
        { QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-o"), page, picture });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot read \"%1\": the file is truncated (0 bytes of JPEG scan data, "
                                                "too few for 16384 x 16384 pixels")
                                     .arg(QDir::toNativeSeparators(picture))
                                     .toUtf8()))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(page));
}

// Bits written from the lowest up, as WebP's lossless format packs them.
class BitWriter
{
public:
    void put(quint32 value, int bits)
    {
        for (int i = 0; i < bits; ++i) {
            if (m_used == 0)
                m_bytes.append('\0');
            if ((value >> i) & 1)
                m_bytes.back() = char(quint8(m_bytes.back()) | (1 << m_used));
            m_used = (m_used + 1) % 8;
        }
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_used = 0;
};

// A lossless WebP of width x height pixels of one colour in a few bytes: each of its five
// prefix codes has a single symbol, which takes no bits, so the pixels take none.
QByteArray oneColourWebp(int width, int height, QRgb colour)
{
    BitWriter bits;
    bits.put(0x2F, 8); // the lossless signature
    bits.put(quint32(width - 1), 14);
    bits.put(quint32(height - 1), 14);
    bits.put(0, 1); // no alpha
    bits.put(0, 3); // version 0
    bits.put(0, 1); // no transform
    bits.put(0, 1); // no colour cache
    bits.put(0, 1); // no meta prefix codes
    for (const int symbol : { qGreen(colour), qRed(colour), qBlue(colour), 255 }) {
        bits.put(1, 1); // a simple code
        bits.put(0, 1); // of one symbol
        bits.put(1, 1); // written in 8 bits
        bits.put(quint32(symbol), 8);
    }
    bits.put(1, 1); // the distance code: simple, one symbol, of 1 bit: 0
    bits.put(0, 1);
    bits.put(0, 1);
    bits.put(0, 1);
    QByteArray chunk = bits.bytes();
    if (chunk.size() % 2 != 0)
        chunk.append('\0');
    QByteArray webp("RIFF", 4);
    put32(webp, quint32(4 + 8 + chunk.size()));
    webp.append("WEBPVP8L", 8);
    put32(webp, quint32(bits.bytes().size()));
    return webp + chunk;
}

TEST(WebpMemory, AOneColourWebpOfAFewBytesIsRead)
{
    const DecodedPicture decoded = decodePictureBytes(oneColourWebp(300, 200, qRgb(10, 120, 230)), "flat.webp");
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    EXPECT_EQ(decoded.value().size(), QSize(300, 200));
    EXPECT_EQ(decoded.value().image.pixel(299, 199), qRgb(10, 120, 230));
}

// Under an address-space limit below what the WebP reader needs, the message says memory ran
// out, as for every other reader, not that the file is damaged.
TEST(WebpMemory, TooLittleMemoryIsSaidToBeThat)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "ulimit -v cannot work under AddressSanitizer, which reserves terabytes of address space";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("large.webp"));
    writeFileContents(picture, oneColourWebp(16384, 16384, qRgb(10, 120, 230)));
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    const CliResult run = runCli(
        { QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-o"), page, picture },
        CliRunOptions().memoryLimit(1000000));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot read \"%1\": there is not enough memory to decode the WebP "
                                                "picture (16384 x 16384 pixels")
                                     .arg(QDir::toNativeSeparators(picture))
                                     .toUtf8()))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(page));
}

// A little-endian TIFF of one strip of `samples` floating-point samples a pixel of `bits` bits
// (16, 32 or 64), grey for one or two samples and RGB(A) for three or four. Pixel x of each row
// has the sample values value(x, sample).
QByteArray floatTiff(int width, int height, int samples, int bits, double (*value)(int x, int sample))
{
    QByteArray pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < samples; ++c) {
                const double v = value(x, c);
                if (bits == 16) {
                    const qfloat16 half { float(v) };
                    pixels.append(reinterpret_cast<const char *>(&half), 2);
                } else if (bits == 32) {
                    const float f = float(v);
                    pixels.append(reinterpret_cast<const char *>(&f), 4);
                } else {
                    pixels.append(reinterpret_cast<const char *>(&v), 8);
                }
            }
        }
    }
    QByteArray tiff("II*\0", 4);
    put32(tiff, 0); // the directory's offset, set below
    tiff.append(pixels);
    const quint32 perSample = quint32(tiff.size());
    for (int c = 0; c < samples; ++c)
        put16(tiff, quint32(bits));
    const quint32 formats = quint32(tiff.size());
    for (int c = 0; c < samples; ++c)
        put16(tiff, 3); // IEEE floating point
    if (tiff.size() % 2 != 0)
        tiff.append('\0');
    const quint32 directory = quint32(tiff.size());
    std::memcpy(tiff.data() + 4, &directory, 4);
    struct Entry
    {
        quint16 tag, type;
        quint32 count, value;
    };
    const bool many = samples > 2;
    const Entry entries[] = {
        { 256, 4, 1, quint32(width) },
        { 257, 4, 1, quint32(height) },
        { 258, 3, quint32(samples),
          samples > 2 ? perSample : quint32(bits) | (samples == 2 ? quint32(bits) << 16 : 0) },
        { 259, 3, 1, 1 }, // no compression
        { 262, 3, 1, many ? 2u : 1u }, // RGB, or black is zero
        { 273, 4, 1, 8 },
        { 277, 3, 1, quint32(samples) },
        { 278, 4, 1, quint32(height) },
        { 279, 4, 1, quint32(pixels.size()) },
        { 338, 3, 1, samples == 2 || samples == 4 ? 2u : 0u }, // unassociated alpha
        { 339, 3, quint32(samples), samples > 2 ? formats : 3u | (samples == 2 ? 3u << 16 : 0) },
    };
    int count = 0;
    QByteArray listed;
    for (const Entry &e : entries) {
        if (e.tag == 338 && e.value == 0)
            continue;
        put16(listed, e.tag);
        put16(listed, e.type);
        put32(listed, e.count);
        put32(listed, e.value);
        ++count;
    }
    put16(tiff, quint32(count));
    tiff.append(listed);
    put32(tiff, 0);
    return tiff;
}

double ramp(int x, int sample)
{
    // Red rises along the row, green falls, blue stays at a half; alpha is opaque.
    const double v = x / 3.0;
    return sample == 0 ? v : sample == 1 ? 1 - v : sample == 2 ? 0.5 : 1.0;
}

struct FloatCase
{
    const char *name;
    int samples;
    int bits;
    const char *refusal; // null: read
};

void PrintTo(const FloatCase &c, std::ostream *out)
{
    *out << c.name;
}

class FloatTiff : public ::testing::TestWithParam<FloatCase>
{
};

TEST_P(FloatTiff, IsReadOrRefusedSayingWhy)
{
    const FloatCase &c = GetParam();
    const DecodedPicture decoded = decodePictureBytes(floatTiff(4, 2, c.samples, c.bits, ramp), "float.tif");
    if (c.refusal != nullptr) {
        EXPECT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.errorMessage(),
                  QStringLiteral("Cannot read \"float.tif\": it is a TIFF picture of %1, and "
                                 "floating-point TIFF pictures are read only as RGB or RGBA of 16 or "
                                 "32 bits.")
                      .arg(QLatin1String(c.refusal)));
        return;
    }
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    ASSERT_EQ(decoded.value().size(), QSize(4, 2));
    for (const int x : { 0, 3 }) {
        const QRgb pixel = decoded.value().image.pixel(x, 1);
        EXPECT_EQ(qRed(pixel), x == 0 ? 0 : 255) << x;
        EXPECT_EQ(qGreen(pixel), x == 0 ? 255 : 0) << x;
        EXPECT_NEAR(qBlue(pixel), 128, 1) << x;
        EXPECT_EQ(qAlpha(pixel), 255) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FloatTiff,
                         ::testing::Values(FloatCase { "Rgb32", 3, 32, nullptr },
                                           FloatCase { "Rgba32", 4, 32, nullptr },
                                           FloatCase { "Rgb16", 3, 16, nullptr },
                                           FloatCase { "Grey32", 1, 32, "32-bit floating-point grey levels" },
                                           FloatCase { "GreyAndAlpha32", 2, 32, "32-bit floating-point grey levels" },
                                           FloatCase { "Grey16", 1, 16, "16-bit floating-point grey levels" },
                                           FloatCase { "Rgb64", 3, 64, "64-bit floating-point samples (3 a pixel)" }),
                         [](const auto &row) { return std::string(row.param.name); });

// End to end, with the corpus file: grey levels of 32-bit floating point once gave only
// "Unable to read image data".
TEST(FloatTiffCli, AGreyFloatingPointTiffIsRefusedSayingSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = testData(QStringLiteral("bad-input/tiff/grey-levels-of-32-bit-floating-point.tif"));
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    const CliResult run = runCli({ QStringLiteral("-q"), QStringLiteral("-o"), page, picture });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot read \"%1\": it is a TIFF picture of 32-bit floating-point "
                                                "grey levels")
                                     .arg(QDir::toNativeSeparators(picture))
                                     .toUtf8()))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Unable to read image data")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(page));
}

// Turning a photo a quarter needs a second picture's memory: under a limit that leaves room
// for one, the run ends saying so, and --no-auto-rotate still writes the page. The photo is a
// grey 16384 x 8192 JPEG of zero scan bits tagged "turned 90 degrees".
TEST(TurningMemory, APhotoTooLargeToTurnIsRefusedSayingSoAndReadAsStoredWhenAsked)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "ulimit -v cannot work under AddressSanitizer, which reserves terabytes of address space";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray stored = jpegOf(16384, 8192, 1, 0xC0, QByteArray(16384 / 8 * 8192 / 8 * 2 / 8, '\0'));
    const QByteArray exif = QByteArray("Exif\0\0", 6) + exifOrientationBlock(6);
    const QString picture = dir.filePath(QStringLiteral("sideways.jpg"));
    writeFileContents(picture, stored.left(2) + segment(0xE1, exif) + stored.mid(2));
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    const QStringList args { QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-o"), page, picture };

    const CliResult turned = runCli(args, CliRunOptions().memoryLimit(1000000));
    EXPECT_EQ(turned.exitCode, 1);
    EXPECT_TRUE(turned.err.contains(QStringLiteral("Cannot read \"%1\": there is not enough memory to turn the picture "
                                                   "(16384 x 8192 pixels) the right way up.")
                                        .arg(QDir::toNativeSeparators(picture))
                                        .toUtf8()))
        << turned.err.toStdString();
    EXPECT_FALSE(QFile::exists(page));

    const CliResult asStored
        = runCli(QStringList { QStringLiteral("--no-auto-rotate") } + args, CliRunOptions().memoryLimit(1000000));
    EXPECT_EQ(asStored.exitCode, 0) << asStored.err.toStdString();
    EXPECT_TRUE(asStored.err.endsWith("(163 x 81 character cells)\n")) << asStored.err.toStdString();
}

} // namespace
