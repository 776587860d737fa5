// SPDX-License-Identifier: MIT
// SVG filters whose cost grows with their parameters (octaves, radii, kernels, chains, many
// uses): through the real tessik-cli, at natural size and at 999 %, each ends within its
// budget and a margin (librsvg alone takes from a minute to far longer on most of them, and
// aborts on the large kernel), with the note saying which filters were left out where they
// were; an ordinary drop shadow is drawn with its shadow and no note.

#include "clitesting.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace tessik::test;

namespace {

// A 400-pixel picture whose one rectangle, covering it all, is drawn through `filter`'s
// primitives; `extra` follows the rectangle.
QByteArray filteredRect(const QByteArray &primitives, const QByteArray &extra = {})
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"400\" "
           "height=\"400\"><filter id=\"f\">"
        + primitives + "</filter><rect id=\"r\" width=\"400\" height=\"400\" fill=\"#ff0000\" filter=\"url(#f)\"/>"
        + extra + "</svg>";
}

QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

QByteArray convolution100()
{
    QByteArray kernel;
    for (int i = 0; i < 100 * 100; ++i)
        kernel += "1 ";
    return filteredRect("<feConvolveMatrix order=\"100\" kernelMatrix=\"" + kernel + "\"/>");
}

QByteArray manyFilteredRects()
{
    QByteArray body;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += "<filter id=\"f" + n
            + "\"><feGaussianBlur stdDeviation=\"2\"/></filter><rect width=\"400\" "
              "height=\"400\" fill=\"#ff0000\" filter=\"url(#f"
            + n + ")\"/>";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\">" + body + "</svg>";
}

// Groups that each hold two uses of the one before, all filtered: 2^11 filtered rectangles.
QByteArray nestedThroughUses()
{
    QByteArray groups;
    for (int i = 1; i < 12; ++i) {
        groups += "<g id=\"g" + QByteArray::number(i) + "\" filter=\"url(#f)\"><use xlink:href=\"#g"
            + QByteArray::number(i - 1) + "\"/><use xlink:href=\"#g" + QByteArray::number(i - 1) + "\"/></g>";
    }
    return filteredRect("<feGaussianBlur stdDeviation=\"2\"/>", "<g id=\"g0\"><use xlink:href=\"#r\"/></g>" + groups);
}

QByteArray namedResults()
{
    QByteArray primitives;
    for (int i = 0; i < 300; ++i)
        primitives += "<feOffset result=\"r" + QByteArray::number(i) + "\"/>";
    return filteredRect(primitives);
}

struct HostileFilter
{
    const char *name;
    QByteArray (*document)();
    bool leftOutAtNaturalSize; // else drawn: cheap enough at 400 x 400
};

const HostileFilter hostileFilters[] = {
    // Drawn at natural size with ten octaves, which look the same.
    { "Turbulence100000Octaves",
      [] { return filteredRect("<feTurbulence baseFrequency=\"0.05\" numOctaves=\"100000\"/>"); }, false },
    { "MorphologyRadius300", [] { return filteredRect("<feMorphology operator=\"dilate\" radius=\"300\"/>"); }, false },
    { "Convolution100By100", convolution100, true },
    { "Blurs2000Chained", [] { return filteredRect(repeated("<feGaussianBlur stdDeviation=\"50\"/>", 2000)); }, true },
    { "Blur1e30", [] { return filteredRect(repeated("<feGaussianBlur stdDeviation=\"1e30\"/>", 20)); }, false },
    { "LightingTinyKernelUnit",
      [] {
          return filteredRect(repeated("<feSpecularLighting kernelUnitLength=\"0.0001\" specularExponent=\"128\">"
                                       "<fePointLight x=\"1\" y=\"1\" z=\"1\"/></feSpecularLighting>",
                                       50));
      },
      false },
    { "DisplacementOfTurbulence",
      [] {
          return filteredRect("<feTurbulence numOctaves=\"10\" result=\"t\"/><feDisplacementMap in=\"SourceGraphic\" "
                              "in2=\"t\" scale=\"1e30\"/>");
      },
      false },
    { "FilterOnEach2000Rects", manyFilteredRects, true },
    { "FilterNestedThroughUses", nestedThroughUses, true },
    { "FilterHeld300Results", namedResults, false },
    { "FilterFunctionsOn50Rects",
      [] {
          return filteredRect("<feOffset/>",
                              repeated("<rect width=\"400\" height=\"400\" fill=\"#00ff00\" "
                                       "style=\"filter: blur(5px) blur(5px) blur(5px) blur(5px)\"/>",
                                       50));
      },
      true },
    { "FilterFromAStyleSheet",
      [] {
          return filteredRect("<feMorphology radius=\"300\"/><feTurbulence numOctaves=\"100000\"/>",
                              "<style>rect { filter: url(#f) }</style>"
                                  + repeated("<rect width=\"400\" height=\"400\" fill=\"#00ff00\"/>", 20));
      },
      true },
};

