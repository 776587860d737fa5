// SPDX-License-Identifier: MIT
// Text of the advanced graphics mode under a mapping that scales x and y differently, as chart
// titles of spreadsheets are written: its glyphs narrow or widen with their spacing, where text
// of the compatible mode keeps the font's own proportions.

#include "emf/emfplayer.h"
#include "emfrendering.h"
#include "emfwriter.h"
#include "testcolours.h"
#include "testsupport.h"
#include "vectordrawing.h"

#include <QDir>

#include <functional>
#include <string>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

constexpr int compatible = 1, advanced = 2;

// The columns holding ink (anything not white), left to right.
std::vector<bool> inkColumns(const QImage &image)
{
    std::vector<bool> ink(size_t(image.width()), false);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (at(image, x, y) != white)
                ink[size_t(x)] = true;
        }
    }
    return ink;
}

int inkWidth(const QImage &image)
{
    const std::vector<bool> ink = inkColumns(image);
    int first = -1, last = -1;
    for (int x = 0; x < int(ink.size()); ++x) {
        if (ink[size_t(x)]) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// A 192 x 48 picture with a 30-pixel font selected, its mapping set by `mapping`.
EmfWriter textPicture(const std::function<void(EmfWriter &)> &mapping)
{
    EmfWriter w(192, 48);
    mapping(w);
    w.createFont(1, -30, QStringLiteral("DejaVu Sans")).selectObject(1).setBkMode(1).setTextColor(black);
    return w;
}

void noMapping(EmfWriter &) { }

// The world transform halves (or doubles) x.
void worldXScale(EmfWriter &w, float scale)
{
    w.setWorldTransform(scale, 0, 0, 1, 0, 0);
}

// The window is twice as wide as the viewport: x is halved by the page mapping.
void pageHalvesX(EmfWriter &w)
{
    w.setMapMode(8).setWindowExt(384, 48).setViewportExt(192, 48);
}

struct WidthCase
{
    const char *name;
    std::function<void(EmfWriter &)> mapping;
    int x; // the reference point, in logical units
    int graphicsMode;
    double ratio; // the glyph's width against its width with no mapping
};

void PrintTo(const WidthCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextUnderAStretchingMapping : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(TextUnderAStretchingMapping, TakesTheMappingsShapeOnlyInTheAdvancedMode)
{
    const WidthCase &c = GetParam();
    const int plain
        = inkWidth(renderedEmf(textPicture(noMapping).extTextOutW(10, 5, QStringLiteral("H")).file()).image);
    ASSERT_GT(plain, 10);
    const DrawnPicture d = renderedEmf(
        textPicture(c.mapping).extTextOutW(c.x, 5, QStringLiteral("H"), 0, QRect(), {}, c.graphicsMode).file());
    const double ratio = double(inkWidth(d.image)) / plain;
    EXPECT_NEAR(ratio, c.ratio, 0.12) << inkWidth(d.image) << " pixels wide against " << plain;
}

INSTANTIATE_TEST_SUITE_P(
    Mappings, TextUnderAStretchingMapping,
    ::testing::Values(
        WidthCase { "AdvancedUnderAWorldHalvingX", [](EmfWriter &w) { worldXScale(w, 0.5f); }, 20, advanced, 0.5 },
        WidthCase { "AdvancedUnderAWorldDoublingX", [](EmfWriter &w) { worldXScale(w, 2.f); }, 5, advanced, 2.0 },
        WidthCase { "AdvancedUnderAPageHalvingX", pageHalvesX, 20, advanced, 0.5 },
        WidthCase { "CompatibleUnderAWorldHalvingX", [](EmfWriter &w) { worldXScale(w, 0.5f); }, 20, compatible, 1.0 },
        WidthCase { "CompatibleUnderAPageHalvingX", pageHalvesX, 20, compatible, 1.0 }),
    [](const auto &row) { return std::string(row.param.name); });

// Characters spaced by the record's array under a world transform halving x, as a chart title
// is written: each glyph fits its narrowed cell, with blank columns between them.
TEST(AdvancedText, SpacedCharactersKeepApartUnderAWorldHalvingX)
{
    const QString title = QStringLiteral("HHHH");
    const DrawnPicture d = renderedEmf(textPicture([](EmfWriter &w) { worldXScale(w, 0.5f); })
                                           .extTextOutW(20, 5, title, 0, QRect(), { 36, 36, 36, 36 }, advanced)
                                           .file());
    if (const QByteArray folder = qgetenv("TESSIK_SAVE_PICTURES"); !folder.isEmpty())
        d.image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("advanced-text-title.png")));
    // The cells are 18 pixels wide from x = 10: the last column of each cell is blank.
    const std::vector<bool> ink = inkColumns(d.image);
    for (int i = 0; i < title.size(); ++i) {
        const int cell = 10 + 18 * i;
        EXPECT_TRUE(std::find(ink.begin() + cell, ink.begin() + cell + 17, true) != ink.begin() + cell + 17)
            << "no ink in cell " << i;
        EXPECT_FALSE(ink[size_t(cell + 17)]) << "the glyphs of cells " << i << " and " << i + 1 << " touch";
    }
}

} // namespace
