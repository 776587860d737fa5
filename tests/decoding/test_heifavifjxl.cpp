// SPDX-License-Identifier: MIT
// HEIF, AVIF and JPEG XL, each written at test time by the format's own Debian tool (or, for a
// HEIF file with turn properties, by libheif's encoder): colours and alpha come out as the tool
// was given them, the real tessik-cli writes the same page as for
// the PNG the file was made from, files cut short and files claiming a huge picture are refused
// with the reason before anything is decoded, and the turn a file carries is applied once (or
// not at all when asked).

#include "clitesting.h"
#include "orientedphotos.h"
#include "orientedphotosuite.h"
#include "picturedecoder.h"
#include "testsupport.h"
#include "toolpictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTransform>

#include <libheif/heif.h>

#include <cstdlib>
#include <cstring>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

struct FormatCase
{
    const char *name;
    ToolFormat format;
    const char *extraOption; // for the tool, or null
};

void PrintTo(const FormatCase &c, std::ostream *out)
{
    *out << c.name;
}

const FormatCase formatCases[] = {
    { "Heif", ToolFormat::Heif, nullptr },
    { "Avif", ToolFormat::Avif, nullptr },
    { "JxlCodestream", ToolFormat::Jxl, nullptr },
    { "JxlContainer", ToolFormat::Jxl, "--container=1" },
};

// 64 x 32 pixels: the four coloured quarters, the right half partly transparent.
QImage translucentPicture()
{
    QImage picture = quarteredPicture(64, 32).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = picture.width() / 2; x < picture.width(); ++x) {
            const int alpha = y < picture.height() / 2 ? 160 : 40;
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), alpha);
        }
    }
    return picture;
}

class ToolPicture : public ::testing::TestWithParam<FormatCase>
{
protected:
    // The file the tool writes for `picture`, without loss; empty with m_skip set when it
    // cannot be made.
    QByteArray made(const QImage &picture)
    {
        QString why;
        QByteArray bytes;
        if (GetParam().extraOption == nullptr) {
            bytes = losslessByTool(GetParam().format, picture, why);
        } else {
            bytes = encodedByTool(GetParam().format, encoded(picture, "PNG"), "png",
                                  { QStringLiteral("-d"), QStringLiteral("0"), QLatin1String(GetParam().extraOption) },
                                  why);
        }
        if (bytes.isEmpty())
            m_skip = why;
        return bytes;
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString suffix() const { return toolSuffix(GetParam().format); }

    QTemporaryDir m_dir;
    QString m_skip;
};

TEST_P(ToolPicture, GivesTheColoursAndAlphaItWasMadeOf)
{
    const QImage picture = translucentPicture();
    const QByteArray bytes = made(picture);
    if (bytes.isEmpty())
        GTEST_SKIP() << m_skip.toStdString();
    // Named as a PNG: the kind is told by the content.
    const DecodedPicture decoded = decodePictureBytes(bytes, QStringLiteral("photo.png"));
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    ASSERT_EQ(decoded.value().image.format(), QImage::Format_ARGB32);
    ASSERT_EQ(decoded.value().size(), picture.size());
    int worst = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y);
            const QRgb b = decoded.value().image.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                               std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) });
        }
    }
    EXPECT_LE(worst, 2) << "the largest difference of a channel";
}

