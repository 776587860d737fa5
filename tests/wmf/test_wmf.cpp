// SPDX-License-Identifier: MIT
// The metafile player, shown one behaviour at a time with files of a few records.

#include "gdi/objects.h"
#include "gdi/symbolfaces.h"
#include "gdi/textencoding.h"
#include "hostilemetafiles.h"
#include "testcolours.h"
#include "testsupport.h"
#include "vectordrawing.h"
#include "wmf/wmfpicture.h"
#include "wmfwriter.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

// Reads `bytes` and plays them at `size` (the natural size when empty) onto white.
DrawnPicture drawn(const QByteArray &bytes, QSize size = QSize())
{
    const WmfReadResult read = readWmf(bytes);
    if (!read.ok()) {
        ADD_FAILURE() << read.errorMessage().toStdString();
        return {};
    }
    return drawnOnWhite(*read.value(), size.isEmpty() ? read.value()->naturalSize() : size);
}

QImage render(const QByteArray &bytes, QSize size = QSize())
{
    return drawn(bytes, size).image;
}

// Reads `bytes` and plays them at their natural size onto white; the report of the drawing.
DrawReport drawReport(const QByteArray &bytes)
{
    return drawn(bytes).report;
}

// A pen that draws nothing, selected, so shapes show only their fill.
WmfWriter withNullPen()
{
    WmfWriter w;
    w.createPen(5, 0, black).selectObject(0);
    return w;
}

bool hasInk(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (at(image, x, y) != white)
                return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Natural size and mapping modes

struct FixedModeCase
{
    const char *name;
    int mode;
    int inch; // logical units per inch
};

class FixedMappingMode : public ::testing::TestWithParam<FixedModeCase>
{
};

// A plain file drawing one inch by half an inch (y up in the metric and English modes, down in
// MM_TEXT) is 96 x 48 pixels, and the shape fills the whole picture.
TEST_P(FixedMappingMode, ConvertsItsUnitsTo96DotsPerInch)
{
    const FixedModeCase &c = GetParam();
    const int up = c.mode == 1 ? 1 : -1;
    WmfWriter w = withNullPen();
    w.setMapMode(c.mode).createBrush(0, red).selectObject(1).rectangle(0, 0, c.inch, up * c.inch / 2);
    const WmfReadResult read = readWmf(w.plain());
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    EXPECT_EQ(read.value()->naturalSize(), QSize(96, 48));
    const QImage image = render(w.plain());
    for (const QPoint p : { QPoint(0, 0), QPoint(94, 0), QPoint(0, 46), QPoint(94, 46), QPoint(48, 24) })
        EXPECT_EQ(at(image, p.x(), p.y()), red) << p.x() << "," << p.y();
    // Without a pen GDI's box is a pixel narrower and shorter than the rectangle.
    EXPECT_EQ(at(image, 95, 24), white);
    EXPECT_EQ(at(image, 48, 47), white);
}

INSTANTIATE_TEST_SUITE_P(Modes, FixedMappingMode,
                         ::testing::Values(FixedModeCase { "Text", 1, 96 }, FixedModeCase { "LoMetric", 2, 254 },
                                           FixedModeCase { "HiMetric", 3, 2540 }, FixedModeCase { "LoEnglish", 4, 100 },
                                           FixedModeCase { "HiEnglish", 5, 1000 }, FixedModeCase { "Twips", 6, 1440 }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(Mapping, FixedModesInAPlaceableFileMapThroughItsUnitsPerInch)
{
    // Placeable box of 2 x 1 inches at 1440 units per inch; the window origin moves the y-up
    // page so its top is at the box's top. A half-inch square in HIENGLISH (500 units) from the
    // top left is a quarter of the width and half the height.
    WmfWriter w = withNullPen();
    w.setMapMode(5).setWindowOrg(0, 1000).createBrush(0, blue).selectObject(1).rectangle(0, 1000, 500, 500);
    const QImage image = render(w.placeable(0, 0, 2880, 1440, 1440));
    ASSERT_EQ(image.size(), QSize(192, 96));
    EXPECT_EQ(at(image, 2, 2), blue);
    EXPECT_EQ(at(image, 45, 45), blue);
    EXPECT_EQ(at(image, 50, 10), white);
    EXPECT_EQ(at(image, 10, 50), white);
}

TEST(Mapping, AnisotropicWindowIsStretchedOverThePlaceableBox)
{
    // The file's window (100 x 50, from 1000, 1000) replaces the box's own units.
    WmfWriter w = withNullPen();
    w.setMapMode(8).setWindowOrg(1000, 1000).setWindowExt(100, 50);
    w.createBrush(0, green).selectObject(1).rectangle(1050, 1000, 1100, 1025);
    const QImage image = render(w.placeable(0, 0, 400, 400, 96));
    ASSERT_EQ(image.size(), QSize(400, 400));
    EXPECT_EQ(at(image, 210, 5), green);
    EXPECT_EQ(at(image, 395, 195), green);
    EXPECT_EQ(at(image, 190, 5), white);
    EXPECT_EQ(at(image, 210, 205), white);
}

TEST(Mapping, NegativeWindowExtentFlipsTheAxis)
{
    WmfWriter w = withNullPen();
    w.setMapMode(8).setWindowOrg(0, 100).setWindowExt(100, -100);
    w.createBrush(0, red).selectObject(1).rectangle(0, 0, 100, 25); // the bottom quarter, y up
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 50, 90), red);
    EXPECT_EQ(at(image, 50, 10), white);
}

TEST(Mapping, IsotropicModeKeepsUnitsSquareAnchoredAtTheOrigin)
{
    // A 100 x 100 window over a 200 x 100 box: the x scale shrinks to the y scale, so the
    // window covers only the left half.
    WmfWriter w = withNullPen();
    w.setMapMode(7).setWindowExt(100, 100).setViewportExt(200, 100);
    w.createBrush(0, red).selectObject(1).rectangle(0, 0, 100, 100);
    const QImage image = render(w.placeable(0, 0, 200, 100, 96));
    EXPECT_EQ(at(image, 10, 50), red);
    EXPECT_EQ(at(image, 95, 50), red);
    EXPECT_EQ(at(image, 110, 50), white);
}

TEST(Mapping, ScaleWindowExtentScalesTheWindow)
{
    WmfWriter w = withNullPen();
    w.setMapMode(8).setWindowExt(100, 100);
    w.record(0x0410, { 1, 2, 1, 2 }); // window extent x 2 / 1 on both axes: 200 x 200
    w.createBrush(0, red).selectObject(1).rectangle(0, 0, 100, 100);
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 20, 20), red);
    EXPECT_EQ(at(image, 70, 70), white);
}

struct PlainSizeCase
{
    const char *name;
    QByteArray file;
    QSize natural;
};

class PlainFileSize : public ::testing::TestWithParam<PlainSizeCase>
{
};

