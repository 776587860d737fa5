// SPDX-License-Identifier: MIT
// Drawing enhanced metafiles, one behaviour a file of a few records: shapes in their 16- and
// 32-bit forms, paths, clipping, the mapping and world transforms, objects, bitmaps and text.

#include "emf/emfplayer.h"
#include "emfrendering.h"
#include "emfwriter.h"
#include "testcolours.h"
#include "testsupport.h"
#include "vectordrawing.h"

#include <QPainter>

#include <functional>
#include <string>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

constexpr quint32 stock = 0x80000000u;
constexpr int nullPen = 8, blackBrush = 4;

// A 48 x 48 picture with a null pen and a solid brush of `fill` selected (objects 1 and 2).
EmfWriter filledWith(QRgb fill)
{
    EmfWriter w;
    w.createPen(1, 5, 0, black).selectObject(1).createBrush(2, 0, fill).selectObject(2);
    return w;
}

struct Probe
{
    QPoint at;
    QRgb color;
};

struct DrawCase
{
    const char *name;
    std::function<QByteArray()> file;
    std::vector<Probe> probes;
};

void PrintTo(const DrawCase &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<DrawCase> drawCases()
{
    const QList<QPoint> triangle = { { 0, 0 }, { 40, 0 }, { 0, 40 } };
    const std::vector<Probe> triangleProbes = { { { 5, 5 }, red }, { { 40, 40 }, white }, { { 30, 30 }, white } };
    return {
        { "Rectangle",
          [] { return filledWith(red).rectangle(8, 8, 40, 40).file(); },
          { { { 9, 9 }, red }, { { 38, 38 }, red }, { { 4, 24 }, white }, { { 44, 24 }, white } } },
        { "Polygon32", [=] { return filledWith(red).poly(3, triangle).file(); }, triangleProbes },
        { "Polygon16", [=] { return filledWith(red).poly(86, triangle).file(); }, triangleProbes },
        { "Polyline16IsNotFilled",
          [] {
              return filledWith(red)
                  .createPen(3, 0, 0, blue)
                  .selectObject(3)
                  .poly(87, { { 4, 24 }, { 44, 24 } })
                  .file();
          },
          { { { 24, 24 }, blue }, { { 24, 30 }, white } } },
        { "PolyPolygonLeavesTheHoleOfItsInnerShape",
          [] {
              return filledWith(red)
                  .polyPoly(91,
                            { { { 0, 0 }, { 48, 0 }, { 48, 48 }, { 0, 48 } },
                              { { 16, 16 }, { 32, 16 }, { 32, 32 }, { 16, 32 } } })
                  .file();
          },
          { { { 4, 4 }, red }, { { 24, 24 }, white } } },
        { "PolyPolygon32",
          [] {
              return filledWith(red).polyPoly(8, { { { 0, 0 }, { 20, 0 }, { 0, 20 } } }).file();
          },
          { { { 3, 3 }, red }, { { 30, 30 }, white } } },
        { "Ellipse",
          [] { return filledWith(red).ellipse(0, 0, 48, 48).file(); },
          { { { 24, 24 }, red }, { { 2, 2 }, white }, { { 45, 45 }, white } } },
        { "RoundRect",
          [] { return filledWith(red).roundRect(0, 0, 48, 48, 30, 30).file(); },
          { { { 24, 24 }, red }, { { 1, 1 }, white }, { { 24, 1 }, red } } },
        // counter-clockwise from 3 o'clock to 12 o'clock: the top right quarter
        { "Pie",
          [] {
              return filledWith(red).arcLike(47, QRect(0, 0, 48, 48), { 48, 24 }, { 24, 0 }).file();
          },
          { { { 34, 14 }, red }, { { 14, 34 }, white }, { { 14, 14 }, white } } },
        // SetArcDirection(AD_CLOCKWISE): the same points give the other three quarters
        { "PieClockwise",
          [] {
              return filledWith(red).record(57, { 2 }).arcLike(47, QRect(0, 0, 48, 48), { 48, 24 }, { 24, 0 }).file();
          },
          { { { 34, 14 }, white }, { { 14, 34 }, red }, { { 14, 14 }, red } } },
        // The arc direction is part of the saved state: restored, it is counter-clockwise again.
        { "ArcDirectionIsRestoredWithTheSavedState",
          [] {
              return filledWith(red)
                  .saveDc()
                  .record(57, { 2 })
                  .restoreDc(-1)
                  .arcLike(47, QRect(0, 0, 48, 48), { 48, 24 }, { 24, 0 })
                  .file();
          },
          { { { 34, 14 }, red }, { { 14, 34 }, white }, { { 14, 14 }, white } } },
        { "Chord",
          [] {
              return filledWith(red).arcLike(46, QRect(0, 0, 48, 48), { 48, 24 }, { 24, 0 }).file();
          },
          { { { 38, 10 }, red }, { { 28, 20 }, white } } },
        { "PolyBezier16",
          [] {
              return filledWith(red)
                  .createPen(3, 0, 0, blue)
                  .selectObject(3)
                  .poly(85, { { 2, 24 }, { 16, 24 }, { 32, 24 }, { 46, 24 } })
                  .file();
          },
          { { { 24, 24 }, blue }, { { 24, 20 }, white } } },
        { "PathFilled",
          [] { return filledWith(red).beginPath().rectangle(8, 8, 40, 40).endPath().fillPath().file(); },
          { { { 24, 24 }, red }, { { 4, 4 }, white } } },
        { "PathStrokedOnly",
          [] {
              return filledWith(red)
                  .createPen(3, 0, 3, blue)
                  .selectObject(3)
                  .beginPath()
                  .poly(86, { { 8, 8 }, { 40, 8 }, { 40, 40 }, { 8, 40 } })
                  .endPath()
                  .strokePath()
                  .file();
          },
          { { { 24, 8 }, blue }, { { 8, 24 }, blue }, { { 24, 24 }, white } } },
        { "PathStrokedAndFilledWithLinesAndCurves",
          [] {
              return filledWith(red)
                  .createPen(3, 0, 3, blue)
                  .selectObject(3)
                  .beginPath()
                  .moveTo(8, 8)
                  .lineTo(40, 8)
                  .poly(88, { { 40, 20 }, { 40, 30 }, { 40, 40 } })
                  .poly(89, { { 8, 40 } })
                  .closeFigure()
                  .endPath()
                  .strokeAndFillPath()
                  .file();
          },
          { { { 24, 24 }, red }, { { 24, 8 }, blue }, { { 8, 24 }, blue }, { { 4, 4 }, white } } },
        { "ClipToPath",
          [] {
              return filledWith(red)
                  .beginPath()
                  .rectangle(0, 0, 24, 48)
                  .endPath()
                  .selectClipPath(5)
                  .rectangle(0, 0, 48, 48)
                  .file();
          },
          { { { 12, 24 }, red }, { { 36, 24 }, white } } },
        { "IntersectClipRect",
          [] { return filledWith(red).intersectClipRect(0, 0, 24, 24).rectangle(0, 0, 48, 48).file(); },
          { { { 12, 12 }, red }, { { 36, 12 }, white }, { { 12, 36 }, white } } },
        { "ExcludeClipRect",
          [] { return filledWith(red).excludeClipRect(0, 0, 24, 24).rectangle(0, 0, 48, 48).file(); },
          { { { 12, 12 }, white }, { { 36, 12 }, red } } },
        // the region is in pixels of the reference device, whatever the mapping says
        { "ClipToRegionInDevicePixels",
          [] {
              return filledWith(red)
                  .setMapMode(8)
                  .setWindowExt(10, 10)
                  .setViewportExt(48, 48)
                  .extSelectClipRgn(5, { QRect(24, 0, 24, 48) })
                  .rectangle(0, 0, 10, 10)
                  .file();
          },
          { { { 12, 24 }, white }, { { 36, 24 }, red } } },
        { "ClipRemovedByAnEmptyRegion",
          [] {
              return filledWith(red)
                  .intersectClipRect(0, 0, 4, 4)
                  .extSelectClipRgn(5, {})
                  .rectangle(0, 0, 48, 48)
                  .file();
          },
          { { { 36, 36 }, red } } },
        { "FillRegion",
          [] { return filledWith(white).createBrush(3, 0, blue).fillRgn(3, { QRect(0, 0, 24, 24) }).file(); },
          { { { 12, 12 }, blue }, { { 36, 36 }, white } } },
        { "WorldTransformScales",
          [] { return filledWith(red).setWorldTransform(2, 0, 0, 2, 0, 0).rectangle(0, 0, 12, 12).file(); },
          { { { 20, 20 }, red }, { { 28, 28 }, white } } },
        // left multiplying puts the new transform first: scale by 2, then move by 24
        { "WorldTransformModifiedOnTheLeft",
          [] {
              return filledWith(red)
                  .setWorldTransform(1, 0, 0, 1, 24, 0)
                  .modifyWorldTransform(2, 0, 0, 2, 0, 0, 2)
                  .rectangle(0, 0, 6, 6)
                  .file();
          },
          { { { 30, 6 }, red }, { { 6, 6 }, white }, { { 40, 6 }, white } } },
        { "WorldTransformResetToIdentity",
          [] {
              return filledWith(red)
                  .setWorldTransform(4, 0, 0, 4, 0, 0)
                  .modifyWorldTransform(1, 0, 0, 1, 0, 0, 1)
                  .rectangle(0, 0, 6, 6)
                  .file();
          },
          { { { 3, 3 }, red }, { { 12, 12 }, white } } },
        // a quarter turn: (x, y) goes to (48 - y, x)
        { "WorldTransformRotates",
          [] { return filledWith(red).setWorldTransform(0, 1, -1, 0, 48, 0).rectangle(0, 0, 24, 12).file(); },
          { { { 42, 12 }, red }, { { 12, 6 }, white }, { { 42, 36 }, white } } },
        // a turn the painter cannot draw (under a mapping squashed 4096 times across): only
        // its move is kept
        { "WorldTransformTurnBeyondDrawingKeepsItsMove",
          [] {
              return filledWith(red)
                  .setMapMode(8)
                  .setWindowExt(4096, 1)
                  .setViewportExt(48, 48)
                  .setWorldTransform(0, 1, -1, 0, 2048, 0)
                  .rectangle(0, 0, 2048, 1)
                  .file();
          },
          { { { 36, 24 }, red }, { { 12, 24 }, white } } },
        // a singular transform is refused, as GDI refuses it
        { "WorldTransformThatCollapsesIsIgnored",
          [] { return filledWith(red).setWorldTransform(0, 0, 0, 0, 0, 0).rectangle(0, 0, 12, 12).file(); },
          { { { 6, 6 }, red } } },
        // 0.01 mm units, y up: 635 units are 24 pixels at 96 dpi
        { "HiMetricMapping",
          [] { return filledWith(red).setMapMode(3).rectangle(0, 0, 635, -635).file(); },
          { { { 12, 12 }, red }, { { 30, 30 }, white } } },
        { "AnisotropicMapping",
          [] {
              return filledWith(red)
                  .setMapMode(8)
                  .setWindowExt(100, 100)
                  .setViewportExt(48, 48)
                  .rectangle(0, 0, 50, 50)
                  .file();
          },
          { { { 20, 20 }, red }, { { 28, 28 }, white } } },
        { "RestoreDcBringsBackTheBrush",
          [] {
              return filledWith(red)
                  .saveDc()
                  .createBrush(3, 0, blue)
                  .selectObject(3)
                  .restoreDc(-1)
                  .rectangle(0, 0, 48, 48)
                  .file();
          },
          { { { 24, 24 }, red } } },
        { "RestoreDcBringsBackTheWorldTransform",
          [] {
              return filledWith(red)
                  .saveDc()
                  .setWorldTransform(4, 0, 0, 4, 0, 0)
                  .restoreDc(-1)
                  .rectangle(0, 0, 6, 6)
                  .file();
          },
          { { { 3, 3 }, red }, { { 12, 12 }, white } } },
        { "ExtendedGeometricPen",
          [] {
              return filledWith(red)
                  .extCreatePen(3, 0x00010000, 8, blue)
                  .selectObject(3)
                  .moveTo(0, 24)
                  .lineTo(48, 24)
                  .file();
          },
          { { { 24, 21 }, blue }, { { 24, 27 }, blue }, { { 24, 32 }, white } } },
        { "StockObjects",
          [] {
              return EmfWriter()
                  .selectObject(stock | nullPen)
                  .selectObject(stock | blackBrush)
                  .rectangle(0, 0, 48, 48)
                  .file();
          },
          { { { 0, 0 }, black }, { { 24, 24 }, black } } },
        { "DeletedObjectIsNotSelected",
          [] {
              return filledWith(red)
                  .createBrush(3, 0, blue)
                  .deleteObject(3)
                  .selectObject(3)
                  .rectangle(0, 0, 48, 48)
                  .file();
          },
          { { { 24, 24 }, red } } },
        // a colour reference with flags 1 names an entry of the selected palette
        { "PaletteColours",
          [] {
              EmfWriter w;
              w.createPalette(3, { red, green, blue }).selectPalette(3).createPen(1, 5, 0, black).selectObject(1);
              w.record(39, { 2, 0, 0x01000002, 0 }).selectObject(2).rectangle(0, 0, 48, 48);
              return w.file();
          },
          { { { 24, 24 }, blue } } },
        { "DibPatternBrush",
          [] {
              EmfWriter w;
              w.createPen(1, 5, 0, black).selectObject(1).createDibPatternBrush(2, 2, 1, { red, blue }).selectObject(2);
              return w.rectangle(0, 0, 48, 48).file();
          },
          { { { 0, 0 }, red }, { { 1, 0 }, blue }, { { 2, 5 }, red }, { { 3, 5 }, blue } } },
        { "StretchDiBits",
          [] {
              return EmfWriter().stretchDiBits(0, 0, 48, 48, 2, 2, { red, green, blue, white }).file();
          },
          { { { 12, 12 }, red }, { { 36, 12 }, green }, { { 12, 36 }, blue }, { { 36, 36 }, white } } },
        { "BitBltOfABitmap",
          [] {
              return EmfWriter().bitBlt(10, 10, 2, 1, { red, blue }).file();
          },
          { { { 10, 10 }, red }, { { 11, 10 }, blue }, { { 12, 10 }, white } } },
        { "BitBltWithoutSourceFillsWithTheBrush",
          [] { return filledWith(blue).bitBlt(0, 0, 24, 24, {}, 0x00F00021).file(); },
          { { { 12, 12 }, blue }, { { 36, 36 }, white } } },
        { "MaskBltKeepsTheDestinationWhereTheMaskIsZero",
          [] {
              return filledWith(green)
                  .rectangle(0, 0, 48, 48)
                  .maskBlt(4, 4, { red, blue, red }, { true, false, true })
                  .file();
          },
          { { { 4, 4 }, red }, { { 5, 4 }, green }, { { 6, 4 }, red }, { { 7, 4 }, green } } },
        { "AlphaBlendOverWhite",
          [] {
              return EmfWriter().alphaBlend(0, 0, 2, 2, { qRgba(255, 0, 0, 128), red, red, qRgba(0, 0, 0, 0) }).file();
          },
          { { { 0, 0 }, qRgb(255, 127, 127) }, { { 1, 0 }, red }, { { 1, 1 }, white } } },
        { "SetPixel",
          [] { return EmfWriter().setPixel(5, 6, blue).file(); },
          { { { 5, 6 }, blue }, { { 6, 6 }, white } } },
        // a monochrome brush without a colour table: its 0 bits in the text colour and its 1
        // bits in the background colour at the time of drawing, not those when it was made
        { "MonoBrushTakesTheTextAndBackgroundColours",
          [] {
              EmfWriter w = filledWith(red);
              w.createMonoBrush(3, 8, { 0xF0, 0xF0, 0xF0, 0xF0, 0xFF, 0xFF, 0x00, 0x00 }).selectObject(3);
              return w.setTextColor(green).setBkColor(blue).rectangle(0, 0, 49, 49).file();
          },
          { { { 1, 1 }, blue },
            { { 6, 1 }, green },
            { { 9, 9 }, blue },
            { { 14, 9 }, green },
            { { 6, 13 }, blue },
            { { 2, 15 }, green } } },
        // a header of 116 bytes whose description begins at byte 88, where the extensions
        // would be: it has none, and its text is not the reference device's size
        { "HeaderWithItsDescriptionInPlaceOfTheExtensions",
          [] {
              return filledWith(red).description(QStringLiteral("Adobe Illustr"), true).rectangle(8, 8, 40, 40).file();
          },
          { { { 9, 9 }, red }, { { 38, 38 }, red }, { { 44, 44 }, white } } },
        { "HeaderWithItsDescriptionAfterTheExtensions",
          [] { return filledWith(red).description(QStringLiteral("Adobe Illustr")).rectangle(8, 8, 40, 40).file(); },
          { { { 9, 9 }, red }, { { 38, 38 }, red }, { { 44, 44 }, white } } },
        // an EMF+ comment in front: skipped; the plain records beside it are drawn
        { "BesideEmfPlusRecords",
          [] { return filledWith(red).emfPlusComment(4).rectangle(0, 0, 48, 48).emfPlusComment(1).file(); },
          { { { 24, 24 }, red } } },
    };
}

class EmfDrawing : public ::testing::TestWithParam<DrawCase>
{
};

TEST_P(EmfDrawing, PutsItsPixelsWhereGdiDoes)
{
    const DrawCase &c = GetParam();
    const DrawnPicture d = renderedEmf(c.file());
    ASSERT_FALSE(d.image.isNull());
    EXPECT_EQ(d.report.stopped, QString());
    for (const Probe &p : c.probes) {
        const QRgb got = at(d.image, p.at.x(), p.at.y());
        // Blending may round either way by one.
        EXPECT_LE(colourDistance(got, p.color), 2)
            << "at " << p.at.x() << ", " << p.at.y() << ": " << std::hex << got << " instead of " << p.color;
    }
}

INSTANTIATE_TEST_SUITE_P(Records, EmfDrawing, ::testing::ValuesIn(drawCases()),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(EmfDrawing, IsStretchedOverTheSizeAsked)
{
    const DrawnPicture d = renderedEmf(filledWith(red).rectangle(0, 0, 24, 24).file(), QSize(480, 96));
    EXPECT_EQ(at(d.image, 230, 40), red);
    EXPECT_EQ(at(d.image, 250, 40), white);
    EXPECT_EQ(at(d.image, 230, 52), white);
}

TEST(EmfDrawing, SkipsAndCountsWhatItCannotDraw)
{
    EmfWriter w = filledWith(red);
    w.record(200, { 1, 2, 3 }); // a type the format does not define
    w.record(43, { 0, 0 }); // a rectangle too short for its kind
    w.record(118, { 0, 0, 0, 0, 0, 0, 7 }); // a gradient fill of an unknown mode
    w.selectObject(77); // an object never made
    w.rectangle(0, 0, 48, 48);
    const DrawnPicture d = renderedEmf(w.file());
    EXPECT_EQ(d.report.skipped, 4);
    EXPECT_TRUE(d.report.partial());
    EXPECT_EQ(at(d.image, 24, 24), red);
}

// Colours near enough: a gradient is drawn in steps.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(EmfDrawing, GradientFillOfRectanglesAndTriangles)
{
    const DrawnPicture across
        = renderedEmf(EmfWriter().gradientFill(0, { { { 0, 0 }, red }, { { 48, 24 }, blue } }, { { 0, 1 } }).file());
    EXPECT_TRUE(near(at(across.image, 0, 10), red, 12)) << std::hex << at(across.image, 0, 10);
    EXPECT_TRUE(near(at(across.image, 24, 10), qRgb(128, 0, 128), 12)) << std::hex << at(across.image, 24, 10);
    EXPECT_TRUE(near(at(across.image, 47, 10), blue, 12)) << std::hex << at(across.image, 47, 10);
    EXPECT_EQ(at(across.image, 24, 30), white);

    const DrawnPicture down
        = renderedEmf(EmfWriter().gradientFill(1, { { { 0, 0 }, red }, { { 48, 48 }, green } }, { { 0, 1 } }).file());
    EXPECT_TRUE(near(at(down.image, 30, 0), red, 12)) << std::hex << at(down.image, 30, 0);
    EXPECT_TRUE(near(at(down.image, 30, 47), green, 12)) << std::hex << at(down.image, 30, 47);

    // a triangle over the top left half: each corner its vertex's colour, white outside
    const DrawnPicture triangle = renderedEmf(
        EmfWriter()
            .gradientFill(2, { { { 0, 0 }, red }, { { 48, 0 }, green }, { { 0, 48 }, blue } }, { { 0, 1, 2 } })
            .file());
    EXPECT_TRUE(near(at(triangle.image, 1, 1), red, 16)) << std::hex << at(triangle.image, 1, 1);
    EXPECT_TRUE(near(at(triangle.image, 45, 1), green, 16)) << std::hex << at(triangle.image, 45, 1);
    EXPECT_TRUE(near(at(triangle.image, 1, 45), blue, 16)) << std::hex << at(triangle.image, 1, 45);
    EXPECT_EQ(at(triangle.image, 40, 40), white);
}

TEST(EmfDrawing, EmfPlusRecordsAreCountedNotDrawn)
{
    const QByteArray file = filledWith(red).emfPlusComment(3).rectangle(0, 0, 48, 48).file();
    const EmfReadResult read = readEmf(file);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value()->emfPlusRecords(), 3);
    EXPECT_EQ(renderedEmf(file).report.skipped, 0);
}

TEST(EmfDrawing, StopsWhenItsBudgetIsSpent)
{
    EmfWriter w(1024, 1024);
    w.createBrush(1, 0, red).selectObject(1);
    // 1,000 boxes of a million pixels: twice the budget of 2^29 pixels written.
    for (int i = 0; i < 1000; ++i)
        w.rectangle(0, 0, 1024, 1024);
    w.createBrush(2, 0, blue).selectObject(2).rectangle(0, 0, 1024, 1024);
    const DrawnPicture d = renderedEmf(w.file());
    EXPECT_TRUE(d.report.stopped.startsWith(QLatin1String("drawing stopped because it asks for more work")))
        << d.report.stopped.toStdString();
    EXPECT_EQ(at(d.image, 512, 512), red); // the last, blue rectangle was not drawn
}

// ---------------------------------------------------------------------------------------------
// Text (needs the toolkit's fonts: the test program has a QGuiApplication)

bool inkIn(const QImage &image, const QRect &area, QRgb background = white)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (at(image, x, y) != background)
                return true;
        }
    }
    return false;
}

