// SPDX-License-Identifier: MIT
// What SVG pictures draw: the features real icons and drawings use (clip paths, masks, nested
// viewports, markers, patterns, gradients, symbols, style sheets), each as a small document
// whose cells are looked at in a few chosen places; drawing aliased, in bands and on several
// threads giving the same cells; a <use> that repeats itself left out while the rest is drawn.

#include "picturedecoder.h"
#include "svg/svgbands.h"
#include "svg/svgpicture.h"
#include "svg/svgrenderer.h"
#include "vectordrawing.h"

#include <QImage>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

// Joins its parts as they are, with no escaping, so both must already be well-formed: `size` is
// pasted inside the root's start tag and may hold other attributes, such as a viewBox, and
// `content` becomes the root's children. The xlink prefix is declared here because the cases below
// write xlink:href without declaring it.
QByteArray document(const char *size, const char *content)
{
    // The chain has to start from a QByteArray: two plain C strings cannot be joined with +.
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" ") + size
        + ">" + content + "</svg>";
}

// At 100 percent one document unit is one cell, so the probes of such cases can be read straight
// off the document.
constexpr char size40[] = "width=\"40\" height=\"40\"";

// A cell to look at and the exact colour it must have. The position is in the drawn image, after
// scaling: at 200 percent the probe 60, 40 looks at the document's point 30, 20.
struct Probe
{
    int x, y;
    QRgb colour;
};

// One row of the feature table. The document built from it must have a natural size of 40 by 40,
// which the test asserts before it draws.
struct FeatureCase
{
    // Also becomes the test's name, so it must be unique and hold only characters GoogleTest
    // accepts in one.
    const char *name;
    const char *rootAttributes;
    const char *content;
    // Scale of the drawing against the natural size: 300 draws 40 by 40 as 120 by 120.
    int percent;
    std::vector<Probe> probes;
};

// The alpha byte is part of the compared value, so each of these colours is written fully opaque.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb red = 0xFFFF0000;
constexpr QRgb green = 0xFF00FF00;
constexpr QRgb blue = 0xFF0000FF;

