// SPDX-License-Identifier: MIT
// SVG layers (group opacity, masks, clip paths, blend modes, isolated groups), each drawn by
// librsvg on a page-sized layer per band: a few nested are drawn as librsvg alone draws them,
// with no note; hundreds nested are left out in part before drawing, the deepest first, the
// note saying how many, what they hold still drawn, and the drawing ends near its budget.

#include "clitesting.h"
#include "rsvgalone.h"
#include "svg/svgdocument.h"
#include "svg/svgfilters.h"
#include "svg/svgpicture.h"
#include "testsupport.h"
#include "vectordrawing.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb red = 0xFFFF0000;

// A square page of `side` on white whose red square, covering it all, lies inside `count`
// nested groups opened by `group`; the masks and the clip paths named, by attributes or by the
// style sheet's classes, keep the left half.
QByteArray nestedDocument(const QByteArray &group, int count, int side)
{
    const QByteArray s = QByteArray::number(side);
    const QByteArray half = QByteArray::number(side / 2);
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
        + s + "\" height=\"" + s + "\"><mask id=\"m\"><rect width=\"" + half + "\" height=\"" + s
        + "\" fill=\"#ffffff\"/></mask><clipPath id=\"c\"><rect width=\"" + half + "\" height=\"" + s
        + "\"/></clipPath><clipPath id=\"b\" clipPathUnits=\"objectBoundingBox\"><rect width=\"0.5\" "
          "height=\"1\"/></clipPath><style>.faded { opacity: 0.99 } svg g.masked:not(.x) { mask: url(#m) "
          "}</style><rect "
          "width=\""
        + s + "\" height=\"" + s + "\" fill=\"#ffffff\"/>";
    for (int i = 0; i < count; ++i)
        out += group;
    out += "<rect width=\"" + s + "\" height=\"" + s + "\" fill=\"#ff0000\"/>";
    for (int i = 0; i < count; ++i)
        out += "</g>";
    return out + "</svg>";
}

// How many layers the note says were left out, or -1 when it does not say.
int layersLeftOut(const DrawReport &report)
{
    static const QRegularExpression phrase(QStringLiteral("^(\\d+) layers? too costly to draw w"));
    for (const QString &leftOut : report.leftOut) {
        if (const QRegularExpressionMatch match = phrase.match(leftOut); match.hasMatch())
            return match.captured(1).toInt();
    }
    return -1;
}

struct LayerCase
{
    const char *name;
    const char *group;
    bool halved; // the mask or clip path keeps the left half only
};

const LayerCase layerCases[] = {
    { "Opacity", "<g opacity=\"0.99\">", false },
    { "OpacityInStyle", "<g style=\"fill: #00ff00; opacity: 99%\">", false },
    { "Mask", "<g mask=\"url(#m)\">", true },
    { "MaskInStyle", "<g style=\"mask: url(#m)\">", true },
    { "ClipPath", "<g clip-path=\"url(#c)\">", true },
    { "ClipPathOfTheBoundingBox", "<g clip-path=\"url(#b)\">", true },
    { "BlendMode", "<g style=\"mix-blend-mode: multiply\">", false },
    { "Isolation", "<g style=\"isolation: isolate\">", false },
    { "OpacityFromAStyleSheet", "<g class=\"a faded\">", false },
    { "MaskFromAStyleSheet", "<g class=\"masked\">", true },
};

class SvgLayers : public ::testing::TestWithParam<LayerCase>
{
};

// Five nested at 64 pixels cost little: drawn as librsvg alone draws them (the square's edges
// lie on whole pixels, so its smoothing does not show), with no note.
TEST_P(SvgLayers, AFewNestedAreDrawnUnchanged)
{
    const LayerCase &c = GetParam();
    const QByteArray document = nestedDocument(c.group, 5, 64);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("layers.svg"));
    writeFileContents(file, document);
    const SvgReadResult read = readSvg(document);
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    const DrawnPicture drawn = drawnOnWhite(*read.value(), { 64, 64 });
    EXPECT_FALSE(drawn.report.partial()) << partialDrawingNote(QStringLiteral("x.svg"), drawn.report).toStdString();
    const QImage alone = drawnByLibrsvgAlone(file, { 64, 64 });
    ASSERT_FALSE(alone.isNull());
    EXPECT_EQ(drawn.image.convertToFormat(QImage::Format_RGB32), alone.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(at(drawn.image, 48, 32) == white, c.halved);
}

