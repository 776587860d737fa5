// SPDX-License-Identifier: MIT
// Real metafiles, the bad-input corpus, and metafiles as the working picture.

#include "picturedecoder.h"
#include "testsupport.h"
#include "vectordrawing.h"
#include "wmf/wmfpicture.h"
#include "wmfwriter.h"
#include "workingpicture.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <set>
#include <string>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

// The decoded metafile drawn at its natural size onto white, as a page at 100% draws it.
QImage drawnAtNaturalSize(const DecodedPicture &decoded)
{
    return drawnOnWhite(*decoded.value().vector, decoded.value().vector->naturalSize()).image;
}

QStringList metafileFixtures()
{
    return QDir(fixture(QStringLiteral("wmf"))).entryList({ QStringLiteral("*.wmf") }, QDir::Files, QDir::Name);
}

} // namespace

// Every metafile of the fixtures decodes to a picture that is not blank, of its natural size.
class MetafileFixture : public CorpusTestWithParam<QString>
{
};

TEST_P(MetafileFixture, DecodesToAPictureWithInk)
{
    const DecodedPicture decoded = decodePicture(fixture(QStringLiteral("wmf/") + GetParam()));
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    ASSERT_NE(decoded.value().vector, nullptr);
    EXPECT_TRUE(decoded.value().image.isNull()); // drawn only at the size a page needs
    EXPECT_EQ(decoded.value().size(), decoded.value().vector->naturalSize());
    const QImage image = drawnAtNaturalSize(decoded);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    EXPECT_GE(colours.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MetafileFixture,
                         ::testing::ValuesIn(casesOrPlaceholder(metafileFixtures(),
                                                                QString::fromLatin1(missingCorpusCase))),
                         [](const auto &row) { return testName(row.param.toStdString()); });

TEST(MetafileFixtures, AreAllThere)
{
    TESSIK_SKIP_WITHOUT_FIXTURES();
    EXPECT_EQ(metafileFixtures().size(), 27);
}

struct SizeCase
{
    const char *file;
    QSize natural;
};

class MetafileNaturalSize : public CorpusTestWithParam<SizeCase>
{
};

// Placeable files: the box at its units per inch, in 96-dpi pixels (worked out by hand from
// each file's header); plain files by the window or drawing rule.
TEST_P(MetafileNaturalSize, IsTheRecordedSize)
{
    const DecodedPicture decoded = decodePicture(fixture(QStringLiteral("wmf/") + QLatin1String(GetParam().file)));
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    EXPECT_EQ(decoded.value().vector->naturalSize(), GetParam().natural);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MetafileNaturalSize,
                         ::testing::Values(SizeCase { "imagemagick-clock.wmf", { 490, 495 } }, // 3096 x 3124 at 606
                                           SizeCase { "libgdiplus-test.wmf", { 770, 649 } }, // 8016 x 6756 at 1000
                                           SizeCase { "libuemf-test_libuemf_ref.wmf",
                                                      { 1122, 794 } }, // 14031 x 9921 at 1200
                                           SizeCase { "libwmf-2doorvan.wmf", { 318, 116 } }, // 1905 x 692 at 575
                                           SizeCase { "libwmf-Eg.wmf", { 600, 300 } }, // 9000 x 4493 at 1440
                                           SizeCase { "libwmf-arrow01.wmf", { 169, 158 } }, // 1764 x 1647 at 1000
                                           SizeCase { "libwmf-fjftest.wmf", { 794, 1123 } }, // 8268 x 11693 at 1000
                                           SizeCase { "libwmf-formula1.wmf", { 222, 41 } }, // 222 x 41 at 96
                                           SizeCase { "libwmf-fulltest.wmf", { 1056, 816 } }, // 27940 x 21590 at 2540
                                           SizeCase { "libwmf-rogues-test11.wmf", { 719, 443 } }, // 719 x 443 at 96
                                           SizeCase { "pillow-drawing.wmf", { 110, 110 } }, // 1369 x 1369 at 1200
                                           SizeCase { "wmf2svg-fulltest.wmf", { 1056, 816 } }),
                         [](const auto &row) { return testName(row.param.file); });

// Against the second opinion: both pictures over white, shrunk to 24 x 24 so that line widths,
// fonts and the other player's 72 dots per inch do not count, differ by less than 35 per
// channel on average (a picture drawn upside down or misplaced differs by 40 to 130).
class MetafileLikeReference : public CorpusTestWithParam<QString>
{
};

TEST_P(MetafileLikeReference, LooksLikeTheOtherPlayersPicture)
{
    // scripts/get-fixtures.sh fetches what public repositories hold, and the other player's
    // pictures are not among it.
    if (GetParam() == QLatin1String(missingCorpusCase))
        GTEST_SKIP() << "the corpus at " << fixturesDir().toStdString()
                     << " has no pictures of the other player (reference/wmf-libwmf)";
    const DecodedPicture decoded = decodePicture(fixture(QStringLiteral("wmf/") + GetParam()));
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    ASSERT_NE(decoded.value().vector, nullptr);
    const QImage reference(fixture(QStringLiteral("reference/wmf-libwmf/") + GetParam() + QStringLiteral(".png")));
    ASSERT_FALSE(reference.isNull());
    const auto thumbnail = [](const QImage &picture) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, picture);
        return flat.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage ours = thumbnail(drawnAtNaturalSize(decoded));
    const QImage theirs = thumbnail(reference);
    double sum = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    EXPECT_LT(sum / (24 * 24 * 3), 35.0);
}

