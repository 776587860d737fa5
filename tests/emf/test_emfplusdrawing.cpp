// SPDX-License-Identifier: MIT
// Drawing EMF+ records, one behaviour a file of a few records: each record family, objects
// (continued ones too), transforms, saved states and containers, clipping, images and text,
// dual files and the hand-over to plain records.

#include "emf/emfplayer.h"
#include "emfpluswriter.h"
#include "emfrendering.h"
#include "testcolours.h"
#include "testsupport.h"
#include "vectordrawing.h"

#include <QImage>

#include <functional>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

// EMF+ colours carry their alpha in the top byte, so the brushes and pens are given full alpha
// here. The probes use the shared red, blue and green instead, and the comparison adds the alpha.
constexpr QRgb opaqueRed = 0xFFFF0000, opaqueBlue = 0xFF0000FF, opaqueGreen = 0xFF00FF00;

// The records' files are 48 x 48 pixels.
DrawnPicture render(const QByteArray &bytes, QSize size = QSize(48, 48))
{
    // At the default size one unit of the file is one pixel of the picture, which is why the
    // probes below can be read straight off the coordinates in the records.
    return renderedEmf(bytes, size);
}

// One pixel to look at and the colour it must have. The colour may be given without alpha, since
// the test ORs 0xFF000000 into it before comparing.
struct Probe
{
    QPoint at;
    QRgb color;
};

// One row of the table: a file and the pixels that tell whether it was drawn correctly. A white
// probe is as important as a coloured one, as it catches a shape drawn too large, in the wrong
// place or without its clip.
struct PlusCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold nothing
    // but letters, digits and underscores.
    const char *name;
    // A function rather than the bytes, so a file is built when its own test runs and not while
    // the table is being registered.
    std::function<QByteArray()> file;
    std::vector<Probe> probes;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing row would be shown as a dump of the struct's bytes.
void PrintTo(const PlusCase &c, std::ostream *out)
{
    *out << c.name;
}