EmfWriter textWriter(int width = 96)
{
    EmfWriter w(width, 48);
    w.createFont(1, -30, QStringLiteral("DejaVu Sans")).selectObject(1).setBkMode(1).setTextColor(black);
    return w;
}

TEST(EmfText, IsDrawnFromItsReferencePoint)
{
    const DrawnPicture d = renderedEmf(textWriter().extTextOutW(10, 5, QStringLiteral("HH")).file());
    EXPECT_TRUE(inkIn(d.image, QRect(10, 5, 40, 35)));
    EXPECT_FALSE(inkIn(d.image, QRect(0, 0, 9, 48)));
    EXPECT_FALSE(inkIn(d.image, QRect(60, 0, 36, 48)));
}

TEST(EmfText, RightAlignedEndsAtItsReferencePoint)
{
    const DrawnPicture d = renderedEmf(textWriter().setTextAlign(2).extTextOutW(90, 5, QStringLiteral("HH")).file());
    EXPECT_TRUE(inkIn(d.image, QRect(60, 5, 30, 35)));
    EXPECT_FALSE(inkIn(d.image, QRect(0, 0, 40, 48)));
}

TEST(EmfText, SpacingArrayPlacesEachCharacter)
{
    // Two characters 60 units apart: the second starts at 62.
    const DrawnPicture d
        = renderedEmf(textWriter().extTextOutW(2, 5, QStringLiteral("II"), 0, QRect(), { 60, 10 }).file());
    EXPECT_TRUE(inkIn(d.image, QRect(2, 5, 12, 35)));
    EXPECT_FALSE(inkIn(d.image, QRect(20, 0, 38, 48)));
    EXPECT_TRUE(inkIn(d.image, QRect(62, 5, 12, 35)));
}

