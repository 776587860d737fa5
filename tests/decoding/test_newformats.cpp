// SPDX-License-Identifier: MIT
// The formats read through Qt's plugins and librsvg: WebP and TIFF files made by other encoders
// from the pixels of bitmap fixtures must give the bitmap's page; SVG is drawn sharp and
// without antialiasing at any size, compared with rsvg-convert's smoothed rendering; its
// natural size follows its width, height and viewBox; nothing outside the document is read.

#include "clitesting.h"
#include "picturedecoder.h"
#include "rsvgalone.h"
#include "svg/svgpicture.h"
#include "testsupport.h"
#include "vectordrawing.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

// Runs `program` with `arguments`; false (with the reason in `why`) when it is missing or fails.
bool runTool(const QString &program, const QStringList &arguments, QString &why)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        why = program + QStringLiteral(" is not installed");
        return false;
    }
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        why = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

// The page tessik-cli writes for `picture` with `options`, or empty when it writes none.
QByteArray pageOf(const QString &picture, const QStringList &options, const QTemporaryDir &dir)
{
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    QFile::remove(page);
    const CliResult run = runCli(options + QStringList { QStringLiteral("-q"), QStringLiteral("-o"), page, picture });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QFile::exists(page) ? fileContents(page) : QByteArray();
}

void writePpm(const QImage &picture, const QString &path)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray ppm = QStringLiteral("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1();
    for (int y = 0; y < rgb.height(); ++y)
        ppm.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    writeFileContents(path, ppm);
}

struct OtherEncoderCase
{
    const char *name;
    const char *bitmap; // fixture
    const char *second; // fixture for the second frame or page, or null
    const char *kind; // "webp", "animated-webp", "tiff", "multipage-tiff"
};

class OtherEncoder : public tessik::test::CorpusTestWithParam<OtherEncoderCase>
{
};

// Encodes the bitmap with libwebp's or libtiff's own tools and compares the pages, at the
// picture's size and scaled.
TEST_P(OtherEncoder, GivesThePageOfTheSamePixelsAsBitmap)
{
    const OtherEncoderCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bitmap = fixture(QLatin1String("bmp/") + QLatin1String(c.bitmap));
    const DecodedPicture first = decodePicture(bitmap);
    ASSERT_TRUE(first.ok()) << first.errorMessage().toStdString();
    QString secondPath = bitmap;
    if (c.second != nullptr)
        secondPath = fixture(QLatin1String("bmp/") + QLatin1String(c.second));
    const DecodedPicture second = decodePicture(secondPath);
    ASSERT_TRUE(second.ok());

    const QString kind = QLatin1String(c.kind);
    const QString out
        = dir.filePath(QStringLiteral("picture.") + (kind.endsWith(QLatin1String("webp")) ? "webp" : "tif"));
    QString why;
    bool made = false;
    if (kind.endsWith(QLatin1String("webp"))) {
        const QString a = dir.filePath(QStringLiteral("a.png"));
        const QString b = dir.filePath(QStringLiteral("b.png"));
        ASSERT_TRUE(first.value().image.save(a));
        ASSERT_TRUE(second.value().image.save(b));
        made = kind == QLatin1String("webp")
            ? runTool(QStringLiteral("cwebp"),
                      { QStringLiteral("-quiet"), QStringLiteral("-lossless"), QStringLiteral("-exact"), a,
                        QStringLiteral("-o"), out },
                      why)
            : runTool(QStringLiteral("img2webp"), { QStringLiteral("-lossless"), a, b, QStringLiteral("-o"), out },
                      why);
    } else {
        const QString a = dir.filePath(QStringLiteral("a.ppm"));
        const QString b = dir.filePath(QStringLiteral("b.ppm"));
        writePpm(first.value().image, a);
        writePpm(second.value().image, b);
        const QString aTiff = dir.filePath(QStringLiteral("a.tif"));
        const QString bTiff = dir.filePath(QStringLiteral("b.tif"));
        made = runTool(QStringLiteral("ppm2tiff"), { a, kind == QLatin1String("tiff") ? out : aTiff }, why);
        if (made && kind == QLatin1String("multipage-tiff")) {
            made = runTool(QStringLiteral("ppm2tiff"), { b, bTiff }, why)
                && runTool(QStringLiteral("tiffcp"), { aTiff, bTiff, out }, why);
        }
    }
    if (!made)
        GTEST_SKIP() << why.toStdString();

    const DecodedPicture decoded = decodePicture(out);
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    EXPECT_EQ(decoded.value().image, first.value().image.convertToFormat(QImage::Format_ARGB32));
    for (const QStringList &options : { QStringList {}, QStringList { QStringLiteral("-s"), QStringLiteral("170") } }) {
        const QByteArray expected = pageOf(bitmap, options, dir);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(pageOf(out, options, dir), expected) << c.name << " " << options.join(u' ').toStdString();
    }
}