// Probes are placed where a wrong drawing would show another colour. The marker's reference point
// 5, 5 lands on the path's end at 30, 30, so it covers 25 to 35 each way, while a marker left at
// the origin would colour 2, 2. In the nested viewport, 65, 115 at 300 percent is about 21.7,
// 38.3, which is blue only if the square is stretched to 20 by 40. With the stroke painted first,
// it reaches from 6 to 14 and the fill covers it from 10 on, so 12 is green and 8 is red.
const FeatureCase featureCases[] = {
    { "ClipPathContentsClipAndAreNotPainted",
      size40,
      "<clipPath id=\"c\"><rect width=\"20\" height=\"40\" fill=\"#000000\"/></clipPath>"
      "<rect width=\"40\" height=\"40\" fill=\"#00ff00\" clip-path=\"url(#c)\"/>",
      100,
      { { 10, 20, green }, { 30, 20, white } } },
    { "MaskContentsMaskAndAreNotPainted",
      size40,
      "<mask id=\"m\"><rect width=\"20\" height=\"40\" fill=\"#ffffff\"/></mask>"
      "<rect width=\"40\" height=\"40\" fill=\"#0000ff\" mask=\"url(#m)\"/>",
      100,
      { { 10, 20, blue }, { 30, 20, white } } },
    { "PercentWidthIsTheViewport",
      "width=\"100%\" height=\"100%\" viewBox=\"0 0 40 40\"",
      "<rect x=\"20\" width=\"20\" height=\"40\" fill=\"#ff0000\"/>",
      200,
      { { 60, 40, red }, { 20, 40, white } } },
    { "NestedSvgIsAViewportAtEveryScale",
      size40,
      "<svg x=\"20\" width=\"20\" height=\"40\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"none\">"
      "<rect width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>",
      300,
      { { 90, 60, blue }, { 30, 60, white }, { 65, 115, blue } } },
    { "MarkersSitOnThePathNotTheOrigin",
      size40,
      "<marker id=\"k\" markerWidth=\"10\" markerHeight=\"10\" refX=\"5\" refY=\"5\" markerUnits=\"userSpaceOnUse\">"
      "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></marker>"
      "<path d=\"M10 30 L30 30\" stroke=\"#000000\" marker-end=\"url(#k)\"/>",
      100,
      { { 28, 27, red }, { 33, 33, red }, { 2, 2, white } } },
    { "PatternsRepeatTheirTile",
      size40,
      "<pattern id=\"p\" width=\"10\" height=\"10\" patternUnits=\"userSpaceOnUse\">"
      "<rect width=\"5\" height=\"10\" fill=\"#00ff00\"/></pattern><rect width=\"40\" height=\"40\" fill=\"url(#p)\"/>",
      100,
      { { 2, 5, green }, { 7, 5, white }, { 32, 35, green }, { 37, 35, white } } },
    { "RadialGradientInPercentages",
      size40,
      "<radialGradient id=\"g\" cx=\"25%\" cy=\"50%\" r=\"20%\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
      "<stop offset=\"0.5\" stop-color=\"#ff0000\"/><stop offset=\"1\" stop-color=\"#0000ff\"/></radialGradient>"
      "<rect width=\"40\" height=\"40\" fill=\"url(#g)\"/>",
      100,
      { { 10, 20, red }, { 35, 20, blue }, { 35, 2, blue } } },
    { "RadialGradientWithoutCentreOrRadius",
      size40,
      "<radialGradient id=\"g\"><stop offset=\"0.5\" stop-color=\"#ff0000\"/><stop offset=\"1\" "
      "stop-color=\"#0000ff\"/></radialGradient><rect width=\"40\" height=\"40\" fill=\"url(#g)\"/>",
      100,
      { { 20, 20, red }, { 1, 1, blue } } },
    { "CurrentColorComesThroughUse",
      size40,
      "<defs><rect id=\"r\" width=\"20\" height=\"40\" fill=\"currentColor\"/></defs>"
      "<use xlink:href=\"#r\" x=\"20\" color=\"#00ff00\"/>",
      100,
      { { 30, 20, green }, { 10, 20, white } } },
    { "SymbolViewBoxScalesItsContent",
      size40,
      "<symbol id=\"s\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" fill=\"#0000ff\"/></symbol>"
      "<use xlink:href=\"#s\" width=\"20\" height=\"20\"/>",
      100,
      { { 15, 15, blue }, { 25, 25, white }, { 25, 5, white } } },
    { "CssAttributeSelectorsAndImportant",
      size40,
      "<style>rect[data-kind=\"a\"] { fill: #00ff00 } .b { fill: #ff0000 !important } #c { fill: #0000ff }</style>"
      "<rect data-kind=\"a\" width=\"20\" height=\"20\"/>"
      "<rect class=\"b\" id=\"c\" x=\"20\" width=\"20\" height=\"20\" style=\"fill:#000000\"/>",
      100,
      { { 10, 10, green }, { 30, 10, red } } },
    { "PaintOrderStrokeFirst",
      size40,
      "<rect x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#00ff00\" stroke=\"#ff0000\" stroke-width=\"8\" "
      "paint-order=\"stroke\"/>",
      100,
      { { 12, 20, green }, { 8, 20, red } } },
    { "FiltersAreApplied",
      size40,
      "<filter id=\"f\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"><feFlood flood-color=\"#0000ff\"/></filter>"
      "<rect width=\"20\" height=\"20\" fill=\"#000000\" filter=\"url(#f)\"/>",
      100,
      { { 10, 10, blue }, { 30, 30, white } } },
};

// Adds nothing to the fixture; it gives the table its own suite name, which TEST_P and the
// instantiation must share.
class SvgFeature : public ::testing::TestWithParam<FeatureCase>
{
};

TEST_P(SvgFeature, IsDrawnWhereTheDocumentSays)
{
    const FeatureCase &c = GetParam();
    const SvgReadResult read = readSvg(document(c.rootAttributes, c.content));
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    // The probe positions assume this size, so the test ends here if it differs. The case with
    // percentages has no length of its own and must get its 40 by 40 from the viewBox.
    ASSERT_EQ(read.value()->naturalSize(), QSize(40, 40));
    // Multiplying before dividing keeps the scale exact: 40 * 200 / 100 is 80.
    const DrawnPicture drawn = drawnOnWhite(*read.value(), QSize(40, 40) * c.percent / 100);
    EXPECT_FALSE(drawn.report.partial()) << partialDrawingNote(QStringLiteral("x.svg"), drawn.report).toStdString();
    for (const Probe &p : c.probes) {
        EXPECT_EQ(at(drawn.image, p.x, p.y), p.colour)
            << "at " << p.x << ", " << p.y << ": " << std::hex << at(drawn.image, p.x, p.y);
    }
}