TEST(EmfText, PolyTextOutDrawsEachOfItsTexts)
{
    const DrawnPicture d = renderedEmf(
        textWriter().polyTextOutW({ { { 2, 5 }, QStringLiteral("H") }, { { 60, 5 }, QStringLiteral("H") } }).file());
    EXPECT_TRUE(inkIn(d.image, QRect(2, 5, 25, 35)));
    EXPECT_FALSE(inkIn(d.image, QRect(30, 0, 28, 48)));
    EXPECT_TRUE(inkIn(d.image, QRect(60, 5, 25, 35)));
}

TEST(EmfText, OpaqueOptionFillsItsRectangleWithTheBackground)
{
    EmfWriter w = textWriter();
    w.setBkColor(green).extTextOutW(2, 5, QStringLiteral("I"), 0x0002, QRect(40, 0, 50, 48));
    const DrawnPicture d = renderedEmf(w.file());
    EXPECT_EQ(at(d.image, 80, 40), green);
    EXPECT_EQ(at(d.image, 30, 40), white);
}

TEST(EmfText, ClippedOptionKeepsTheTextInsideItsRectangle)
{
    EmfWriter w = textWriter();
    w.extTextOutW(2, 5, QStringLiteral("HHHH"), 0x0004, QRect(0, 0, 20, 48));
    const DrawnPicture d = renderedEmf(w.file());
    EXPECT_TRUE(inkIn(d.image, QRect(0, 0, 20, 48)));
    EXPECT_FALSE(inkIn(d.image, QRect(21, 0, 75, 48)));
}

} // namespace