// To add a case, keep the shapes large and the probes a pixel or more from a filled edge: the
// colours are compared exactly, so a smoothed edge pixel would fail.
std::vector<PlusCase> plusCases()
{
    // Fits both squares used below: the rectangle from 10 to 38 and the paths from 10 to 40. 12
    // and 35 lie inside either one, 5 and 42 outside both.
    const std::vector<Probe> square
        = { { { 12, 12 }, red }, { { 35, 35 }, red }, { { 5, 24 }, white }, { { 42, 24 }, white } };
    return {
        { "FillRectsWithAColour",
          [] {
              // With the default arguments the first value is the colour itself, so no brush
              // object has to be defined first.
              return EmfPlusWriter().fillRects(opaqueRed, { { 10, 10, 28, 28 } }).file();
          },
          square },
        { "FillRectsCompressedWithABrushObject",
          [] {
              // The first flag, false, makes 3 the number of a brush object instead of a colour,
              // so the brush must be stored in slot 3 beforehand. The second asks for compressed
              // rectangles, whose coordinates are 16-bit integers.
              return EmfPlusWriter().solidBrush(3, opaqueRed).fillRects(3, { { 10, 10, 28, 28 } }, false, true).file();
          },
          square },
        { "DrawRectsOutlinesOnly",
          [] {
              // The pen is 2 wide and centred on the edge, so the left side at x = 10 covers 9 to
              // 11 and pixel 10 is fully blue. The white centre shows that nothing was filled.
              return EmfPlusWriter().pen(1, 2, opaqueBlue).drawRects(1, { { 10, 10, 28, 28 } }).file();
          },
          { { { 10, 24 }, blue }, { { 24, 10 }, blue }, { { 24, 24 }, white } } },
        { "FillPolygonOfRelativePoints",
          // steps of 7 bits (10, 30) and of 15 bits (100 out and back)
          [] {
              // A 7-bit step reaches from -64 to 63, so +100 and the -70 back to y = 40 need the
              // longer form. The detour to y = 110 runs out and back along x = 40 and encloses no
              // area, leaving a plain square from 10 to 40. A step decoded wrongly would shift the
              // points after it, and with them the probe at (38, 38).
              return EmfPlusWriter()
                  .fillPolygon(opaqueRed, { { 10, 10 }, { 40, 10 }, { 40, 110 }, { 40, 40 }, { 10, 40 } }, true, true)
                  .file();
          },
          { { { 20, 20 }, red }, { { 38, 38 }, red }, { { 5, 5 }, white } } },
        { "DrawLinesClosed",
          [] {
              // The closing edge runs from (40, 40) back to (10, 10) and passes through (25, 25),
              // so that probe is blue only if the figure is closed. (15, 35) lies off all three
              // sides.
              return EmfPlusWriter()
                  .pen(1, 1, opaqueBlue, 2)
                  .drawLines(1, { { 10, 10 }, { 40, 10 }, { 40, 40 } }, true)
                  .file();
          },
          { { { 25, 10 }, blue }, { { 40, 25 }, blue }, { { 25, 25 }, blue }, { { 15, 35 }, white } } },
        { "FillEllipse",
          [] {
              // The centre is (24, 24) and the radius 16. (10, 10) is inside the bounding box but
              // about 19 from the centre, so it would be red if the box were filled instead of the
              // ellipse.
              return EmfPlusWriter().fillEllipse(opaqueRed, { 8, 8, 32, 32 }).file();
          },
          { { { 24, 24 }, red }, { { 10, 10 }, white }, { { 24, 10 }, red } } },
        { "DrawEllipse",
          [] {
              // The outline's lowest point is at y = 40 and the pen covers 39 to 41, hence the
              // probe in row 39.
              return EmfPlusWriter().pen(1, 2, opaqueBlue).drawEllipse(1, { 8, 8, 32, 32 }).file();
          },
          { { { 24, 24 }, white }, { { 8, 24 }, blue }, { { 24, 39 }, blue } } },
        { "FillPieSweepsClockwise",
          // from 0 degrees (east) a quarter turn clockwise: the lower right quarter
          [] {
              // The four probes stand in the four quarters around the centre (24, 24), so a sweep
              // in the wrong direction or from the wrong start colours a different one.
              return EmfPlusWriter().fillPie(opaqueRed, { 4, 4, 40, 40 }, 0, 90).file();
          },
          { { { 32, 32 }, red }, { { 16, 16 }, white }, { { 32, 16 }, white }, { { 16, 32 }, white } } },
        { "DrawArc",
          [] {
              // From 180 degrees (west) a quarter turn clockwise leads to the top, so the upper
              // left quarter is drawn. The radius is 20 and the pen covers 18.5 to 21.5: pixel
              // (10, 10) has its middle about 19.1 from the centre and is blue. The white probes
              // lie on the rest of the circle, which must stay undrawn.
              return EmfPlusWriter().pen(1, 3, opaqueBlue).drawArc(1, { 4, 4, 40, 40 }, 180, 90).file();
          },
          { { { 4, 21 }, blue },
            { { 21, 4 }, blue },
            { { 10, 10 }, blue },
            { { 43, 24 }, white },
            { { 24, 43 }, white },
            { { 38, 38 }, white } } },
        { "FillPathOfRunsAndCompressedPoints",
          [] {
              // The point types are 0 for a start, 1 for a line and 0x81 for a line that also
              // closes the figure (0x80 is the closing flag). The two flags at the end choose
              // run-length types and compressed points; the outcome must be the same square as
              // with plain ones.
              return EmfPlusWriter()
                  .path(2, { { 10, 10 }, { 40, 10 }, { 40, 40 }, { 10, 40 } }, { 0, 1, 1, 0x81 }, true, true)
                  .fillPath(2, opaqueRed)
                  .file();
          },
          square },
        { "DrawPathWithBezier",
          [] {
              // One start point and three points of type 3 make a single cubic curve. Its control
              // points all have y = 24, so the curve is a level bar from x = 4 to 44, and the pen
              // of width 2 covers rows 23 and 24.
              return EmfPlusWriter()
                  .pen(1, 2, opaqueBlue)
                  .path(2, { { 4, 24 }, { 4, 24 }, { 44, 24 }, { 44, 24 } }, { 0, 3, 3, 3 })
                  .drawPath(2, 1)
                  .file();
          },
          { { { 24, 24 }, blue }, { { 24, 30 }, white } } },
        { "FillRegionLeavesTheHoleOfAnExclusion",
          [] {
              // Operation 4 excludes the second region from the first: 8 to 40 without 18 to 30.
              // The order of the operands matters, as swapping them would leave nothing to fill.
              return EmfPlusWriter()
                  .region(4,
                          EmfPlusWriter::regionCombine(4, EmfPlusWriter::regionRect({ 8, 8, 32, 32 }),
                                                       EmfPlusWriter::regionRect({ 18, 18, 12, 12 })))
                  .fillRegion(4, opaqueRed)
                  .file();
          },
          { { { 10, 10 }, red }, { { 24, 24 }, white }, { { 38, 38 }, red } } },
        { "HatchBrushIsDeviceAligned",
          [] {
              // Style 0 is the horizontal hatch, whose lines repeat every 8 pixels: rows 0 and 8
              // show the line colour and row 3 the background.
              return EmfPlusWriter()
                  .hatchBrush(1, 0, opaqueBlue, 0xFFFFFF00)
                  .fillRects(1, { { 0, 0, 48, 48 } }, false)
                  .file();
          },
          { { { 5, 0 }, blue }, { { 5, 8 }, blue }, { { 5, 3 }, qRgb(255, 255, 0) } } },
        { "TranslateMovesTheDrawing",
          [] {
              // The square from 0 to 10 lands on 20 to 30, so (25, 25) is inside it and its old
              // place at (5, 5) stays white.
              return EmfPlusWriter().translate(20, 20).fillRects(opaqueRed, { { 0, 0, 10, 10 } }).file();
          },
          { { { 25, 25 }, red }, { { 5, 5 }, white } } },
        { "ScaleThenTranslatePrependedScalesTheMove",
          // prepended: the translation is applied first, then the scale, so the move is doubled
          [] {
              // The square from 0 to 5 moves to 10 to 15 and is then doubled to 20 to 30. Were the
              // move appended instead, it would cover 10 to 20 and (15, 15) would be red.
              return EmfPlusWriter().scale(2, 2).translate(10, 10).fillRects(opaqueRed, { { 0, 0, 5, 5 } }).file();
          },
          { { { 25, 25 }, red }, { { 15, 15 }, white } } },
        { "RotateTurnsClockwiseOnScreen",
          // a bar along x turned a quarter clockwise about the origin then moved: it runs down
          [] {
              // The rotation is prepended, so it acts before the move. The bar then covers x from
              // 22 to 26 and y from 4 to 44. Turned the other way it would run up out of the
              // picture and (24, 30) would stay white.
              return EmfPlusWriter().translate(24, 4).rotate(90).fillRects(opaqueRed, { { 0, -2, 40, 4 } }).file();
          },
          { { { 24, 30 }, red }, { { 35, 6 }, white } } },
        { "SetAndResetWorldTransform",
          [] {
              // The matrix is the identity with a move by 30. If the reset were ignored, the
              // square would cover 30 to 40 and colour the probe at (35, 35).
              return EmfPlusWriter()
                  .setWorldTransform(1, 0, 0, 1, 30, 30)
                  .resetWorldTransform()
                  .fillRects(opaqueRed, { { 0, 0, 10, 10 } })
                  .file();
          },
          { { { 5, 5 }, red }, { { 35, 35 }, white } } },
        { "MultiplyAppendedMovesAfterTheScale",
          [] {
              // The last argument appends, so the move comes after the scale and is not doubled: 0
              // to 5 becomes 0 to 10, then 10 to 20. Prepended, it would give 20 to 30, which is
              // what the white probe at (25, 25) rules out.
              return EmfPlusWriter()
                  .scale(2, 2)
                  .multiplyWorldTransform(1, 0, 0, 1, 10, 10, true)
                  .fillRects(opaqueRed, { { 0, 0, 5, 5 } })
                  .file();
          },
          { { { 15, 15 }, red }, { { 25, 25 }, white } } },
        { "PageUnitInches",
          // a quarter inch at 96 dots per inch: 24 pixels
          [] {
              // Unit 4 is the inch and 0.25 the page scale, so the square of one unit ends at
              // pixel 24, between the two probes.
              return EmfPlusWriter().setPageTransform(4, 0.25f).fillRects(opaqueRed, { { 0, 0, 1, 1 } }).file();
          },
          { { { 22, 22 }, red }, { { 26, 26 }, white } } },
        { "RestoreBringsBackTheSavedTransform",
          [] {
              // The number ties a restore to its save, so both must use the same one. Without the
              // restore the square would be drawn from 30 to 40.
              return EmfPlusWriter()
                  .save(7)
                  .translate(30, 30)
                  .restore(7)
                  .fillRects(opaqueRed, { { 0, 0, 10, 10 } })
                  .file();
          },
          { { { 5, 5 }, red }, { { 35, 35 }, white } } },
        { "ContainerMapsItsSourceOntoItsDestination",
          [] {
              // 100 source units map onto 24 pixels from (24, 24), so the 50-unit square covers 24
              // to 36. The blue square after the container ends is drawn at the origin in its full
              // size, which shows that the mapping ended with the container.
              return EmfPlusWriter()
                  .beginContainer({ 24, 24, 24, 24 }, { 0, 0, 100, 100 }, 1)
                  .fillRects(opaqueRed, { { 0, 0, 50, 50 } })
                  .endContainer(1)
                  .fillRects(opaqueBlue, { { 0, 0, 5, 5 } })
                  .file();
          },
          { { { 30, 30 }, red }, { { 40, 40 }, white }, { { 2, 2 }, blue } } },
        { "ClipRectIntersectsAndExcludes",
          [] {
              // Mode 0 replaces the clip with the left half and mode 4 excludes the corner from
              // it, so (18, 30) is painted while (6, 6) and (30, 30) are not. The blue square lies
              // outside that clip and appears only because the clip is reset before it.
              return EmfPlusWriter()
                  .setClipRect(0, { 0, 0, 24, 48 })
                  .setClipRect(4, { 0, 0, 12, 12 })
                  .fillRects(opaqueRed, { { 0, 0, 48, 48 } })
                  .resetClip()
                  .fillRects(opaqueBlue, { { 40, 40, 8, 8 } })
                  .file();
          },
          { { { 18, 30 }, red }, { { 6, 6 }, white }, { { 30, 30 }, white }, { { 44, 44 }, blue } } },
        { "ClipToAPathAndARegion",
          [] {
              // The clip calls take the mode first, then the object number. The path sets the left
              // half, and mode 1 intersects it with the lower half, so just the lower left quarter
              // can be painted.
              return EmfPlusWriter()
                  .path(1, { { 0, 0 }, { 24, 0 }, { 24, 48 }, { 0, 48 } }, { 0, 1, 1, 0x81 })
                  .region(2, EmfPlusWriter::regionRect({ 0, 24, 48, 24 }))
                  .setClipPath(0, 1)
                  .setClipRegion(1, 2)
                  .fillRects(opaqueRed, { { 0, 0, 48, 48 } })
                  .file();
          },
          { { { 10, 36 }, red }, { { 10, 10 }, white }, { { 36, 36 }, white } } },
        { "DrawImageOfPixelData",
          [] {
              // Two pixels are stretched over x from 8 to 40, 16 for each, so red meets blue at
              // 24. The probes stand well away from that seam, where smoothing could mix the
              // colours.
              return EmfPlusWriter()
                  .bitmap(5, 2, 1, { opaqueRed, opaqueBlue })
                  .drawImage(5, { 0, 0, 2, 1 }, { 8, 8, 32, 32 })
                  .file();
          },
          { { { 12, 20 }, red }, { { 36, 20 }, blue }, { { 4, 4 }, white } } },
        { "DrawImagePointsFlipsByItsCorners",
          // upper right corner at the left: the image mirrored
          [] {
              // The points say where the source's upper left, upper right and lower left corners
              // go. The red pixel, on the left in the source, therefore ends up on the right.
              return EmfPlusWriter()
                  .bitmap(5, 2, 1, { opaqueRed, opaqueBlue })
                  .drawImagePoints(5, { 0, 0, 2, 1 }, { 40, 8 }, { 8, 8 }, { 40, 40 })
                  .file();
          },
          { { { 12, 20 }, blue }, { { 36, 20 }, red } } },
        { "DrawImageOfACompressedPng",
          [] {
              // PNG loses nothing, so the green can be compared exactly after encoding and
              // decoding.
              QImage image(2, 2, QImage::Format_RGB32);
              // A new QImage holds undefined pixels until it is filled.
              image.fill(Qt::green);
              // The encoded file itself is the object's data here, unlike the raw pixels of the
              // cases above.
              return EmfPlusWriter()
                  .compressedBitmap(5, encoded(image, "PNG"))
                  .drawImage(5, { 0, 0, 2, 2 }, { 0, 0, 48, 48 })
                  .file();
          },
          { { { 24, 24 }, green } } },
        { "ContinuedObjectIsPutTogether",
          [] {
              // The final 12 makes the writer split the path object over several continued
              // records. The fill uses the slot straight afterwards, so the pieces must have been
              // joined by then.
              return EmfPlusWriter()
                  .path(2, { { 10, 10 }, { 40, 10 }, { 40, 40 }, { 10, 40 } }, { 0, 1, 1, 0x81 }, false, false, 12)
                  .fillPath(2, opaqueRed)
                  .file();
          },
          square },
        { "ClearFillsEverything",
          [] { return EmfPlusWriter().clear(opaqueGreen).file(); },
          { { { 0, 0 }, green }, { { 47, 47 }, green } } },
    };
}