// Names each test after its row, so a failure shows the feature instead of an index.
INSTANTIATE_TEST_SUITE_P(Features, SvgFeature, ::testing::ValuesIn(featureCases),
                         [](const auto &row) { return std::string(row.param.name); });

// Every edge is aliased, even where the document asks for smooth ones: a circle and a slanted
// line in two colours on white leave no cell of a third colour.
TEST(SvgDrawing, EdgesAreAliasedWhateverTheDocumentAsks)
{
    // The fractional radius, the slope and the 1.5 stroke make edges cut through cells, where
    // smoothing would leave blends. Smoothing is asked for in two ways, by an attribute and by an
    // !important rule.
    const SvgReadResult read = readSvg(document(size40,
                                                "<circle cx=\"20\" cy=\"20\" r=\"13.3\" fill=\"#ff0000\" "
                                                "shape-rendering=\"geometricPrecision\"/>"
                                                "<style>path { shape-rendering: auto !important }</style>"
                                                "<path d=\"M0 3 L40 17\" stroke=\"#0000ff\" stroke-width=\"1.5\"/>"));
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    const QImage image = drawnOnWhite(*read.value(), { 120, 120 }).image;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(at(image, x, y));
    }
    // Equality of the sets also fails when a colour is absent, so an empty drawing does not pass.
    EXPECT_EQ(colours, (QSet<QRgb> { white, red, blue }));
}

// A <use> that repeats the group holding it is left out, with a note; the rest is drawn.
TEST(SvgDrawing, AUseThatRepeatsItselfIsLeftOutAndTheRestDrawn)
{
    // Holds two kinds of loop: group a uses itself directly, while b reaches itself through its
    // child c. The later <use> of c stands outside both groups.
    const SvgReadResult read
        = readSvg(document(size40,
                           "<g id=\"a\"><rect width=\"20\" height=\"40\" fill=\"#ff0000\"/><use xlink:href=\"#a\" "
                           "x=\"5\"/></g><g id=\"b\"><g id=\"c\"><use xlink:href=\"#b\"/></g></g>"
                           "<use xlink:href=\"#c\"/><rect x=\"20\" width=\"20\" height=\"40\" fill=\"#0000ff\"/>"));
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    const DrawnPicture drawn = drawnOnWhite(*read.value(), { 40, 40 });
    EXPECT_EQ(at(drawn.image, 10, 20), red);
    EXPECT_EQ(at(drawn.image, 30, 20), blue);
    EXPECT_EQ(at(drawn.image, 22, 20), blue) << "the repeating <use> was drawn shifted";
    const QString note = partialDrawingNote(QStringLiteral("x.svg"), drawn.report);
    // The two counted are those inside the group they name, #a directly and #b by way of c; the
    // outer <use> of #c is not one of them.
    EXPECT_TRUE(note.contains(QLatin1String("2 <use> elements that repeat themselves were left out")))
        << note.toStdString();
}

// Many uses that each repeat themselves are still refused rather than cut one by one.
TEST(SvgDrawing, ADocumentOfManySelfRepeatingUsesIsRefused)
{
    // Each group's <use> names that same group, giving 100 separate loops of one step each, g0 to
    // g99.
    QByteArray groups;
    for (int i = 0; i < 100; ++i)
        groups += "<g id=\"g" + QByteArray::number(i) + "\"><use xlink:href=\"#g" + QByteArray::number(i) + "\"/></g>";
    const SvgReadResult read = readSvg(document(size40, groups.constData()));
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.failure().reason().contains(QLatin1String("<use> elements that repeat themselves")))
        << read.errorMessage().toStdString();
}