const OtherEncoderCase otherEncoderCases[] = {
    { "WebpLosslessTrueColour", "bmpsuite-g-rgb24.bmp", nullptr, "webp" },
    { "WebpLosslessPalette", "bmpsuite-g-pal8.bmp", nullptr, "webp" },
    { "AnimatedWebpTakesItsFirstFrame", "bmpsuite-g-rgb24.bmp", "bmpsuite-g-pal4.bmp", "animated-webp" },
    { "TiffTrueColour", "bmpsuite-g-rgb24.bmp", nullptr, "tiff" },
    { "TiffOfAPalettePicture", "bmpsuite-g-pal4.bmp", nullptr, "tiff" },
    { "MultipageTiffTakesItsFirstPage", "bmpsuite-g-pal8.bmp", "bmpsuite-g-rgb24.bmp", "multipage-tiff" },
};

INSTANTIATE_TEST_SUITE_P(Formats, OtherEncoder, ::testing::ValuesIn(otherEncoderCases),
                         [](const auto &row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------
// SVG

// Flat clip art: rectangles, a circle, a polygon, a path with curves, a stroke, a <use>.
const char clipArt[] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="120" height="90" viewBox="0 0 240 180">
  <rect x="10" y="10" width="220" height="160" fill="#f0d040"/>
  <circle id="dot" cx="70" cy="80" r="45" fill="#c02030" stroke="#203080" stroke-width="8"/>
  <polygon points="130,150 230,150 180,40" fill="#208040"/>
  <path d="M20 170 C 60 120, 120 190, 220 165" fill="none" stroke="#6020a0" stroke-width="10"/>
  <use xlink:href="#dot" x="120" y="-40" transform="scale(0.5)"/>
</svg>)svg";

const QSet<QRgb> clipArtColours = { 0xFFFFFFFF, 0xFFF0D040, 0xFFC02030, 0xFF203080, 0xFF208040, 0xFF6020A0 };

QImage drawnAt(const VectorPicture &picture, QSize size)
{
    return drawnOnWhite(picture, size).image;
}

QString writeSvg(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("picture.svg"));
    writeFileContents(path, text);
    return path;
}

class SvgScale : public ::testing::TestWithParam<int>
{
};

TEST_P(SvgScale, IsDrawnAsVectorsWithTheDocumentsOwnColoursOnly)
{
    const int percent = GetParam();
    QTemporaryDir dir;
    const DecodedPicture picture = decodePicture(writeSvg(dir, clipArt));
    ASSERT_TRUE(picture.ok()) << picture.errorMessage().toStdString();
    ASSERT_NE(picture.value().vector, nullptr);
    EXPECT_EQ(picture.value().size(), QSize(120, 90));
    const QSize size = QSize(120, 90) * percent / 100;
    const QImage ours = drawnAt(*picture.value().vector, size);

    // Without antialiasing, every pixel is one of the document's colours or the white below.
    QSet<QRgb> seen;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x)
            seen.insert(ours.pixel(x, y));
    }
    EXPECT_TRUE(seen.subtract(clipArtColours).isEmpty()) << seen.size() << " colours that are not in the document";

    // librsvg's opinion, antialiased onto white: nearly every pixel must agree.
    const QString reference = dir.filePath(QStringLiteral("reference.png"));
    QString why;
    if (!runTool(QStringLiteral("rsvg-convert"),
                 { QStringLiteral("-w"), QString::number(size.width()), QStringLiteral("-h"),
                   QString::number(size.height()), QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"),
                   reference, dir.filePath(QStringLiteral("picture.svg")) },
                 why))
        GTEST_SKIP() << why.toStdString();
    const QImage theirs = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(theirs.size(), size);
    // Antialiasing changes edge pixels only: a pixel that differs must lie beside a change of
    // colour in our drawing.
    qint64 differ = 0;
    qint64 inside = 0;
    const auto atEdge = [&ours](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint n(x + dx, y + dy);
                if (ours.rect().contains(n) && ours.pixel(n) != ours.pixel(x, y))
                    return true;
            }
        }
        return false;
    };
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = theirs.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) > 48 || qAbs(qGreen(a) - qGreen(b)) > 48 || qAbs(qBlue(a) - qBlue(b)) > 48) {
                ++differ;
                inside += atEdge(x, y) ? 0 : 1;
            }
        }
    }
    const double pixels = double(size.width()) * size.height();
    EXPECT_LT(double(differ) / pixels, 0.08) << differ << " pixels differ";
    EXPECT_LT(double(inside) / pixels, 0.002) << inside << " pixels differ away from any edge";
}