// Holds no state; it exists to give the parameter type to TEST_P.
class EmfPlusDrawing : public ::testing::TestWithParam<PlusCase>
{
};

// A correct colour alone is not enough: the report must also be empty, so that a record that was
// skipped without touching a probe still fails the row.
TEST_P(EmfPlusDrawing, DrawsWhereTheRecordsSay)
{
    const DrawnPicture drawn = render(GetParam().file());
    // Stops the test here, as the probes below have no pixels to read in a null image.
    ASSERT_FALSE(drawn.image.isNull());
    EXPECT_EQ(drawn.report.skipped, 0);
    EXPECT_TRUE(drawn.report.stopped.isEmpty()) << drawn.report.stopped.toStdString();
    for (const Probe &p : GetParam().probes)
        EXPECT_EQ(at(drawn.image, p.at.x(), p.at.y()), p.color | 0xFF000000u) << "at " << p.at.x() << ", " << p.at.y();
}

// The lambda replaces GoogleTest's running numbers with the row's name, so one case can be picked
// by a filter and stays the same when rows are inserted.
INSTANTIATE_TEST_SUITE_P(Records, EmfPlusDrawing, ::testing::ValuesIn(plusCases()),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(EmfPlusDrawingGradients, LinearGoesFromItsStartColourToItsEndColour)
{
    // The brush's rectangle is the filled one, so the gradient runs exactly once across the
    // picture and does not repeat.
    const DrawnPicture drawn = render(EmfPlusWriter()
                                          .linearBrush(1, { 0, 0, 48, 48 }, opaqueRed, opaqueBlue)
                                          .fillRects(1, { { 0, 0, 48, 48 } }, false)
                                          .file());
    // Pixel 1 has its middle at 1.5 of 48, about 3% of the way, which gives a red of about 247 and
    // a blue of about 8. The limits of 230 and 25 leave room for rounding and for a gradient
    // worked out in steps.
    const QRgb left = at(drawn.image, 1, 24), middle = at(drawn.image, 24, 24), right = at(drawn.image, 46, 24);
    EXPECT_GT(qRed(left), 230);
    EXPECT_LT(qBlue(left), 25);
    EXPECT_GT(qBlue(right), 230);
    EXPECT_LT(qRed(right), 25);
    EXPECT_NEAR(qRed(middle), 128, 20);
    EXPECT_NEAR(qBlue(middle), 128, 20);
    // The same colour all down a column.
    EXPECT_EQ(at(drawn.image, 24, 2), middle);
}

TEST(EmfPlusDrawingGradients, PathGradientGoesFromItsCentreToItsBoundary)
{
    // The fill covers the whole picture while the boundary is the square from 4 to 44, so the
    // probes at (1, 1) and (46, 24) can tell whether the brush stops at its boundary.
    const DrawnPicture drawn = render(
        EmfPlusWriter()
            .pathGradientBrush(1, { 24, 24 }, opaqueRed, opaqueBlue, { { 4, 4 }, { 44, 4 }, { 44, 44 }, { 4, 44 } })
            .fillRects(1, { { 0, 0, 48, 48 } }, false)
            .file());
    // The corner pixel's middle is 18.5 of the 20 units out from the centre, about 92% of the way,
    // so its blue is about 236. That is why its limit is looser than the centre's.
    const QRgb centre = at(drawn.image, 24, 24), corner = at(drawn.image, 5, 5);
    EXPECT_GT(qRed(centre), 230);
    EXPECT_LT(qBlue(centre), 25);
    EXPECT_GT(qBlue(corner), 200);
    // Nothing outside the boundary.
    EXPECT_EQ(at(drawn.image, 1, 1), white);
    EXPECT_EQ(at(drawn.image, 46, 24), white);
}

TEST(EmfPlusDrawingText, DrawStringWritesInsideItsRectangleOnly)
{
    // The text uses string format 2, which centres it both ways, so it stands clear of the
    // rectangle's edges.
    const DrawnPicture drawn = render(EmfPlusWriter()
                                          .font(1, 20, 2, QStringLiteral("DejaVu Sans"))
                                          .stringFormat(2, 1, 1)
                                          .drawString(1, opaqueBlue, 2, QStringLiteral("HH"), { 8, 8, 32, 32 })
                                          .file(),
                                      QSize(48, 48));
    int inside = 0, outside = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Counts pure blue only; the blended pixels at the edges of the letters are left out
            // on both sides.
            if (at(drawn.image, x, y) == (blue | 0xFF000000u))
                (QRect(8, 8, 32, 32).contains(x, y) ? inside : outside)++;
        }
    }
    // Shows that text was drawn at all. A blank picture would pass the next check as well.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(drawn.report.skipped, 0);
}