// A drawing of many shapes of every kind, large enough to be drawn in many bands.
QByteArray busyDocument()
{
    // One gradient serves all the circles.
    QByteArray shapes = "<radialGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ff8000\"/><stop offset=\"1\" "
                        "stop-color=\"#0040c0\"/></radialGradient>";
    // The steps share no factor with 400 or 300, so positions do not repeat within the 60 rounds
    // and are the same on each run: i = 11 gives x = 407 % 400 = 7 and y = 583 % 300 = 283.
    for (int i = 0; i < 60; ++i) {
        const QByteArray x = QByteArray::number((i * 37) % 400);
        const QByteArray y = QByteArray::number((i * 53) % 300);
        // The radius runs from 10 to 49 and then starts over: i = 45 gives 10 + 5 = 15.
        shapes += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"" + QByteArray::number(10 + i % 40)
            + "\" fill=\"url(#g)\" stroke=\"#102030\" stroke-width=\"3\"/>";
        // The path starts at the circle's centre and ends 180 right of it and 90 below, so it
        // crosses many rows; its dashes would show a break in phase between bands.
        shapes += "<path d=\"M" + x + " " + y
            + " q 40 -80 120 30 t 60 60\" fill=\"none\" stroke=\"#30a050\" "
              "stroke-width=\"2\" stroke-dasharray=\"7 3\"/>";
    }
    shapes += "<text x=\"20\" y=\"150\" font-size=\"40\" fill=\"#800080\">Bands</text>";
    return document("width=\"400\" height=\"300\"", shapes.constData());
}

// The bands and the threads leave no seam: drawn on one thread or four, into the canvas
// directly or onto a layer through a painter, the cells are the same.
TEST(SvgDrawing, BandsAndThreadsDrawTheSameCells)
{
    const SvgReadResult read = readSvg(busyDocument());
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    const QSize size(2400, 1800); // over svgThreadedPixels, many bands
    // Keeps the test meaningful: if the threshold rose above these 4,320,000 pixels, it would fail
    // here instead of quietly no longer drawing a picture of the threaded size.
    ASSERT_GE(qint64(size.width()) * size.height(), svg::svgThreadedPixels);
    auto loaded = svg::RsvgDocument::load(read.value()->document());
    ASSERT_TRUE(loaded.ok()) << loaded.errorMessage().toStdString();
    // Moves the document out of the result, so `loaded` is not used again. The handle has to
    // outlive both calls of `banded` and the drawTile below, which all draw with it.
    const std::unique_ptr<svg::RsvgDocument> handle = std::move(loaded).value();
    // `helpers` counts the threads beside the calling one, so 0 means one thread and 3 means four.
    const auto banded = [&](int helpers) {
        // A new QImage's cells are uninitialised, so the fill is needed before anything is drawn
        // or compared.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        const svg::BandOutcome outcome = svg::drawInBands(read.value()->document(), read.value()->naturalSize(),
                                                          { image.bits(), image.bytesPerLine(), size, true }, nullptr,
                                                          std::chrono::seconds(60), handle.get(), helpers);
        EXPECT_FALSE(outcome.overBudget);
        // As many threads as asked for where the machine has the cores.
        if (std::thread::hardware_concurrency() > unsigned(helpers)) {
            EXPECT_EQ(outcome.threads, helpers + 1);
        }
        return image;
    };
    const QImage alone = banded(0);
    const QImage together = banded(3);
    EXPECT_EQ(alone, together);
    // Against the page drawn as one band: no seam, and at most a gradient's step of difference
    // (a gradient is computed from the band's origin).
    QImage whole(size, QImage::Format_RGB32);
    whole.fill(Qt::white);
    QString failure;
    // The tile is the full rectangle at the full size, which makes this the reference without band
    // borders.
    ASSERT_TRUE(handle->drawTile(whole.bits(), whole.bytesPerLine(), true, QRect(QPoint(0, 0), size), size,
                                 read.value()->naturalSize(), failure));
    qint64 differ = 0;
    int worst = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = alone.pixel(x, y);
            const QRgb b = whole.pixel(x, y);
            // The largest difference among the three channels, not their sum: 10, 20, 30 against
            // 11, 20, 28 gives 2, which still passes.
            const int d = std::max(
                { std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
            // Counted only for the failure message; the verdict rests on `worst`.
            differ += d > 0 ? 1 : 0;
            worst = std::max(worst, d);
        }
    }
    EXPECT_LE(worst, 2) << differ << " pixels differ";
    // Through a painter that offsets the drawing: onto a layer, then drawn.
    QImage offset(size + QSize(10, 10), QImage::Format_RGB32);
    offset.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&offset);
        painter.translate(10, 10);
        read.value()->draw(painter, size);
    }
    // Cuts the drawing back out at the painter's offset, so it lines up cell for cell with the one
    // drawn directly.
    EXPECT_EQ(offset.copy(10, 10, size.width(), size.height()), alone);
    // Two blank images would also be equal; a centre that is not white shows something was drawn.
    EXPECT_NE(alone.pixel(size.width() / 2, size.height() / 2), white);
}

} // namespace