INSTANTIATE_TEST_SUITE_P(Percent, SvgScale, ::testing::Values(100, 300));

struct NaturalSizeCase
{
    const char *name;
    const char *attributes; // of the root element
    QSize size;
};

class SvgNaturalSize : public ::testing::TestWithParam<NaturalSizeCase>
{
};

TEST_P(SvgNaturalSize, FollowsWidthHeightAndViewBox)
{
    const NaturalSizeCase &c = GetParam();
    const QByteArray document = QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.attributes
        + "><rect width=\"10\" height=\"10\"/></svg>";
    const SvgReadResult read = readSvg(document);
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    EXPECT_EQ(read.value()->naturalSize(), c.size);
}

const NaturalSizeCase naturalSizeCases[] = {
    { "Pixels", R"(width="120" height="45")", { 120, 45 } },
    { "PixelUnit", R"(width="120px" height="45px" viewBox="0 0 10 10")", { 120, 45 } },
    { "InchesAt96Dpi", R"(width="2in" height="0.5in")", { 192, 48 } },
    { "Millimetres", R"(width="25.4mm" height="50.8mm")", { 96, 192 } },
    { "Points", R"(width="72pt" height="36pt")", { 96, 48 } },
    { "OnlyAViewBox", R"(viewBox="0 0 300 150")", { 300, 150 } },
    { "PercentFallsBackToTheViewBox", R"(width="100%" height="100%" viewBox="10 10 64 32")", { 64, 32 } },
    { "OnlyWidthKeepsTheViewBoxProportions", R"(width="200" viewBox="0 0 100 50")", { 200, 100 } },
    { "CappedAt4096OnTheLongerSide", R"(width="10000" height="5000")", { 4096, 2048 } },
    { "TinyIsOnePixel", R"(width="0.1" height="0.1")", { 1, 1 } },
    { "HugeViewBoxIsCappedNotInfinite", R"(viewBox="0 0 1e308 1e308")", { 4096, 4096 } },
    { "HugeWidthIsCappedNotInfinite", R"(width="1e308" height="5e307")", { 4096, 2048 } },
};

INSTANTIATE_TEST_SUITE_P(Rules, SvgNaturalSize, ::testing::ValuesIn(naturalSizeCases),
                         [](const auto &row) { return std::string(row.param.name); });

// An <image> naming a file is drawn by librsvg on its own; through Tessik it is never read.
TEST(SvgReferences, AFileNamedByAnImageIsNotRead)
{
    QTemporaryDir dir;
    const QString red = dir.filePath(QStringLiteral("red.png"));
    QImage redImage(8, 8, QImage::Format_RGB32);
    redImage.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(redImage.save(red));
    const QByteArray document = QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"8\" height=\"8\">"
                                           "<rect width=\"8\" height=\"8\" fill=\"#0000ff\"/><image xlink:href=\"")
        + red.toUtf8() + "\" width=\"8\" height=\"8\"/></svg>";

    // librsvg by itself reads the file beside the picture: the test can tell.
    const QString path = writeSvg(dir, document);
    ASSERT_EQ(drawnByLibrsvgAlone(path, { 8, 8 }).pixel(4, 4), qRgb(255, 0, 0));

    const DecodedPicture picture = decodePicture(path);
    ASSERT_TRUE(picture.ok()) << picture.errorMessage().toStdString();
    ASSERT_NE(picture.value().vector, nullptr);
    EXPECT_EQ(drawnAt(*picture.value().vector, { 8, 8 }).pixel(4, 4), qRgb(0, 0, 255));
    EXPECT_EQ(drawnAt(*picture.value().vector, { 24, 24 }).pixel(12, 12), qRgb(0, 0, 255));
}

TEST(SvgFiles, SvgzIsReadAsSvg)
{
    QTemporaryDir dir;
    const QString plain = writeSvg(dir, clipArt);
    const QString packed = dir.filePath(QStringLiteral("picture.svgz"));
    QString why;
    QProcess gzip;
    gzip.setStandardOutputFile(packed);
    gzip.start(QStringLiteral("gzip"), { QStringLiteral("-c"), plain });
    ASSERT_TRUE(gzip.waitForFinished());
    const DecodedPicture a = decodePicture(plain);
    const DecodedPicture b = decodePicture(packed);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok()) << b.errorMessage().toStdString();
    ASSERT_NE(a.value().vector, nullptr);
    ASSERT_NE(b.value().vector, nullptr);
    EXPECT_EQ(a.value().size(), b.value().size());
    EXPECT_EQ(drawnAt(*a.value().vector, a.value().size()), drawnAt(*b.value().vector, b.value().size()));
}

} // namespace