TEST_P(PlainFileSize, FollowsTheRule)
{
    const WmfReadResult read = readWmf(GetParam().file);
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    EXPECT_EQ(read.value()->naturalSize(), GetParam().natural);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PlainFileSize,
    ::testing::Values(
        PlainSizeCase { "WindowInPixels",
                        WmfWriter().setMapMode(8).setWindowExt(300, 200).rectangle(0, 0, 10, 10).plain(),
                        QSize(300, 200) },
        PlainSizeCase { "LargeWindowInTwips",
                        WmfWriter().setMapMode(8).setWindowExt(14400, 7200).rectangle(0, 0, 10, 10).plain(),
                        QSize(960, 480) },
        // A window set after the first drawing does not frame the picture.
        PlainSizeCase { "WindowAfterDrawing",
                        WmfWriter().setMapMode(8).rectangle(10, 20, 60, 40).setWindowExt(300, 200).plain(),
                        QSize(50, 20) },
        PlainSizeCase { "DrawingBoundsInText", WmfWriter().rectangle(10, 20, 60, 40).ellipse(0, 30, 20, 45).plain(),
                        QSize(60, 25) },
        PlainSizeCase { "NothingDrawn", WmfWriter().plain(), QSize(256, 256) },
        // A window without a mapping mode (which GDI itself ignores) still frames the file.
        PlainSizeCase { "WindowWithoutMappingMode", WmfWriter().setWindowExt(300, 200).rectangle(0, 0, 10, 10).plain(),
                        QSize(300, 200) },
        PlainSizeCase { "LargeWindowWithoutMappingModeInTwips",
                        WmfWriter().setWindowExt(4800, 1792).rectangle(0, 0, 10, 10).plain(), QSize(320, 119) },
        PlainSizeCase { "LongSideCapped", WmfWriter().setMapMode(8).setWindowExt(30000, 3000).plain(),
                        QSize(2000, 200) },
        PlainSizeCase { "PlaceableWithoutUnitsPerInchUsesTwips", WmfWriter().placeable(0, 0, 1440, 720, 0),
                        QSize(96, 48) },
        PlainSizeCase { "PlaceableBoxNormalised", WmfWriter().placeable(200, 100, 0, 0, 96), QSize(200, 100) }),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Header, WrongChecksumIsAccepted)
{
    QByteArray file = WmfWriter().placeable(0, 0, 96, 96, 96);
    file[20] = char(file[20] ^ 0x55);
    const WmfReadResult read = readWmf(file);
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    EXPECT_EQ(read.value()->naturalSize(), QSize(96, 96));
}

// ---------------------------------------------------------------------------------------------
// The object table

TEST(Objects, CreationTakesTheLowestFreeSlot)
{
    // pen 0, brush 1 (red); deleting 0 frees it, so the blue brush goes into slot 0.
    WmfWriter w;
    w.createPen(5, 0, black).createBrush(0, red).deleteObject(0).createBrush(0, blue);
    w.record(0x02FA, { 5, 0, 0, 0, 0 }); // a null pen again, into slot 2
    w.selectObject(2).selectObject(0).rectangle(0, 0, 10, 10);
    const QImage image = render(w.placeable(0, 0, 10, 10, 96));
    EXPECT_EQ(at(image, 5, 5), blue);
}

TEST(Objects, UnusableCreationsStillTakeASlot)
{
    // A palette and an obsolete bitmap record take slots 1 and 2, so the brush is number 3.
    WmfWriter w = withNullPen();
    w.createPalette({ red, green }).record(0x06FE, { 1, 1, 1, 1 }).createBrush(0, green).selectObject(3);
    w.rectangle(0, 0, 10, 10);
    const QImage image = render(w.placeable(0, 0, 10, 10, 96));
    EXPECT_EQ(at(image, 5, 5), green);
}

TEST(Objects, DeletingTheSelectedBrushKeepsDrawingWithIt)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1).deleteObject(1).rectangle(0, 0, 10, 10);
    EXPECT_EQ(at(render(w.placeable(0, 0, 10, 10, 96)), 5, 5), red);
}

TEST(Objects, DefaultBrushIsWhiteAndDefaultPenBlack)
{
    WmfWriter w;
    w.rectangle(2, 2, 18, 18);
    const QImage image = render(w.placeable(0, 0, 20, 20, 96));
    EXPECT_EQ(at(image, 10, 10), white);
    EXPECT_EQ(at(image, 2, 10), black);
}

TEST(Objects, PaletteIndexColoursComeFromTheSelectedPalette)
{
    WmfWriter w = withNullPen();
    w.createPalette({ red, blue }).record(0x0234, { 1 }); // SelectPalette(1)
    w.record(0x02FC, { 0, 1, 0x0100, 0 }); // solid brush, PALETTEINDEX(1)
    w.selectObject(2).rectangle(0, 0, 10, 10);
    EXPECT_EQ(at(render(w.placeable(0, 0, 10, 10, 96)), 5, 5), blue);
}

TEST(Objects, HatchedBrushHasDevicePixelLinesAndOpaqueGaps)
{
    WmfWriter w = withNullPen();
    w.record(0x0201, { 0x00FF, 0x0000 }); // background red
    w.createBrush(2, blue, 0).selectObject(1).rectangle(0, 0, 80, 80);
    const QImage image = render(w.placeable(0, 0, 80, 80, 96), QSize(160, 160));
    // Horizontal hatch: one line in every 8 device rows, whatever the scale (the last row, 159,
    // is the box's bottom edge, which GDI leaves out).
    int lines = 0;
    for (int y = 0; y < 160; ++y)
        lines += at(image, 50, y) == blue;
    EXPECT_EQ(lines, 19);
    EXPECT_EQ(at(image, 50, 0), red);
}

// ---------------------------------------------------------------------------------------------
// Clipping and saved states

TEST(Clip, IntersectLimitsLaterDrawing)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1).intersectClipRect(0, 0, 50, 100).rectangle(0, 0, 100, 100);
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 25, 50), red);
    EXPECT_EQ(at(image, 75, 50), white);
}

TEST(Clip, ExcludeWithoutAClipStartsFromTheWholePicture)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1).excludeClipRect(40, 40, 60, 60).rectangle(0, 0, 100, 100);
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 10, 10), red);
    EXPECT_EQ(at(image, 50, 50), white);
}

TEST(Clip, StaysWhereItWasSetWhenTheWindowMoves)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1).intersectClipRect(0, 0, 50, 100).setWindowOrg(-50, 0);
    w.rectangle(-50, 0, 50, 100);
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 25, 50), red);
    EXPECT_EQ(at(image, 75, 50), white);
}

TEST(Clip, RestoreDcBringsBackTheEarlierClipAndBrush)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).createBrush(0, blue).selectObject(1).saveDc();
    w.intersectClipRect(0, 0, 10, 10).selectObject(2).restoreDc(-1).rectangle(0, 0, 100, 100);
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 50, 50), red);
}

TEST(Clip, RestoreDcByAbsoluteNumber)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).createBrush(0, green).createBrush(0, blue);
    w.selectObject(1).saveDc().selectObject(2).saveDc().selectObject(3).restoreDc(1).rectangle(0, 0, 10, 10);
    EXPECT_EQ(at(render(w.placeable(0, 0, 10, 10, 96)), 5, 5), red);
}

TEST(Clip, SelectedRegionClips)
{
    // A region of one scan: rows 0..50, columns 0..30.
    WmfWriter w = withNullPen();
    w.record(0x06FF, { 0, 6, 0, 0, 0, 1, 0, 0, 0, 30, 50, 2, 0, 50, 0, 30, 2 });
    w.createBrush(0, blue).selectObject(2).selectObject(1).rectangle(0, 0, 100, 100);
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 10, 10), blue);
    EXPECT_EQ(at(image, 60, 10), white);
    EXPECT_EQ(at(image, 10, 70), white);
}

// FrameRegion's indices are written in either order; the objects' types tell which is which.
TEST(Clip, FrameRegionTakesItsIndicesInEitherOrder)
{
    for (const auto &params :
         { std::initializer_list<int> { 1, 2, 5, 5 }, std::initializer_list<int> { 5, 5, 2, 1 } }) {
        WmfWriter w = withNullPen();
        w.record(0x06FF, { 0, 6, 0, 0, 0, 1, 0, 0, 0, 30, 50, 2, 0, 50, 0, 30, 2 });
        w.createBrush(0, blue).record(0x0429, params);
        const QImage image = render(w.placeable(0, 0, 100, 100, 96));
        EXPECT_EQ(at(image, 2, 25), blue) << "first index " << *params.begin();
        EXPECT_EQ(at(image, 15, 25), white) << "first index " << *params.begin();
        EXPECT_EQ(at(image, 60, 25), white) << "first index " << *params.begin();
    }
}