// The leftmost and rightmost columns holding `color`, or -1.
std::pair<int, int> columnsOf(const QImage &image, QRgb color)
{
    // Stay at -1 when no pixel has the colour, so callers must check for that before they compare
    // positions.
    int first = -1, last = -1;
    // Columns form the outer loop, so the first column with a hit is the leftmost and the latest
    // one the rightmost.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (at(image, x, y) == (color | 0xFF000000u)) {
                if (first < 0)
                    first = x;
                last = x;
                // One hit settles the column, so its other rows need no look.
                break;
            }
        }
    }
    return { first, last };
}

TEST(EmfPlusDrawingText, AlignmentAndTheDefaultMarginsPlaceTheLine)
{
    // Format 2 is written to every file; the `format` argument decides whether the string refers
    // to it. `align` is 0 for near, 1 for centred and 2 for far.
    const auto drawnWith = [](int format, int align) {
        EmfPlusWriter w;
        w.font(1, 24, 2, QStringLiteral("DejaVu Sans")).stringFormat(2, align, 0);
        return render(w.drawString(1, opaqueBlue, format, QStringLiteral("I"), { 0, 0, 48, 48 }).file()).image;
    };
    // No format: GDI+'s default, a sixth of an em (4 pixels) before the line.
    const auto typographic = columnsOf(drawnWith(2, 0), blue);
    // Nothing was stored in slot 9, so the string is drawn without a format object.
    const auto standard = columnsOf(drawnWith(9, 0), blue);
    // With nothing drawn the result would be -1 and the difference below would mean nothing.
    ASSERT_GE(typographic.first, 0);
    EXPECT_NEAR(standard.first - typographic.first, 4, 1);
    // Far: against the right edge; centred: as far from both.
    const auto far = columnsOf(drawnWith(2, 2), blue);
    // 47 - centred.second is the number of free columns on the right and centred.first the number
    // on the left. They may differ by 2, for the letter's own side margins and rounding.
    const auto centred = columnsOf(drawnWith(2, 1), blue);
    EXPECT_GE(far.second, 42);
    EXPECT_NEAR(centred.first, 47 - centred.second, 2);
}