// x265's lossless mode is a level or two off in places: a HEIF file is compared with the PNG of
// the pixels it decodes to, the others with the PNG they were made from.
TEST_P(ToolPicture, TessikCliWritesThePageOfThePngOfItsPixels)
{
    const QImage picture = quarteredPicture(64, 32);
    const QByteArray bytes = made(picture);
    if (bytes.isEmpty())
        GTEST_SKIP() << m_skip.toStdString();
    const QString file = path(QStringLiteral("photo.") + suffix());
    writeFileContents(file, bytes);
    const DecodedPicture decoded = decodePicture(file);
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    if (GetParam().format == ToolFormat::Heif)
        writeFileContents(path(QStringLiteral("photo.png")), encoded(decoded.value().image, "PNG"));
    else
        writeFileContents(path(QStringLiteral("photo.png")), encoded(picture, "PNG"));
    QByteArray pages[2];
    for (int i = 0; i < 2; ++i) {
        const QString page = path(QStringLiteral("page%1.htm").arg(i));
        const CliResult run = runCli({ QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("150"),
                                       QStringLiteral("-o"), page, i == 0 ? file : path(QStringLiteral("photo.png")) });
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        pages[i] = fileContents(page);
    }
    ASSERT_FALSE(pages[1].isEmpty());
    EXPECT_EQ(pages[0], pages[1]);
}

TEST_P(ToolPicture, AFileCutShortIsRefusedAsTruncated)
{
    const QByteArray bytes = made(quarteredPicture(64, 32));
    if (bytes.isEmpty())
        GTEST_SKIP() << m_skip.toStdString();
    for (const qsizetype length : { qsizetype(20), bytes.size() / 3, bytes.size() * 2 / 3, bytes.size() - 1 }) {
        const QString file = path(QStringLiteral("cut.") + suffix());
        writeFileContents(file, bytes.left(length));
        const DecodedPicture decoded = decodePicture(file);
        EXPECT_FALSE(decoded.ok()) << "cut to " << length << " of " << bytes.size() << " bytes";
        EXPECT_TRUE(decoded.errorMessage().contains(QLatin1String("the file is truncated")))
            << decoded.errorMessage().toStdString();
        EXPECT_TRUE(decoded.errorMessage().contains(QStringLiteral("cut.") + suffix()))
            << decoded.errorMessage().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ToolPicture, ::testing::ValuesIn(formatCases),
                         [](const auto &row) { return std::string(row.param.name); });

// Damaged picture data (not cut short) is refused through the real tessik-cli with the
// decoder's reason, as an exit of 1: the JPEG XL and AVIF decoders run in a child process, whose
// failure reaches the message as it is. Besides the message, only libjxl's and dav1d's own lines
// about the damage may be on standard error.
struct DamageCase
{
    const char *name;
    ToolFormat format;
    double from; // where the damage starts, as a fraction of the file; < 0: just after "mdat"
    const char *reason;
};

TEST(DamagedToolPicture, IsRefusedWithTheDecodersReason)
{
    QImage picture(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 8, ((x ^ y) * 7) & 255));
    const DamageCase cases[] = {
        { "jxl at 30%", ToolFormat::Jxl, 0.3, "the JPEG XL data cannot be decoded (it is damaged)" },
        { "jxl at 50%", ToolFormat::Jxl, 0.5, "the JPEG XL data cannot be decoded (it is damaged)" },
        { "jxl at 70%", ToolFormat::Jxl, 0.7, "the JPEG XL data cannot be decoded (it is damaged)" },
        { "avif after mdat", ToolFormat::Avif, -1, "the AVIF data cannot be decoded (libavif: " },
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        QByteArray bytes = losslessByTool(c.format, picture, why);
        if (bytes.isEmpty())
            GTEST_SKIP() << why.toStdString();
        const qsizetype from = c.from >= 0 ? qsizetype(double(bytes.size()) * c.from) : bytes.indexOf("mdat") + 4;
        ASSERT_GT(from, 4);
        for (qsizetype i = from; i < std::min(bytes.size(), from + 16); ++i)
            bytes[i] = char(~bytes[i]);
        const QString file = dir.filePath(QStringLiteral("damaged.") + toolSuffix(c.format));
        writeFileContents(file, bytes);
        const QString page = dir.filePath(QStringLiteral("page.htm"));
        const CliResult run = runCli({ QStringLiteral("-q"), QStringLiteral("-o"), page, file });
        EXPECT_TRUE(run.normalExit);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        const QString errors = QString::fromUtf8(run.err);
        const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().startsWith(
            QStringLiteral("tessik-cli: Cannot read \"%1\": %2").arg(file, QLatin1String(c.reason))))
            << errors.toStdString();
        EXPECT_EQ(errors.count(QLatin1String("tessik-cli:")), 1) << errors.toStdString();
        // The decoder's own trace of the damage stays off the terminal.
        if (!tessik::test::underAddressSanitizer()) {
            EXPECT_EQ(lines.size(), 1) << errors.toStdString();
        }
        EXPECT_FALSE(QFile::exists(page));
    }
}