// ---------------------------------------------------------------------------------------------
// Shapes

TEST(Shapes, InsideFramePenStaysInsideTheBox)
{
    // A 10-unit pen around a 20..80 square: solid pens straddle the edge, inside-frame ones not.
    for (const int style : { 0, 6 }) {
        WmfWriter w;
        w.createPen(style, 10, blue).selectObject(0).createBrush(1, white).selectObject(1).rectangle(20, 20, 80, 80);
        const QImage image = render(w.placeable(0, 0, 100, 100, 96));
        EXPECT_EQ(at(image, 17, 50), style == 0 ? blue : white) << "style " << style;
        EXPECT_EQ(at(image, 22, 50), blue) << "style " << style;
        EXPECT_EQ(at(image, 28, 50), style == 0 ? white : blue) << "style " << style;
    }
}

TEST(Shapes, PolygonFillFollowsThePolyFillMode)
{
    // A five-pointed star: its centre is outside with ALTERNATE, inside with WINDING.
    const QList<QPoint> star = { { 50, 0 }, { 79, 90 }, { 2, 35 }, { 98, 35 }, { 21, 90 } };
    for (const int mode : { 1, 2 }) {
        WmfWriter w = withNullPen();
        w.record(0x0106, { mode }).createBrush(0, red).selectObject(1).polygon(star);
        const QImage image = render(w.placeable(0, 0, 100, 100, 96));
        EXPECT_EQ(at(image, 50, 50), mode == 1 ? white : red) << "mode " << mode;
        EXPECT_EQ(at(image, 50, 10), red) << "mode " << mode;
    }
}

TEST(Shapes, PolyPolygonCutsHoles)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1);
    w.record(0x0538, { 2, 4, 4, 0, 0, 100, 0, 100, 100, 0, 100, 30, 30, 70, 30, 70, 70, 30, 70 });
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 10, 10), red);
    EXPECT_EQ(at(image, 50, 50), white);
}

TEST(Shapes, NopRasterOperationDrawsNothing)
{
    WmfWriter w;
    w.createBrush(0, red).selectObject(0).setRop2(11).rectangle(0, 0, 10, 10);
    EXPECT_FALSE(hasInk(render(w.placeable(0, 0, 10, 10, 96)), QRect(0, 0, 10, 10)));
}

TEST(Shapes, XorPenInvertsTwice)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1).setRop2(7).rectangle(0, 0, 10, 10).rectangle(0, 0, 10, 10);
    EXPECT_EQ(at(render(w.placeable(0, 0, 10, 10, 96)), 5, 5), white);
}

TEST(Shapes, PieIsFilledBetweenItsRadials)
{
    // Counter-clockwise from 3 o'clock to 12 o'clock: the top right quarter.
    WmfWriter w = withNullPen();
    w.createBrush(0, blue).selectObject(1).record(0x081A, { 0, 50, 50, 100, 100, 100, 0, 0 });
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 70, 30), blue);
    EXPECT_EQ(at(image, 30, 30), white);
    EXPECT_EQ(at(image, 70, 70), white);
}

TEST(Shapes, FloodFillStopsAtTheBorderColour)
{
    // A black frame around 20..80, then FloodFill (border black) from its centre with red.
    WmfWriter w;
    w.createPen(0, 0, black).selectObject(0).createBrush(1, black).selectObject(1).rectangle(20, 20, 80, 80);
    w.createBrush(0, red).selectObject(2).record(0x0419, { 0, 0, 50, 50 });
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 50, 50), red);
    EXPECT_EQ(at(image, 25, 75), red);
    EXPECT_EQ(at(image, 10, 10), white);
    EXPECT_EQ(at(image, 90, 50), white);
}

TEST(Shapes, CosmeticPenIsOnePixelAtAnyScale)
{
    WmfWriter w;
    w.createPen(0, 0, black).selectObject(0).record(0x0214, { 50, 0 }).record(0x0213, { 50, 100 });
    const QImage image = render(w.placeable(0, 0, 100, 100, 96), QSize(400, 400));
    int dark = 0;
    for (int y = 190; y < 210; ++y)
        dark += at(image, 200, y) == black;
    EXPECT_EQ(dark, 1);
}

TEST(Shapes, WidePenScalesWithThePicture)
{
    WmfWriter w;
    w.createPen(0, 10, black).selectObject(0).record(0x0214, { 50, 0 }).record(0x0213, { 50, 100 });
    const QImage image = render(w.placeable(0, 0, 100, 100, 96), QSize(400, 400));
    int dark = 0;
    for (int y = 150; y < 250; ++y)
        dark += at(image, 200, y) == black;
    EXPECT_NEAR(dark, 40, 2);
}

// ---------------------------------------------------------------------------------------------
// Text

struct AlignCase
{
    const char *name;
    int align;
    bool inkLeft, inkRight, inkAbove, inkBelow; // of the reference point (100, 50)
};

class TextAlignment : public ::testing::TestWithParam<AlignCase>
{
};

TEST_P(TextAlignment, PlacesTheTextAroundItsReferencePoint)
{
    const AlignCase &c = GetParam();
    WmfWriter w;
    w.createFont(-30, "Arial").selectObject(0).setBkMode(1).setTextAlign(c.align).textOut(100, 50, "HHHH");
    const QImage image = render(w.placeable(0, 0, 200, 100, 96));
    EXPECT_EQ(hasInk(image, QRect(0, 0, 98, 100)), c.inkLeft);
    EXPECT_EQ(hasInk(image, QRect(102, 0, 98, 100)), c.inkRight);
    EXPECT_EQ(hasInk(image, QRect(0, 0, 200, 48)), c.inkAbove);
    EXPECT_EQ(hasInk(image, QRect(0, 52, 200, 48)), c.inkBelow);
}

