// SPDX-License-Identifier: MIT
#include "workingpicture.h"

#include "madepictures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace tessik::inputs;

namespace {

struct ScaleCase
{
    const char *name;
    QSize natural;
    int percent;
    QSize expected;
};

class WorkingSize : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(WorkingSize, FloorsEachSideExactly)
{
    const ScaleCase &c = GetParam();
    EXPECT_EQ(workingSize(c.natural, c.percent), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, WorkingSize,
                         ::testing::Values(ScaleCase { "Natural", { 40, 30 }, 100, { 40, 30 } },
                                           ScaleCase { "Half", { 40, 30 }, 50, { 20, 15 } },
                                           ScaleCase { "ThirtyThree", { 40, 30 }, 33, { 13, 9 } },
                                           ScaleCase { "TwoFifty", { 40, 30 }, 250, { 100, 75 } },
                                           ScaleCase { "ZeroMeansNatural", { 40, 30 }, 0, { 40, 30 } },
                                           // 100 x 0.29 is 28.999... in floating point; the exact product is 29.
                                           ScaleCase { "TwentyNineOfHundred", { 100, 100 }, 29, { 29, 29 } },
                                           ScaleCase { "FiftySevenOfHundred", { 100, 200 }, 57, { 57, 114 } },
                                           ScaleCase { "RoundsToNothing", { 40, 30 }, 1, { 0, 0 } },
                                           ScaleCase { "OneSideToNothing", { 300, 30 }, 3, { 9, 0 } },
                                           ScaleCase { "Largest", { 4000, 3000 }, 999, { 39960, 29970 } }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(ScaleText, LeadingDigitsOnly)
{
    EXPECT_EQ(scaleValue(u"100"), 100);
    EXPECT_EQ(scaleValue(u"50"), 50);
    EXPECT_EQ(scaleValue(u""), 0);
    EXPECT_EQ(scaleValue(u"abc"), 0);
    EXPECT_EQ(scaleValue(u"12a5"), 12);
    EXPECT_EQ(scaleValue(u"007"), 7);
    EXPECT_EQ(scaleValue(u"99999999999999"), std::numeric_limits<int>::max()) << "no overflow";
}

TEST(ScaleText, KeyFilterPassesDigitsAndBackspace)
{
    for (int code = 0; code < 256; ++code) {
        const bool passes = (code >= '0' && code <= '9') || code == 8;
        EXPECT_EQ(scaleKeyFilter(code), passes ? code : 0) << code;
    }
}

TEST(ScaleText, PastedTextKeepsItsFirstThreeDigits)
{
    EXPECT_EQ(scaleTextFilter(u"1a2b"), "12");
    EXPECT_EQ(scaleTextFilter(u" 250 %"), "250");
    EXPECT_EQ(scaleTextFilter(u"12345"), "123");
    EXPECT_EQ(scaleTextFilter(u"x"), "");
}

QImage picture2x2()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 255, 0, 255));
    image.setPixel(0, 1, qRgba(0, 0, 255, 255));
    image.setPixel(1, 1, qRgba(0, 0, 0, 0));
    return image;
}

TEST(Canvas, RedInTheLowByteAndTransparencyOnWhite)
{
    const CanvasResult result = buildCanvas(picture2x2(), { 2, 2 }, "p.png");
    ASSERT_TRUE(result.ok()) << result.errorMessage().toStdString();
    const CanvasImage &canvas = result.value().canvas;
    EXPECT_EQ(canvas.pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(canvas.pixel(1, 0), 0x00FF00u);
    EXPECT_EQ(canvas.pixel(0, 1), 0xFF0000u);
    EXPECT_EQ(canvas.pixel(1, 1), 0xFFFFFFu);
}

TEST(Canvas, HalfTransparentBlendsWithWhite)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 128));
    const CanvasResult result = buildCanvas(image, { 1, 1 }, "p.png");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().canvas.pixel(0, 0), 0x7F7F7Fu);
}

TEST(Canvas, NearestNeighbourKeepsExactColours)
{
    const QImage image = picture2x2();
    const CanvasResult up = buildCanvas(image, { 5, 3 }, "p.png");
    ASSERT_TRUE(up.ok());
    const uint32_t allowed[] = { 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF };
    for (size_t y = 0; y < 3; ++y) {
        for (size_t x = 0; x < 5; ++x)
            EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), up.value().canvas.pixel(x, y)),
                      std::end(allowed));
    }
    EXPECT_EQ(up.value().canvas.pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(up.value().canvas.pixel(4, 2), 0xFFFFFFu);
    EXPECT_EQ(up.value().canvas.pixel(4, 0), 0x00FF00u);

    // Doubling repeats every pixel twice, in either direction or both.
    const CanvasResult natural = buildCanvas(image, { 2, 2 }, "p.png");
    ASSERT_TRUE(natural.ok());
    for (const QSize size : { QSize(4, 4), QSize(2, 4), QSize(4, 2) }) {
        const CanvasResult doubled = buildCanvas(image, size, "p.png");
        ASSERT_TRUE(doubled.ok());
        const size_t xStep = static_cast<size_t>(size.width() / 2);
        const size_t yStep = static_cast<size_t>(size.height() / 2);
        for (size_t y = 0; y < static_cast<size_t>(size.height()); ++y) {
            for (size_t x = 0; x < static_cast<size_t>(size.width()); ++x)
                EXPECT_EQ(doubled.value().canvas.pixel(x, y), natural.value().canvas.pixel(x / xStep, y / yStep))
                    << size.width() << " x " << size.height() << " at " << x << ", " << y;
        }
    }
}