QStringList referencedMetafiles()
{
    // Left out, being different on purpose: libwmf-bitblt (we apply the raster operations the
    // other player ignores), libwmf-rogues-test11 (the other player drew only a band of its
    // bitmap), pillow-drawing (its circle goes past the placeable box, which we keep to).
    const QStringList different = { QStringLiteral("libwmf-bitblt.wmf"), QStringLiteral("libwmf-rogues-test11.wmf"),
                                    QStringLiteral("pillow-drawing.wmf") };
    QStringList files;
    for (const QString &name : metafileFixtures()) {
        if (!different.contains(name)
            && QFileInfo::exists(fixture(QStringLiteral("reference/wmf-libwmf/") + name + QStringLiteral(".png"))))
            files << name;
    }
    return files;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MetafileLikeReference,
                         ::testing::ValuesIn(casesOrPlaceholder(referencedMetafiles(),
                                                                QString::fromLatin1(missingCorpusCase))),
                         [](const auto &row) { return testName(row.param.toStdString()); });

// Enhanced metafiles go to their own player (tests/emf), not this one, and are drawn.
TEST(MetafileFixtures, EnhancedMetafilesAreDrawn)
{
    TESSIK_SKIP_WITHOUT_FIXTURES();
    const QStringList names = QDir(fixture(QStringLiteral("wmf"))).entryList({ QStringLiteral("*.emf") });
    ASSERT_EQ(names.size(), 3);
    for (const QString &name : names) {
        const QByteArray bytes = fileContents(fixture(QStringLiteral("wmf/") + name));
        EXPECT_FALSE(readWmf(bytes).ok()) << name.toStdString();
        const DecodedPicture decoded = decodePicture(fixture(QStringLiteral("wmf/") + name));
        ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
        ASSERT_NE(decoded.value().vector, nullptr);
        // Every one of them covers much of its picture with colour.
        const QImage image = drawnAtNaturalSize(decoded);
        qint64 inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                inked += (image.pixel(x, y) | 0xFF000000u) != qRgb(255, 255, 255);
        }
        EXPECT_GT(inked, qint64(image.width()) * image.height() / 4) << name.toStdString();
    }
}

TEST(MetafileFixtures, OtherFilesNamedWmfAreNotMetafiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.wmf"));
    writeFileContents(path, "just a few words\n");
    const DecodedPicture decoded = decodePicture(path);
    EXPECT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.errorMessage(),
              QStringLiteral("Cannot read \"%1\": it is not a Windows metafile (it has neither a "
                             "placeable header nor a metafile header).")
                  .arg(QDir::toNativeSeparators(path)));
}

// ---------------------------------------------------------------------------------------------
// A metafile as the working picture

namespace {

// A right triangle over the top left half of a 10 x 10 picture, red, without outline.
QString triangleFile(const QTemporaryDir &dir)
{
    WmfWriter w;
    w.createPen(5, 0, 0).selectObject(0).createBrush(0, qRgb(255, 0, 0)).selectObject(1);
    w.polygon({ { 0, 0 }, { 10, 0 }, { 0, 10 } });
    const QString path = dir.filePath(QStringLiteral("triangle.wmf"));
    writeFileContents(path, w.placeable(0, 0, 10, 10, 96));
    return path;
}

} // namespace

TEST(WorkingMetafile, HasTheMetafilesNaturalSize)
{
    QTemporaryDir dir;
    tessik::inputs::WorkingPicture picture;
    ASSERT_TRUE(picture.load(triangleFile(dir)).ok());
    EXPECT_EQ(picture.naturalSize(), QSize(10, 10));
    picture.setScaleText(u"250");
    EXPECT_EQ(picture.size(), QSize(25, 25));
}

TEST(WorkingMetafile, IsDrawnSharpAtTheWorkingSize)
{
    // Drawn at 400 % the triangle's edge steps one pixel a row; stretched from its natural
    // size it would step four pixels every fourth row.
    QTemporaryDir dir;
    tessik::inputs::WorkingPicture picture;
    ASSERT_TRUE(picture.load(triangleFile(dir)).ok());
    picture.setScaleText(u"400");
    const tessik::inputs::CanvasResult result = picture.canvas();
    ASSERT_TRUE(result.ok()) << result.errorMessage().toStdString();
    ASSERT_EQ(result.value().canvas.width(), 40u);
    std::set<size_t> edges;
    for (size_t y = 0; y < 40; ++y) {
        size_t x = 0;
        while (x < 40 && result.value().canvas.pixel(x, y) == 0x0000FFu)
            ++x;
        edges.insert(x);
    }
    EXPECT_GE(edges.size(), 35u);
    // Colour values: red in the low byte, the high byte clear; the background white.
    EXPECT_EQ(result.value().canvas.pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(result.value().canvas.pixel(39, 39), 0xFFFFFFu);
}

TEST(WorkingMetafile, RefusesSizesBeyondTheCanvasLimit)
{
    QTemporaryDir dir;
    WmfWriter w;
    const QString path = dir.filePath(QStringLiteral("wide.wmf"));
    writeFileContents(path, w.placeable(0, 0, 4000, 4000, 96));
    tessik::inputs::WorkingPicture picture;
    ASSERT_TRUE(picture.load(path).ok());
    picture.setScaleText(u"999");
    const tessik::inputs::CanvasResult result = picture.canvas();
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.errorMessage().contains(QLatin1String("39,960 x 39,960 pixels")))
        << result.errorMessage().toStdString();
}

TEST(WorkingMetafile, ClearDropsTheMetafile)
{
    QTemporaryDir dir;
    tessik::inputs::WorkingPicture picture;
    ASSERT_TRUE(picture.load(triangleFile(dir)).ok());
    picture.clear();
    EXPECT_FALSE(picture.isLoaded());
    EXPECT_FALSE(picture.canvas().ok());
}