// 250 nested (near the deepest nesting read) at 1,536 pixels would take librsvg many seconds in one band: some are
// left out and counted, the red square is still drawn, and drawing ends within a few budgets.
TEST_P(SvgLayers, HundredsNestedAreLeftOutInPartAndCounted)
{
    const LayerCase &c = GetParam();
    const SvgReadResult read = readSvg(nestedDocument(c.group, 250, 1536));
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    QElapsedTimer clock;
    clock.start();
    const DrawnPicture drawn = drawnOnWhite(*read.value(), { 1536, 1536 });
    const qint64 took = clock.elapsed();
    const int leftOut = layersLeftOut(drawn.report);
    EXPECT_GT(leftOut, 0) << partialDrawingNote(QStringLiteral("x.svg"), drawn.report).toStdString();
    EXPECT_LT(leftOut, 250);
    // The budget is two seconds; the machine may be busy.
    EXPECT_LT(took, 8000);
    // What the groups hold is drawn: the square shows in the left half, and where an outer
    // mask or clip path (left in: the deepest go first) hides it, the page stays white. Looked
    // at in the first band, which is drawn however busy the machine is.
    const QRgb left = at(drawn.image, 384, 100);
    EXPECT_NE(left, white);
    EXPECT_EQ(qRed(left), 255);
    if (c.halved) {
        EXPECT_EQ(left, red);
        EXPECT_EQ(at(drawn.image, 1152, 100), white);
    }
}

INSTANTIATE_TEST_SUITE_P(Nested, SvgLayers, ::testing::ValuesIn(layerCases),
                         [](const auto &row) { return std::string(row.param.name); });

// One group with an opacity, repeated by 300 uses: each use draws its layer, so at a size where
// 300 layers cost too much the group is left out, counted once.
TEST(SvgLayerCost, AGroupRepeatedByUsesCountsEachUse)
{
    QByteArray document = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"1024\" height=\"1024\"><defs><g id=\"l\" opacity=\"0.5\"><rect width=\"1024\" "
                          "height=\"1024\" fill=\"#ff0000\"/></g></defs>";
    for (int i = 0; i < 300; ++i)
        document += "<use xlink:href=\"#l\"/>";
    document += "</svg>";
    const SvgReadResult read = readSvg(document);
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    const DrawnPicture drawn = drawnOnWhite(*read.value(), { 1024, 1024 });
    EXPECT_EQ(layersLeftOut(drawn.report), 1)
        << partialDrawingNote(QStringLiteral("x.svg"), drawn.report).toStdString();
    EXPECT_EQ(at(drawn.image, 512, 512), red); // drawn without its opacity
    // At 64 pixels the same uses are cheap and drawn with their opacity.
    const DrawnPicture small = drawnOnWhite(*read.value(), { 64, 64 });
    EXPECT_FALSE(small.report.partial()) << partialDrawingNote(QStringLiteral("x.svg"), small.report).toStdString();
}