INSTANTIATE_TEST_SUITE_P(Flags, TextAlignment,
                         ::testing::Values(AlignCase { "LeftTop", 0, false, true, false, true },
                                           AlignCase { "RightTop", 2, true, false, false, true },
                                           AlignCase { "CenterTop", 6, true, true, false, true },
                                           AlignCase { "LeftBaseline", 0x18, false, true, true, false },
                                           AlignCase { "CenterBottom", 6 | 8, true, true, true, false }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(Text, OpaqueBackgroundFillsTheTextBox)
{
    WmfWriter w;
    w.createFont(-30, "Arial").selectObject(0).record(0x0201, { 0xFF00, 0 }); // background green
    w.textOut(10, 10, "ii");
    const QImage image = render(w.placeable(0, 0, 100, 60, 96));
    int greenPixels = 0;
    for (int y = 10; y < 40; ++y)
        greenPixels += at(image, 12, y) == green || at(image, 14, y) == green;
    EXPECT_GT(greenPixels, 10);
    EXPECT_EQ(at(image, 80, 50), white);
}

TEST(Text, StaysUprightUnderAFlippedWindow)
{
    // With y up, a top-aligned text at the top of the window must still read downwards.
    WmfWriter w;
    w.setMapMode(8).setWindowOrg(0, 100).setWindowExt(200, -100);
    w.createFont(-30, "Arial").selectObject(0).setBkMode(1).textOut(10, 90, "HHHH");
    const QImage image = render(w.placeable(0, 0, 200, 100, 96));
    EXPECT_TRUE(hasInk(image, QRect(0, 12, 200, 30)));
    EXPECT_FALSE(hasInk(image, QRect(0, 0, 200, 9)));
}

TEST(Text, EscapementTurnsTheBaselineCounterClockwise)
{
    // At 90 degrees, left and top aligned text from (50, 150) runs upwards and lies to the
    // right of the reference point (its top side faces left).
    WmfWriter w;
    w.createFont(-30, "Arial", 400, 900).selectObject(0).setBkMode(1).textOut(50, 150, "HHHHHH");
    const QImage image = render(w.placeable(0, 0, 200, 200, 96));
    EXPECT_TRUE(hasInk(image, QRect(52, 40, 40, 100)));
    EXPECT_FALSE(hasInk(image, QRect(0, 0, 48, 200)));
    EXPECT_FALSE(hasInk(image, QRect(0, 152, 200, 48)));
    EXPECT_FALSE(hasInk(image, QRect(100, 0, 100, 200)));
}

TEST(Text, SpacingArrayPlacesEachCharacter)
{
    // ExtTextOut "ll" with the second character 150 units on.
    WmfWriter w;
    w.createFont(-30, "Arial").selectObject(0).setBkMode(1);
    QByteArray p;
    for (const int v : { 10, 10, 2, 0 })
        p.append(char(v & 0xFF)).append(char(v >> 8));
    p.append("ll");
    for (const int v : { 150, 10 })
        p.append(char(v & 0xFF)).append(char(v >> 8));
    w.recordBytes(0x0A32, p);
    const QImage image = render(w.placeable(0, 0, 200, 60, 96));
    EXPECT_TRUE(hasInk(image, QRect(8, 0, 20, 60)));
    EXPECT_FALSE(hasInk(image, QRect(40, 0, 110, 60)));
    EXPECT_TRUE(hasInk(image, QRect(158, 0, 20, 60)));
}

TEST(Text, ClippedExtTextOutStaysInItsRectangle)
{
    WmfWriter w;
    w.createFont(-40, "Arial").selectObject(0).setBkMode(1);
    QByteArray p;
    for (const int v : { 10, 10, 8, 4, 0, 0, 40, 100 }) // y, x, length, ETO_CLIPPED, rect 0,0,40,100
        p.append(char(v & 0xFF)).append(char(v >> 8));
    p.append("HHHHHHHH");
    w.recordBytes(0x0A32, p);
    const QImage image = render(w.placeable(0, 0, 200, 100, 96));
    EXPECT_TRUE(hasInk(image, QRect(10, 0, 30, 100)));
    EXPECT_FALSE(hasInk(image, QRect(41, 0, 159, 100)));
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

namespace {

// A packed 2 x 2 DIB of 24 bits, bottom-up: bottom row red, green; top row blue, white.
QByteArray smallDib()
{
    QByteArray d;
    const auto p32 = [&d](quint32 v) {
        for (int i = 0; i < 4; ++i)
            d.append(char((v >> (8 * i)) & 0xFF));
    };
    p32(40);
    p32(2);
    p32(2);
    d.append(char(1)).append('\0').append(char(24)).append('\0');
    for (int i = 0; i < 6; ++i)
        p32(0);
    d.append(QByteArray::fromHex("0000ff00ff000000")); // bottom row (B, G, R), padded
    d.append(QByteArray::fromHex("ff0000ffffff0000")); // top row
    return d;
}

} // namespace

TEST(Bitmaps, StretchDibCountsTheSourceFromTheBottomRow)
{
    // STRETCHDIB of the bottom source row only (y 0, height 1) over the whole picture.
    QByteArray p;
    for (const int v : { 0x0020, 0x00CC, 0, 1, 2, 0, 0, 100, 100, 0, 0 })
        p.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    WmfWriter w;
    w.recordBytes(0x0F43, p + smallDib());
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 25, 50), red);
    EXPECT_EQ(at(image, 75, 50), green);
}

TEST(Bitmaps, NegativeDestinationWidthMirrors)
{
    QByteArray p;
    for (const int v : { 0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, -100, 0, 100 })
        p.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    WmfWriter w;
    w.recordBytes(0x0F43, p + smallDib());
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 25, 75), green);
    EXPECT_EQ(at(image, 75, 75), red);
    EXPECT_EQ(at(image, 25, 25), white);
}

TEST(Bitmaps, SourceAndThenSourcePaintMakeATransparentMask)
{
    // SRCAND with a picture that is black left, white right, then SRCPAINT with one that is
    // blue left, black right: blue where the mask is black, the background elsewhere.
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1).rectangle(0, 0, 100, 100);
    const auto dib = [](QByteArray left, QByteArray right) {
        QByteArray d = smallDib().first(40);
        d.append(left).append(right).append(QByteArray(2, '\0'));
        d.append(left).append(right).append(QByteArray(2, '\0'));
        return d;
    };
    for (const auto &[rop, bits] :
         { std::pair { 0x008800C6u, dib(QByteArray::fromHex("000000"), QByteArray::fromHex("ffffff")) },
           std::pair { 0x00EE0086u, dib(QByteArray::fromHex("ff0000"), QByteArray::fromHex("000000")) } }) {
        QByteArray p;
        for (const int v : { int(rop & 0xFFFF), int(rop >> 16), 0, 2, 2, 0, 0, 100, 100, 0, 0 })
            p.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        w.recordBytes(0x0F43, p + bits);
    }
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 25, 50), blue);
    EXPECT_EQ(at(image, 75, 50), red);
}

namespace {

// A packed bottom-up DIB of 1 bit (colour table black, white) or 24 bits, from its rows as
// displayed, top row first; a 1-bit DIB's pixels are black or white.
QByteArray bottomUpDib(int bits, const QList<QList<QRgb>> &rows)
{
    QByteArray d;
    const int width = int(rows.first().size()), height = int(rows.size());
    for (const quint32 v : { 40u, quint32(width), quint32(height) })
        put32(d, v);
    put16(d, 1);
    put16(d, quint32(bits));
    for (int i = 0; i < 6; ++i)
        put32(d, 0);
    if (bits == 1)
        d.append(QByteArray::fromHex("00000000ffffff00"));
    const int stride = (width * bits + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const QRgb c = rows[y][x];
            if (bits == 1 && c == white) {
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            } else if (bits == 24) {
                const char bgr[3] = { char(qBlue(c)), char(qGreen(c)), char(qRed(c)) };
                row.replace(x * 3, 3, QByteArray(bgr, 3));
            }
        }
        d.append(row);
    }
    return d;
}

QList<QList<QRgb>> halves(int width, int height, QRgb left, QRgb right)
{
    QList<QRgb> row;
    for (int x = 0; x < width; ++x)
        row << (x < width / 2 ? left : right);
    return QList<QList<QRgb>>(height, row);
}

// DIBSTRETCHBLT of the source rectangle (0, 0, sw, sh) of `dib` over the logical box (0, 0, w, h).
WmfWriter &dibStretchBlt(WmfWriter &w, quint32 rop, int sw, int sh, int width, int height, const QByteArray &dib)
{
    QByteArray p;
    put32(p, rop);
    for (const int v : { sh, sw, 0, 0, height, width, 0, 0 })
        put16(p, quint32(v) & 0xFFFF);
    return w.recordBytes(0x0B41, p + dib);
}

} // namespace