// ---------------------------------------------------------------------------------------------
// Huge claimed sizes

void put32be(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char(value >> shift));
}

// A HEIF or AVIF file whose "ispe" property (the picture's stored size) is overwritten.
QByteArray withClaimedSize(QByteArray file, quint32 width, quint32 height)
{
    QByteArray size;
    put32be(size, width);
    put32be(size, height);
    qsizetype at = file.indexOf("ispe");
    if (at < 0)
        return {};
    for (; at >= 0; at = file.indexOf("ispe", at + 4))
        file.replace(at + 8, 8, size);
    return file;
}

// JPEG XL's bits are written from the least significant bit of each byte on.
class BitWriter
{
public:
    void write(quint32 value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++m_bit) {
            if (m_bit % 8 == 0)
                m_bytes.append('\0');
            if ((value >> i) & 1)
                m_bytes[m_bytes.size() - 1] = char(m_bytes.back() | (1 << (m_bit % 8)));
        }
    }
    // A U32 field stored in its fourth form: 1 + 30 bits.
    void writeLargeSide(quint32 side)
    {
        write(3, 2);
        write(side - 1, 30);
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_bit = 0;
};

QByteArray jxlCodestreamClaiming(quint32 width, quint32 height)
{
    BitWriter bits;
    bits.write(0, 1); // not a small picture
    bits.writeLargeSide(height);
    bits.write(0, 3); // no aspect ratio: the width follows
    bits.writeLargeSide(width);
    bits.write(1, 1); // all the image's metadata at its defaults
    bits.write(0, 32); // then a little of what would be the frame
    bits.write(0, 32);
    return QByteArray("\xFF\x0A", 2) + bits.bytes();
}

struct HugeCase
{
    const char *name;
    ToolFormat format;
    quint32 width, height;
    const char *reason;
};

class HugeClaim : public ::testing::TestWithParam<HugeCase>
{
};

TEST_P(HugeClaim, IsRefusedBeforeAnyPixelIsDecoded)
{
    const HugeCase &c = GetParam();
    QByteArray bytes;
    if (c.format == ToolFormat::Jxl) {
        bytes = jxlCodestreamClaiming(c.width, c.height);
    } else {
        QString why;
        const QByteArray made = losslessByTool(c.format, quarteredPicture(64, 32), why);
        if (made.isEmpty())
            GTEST_SKIP() << why.toStdString();
        bytes = withClaimedSize(made, c.width, c.height);
        ASSERT_FALSE(bytes.isEmpty()) << "the tool wrote no ispe property";
    }
    // Under the limit of a picture's memory, decoding 16 GB or more would fail for want of memory,
    // not for the size.
    const DecodedPicture decoded = decodePictureBytes(bytes, QStringLiteral("huge"));
    EXPECT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.errorMessage().contains(QLatin1String(c.reason))) << decoded.errorMessage().toStdString();
    EXPECT_FALSE(decoded.errorMessage().contains(QLatin1String("memory"))) << decoded.errorMessage().toStdString();
}