// The choice: of layers that cost the same the deepest go first, whatever the budget, and a
// mask (two layers) before the opacities; the tighter the budget, the more go.
TEST(SvgLayerCost, TheDeepestAndCostliestAreLeftOutFirst)
{
    const QByteArray document = nestedDocument("<g opacity=\"0.5\">", 20, 512)
                                    .replace("<g opacity=\"0.5\"><g opacity=\"0.5\"><g opacity=\"0.5\"><rect",
                                             "<g opacity=\"0.5\"><g opacity=\"0.5\"><g mask=\"url(#m)\"><rect");
    // Seen through what tooCostly chooses among the layers the reader foresaw.
    svg::CleanedDocument cleaned;
    ASSERT_TRUE(svg::cleanDocument(document, cleaned).isEmpty());
    const std::vector<svg::LayerCost> &layers = cleaned.filters.layers;
    ASSERT_EQ(layers.size(), 20u);
    const auto mask = std::find_if(layers.begin(), layers.end(), [](const svg::LayerCost &l) { return l.depth == 19; });
    ASSERT_NE(mask, layers.end());
    std::chrono::nanoseconds all {};
    cleaned.filters.tooCostly({ 512, 512 }, std::chrono::hours(1), &all);
    qsizetype before = 0;
    for (int tenths = 9; tenths >= 1; --tenths) {
        const QSet<QString> out = cleaned.filters.tooCostly({ 512, 512 }, all * 2 * tenths / 10);
        EXPECT_TRUE(out.contains(svg::layerKey(mask->element))) << tenths;
        int shallowestOut = 1000;
        int deepestKept = -1;
        for (const svg::LayerCost &l : layers) {
            if (out.contains(svg::layerKey(l.element)))
                shallowestOut = std::min(shallowestOut, l.depth);
            else
                deepestKept = std::max(deepestKept, l.depth);
        }
        EXPECT_LT(deepestKept, shallowestOut) << tenths;
        EXPECT_GE(out.size(), before) << tenths;
        before = out.size();
    }
    EXPECT_GT(before, 10);
    EXPECT_TRUE(cleaned.filters.tooCostly({ 512, 512 }, all * 3).isEmpty());
}

// Leaving a layer out edits that element alone: its opacity, mask, clip path, blend and
// isolation go, in attributes and its style; its other properties and every other element stay.
TEST(SvgLayerCost, LeavingOutEditsOnlyTheElementsNamed)
{
    const QByteArray document
        = "<svg xmlns=\"http://www.w3.org/2000/svg\"><g opacity=\"0.5\" mask=\"url(#m)\" fill-opacity=\"0.3\"><g "
          "clip-path=\"url(#c)\" style=\"fill:blue;opacity:0.4;mix-blend-mode:screen;isolation:isolate\" "
          "stroke-opacity=\"0.2\"/></g><g opacity=\"0.6\"/></svg>";
    // Elements 1 and 2 (the root is 0).
    const QByteArray out = svg::withoutFilters(document, { svg::layerKey(1), svg::layerKey(2) });
    for (const char *gone : { "opacity=\"0.5\"", "url(#m)", "url(#c)", "opacity:0.4", "screen", "isolate" })
        EXPECT_FALSE(out.contains(gone)) << gone << " in " << out.data();
    for (const char *kept : { "fill-opacity=\"0.3\"", "stroke-opacity=\"0.2\"", "fill:blue", "opacity=\"0.6\"",
                              "opacity:1", "mix-blend-mode:normal", "isolation:auto" })
        EXPECT_TRUE(out.contains(kept)) << kept << " not in " << out.data();
    EXPECT_EQ(svg::costlyPhrases({ svg::layerKey(1), svg::layerKey(2), QStringLiteral("f") }).size(), 2);
}

// The 250 nested masks of a 2,048-pixel page took librsvg about 25 seconds in one band, against
// a budget of two: through the real tessik-cli it now ends within a few budgets, saying how many
// masks it left out.
TEST(SvgLayerCli, TwoHundredFiftyNestedMasksEndNearTheBudget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("masks.svg"));
    writeFileContents(picture, nestedDocument("<g mask=\"url(#m)\">", 250, 2048));
    QElapsedTimer clock;
    clock.start();
    const CliResult run = runCli({ QStringLiteral("-o"), dir.filePath(QStringLiteral("page.htm")), picture },
                                 CliRunOptions().timeout(45000));
    const qint64 took = clock.elapsed();
    ASSERT_TRUE(run.normalExit) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_LT(took, 10000) << run.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(
        QRegularExpression(QStringLiteral(" \\d+ layers too costly to draw were left out"))))
        << run.err.toStdString();
    QFile page(dir.filePath(QStringLiteral("page.htm")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_GT(page.size(), 2048 * 2048);
}

} // namespace