TEST(Bitmaps, IconMaskTakesTheTopHalfOfItsBitmapAsDisplayed)
{
    // An icon as word processors write it: SRCAND with a 1-bit bitmap twice the blit's height
    // whose top half as displayed is the mask (black under the icon on the left, white around
    // it on the right) and whose bottom half is black, then SRCINVERT with the icon's colours.
    // A blit's source rectangle is counted from the top of the bitmap as displayed, even for a
    // bottom-up DIB, so the bottom half never shows.
    QList<QList<QRgb>> mask = halves(8, 8, black, white);
    mask += halves(8, 8, black, black);
    WmfWriter w;
    dibStretchBlt(w, 0x008800C6, 8, 8, 32, 32, bottomUpDib(1, mask));
    dibStretchBlt(w, 0x00660046, 8, 8, 32, 32, bottomUpDib(24, halves(8, 8, blue, black)));
    const QImage image = render(w.placeable(0, 0, 32, 32, 96));
    for (const int y : { 2, 16, 29 }) {
        EXPECT_EQ(at(image, 6, y), blue) << y;
        EXPECT_EQ(at(image, 26, y), white) << y;
    }
}

namespace {

// A packed 2 x 1 DIB of 8 bits whose table is 256 palette indices (DIB_PAL_COLORS), index i
// holding `indices[i]` (0 after them), its two pixels the entries 0 and 1.
QByteArray paletteIndexDib(const QList<int> &indices)
{
    QByteArray d;
    for (const quint32 v : { 40u, 2u, 1u })
        put32(d, v);
    put16(d, 1);
    put16(d, 8);
    for (int i = 0; i < 6; ++i)
        put32(d, 0);
    for (int i = 0; i < 256; ++i)
        put16(d, quint32(i < indices.size() ? indices[i] : 0));
    d.append(QByteArray::fromHex("00010000"));
    return d;
}

} // namespace

TEST(Bitmaps, BlitOfPaletteIndicesTakesTheSelectedOrTheDefaultPalette)
{
    // A DIBSTRETCHBLT whose table holds palette indices: through the selected palette, or
    // without one through the default palette (13 red, 16 blue).
    for (const bool selected : { true, false }) {
        WmfWriter w;
        if (selected)
            w.createPalette({ green, red, blue }).record(0x0234, { 0 });
        dibStretchBlt(w, 0x00CC0020, 2, 1, 20, 10, paletteIndexDib(selected ? QList { 1, 2 } : QList { 13, 16 }));
        const QImage image = render(w.placeable(0, 0, 20, 10, 96));
        EXPECT_EQ(at(image, 4, 5), red) << selected;
        EXPECT_EQ(at(image, 15, 5), blue) << selected;
    }
}

// ---------------------------------------------------------------------------------------------
// Damaged and hostile files

struct DamagedCase
{
    const char *name;
    QByteArray file;
    const char *reason; // a part of the reason
};

class DamagedFile : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(DamagedFile, IsRefusedWithTheReason)
{
    const WmfReadResult read = readWmf(GetParam().file);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.failure().reason().contains(QLatin1String(GetParam().reason)))
        << read.errorMessage().toStdString();
}

namespace {

QByteArray manyRecords(qint64 count)
{
    QByteArray records;
    records.reserve(count * 6);
    for (qint64 i = 0; i < count; ++i)
        records.append("\x03\x00\x00\x00\x1e\x00", 6); // SaveDC... harmless, 3 words
    return records;
}

QByteArray repeated(WmfWriter w, int times, void (*add)(WmfWriter &))
{
    for (int i = 0; i < times; ++i)
        add(w);
    return w.plain();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedFile,
    ::testing::Values(
        DamagedCase {
            "RecordPastTheEnd",
            WmfWriter().rectangle(0, 0, 1, 1).raw(QByteArray::fromHex("40000000180401000200")).plain(),
            "record 2 at byte 32 of the Windows metafile runs past the end of the file (it claims 128 bytes" },
        DamagedCase { "RecordShorterThanItsHeader", WmfWriter().raw(QByteArray::fromHex("020000001e00")).plain(),
                      "record 1 at byte 18 of the Windows metafile is damaged (it claims to be 2 words long" },
        DamagedCase { "TruncatedHeader", QByteArray::fromHex("010009000003"), "truncated" },
        DamagedCase { "TruncatedPlaceableHeader", QByteArray::fromHex("d7cdc69a0000"), "truncated" },
        DamagedCase { "WrongHeaderSize", QByteArray::fromHex("01000a000003000000000000000000000000"),
                      "header is damaged (type 1, 10 words long" },
        DamagedCase { "TooManyRecords", WmfWriter().raw(manyRecords(maxWmfRecords + 1)).plainWithoutEnd(),
                      "more than 1,000,000 records" },
        DamagedCase { "TooManyObjects",
                      repeated(WmfWriter(), maxWmfObjects + 1, [](WmfWriter &w) { w.createBrush(0, red); }),
                      "more than 16,384 objects at once" },
        DamagedCase { "SavesNestedTooDeep",
                      repeated(WmfWriter(), maxWmfSaveDepth + 1, [](WmfWriter &w) { w.saveDc(); }),
                      "more than 1024 deep" },
        DamagedCase { "TooManyPoints",
                      repeated(WmfWriter(), int(maxWmfPoints / 16000) + 1,
                               [](WmfWriter &w) { w.polygon(QList<QPoint>(16000, QPoint(1, 1))); }),
                      "more than 10,000,000 points" }),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Damaged, GarbageAfterTheEndRecordIsIgnored)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1).rectangle(0, 0, 10, 10);
    const QByteArray file = w.placeable(0, 0, 10, 10, 96) + QByteArray::fromHex("ffffffff4142");
    EXPECT_EQ(at(render(file), 5, 5), red);
}

TEST(Damaged, MissingEndRecordPlaysToTheEndOfTheData)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1).rectangle(0, 0, 10, 10);
    EXPECT_EQ(at(render(w.plainWithoutEnd()), 5, 5), red);
}

TEST(Damaged, ShortAndUnknownRecordsAreSkippedAndCounted)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1);
    w.record(0x041B, { 10, 10 }); // a rectangle without its left and top
    w.record(0x0777, { 1, 2, 3 }); // no such record
    w.record(0x012D, { 40 }); // no object 40
    w.rectangle(0, 0, 10, 10);
    const WmfReadResult read = readWmf(w.placeable(0, 0, 10, 10, 96));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value()->skippedRecords(), 3);
    const DrawnPicture drawn = drawnOnWhite(*read.value(), QSize(10, 10));
    EXPECT_EQ(drawn.report.skipped, 3);
    EXPECT_EQ(at(drawn.image, 5, 5), red);
}

TEST(Damaged, ExpensiveDrawingStopsAtTheBudget)
{
    // 20,000 full-picture rectangles at 1024 x 1024: far more than the budget of 2^29 pixels.
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1);
    for (int i = 0; i < 20000; ++i)
        w.rectangle(0, 0, 1024, 1024);
    const WmfReadResult read = readWmf(w.placeable(0, 0, 1024, 1024, 96));
    ASSERT_TRUE(read.ok());
    const DrawReport report = drawnOnWhite(*read.value(), QSize(1024, 1024)).report;
    EXPECT_TRUE(report.stopped.contains(QLatin1String("drawing stopped"))) << report.stopped.toStdString();
    EXPECT_LT(report.played, 1000);
}

// ---------------------------------------------------------------------------------------------
// The drawing budget counts what each record really costs: files that look small but would
// take minutes are stopped by counted work, and the same kind of drawing at a fair size is not.

struct CostCase
{
    const char *name;
    QByteArray file;
    bool stopped; // the budget ends the drawing
};

class DrawingCost : public ::testing::TestWithParam<CostCase>
{
};