const HugeCase hugeCases[] = {
    { "HeifOfTooManyPixels", ToolFormat::Heif, 20000, 20000, "20000 x 20000 pixels, more than Tessik reads" },
    { "HeifTooWide", ToolFormat::Heif, 100000, 16, "100000 x 16 pixels, more than Tessik reads" },
    { "AvifOfTooManyPixels", ToolFormat::Avif, 20000, 20000, "20000 x 20000 pixels, more than Tessik reads" },
    { "AvifTooWide", ToolFormat::Avif, 100000, 16, "100000 x 16 pixels, more than Tessik reads" },
    { "JxlOfTooManyPixels", ToolFormat::Jxl, 20000, 20000, "20000 x 20000 pixels, more than Tessik reads" },
    { "JxlTooWide", ToolFormat::Jxl, 100000, 16, "100000 x 16 pixels, more than Tessik reads" },
};

INSTANTIATE_TEST_SUITE_P(Formats, HugeClaim, ::testing::ValuesIn(hugeCases),
                         [](const auto &row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------
// Orientation

// From a JPEG tagged with the orientation: heif-enc and avifenc keep its Exif block (and write no
// turn properties), cjxl stores the orientation in its codestream.
template<ToolFormat format> QByteArray fromTaggedJpeg(const QImage &picture, int orientation, QString &why)
{
    return encodedByTool(format, jpegWithOrientation(picture, orientation), "jpg", {}, why);
}

INSTANTIATE_TEST_SUITE_P(ToolWritten, OrientedPhoto,
                         ::testing::ValuesIn(everyOrientationOf({ { "heic", fromTaggedJpeg<ToolFormat::Heif> },
                                                                  { "avif", fromTaggedJpeg<ToolFormat::Avif> },
                                                                  { "jxl", fromTaggedJpeg<ToolFormat::Jxl> } })),
                         orientedPhotoName);

// A file with both a turn property and an Exif block saying the same, as phones write them, is
// turned once.
TEST(AvifTransform, AndAnExifOrientationSayingTheSameTurnOnce)
{
    const QImage picture = storedPhotoPicture();
    QTemporaryDir dir;
    const QString exif = dir.filePath(QStringLiteral("exif.bin"));
    writeFileContents(exif, QByteArray("Exif\0\0", 6) + exifOrientationBlock(6));
    QString why;
    // irot 3: three quarter turns anticlockwise, one clockwise, as orientation 6 says.
    const QByteArray bytes = encodedByTool(
        ToolFormat::Avif, encoded(picture, "PNG"), "png",
        { QStringLiteral("-l"), QStringLiteral("--exif"), exif, QStringLiteral("--irot"), QStringLiteral("3") }, why);
    if (bytes.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(bytes.contains(exifOrientationBlock(6))) << "avifenc left out the Exif block";
    expectShownUpright(bytes, QStringLiteral("photo.avif"), 6);
}

// A HEIF file as phones write them: the turn stored as the file's own properties ("irot",
// "imir"), which libheif writes from the encoder's orientation, and an Exif block saying the
// same; written here through libheif, as heif-enc writes no such properties. Empty, with the
// reason, where libheif has no HEVC encoder.
QByteArray heifWithTransformAndExif(const QImage &picture, int orientation, QString &why)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_image *image = nullptr;
    heif_encoder *encoder = nullptr;
    heif_encoding_options *options = heif_encoding_options_alloc();
    heif_image_handle *handle = nullptr;
    QByteArray written;
    const auto failed = [&why](const heif_error &error, const char *step) {
        if (error.code == heif_error_Ok)
            return false;
        why = QStringLiteral("libheif could not %1: %2").arg(QLatin1String(step), QString::fromUtf8(error.message));
        return true;
    };
    if (!failed(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image),
                "make a picture")
        && !failed(heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8), "add a plane")
        && !failed(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder),
                   "find an HEVC encoder")) {
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        heif_encoder_set_lossy_quality(encoder, 95);
        options->image_orientation = heif_orientation(orientation);
        const QByteArray exif = QByteArray("Exif\0\0", 6) + exifOrientationBlock(orientation);
        const heif_writer writer { 1, [](heif_context *, const void *data, size_t size, void *out) {
                                      static_cast<QByteArray *>(out)->append(static_cast<const char *>(data),
                                                                             qsizetype(size));
                                      return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
                                  } };
        if (!failed(heif_context_encode_image(context, image, encoder, options, &handle), "encode")
            && !failed(heif_context_add_exif_metadata(context, handle, exif.constData(), int(exif.size())),
                       "add the Exif block")) {
            heif_writer to = writer;
            if (failed(heif_context_write(context, &to, &written), "write the file"))
                written.clear();
        }
    }
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return written;
}

