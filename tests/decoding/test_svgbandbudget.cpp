// SPDX-License-Identifier: MIT
// The SVG band drawing's budget (svgbands.h): a page with layers is drawn in a short first band
// and a long second one, and the second is begun only when it is foreseen to end within the
// budget, foreseen as taller than the first (its rows at the first band's rate), not at the
// first band's time.

#include "svg/svgbands.h"
#include "svg/svgpicture.h"
#include "svg/svgrenderer.h"
#include "vectordrawing.h"

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

#include <gtest/gtest.h>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

// Page-wide rectangles of half-transparent fill (whose cost is in the rows they cover), and one
// small element with a group opacity, so that the page draws layers.
QByteArray layeredRowsDocument()
{
    QByteArray doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"1600\">"
                     "<rect width=\"10\" height=\"10\" opacity=\"0.5\"/>";
    for (int i = 0; i < 900; ++i)
        doc += "<rect x=\"" + QByteArray::number(i % 10) + "\" y=\"" + QByteArray::number(i * 7 % 10)
            + "\" width=\"1990\" height=\"1590\" fill=\"#" + QByteArray::number(0x100000 + i * 9973 % 0xEFFFFF, 16)
            + "\" fill-opacity=\"0.5\"/>";
    return doc + "</svg>";
}

// With a budget of 70 % of the time the page takes whole, the first band (a quarter of the
// rows, about a third of the time) leaves room for a band as slow as itself, but not for one
// three times as tall: the second band is not begun, the drawing ends well within the budget,
// and the bottom of the page is left as it was.
TEST(SvgBandBudget, ATallerBandIsForeseenByItsRowsAndNotBegunPastTheBudget)
{
    const SvgReadResult read = readSvg(layeredRowsDocument());
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    const QSize size = read.value()->naturalSize();
    ASSERT_EQ(size, QSize(2000, 1600));
    auto loaded = svg::RsvgDocument::load(read.value()->document());
    ASSERT_TRUE(loaded.ok()) << loaded.errorMessage().toStdString();
    const std::unique_ptr<svg::RsvgDocument> handle = std::move(loaded).value();
    QImage image(size, QImage::Format_RGB32);
    const auto draw = [&](std::chrono::nanoseconds budget, qint64 &ms) {
        image.fill(Qt::white);
        QElapsedTimer clock;
        clock.start();
        const svg::BandOutcome outcome
            = svg::drawInBands(read.value()->document(), size, { image.bits(), image.bytesPerLine(), size, true },
                               nullptr, budget, handle.get());
        ms = clock.elapsed();
        return outcome;
    };
    // The page's own time, the faster of two draws: a machine busy with other work during one
    // of them would otherwise give a budget the page meets with room to spare.
    qint64 whole = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 2; ++i) {
        qint64 ms = 0;
        EXPECT_FALSE(draw(std::chrono::seconds(60), ms).overBudget);
        EXPECT_NE(at(image, 1000, 1500), 0xFFFFFFFFu);
        whole = std::min(whole, ms);
    }
    ASSERT_GT(whole, 20) << "the page drew too fast to time its bands";

    // A band begun past the budget does so on every draw; a draw slowed by the machine alone
    // does not, so one of three draws must show the second band not begun.
    const auto budget = std::chrono::milliseconds(whole * 7 / 10);
    std::string attempts;
    bool heldTheBudget = false;
    for (int i = 0; i < 3 && !heldTheBudget; ++i) {
        qint64 cut = 0;
        const bool over = draw(budget, cut).overBudget;
        const bool firstDrawn = at(image, 1000, 100) != 0xFFFFFFFFu;
        const bool secondBegun = at(image, 1000, 1500) != 0xFFFFFFFFu;
        heldTheBudget = over && cut < budget.count() && firstDrawn && !secondBegun;
        attempts += " " + std::to_string(cut) + " ms" + (secondBegun ? " (second band drawn)" : "");
    }
    EXPECT_TRUE(heldTheBudget) << "budget " << budget.count() << " ms of " << whole << " ms; draws:" << attempts;
}

} // namespace