TEST(EmfPlusDrawingText, DriverStringCharactersStandAtTheirPositions)
{
    // The letters are given positions 30 pixels apart, far more than the advance of an "I" at size
    // 20. Were the second one placed by the first one's advance, it would miss the right third of
    // the picture.
    const DrawnPicture drawn
        = render(EmfPlusWriter()
                     .font(1, 20, 2, QStringLiteral("DejaVu Sans"))
                     .drawDriverString(1, opaqueBlue, QStringLiteral("II"), { { 4, 30 }, { 34, 30 } })
                     .file());
    // Counts the blue pixels in the columns from x0 up to but not including x1, so the three
    // ranges below meet without overlapping.
    const auto bluesIn = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = x0; x < x1; ++x)
                n += at(drawn.image, x, y) == (blue | 0xFF000000u);
        return n;
    };
    EXPECT_GT(bluesIn(0, 16), 5);
    EXPECT_GT(bluesIn(32, 48), 5);
    EXPECT_EQ(bluesIn(16, 32), 0);
}

TEST(EmfPlusFiles, DualFileDrawsItsPlainRecords)
{
    // The EMF+ part says blue, the plain part red: GDI plays the plain part.
    EmfWriter emf;
    // The argument true marks the file as dual, meaning that the plain records hold the same
    // drawing in full.
    EmfPlusWriter(true).fillRects(opaqueBlue, { { 0, 0, 48, 48 } }).into(emf);
    // Pen style 5 is the null pen, so the rectangle gets no outline and the fill alone decides the
    // colour.
    emf.createPen(1, 5, 0, black).selectObject(1).createBrush(2, 0, red).selectObject(2).rectangle(0, 0, 48, 48);
    const EmfReadResult read = readEmf(emf.file());
    ASSERT_TRUE(read.ok());
    // Checked apart from the pixels, so a failure tells a wrong choice of part from a wrong
    // drawing.
    EXPECT_FALSE(read.value()->drawsEmfPlus());
    const DrawnPicture drawn = drawnOnWhite(*read.value(), QSize(48, 48));
    EXPECT_EQ(at(drawn.image, 24, 24), red);
}