class SvgHostileFilter : public ::testing::TestWithParam<std::tuple<HostileFilter, int>>
{
};

TEST_P(SvgHostileFilter, EndsWithinTheBudgetAndSaysWhatWasLeftOut)
{
    const auto &[c, percent] = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("filter.svg"));
    writeFileContents(picture, c.document());
    QElapsedTimer clock;
    clock.start();
    const CliResult run = runCli({ QStringLiteral("-s"), QString::number(percent), QStringLiteral("-o"),
                                   dir.filePath(QStringLiteral("page.htm")), picture },
                                 CliRunOptions().timeout(40000));
    const qint64 took = clock.elapsed();
    ASSERT_TRUE(run.normalExit) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The budget is two seconds; reading, the page and a slow machine get the rest.
    EXPECT_LT(took, 8000) << run.err.toStdString();
    const bool leftOut = run.err.contains("too costly to draw w");
    EXPECT_EQ(leftOut, percent == 999 || c.leftOutAtNaturalSize) << run.err.toStdString();
    QFile page(dir.filePath(QStringLiteral("page.htm")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_GT(page.size(), 400 * 400);
}

INSTANTIATE_TEST_SUITE_P(Hostile, SvgHostileFilter,
                         ::testing::Combine(::testing::ValuesIn(hostileFilters), ::testing::Values(100, 999)),
                         [](const auto &row) {
                             return std::string(std::get<0>(row.param).name) + "At"
                                 + std::to_string(std::get<1>(row.param));
                         });

// An icon's drop shadow, by a filter and by a filter function: a blue square, and its shadow
// (brown, offset and lightly blurred) beside it, whose middle is the shadow's own colour.
TEST(SvgFilter, AnOrdinaryDropShadowIsDrawnWhole)
{
    const QByteArray start = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">";
    const QByteArray square = "<rect width=\"48\" height=\"48\" fill=\"#ffffff\"/><rect x=\"10\" y=\"10\" "
                              "width=\"20\" height=\"20\" fill=\"#0000ff\" ";
    const QByteArray icons[] = {
        start
            + "<filter id=\"shadow\" x=\"-50%\" y=\"-50%\" width=\"200%\" height=\"200%\"><feGaussianBlur "
              "in=\"SourceAlpha\" stdDeviation=\"1\"/><feOffset dx=\"12\" dy=\"12\" result=\"o\"/><feFlood "
              "flood-color=\"#804000\"/><feComposite in2=\"o\" operator=\"in\" result=\"s\"/><feMerge><feMergeNode "
              "in=\"s\"/><feMergeNode in=\"SourceGraphic\"/></feMerge></filter>"
            + square + "filter=\"url(#shadow)\"/></svg>",
        start + square + "style=\"filter: drop-shadow(12px 12px 1px #804000)\"/></svg>",
    };
    for (const QByteArray &icon : icons) {
        for (const int percent : { 100, 999 }) {
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString picture = dir.filePath(QStringLiteral("icon.svg"));
            writeFileContents(picture, icon);
            const CliResult run = runCli(
                { QStringLiteral("-s"), QString::number(percent), QStringLiteral("-o"), QStringLiteral("-"), picture },
                CliRunOptions().timeout(30000));
            ASSERT_TRUE(run.normalExit);
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_FALSE(run.err.contains("drawn only in part")) << percent << "%: " << run.err.toStdString();
            EXPECT_TRUE(run.out.contains("#804000")) << percent << "%: the shadow is missing from " << icon.data();
            EXPECT_TRUE(run.out.contains("#0000FF")) << percent << "%: the square is missing";
        }
    }
}

} // namespace