class HeifTransform : public ::testing::TestWithParam<int>
{
};

TEST_P(HeifTransform, AndAnExifOrientationSayingTheSameTurnOnce)
{
    const int orientation = GetParam();
    QString why;
    const QByteArray bytes = heifWithTransformAndExif(storedPhotoPicture(), orientation, why);
    if (bytes.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (orientation != 1) {
        ASSERT_TRUE(bytes.contains("irot") || bytes.contains("imir")) << "libheif wrote no turn properties";
        ASSERT_TRUE(bytes.contains(exifOrientationBlock(orientation))) << "libheif changed the Exif orientation";
    }
    expectShownUpright(bytes, QStringLiteral("photo.heic"), orientation);
    expectShownAsStored(bytes, QStringLiteral("photo.heic"));
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, HeifTransform, ::testing::Range(1, 9),
                         [](const auto &row) { return "Orientation" + std::to_string(row.param); });

// AVIF's turn ("irot", anticlockwise quarter turns) and mirror ("imir": 0 exchanges top and
// bottom, 1 left and right), as avifenc writes them, in every combination: the picture is the
// stored one turned and then mirrored, or the stored one when asked.
struct AvifTransformCase
{
    int irot; // -1: none
    int imir; // -1: none
};

class AvifTransform : public ::testing::TestWithParam<AvifTransformCase>
{
};

TEST_P(AvifTransform, TurnsAndThenMirrors)
{
    const AvifTransformCase &c = GetParam();
    const QImage picture = storedPhotoPicture().convertToFormat(QImage::Format_ARGB32);
    QStringList options { QStringLiteral("-l") };
    if (c.irot >= 0)
        options << QStringLiteral("--irot") << QString::number(c.irot);
    if (c.imir >= 0)
        options << QStringLiteral("--imir") << QString::number(c.imir);
    QString why;
    const QByteArray bytes = encodedByTool(ToolFormat::Avif, encoded(picture, "PNG"), "png", options, why);
    if (bytes.isEmpty())
        GTEST_SKIP() << why.toStdString();

    const QImage turned = picture.transformed(QTransform().rotate(-90 * std::max(c.irot, 0)));
    const QImage expected = turned.mirrored(c.imir == 1, c.imir == 0);
    const DecodedPicture decoded = decodePictureBytes(bytes, QStringLiteral("photo.avif"));
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    EXPECT_EQ(decoded.value().image, expected);

    DecodeOptions stored;
    stored.autoRotate = false;
    const DecodedPicture kept = decodePictureBytes(bytes, QStringLiteral("photo.avif"), stored);
    ASSERT_TRUE(kept.ok()) << kept.errorMessage().toStdString();
    EXPECT_EQ(kept.value().image, picture);
}

std::vector<AvifTransformCase> avifTransformCases()
{
    std::vector<AvifTransformCase> cases;
    for (int irot = -1; irot <= 3; ++irot) {
        for (int imir = -1; imir <= 1; ++imir)
            cases.push_back({ irot, imir });
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Combinations, AvifTransform, ::testing::ValuesIn(avifTransformCases()), [](const auto &row) {
    const auto name = [](const char *what, int value) {
        return value < 0 ? std::string("No") + what : what + std::to_string(value);
    };
    return name("Irot", row.param.irot) + name("Imir", row.param.imir);
});

} // namespace