TEST(EmfPlusFiles, PlainRecordsAfterGetDcDrawInTheirTurn)
{
    EmfWriter emf;
    EmfPlusWriter plus;
    // GetDC has to be the last EMF+ record before the plain ones, as it is what hands the drawing
    // over to them.
    plus.fillRects(opaqueBlue, { { 0, 0, 48, 48 } }).getDc().into(emf);
    emf.createPen(1, 5, 0, black).selectObject(1).createBrush(2, 0, red).selectObject(2).rectangle(0, 0, 24, 48);
    // The same writer goes into the file a second time, so the plain rectangle lies between two
    // EMF+ comments. Red over blue at x = 10 and green at x = 44 then prove the order, and blue at
    // x = 30 that the first fill was kept.
    plus.fillRects(opaqueGreen, { { 40, 0, 8, 48 } }).endOfFile().into(emf);
    const EmfReadResult read = readEmf(emf.file());
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.value()->drawsEmfPlus());
    const DrawnPicture drawn = drawnOnWhite(*read.value(), QSize(48, 48));
    EXPECT_EQ(at(drawn.image, 10, 24), red);
    EXPECT_EQ(at(drawn.image, 30, 24), blue);
    EXPECT_EQ(at(drawn.image, 44, 24), green);
}

TEST(EmfPlusFiles, DrawsAtAnySize)
{
    // Ten times the size puts the square's edge at 240: 300 is inside it and 230 just outside,
    // where a drawing left unscaled or scaled wrongly would show.
    const QByteArray file = EmfPlusWriter().fillRects(opaqueRed, { { 24, 24, 24, 24 } }).file();
    const DrawnPicture drawn = render(file, QSize(480, 480));
    EXPECT_EQ(at(drawn.image, 300, 300), red);
    EXPECT_EQ(at(drawn.image, 230, 230), white);
}