TEST(Canvas, DownscaleSamplesPixelCentres)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 4; ++x)
        image.setPixel(x, 0, qRgb(x * 10, 0, 0));
    const CanvasResult half = buildCanvas(image, { 2, 1 }, "p.png");
    ASSERT_TRUE(half.ok());
    EXPECT_EQ(half.value().canvas.pixel(0, 0), 10u);
    EXPECT_EQ(half.value().canvas.pixel(1, 0), 30u);
}

TEST(Canvas, SizesWithoutPixelsOrTooManyAreRefused)
{
    const QImage image = picture2x2();
    const CanvasResult empty = buildCanvas(image, { 0, 0 }, "dir/logo.bmp");
    EXPECT_FALSE(empty.ok());
    EXPECT_TRUE(empty.errorMessage().contains("logo.bmp"));
    EXPECT_TRUE(empty.errorMessage().contains("0 x 0"));
    const CanvasResult huge = buildCanvas(image, { 39960, 29970 }, "logo.bmp");
    EXPECT_FALSE(huge.ok());
    EXPECT_TRUE(huge.errorMessage().contains("39,960 x 29,970")) << huge.errorMessage().toStdString();
    EXPECT_TRUE(huge.errorMessage().contains("268,435,456")) << "the message says the limit";
    EXPECT_TRUE(buildCanvas(image, { 16384, 1 }, "wide.bmp").ok());
}

TEST(WorkingPicture, ScaleAlwaysStartsFromTheNaturalSize)
{
    QTemporaryDir dir;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath("picture.png");
    ASSERT_TRUE(image.save(path));
    WorkingPicture picture;
    ASSERT_TRUE(picture.load(path).ok());
    EXPECT_EQ(picture.naturalSize(), QSize(40, 30));
    picture.setScaleText(u"50");
    EXPECT_EQ(picture.size(), QSize(20, 15));
    picture.setScaleText(u"50");
    EXPECT_EQ(picture.size(), QSize(20, 15));
    picture.setScaleText(u"");
    EXPECT_EQ(picture.size(), QSize(40, 30));
    picture.setScaleText(u"250");
    const CanvasResult canvas = picture.canvas();
    ASSERT_TRUE(canvas.ok());
    EXPECT_EQ(canvas.value().canvas.width(), 100u);
    EXPECT_EQ(canvas.value().canvas.height(), 75u);
    EXPECT_EQ(canvas.value().canvas.pixel(99, 74), 0x0000FFu);
}

TEST(WorkingPicture, FailedLoadKeepsThePreviousPicture)
{
    QTemporaryDir dir;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString good = dir.filePath("good.png");
    ASSERT_TRUE(image.save(good));
    WorkingPicture picture;
    ASSERT_TRUE(picture.load(good).ok());
    const QString error = picture.load(dir.filePath("missing.bmp")).errorMessage();
    EXPECT_TRUE(error.contains("missing.bmp")) << error.toStdString();
    EXPECT_EQ(picture.path(), good);
    EXPECT_EQ(picture.naturalSize(), QSize(3, 2));
}

TEST(WorkingPicture, TakenCanvasEqualsTheBuiltOneAndDropsThePicture)
{
    // An icon with transparent and half-transparent pixels: the in-place conversion must blend
    // onto white exactly as the copying one does.
    const QString path = tessik::test::madeIcon();
    for (const QStringView scale : { u"100", u"37", u"250" }) {
        WorkingPicture picture;
        ASSERT_TRUE(picture.load(path).ok());
        picture.setScaleText(scale);
        const CanvasResult built = picture.canvas();
        const CanvasResult taken = picture.takeCanvas();
        ASSERT_TRUE(built.ok() && taken.ok()) << taken.errorMessage().toStdString();
        EXPECT_FALSE(picture.isLoaded());
        ASSERT_EQ(taken.value().canvas.width(), built.value().canvas.width());
        ASSERT_EQ(taken.value().canvas.height(), built.value().canvas.height());
        size_t differing = 0;
        for (size_t y = 0; y < built.value().canvas.height(); ++y) {
            for (size_t x = 0; x < built.value().canvas.width(); ++x)
                differing += taken.value().canvas.pixel(x, y) != built.value().canvas.pixel(x, y);
        }
        EXPECT_EQ(differing, 0u) << "at scale " << scale.toString().toStdString();
    }
}

} // namespace