TEST_P(DrawingCost, IsCountedAgainstTheBudget)
{
    const CostCase &c = GetParam();
    const DrawReport report = drawReport(c.file);
    EXPECT_FALSE(report.outOfMemory);
    if (c.stopped) {
        EXPECT_TRUE(report.stopped.startsWith(QLatin1String("drawing stopped because it asks for more work")))
            << report.stopped.toStdString();
        EXPECT_TRUE(report.partial());
    } else {
        EXPECT_EQ(report.stopped, QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, DrawingCost,
                         ::testing::Values(
                             // One conversion of a 2048 x 2048 pattern serves every box while the colours stay...
                             CostCase { "PatternKeptWhileColoursStay", hostile::patternBrushTiles(2048, 300), false },
                             // ...and each colour change pays for a new one: 300 x 4 million pixels.
                             CostCase { "PatternConvertedForEveryColour", hostile::patternBrushTiles(2048, 300, true),
                                        true },
                             // 1,000 zigzags of 50 edges over 1,000 rows: 50 million edge rows.
                             CostCase { "EdgesTimesRows", hostile::polyPolygonEdges(1000, 50), true },
                             // The same polygons 10 rows high cost a hundredth.
                             CostCase { "FewRowsPerEdge", hostile::polyPolygonEdges(1000, 50, 9), false },
                             // A flood fill pays for the pixels it reaches: 3,000 fills of 156,000 pixels.
                             CostCase { "FloodFillArea", hostile::floodFillRepeats(3000), true },
                             CostCase { "FewFloodFills", hostile::floodFillRepeats(100), false }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(DrawingCost, ReproducersOfTheCorpusAreTheHostileFiles)
{
    // The bad-input corpus keeps these files as the builders write them.
    const struct
    {
        const char *file;
        QByteArray bytes;
    } files[] = {
        { "wmf/pattern-brush-converted-for-every-shape.wmf", hostile::patternBrushTiles(2048, 300) },
        { "wmf/polypolygon-edges-across-every-row.wmf", hostile::polyPolygonEdges(1000, 50) },
        { "wmf/flood-fill-repeated-thousands-of-times.wmf", hostile::floodFillRepeats(3000) },
        { "wmf/object-table-full-churned.wmf", hostile::objectChurn(20000) },
        { "wmf/polygon-zigzags-across-the-picture.wmf", hostile::zigzagPolygons(3) },
        { "emf/polyline16-zigzags-across-the-picture.emf", hostile::emfZigzags(hostile::emrPolyline16, 3) },
        { "emf/polypolygon16-zigzags-across-the-picture.emf", hostile::emfZigzags(hostile::emrPolyPolygon16, 3) },
    };
    for (const auto &f : files)
        EXPECT_EQ(fileContents(testData(QStringLiteral("bad-input/") + QLatin1String(f.file))), f.bytes) << f.file;
}

TEST(DrawingCost, ChurningAFullObjectTableStillFindsTheLowestSlot)
{
    // 16,383 pens, the last deleted and made again 20,000 times, then a red brush in the one
    // slot left: it is number 16,383 and fills the box.
    WmfWriter w;
    for (int i = 0; i < 16383; ++i)
        w.createPen(5, 0, black);
    for (int i = 0; i < 20000; ++i)
        w.deleteObject(16382).createPen(5, 0, black);
    w.selectObject(0).createBrush(0, red).selectObject(16383).rectangle(0, 0, 10, 10);
    EXPECT_EQ(at(render(w.placeable(0, 0, 10, 10, 96)), 5, 5), red);
}

// ---------------------------------------------------------------------------------------------
// The object table

TEST(ObjectTable, GivesTheLowestFreeSlotAndGrowsToItsLimit)
{
    gdi::ObjectTable table(16, 40);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(table.add(gdi::PenObject {}), i);
    EXPECT_EQ(table.add(gdi::BrushObject {}), 16); // doubled to 32
    EXPECT_TRUE(table.remove(3));
    EXPECT_TRUE(table.remove(1));
    EXPECT_FALSE(table.remove(1)); // already empty
    EXPECT_FALSE(table.remove(39)); // never filled
    EXPECT_EQ(table.add(gdi::PenObject {}), 1);
    EXPECT_EQ(table.add(gdi::PenObject {}), 3);
    EXPECT_NE(table.get<gdi::BrushObject>(16), nullptr);
    EXPECT_EQ(table.get<gdi::PenObject>(16), nullptr);
    for (int i = 17; i < 40; ++i)
        ASSERT_EQ(table.add(gdi::PenObject {}), i); // 32, then the limit of 40
    EXPECT_EQ(table.add(gdi::PenObject {}), -1);
    EXPECT_TRUE(table.remove(20));
    EXPECT_EQ(table.add(gdi::PenObject {}), 20);
}

// ---------------------------------------------------------------------------------------------
// The note for a picture drawn only in part

struct NoteCase
{
    const char *name;
    DrawReport report;
    const char *note; // empty: no note
};

class PartialDrawingNote : public ::testing::TestWithParam<NoteCase>
{
};

TEST_P(PartialDrawingNote, SaysWhatWasLeftOut)
{
    EXPECT_EQ(partialDrawingNote(QStringLiteral("pics/a.wmf"), GetParam().report), QString::fromUtf8(GetParam().note));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, PartialDrawingNote,
    ::testing::Values(NoteCase { "Complete", DrawReport { 40, 0, {}, false, {} }, "" },
                      NoteCase { "OneSkipped", DrawReport { 40, 1, {}, false, {} },
                                 "The picture \"pics/a.wmf\" was drawn only in part: 1 of its records was not drawn "
                                 "(a kind Tessik does not draw, or damaged)." },
                      NoteCase { "SkippedAndStopped",
                                 DrawReport { 4000, 1200, QStringLiteral("drawing stopped because of x"), false, {} },
                                 "The picture \"pics/a.wmf\" was drawn only in part: 1,200 of its records were not "
                                 "drawn (kinds Tessik does not draw, or damaged); drawing stopped because of x." }),
    [](const auto &row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------
// As GDI draws: boxes, blits and flood fills

TEST(GdiBoxes, LeaveOutTheirRightAndBottomEdge)
{
    // A one-pixel black pen and a red brush: each box covers left..right-1 and top..bottom-1,
    // its outline on the first and last of those.
    for (const quint16 shape : { quint16(0x041B), quint16(0x0418), quint16(0x061C) }) {
        WmfWriter w;
        w.createPen(0, 1, black).selectObject(0).createBrush(0, red).selectObject(1);
        if (shape == 0x061C)
            w.record(shape, { 4, 4, 10, 10, 2, 2 }); // RoundRect (2, 2)-(10, 10), corners 4 x 4
        else
            w.record(shape, { 10, 10, 2, 2 });
        const QImage image = render(w.placeable(0, 0, 12, 12, 96));
        EXPECT_EQ(at(image, 9, 6), black) << shape;
        EXPECT_EQ(at(image, 6, 9), black) << shape;
        EXPECT_EQ(at(image, 10, 6), white) << shape;
        EXPECT_EQ(at(image, 6, 10), white) << shape;
        EXPECT_EQ(at(image, 2, 6), black) << shape;
        EXPECT_EQ(at(image, 6, 6), red) << shape;
    }
}

namespace {

// DIBSTRETCHBLT of a one-pixel 24-bit DIB of `color` over the logical box (x, y, w, h).
WmfWriter &stretchPixel(WmfWriter &w, quint32 rop, QRgb color, int x, int y, int width, int height)
{
    QByteArray p;
    put32(p, rop);
    for (const int v : { 1, 1, 0, 0, height, width, y, x })
        put16(p, quint32(v) & 0xFFFF);
    for (const quint32 v : { 40u, 1u, 1u })
        put32(p, v);
    put16(p, 1); // planes
    put16(p, 24); // bits
    for (int i = 0; i < 6; ++i)
        put32(p, 0);
    p.append(char(qBlue(color))).append(char(qGreen(color))).append(char(qRed(color))).append('\0');
    return w.recordBytes(0x0B41, p);
}

} // namespace

// Every one of the 256 ternary operations, named or not, against its definition: with the
// pattern 0xF0, the source 0xCC and the destination 0xAA in every channel, the result is the
// operation's index itself.
TEST(RasterOperations, EveryTernaryOperationFollowsItsTruthTable)
{
    const std::map<int, quint32> named = {
        { 0xCC, 0x00CC0020 }, { 0xEE, 0x00EE0086 }, { 0x88, 0x008800C6 }, { 0x66, 0x00660046 },
        { 0x44, 0x00440328 }, { 0x33, 0x00330008 }, { 0x11, 0x001100A6 }, { 0xBB, 0x00BB0226 },
        { 0xC0, 0x00C000CA }, { 0xF0, 0x00F00021 }, { 0x5A, 0x005A0049 }, { 0xFB, 0x00FB0A09 },
        { 0x55, 0x00550009 }, { 0x00, 0x00000042 }, { 0xFF, 0x00FF0062 }, { 0xAA, 0x00AA0029 },
    };
    const QRgb pattern = qRgb(0xF0, 0xF0, 0xF0), source = qRgb(0xCC, 0xCC, 0xCC), destination = qRgb(0xAA, 0xAA, 0xAA);
    for (int index = 0; index < 256; ++index) {
        const quint32 rop = named.count(index) ? named.at(index) : quint32(index) << 16;
        WmfWriter w;
        w.createBrush(0, destination).selectObject(0);
        w.record(0x061D, { 0x0021, 0x00F0, 4, 4, 0, 0 }); // PATCOPY: the destination
        w.createBrush(0, pattern).selectObject(1);
        stretchPixel(w, rop, source, 0, 0, 4, 4);
        const QImage image = render(w.placeable(0, 0, 4, 4, 96));
        EXPECT_EQ(at(image, 1, 2), qRgb(index, index, index)) << "operation 0x" << std::hex << rop;
    }
}

TEST(RasterOperations, BlitWithoutItsBitmapDrawsOnlyWhenItDoesNotReadTheSource)
{
    // A BITBLT record without a bitmap is a pattern blit: SRCCOPY and MERGECOPY need the
    // missing source and draw nothing; PATCOPY fills with the brush.
    for (const auto &[rop, drawn] : std::vector<std::pair<quint32, bool>> {
             { 0x00CC0020, false }, { 0x00C000CA, false }, { 0x00FB0A09, false }, { 0x00F00021, true } }) {
        WmfWriter w;
        w.createBrush(0, red).selectObject(0);
        // rop, source y, source x, reserved, height, width, y, x
        w.record(0x0922, { int(rop & 0xFFFF), int(rop >> 16), 0, 0, 0, 10, 10, 0, 0 });
        EXPECT_EQ(at(render(w.placeable(0, 0, 10, 10, 96)), 5, 5), drawn ? red : white) << std::hex << rop;
    }
}

TEST(FloodFill, SeedOutsideTheClipFillsNothing)
{
    // A black frame, the clip the left half; a seed in the right half fails, one in the left
    // half fills only the clipped part.
    for (const auto &[seedX, left, right] :
         std::vector<std::tuple<int, QRgb, QRgb>> { { 15, white, white }, { 5, red, white } }) {
        WmfWriter w;
        w.createPen(0, 1, black).selectObject(0).createBrush(1, 0).selectObject(1).rectangle(0, 0, 20, 20);
        w.createBrush(0, red).selectObject(2).intersectClipRect(0, 0, 10, 20);
        const QList<int> border = colorWords(black);
        w.record(0x0419, { border[0], border[1], 10, seedX });
        const QImage image = render(w.placeable(0, 0, 20, 20, 96));
        EXPECT_EQ(at(image, 5, 10), left) << seedX;
        EXPECT_EQ(at(image, 15, 10), right) << seedX;
    }
}

TEST(Hatches, ExtendedStylesFillSolidInTheirColour)
{
    // Styles 6 and 7 take the brush's colour, 8 and 9 the text colour, 10 and 11 the
    // background colour.
    const std::vector<std::pair<int, QRgb>> styles
        = { { 6, blue }, { 7, blue }, { 8, green }, { 9, green }, { 10, red }, { 11, red } };
    for (const auto &[style, expected] : styles) {
        WmfWriter w = withNullPen();
        const QList<int> background = colorWords(red);
        w.setTextColor(green).record(0x0201, { background[0], background[1] });
        w.createBrush(2, blue, style).selectObject(1).rectangle(0, 0, 17, 17);
        const QImage image = render(w.placeable(0, 0, 16, 16, 96));
        for (const QPoint p : { QPoint(0, 0), QPoint(7, 7), QPoint(3, 12) })
            EXPECT_EQ(at(image, p.x(), p.y()), expected) << style << " at " << p.x() << "," << p.y();
    }
}

namespace {

// BITBLT of a Bitmap16 (the header words, then `bits`) onto (0, 0) at its own size.
QByteArray bitBlt16(int width, int height, int widthBytes, int bitsPixel, const QByteArray &bits)
{
    QByteArray p;
    put32(p, 0x00CC0020);
    for (const int v : { 0, 0, height, width, 0, 0 })
        put16(p, quint32(v));
    for (const int v : { 0, width, height, widthBytes })
        put16(p, quint32(v));
    p.append(char(1)).append(char(bitsPixel)).append(bits);
    WmfWriter w;
    w.recordBytes(0x0922, p);
    return w.placeable(0, 0, width, height, 96);
}

} // namespace

TEST(Bitmap16, RowsAWordApartWhenTheWidthInBytesClaimsMore)
{
    // 2 x 2 pixels of 24 bits: the header says 8 bytes a row, the bits hold rows of 6.
    const QByteArray bits = QByteArray::fromHex("0000ff00ff00"
                                                "ff00000000ff");
    const QImage image = render(bitBlt16(2, 2, 8, 24, bits));
    EXPECT_EQ(at(image, 0, 0), red);
    EXPECT_EQ(at(image, 1, 0), green);
    EXPECT_EQ(at(image, 0, 1), blue);
    EXPECT_EQ(at(image, 1, 1), red);
}

TEST(Bitmap16, AFewBytesShortIsPaddedNotDropped)
{
    // 16 x 2 pixels of 1 bit, 2 bytes a row, the last byte missing: drawn, the missing bits 0
    // (the text colour, black).
    const QImage image = render(bitBlt16(16, 2, 2, 1, QByteArray::fromHex("ffffff")));
    EXPECT_EQ(at(image, 3, 0), white);
    EXPECT_EQ(at(image, 3, 1), white);
    EXPECT_EQ(at(image, 12, 1), black);
    // More than a row short is refused.
    EXPECT_EQ(drawReport(bitBlt16(16, 4, 2, 1, QByteArray::fromHex("ffff"))).skipped, 1);
    EXPECT_EQ(drawReport(bitBlt16(16, 2, 2, 1, QByteArray::fromHex("ffffff"))).skipped, 0);
}

TEST(Mapping, WindowWithoutMappingModeIsStretchedOverThePicture)
{
    // SetWindowExt 200 x 100 and no SetMapMode: the window is the picture, so a box over its
    // bottom right quarter fills the picture's bottom right quarter.
    WmfWriter w = withNullPen();
    w.setWindowExt(200, 100).createBrush(0, red).selectObject(1).rectangle(100, 50, 201, 101);
    const QImage image = render(w.plain());
    ASSERT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(at(image, 150, 75), red);
    EXPECT_EQ(at(image, 199, 99), red);
    EXPECT_EQ(at(image, 90, 75), white);
    EXPECT_EQ(at(image, 150, 45), white);
}

TEST(SymbolText, CodesShowTheCharactersTheSymbolFontDraws)
{
    const struct
    {
        char code;
        char16_t shown;
    } codes[] = { { 'a', u'\u03B1' }, { 'W', u'\u03A9' }, { char(0xE0), u'\u25CA' }, { char(0xD4), u'\u2122' } };
    for (const auto &c : codes)
        EXPECT_EQ(gdi::decodeText(QByteArrayView(&c.code, 1), gdi::symbolCharSet), QString(QChar(c.shown)))
            << int(quint8(c.code));
}

namespace {

// The columns from the first to the last that hold ink, or 0 when none do.
int inkWidth(const QImage &image)
{
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (at(image, x, y) != white) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return last < first ? 0 : last - first + 1;
}

} // namespace

TEST(FontWidth, ExplicitWidthIsTheAverageWidthOfEnglishText)
{
    // GDI matches a font's width against the average of its lowercase letters and space as
    // they occur in English, so 43 characters of an English sentence at width 10 span about
    // 430 pixels (the average over every glyph of the face makes them about a tenth to a quarter
    // narrower, depending on the face).
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "text needs a GUI application";
    WmfWriter w;
    w.createFont(-30, "Arial", 400, 0, 10).selectObject(0).setBkMode(1);
    w.textOut(10, 20, "the quick brown fox jumps over the lazy dog");
    const int width = inkWidth(render(w.placeable(0, 0, 600, 80, 96)));
    EXPECT_GT(width, 405);
    EXPECT_LT(width, 470);
}

TEST(Mapping, OffsetViewportOriginMovesWhatFollowsInAPlaceableFile)
{
    WmfWriter w = withNullPen();
    w.createBrush(0, red).selectObject(1);
    w.record(0x0211, { 0, 50 }).rectangle(0, 0, 51, 51); // OffsetViewportOrg by (50, 0)
    const QImage image = render(w.placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(at(image, 75, 25), red);
    EXPECT_EQ(at(image, 25, 25), white);
}

TEST(TextJustification, SpreadsItsExtraOverTheBreaks)
{
    // 40 units shared by 2 breaks: the line is 40 pixels longer than without.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "text needs a GUI application";
    const auto line = [](bool justified) {
        WmfWriter w;
        w.createFont(-20, "Arial").selectObject(0).setBkMode(1);
        if (justified)
            w.record(0x020A, { 2, 40 });
        w.textOut(10, 10, "one two three");
        return inkWidth(render(w.placeable(0, 0, 300, 50, 96)));
    };
    EXPECT_NEAR(line(true) - line(false), 40, 2);
}

TEST(PlainFileSize, TextOnlyFileIsMeasuredWithTheFontItIsDrawnWith)
{
    // Four capital Ws at an em of 40 pixels are far wider than a guess from the height
    // (0.6 em a character), and the character extra widens them by 4 x 10 pixels.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "text needs a GUI application";
    const auto natural = [](int charExtra) {
        WmfWriter w;
        w.createFont(-40, "Arial").selectObject(0).record(0x0108, { charExtra }).textOut(0, 0, "WWWW");
        const WmfReadResult read = readWmf(w.plain());
        return read.ok() ? read.value()->naturalSize() : QSize();
    };
    const QSize plain = natural(0);
    EXPECT_GT(plain.width(), 120);
    EXPECT_NEAR(natural(10).width() - plain.width(), 40, 2);
    // The cell height of the face, not the em.
    EXPECT_GT(plain.height(), 40);
}

TEST(SymbolText, PictographCodesShowTheirUnicodeCharacters)
{
    const struct
    {
        const char *face;
        char code;
        char32_t shown;
    } codes[] = { { "Wingdings", '!', U'\U0001F589' },
                  { "Wingdings", '"', U'\u2702' },
                  { "wingdings", 'J', U'\u263A' },
                  { "Wingdings", char(0x7F), U'\u25AF' },
                  { "Wingdings", char(0x81), U'\u2780' },
                  { "Wingdings", char(0xE8), U'\U0001F87A' },
                  { "Wingdings", char(0xF5), U'\u2B01' },
                  { "Wingdings", char(0xFC), U'\u2713' },
                  // The Windows logo has no character: the code stays a letter.
                  { "Wingdings", char(0xFF), U'\u00FF' },
                  { "Wingdings 2", '!', U'\U0001F58A' },
                  { "Wingdings 2", 'P', U'\U0001F5F8' },
                  { "Wingdings 2", 'j', U'\u2460' },
                  { "Wingdings 2", char(0xF9), U'\u2042' },
                  { "Wingdings 2", char(0xFA), U'\u00FA' },
                  { " WINGDINGS 3 ", '!', U'\u2B60' },
                  { "Wingdings 3", 'p', U'\u25B2' },
                  { "Wingdings 3", char(0xF0), U'\U0001F897' },
                  { "Wingdings 3", char(0xF1), U'\u00F1' },
                  { "Webdings", '!', U'\U0001F577' },
                  { "Webdings", 'a', U'\u2714' },
                  { "Webdings", char(0xDA), U'\U0001F328' },
                  { "Webdings", char(0xFF), U'\U0001F54A' },
                  { "MT Extra", '&', U'\u02D9' },
                  { "MT Extra", 'A', U'\u2259' },
                  { "MT Extra", '{', U'\u23DF' },
                  { "MT Extra", char(0xA1), U'\u211D' },
                  // A piece of a stretched brace has no character of its own.
                  { "MT Extra", '1', U'1' },
                  { "Wingdings 4", 'J', U'J' },
                  { "Arial", 'J', U'J' } };
    for (const auto &c : codes)
        EXPECT_EQ(gdi::decodePictographs(QByteArrayView(&c.code, 1), QString::fromLatin1(c.face)),
                  QString::fromUcs4(&c.shown, 1))
            << c.face << " " << int(quint8(c.code));
    // Characters beyond the first plane are two UTF-16 units each.
    EXPECT_EQ(gdi::decodePictographs("!J", QStringLiteral("Wingdings")).size(), 3);
    EXPECT_TRUE(gdi::isPictographFace(QStringLiteral("Webdings")));
    EXPECT_TRUE(gdi::isPictographFace(QStringLiteral("mt extra")));
    EXPECT_FALSE(gdi::isPictographFace(QStringLiteral("Symbol")));
}

TEST(SymbolText, PictographFaceTextIsDrawnAsItsPictographs)
{
    // Wingdings 3's "p" is a black up-pointing triangle: drawn as that, its ink is as heavy on
    // the left as on the right and fills about half its box; a "p" leans right and fills less.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "text needs a GUI application";
    if (!QFontDatabase::families().contains(QStringLiteral("Symbola")))
        GTEST_SKIP() << "the Symbola face (fonts-symbola) is not installed";
    WmfWriter w;
    w.createFont(-80, "Wingdings 3").selectObject(0).setBkMode(1);
    w.textOut(10, 10, "p");
    const QImage image = render(w.placeable(0, 0, 120, 120, 96));
    QRect box;
    int left = 0, right = 0, ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (at(image, x, y) != white)
                box |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_GT(box.width(), 20);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (at(image, x, y) == white)
                continue;
            ++ink;
            (2 * (x - box.left()) < box.width() ? left : right) += 1;
        }
    }
    EXPECT_NEAR(double(left) / right, 1.0, 0.1);
    EXPECT_NEAR(double(ink) / (box.width() * box.height()), 0.5, 0.1);
    // The triangle's apex is at the top: the top row's ink is narrow, the bottom row's wide.
    const auto rowInk = [&](int y) {
        int n = 0;
        for (int x = box.left(); x <= box.right(); ++x)
            n += at(image, x, y) != white;
        return n;
    };
    EXPECT_LT(rowInk(box.top() + 2), box.width() / 4);
    EXPECT_GT(rowInk(box.bottom() - 2), box.width() * 3 / 4);
}