TEST(EmfPlusFiles, RecordsWithoutTheHeaderAreNamedInTheNote)
{
    // Without the EMF+ header nothing says the EMF+ records are the drawing: the plain part (none
    // here) is drawn, and the note says what was left out rather than leaving a blank page: the
    // two fills and the end-of-file record.
    const QByteArray file = EmfPlusWriter(EmfPlusWriter::NoHeader {})
                                .fillRects(opaqueRed, { { 0, 0, 10, 10 } })
                                .fillRects(opaqueBlue, { { 10, 0, 10, 10 } })
                                .file();
    const EmfReadResult read = readEmf(file);
    ASSERT_TRUE(read.ok());
    // Reading succeeds all the same; the missing header changes which part is drawn, not whether
    // the file is accepted.
    EXPECT_FALSE(read.value()->drawsEmfPlus());
    const DrawnPicture drawn = drawnOnWhite(*read.value(), QSize(48, 48));
    EXPECT_EQ(at(drawn.image, 5, 5), white);
    EXPECT_EQ(partialDrawingNote(QStringLiteral("plus.emf"), drawn.report),
              QStringLiteral("The picture \"plus.emf\" was drawn only in part: 3 EMF+ records without the EMF+ header "
                             "were left out."));
}

TEST(EmfPlusFiles, RecordsNotDrawnAreNamedInTheNote)
{
    // An unknown record and glyph-number text are not drawn, a metafile image is left out, and
    // the note says so.
    const QByteArray file = EmfPlusWriter()
                                .record(0x40F0, 0, QByteArray(8, '\0'))
                                .metafileImage(3, EmfWriter().file())
                                .drawImage(3, { 0, 0, 1, 1 }, { 0, 0, 48, 48 })
                                .font(1, 20, 2, QStringLiteral("DejaVu Sans"))
                                .drawDriverString(1, opaqueBlue, QStringLiteral("A"), { { 4, 30 } }, false)
                                .fillRects(opaqueRed, { { 0, 0, 10, 10 } })
                                .file();
    const DrawnPicture drawn = render(file);
    // The unknown record and the glyph-number text, whose last argument, false, says its values
    // are not characters. The metafile image is not counted here but gets its own clause in the
    // note.
    EXPECT_EQ(drawn.report.skipped, 2);
    // The fill is the last record drawn, so it shows that drawing went on past the ones left out.
    EXPECT_EQ(at(drawn.image, 5, 5), red);
    EXPECT_EQ(partialDrawingNote(QStringLiteral("plus.emf"), drawn.report),
              QStringLiteral("The picture \"plus.emf\" was drawn only in part: 2 of its records were not drawn (kinds "
                             "Tessik does not draw, or damaged); a metafile inside one of its EMF+ images was left "
                             "out."));
}

} // namespace
