// SPDX-License-Identifier: MIT
// The preview is what a browser shows: the page GO writes is opened in headless Chromium, and
// its screenshot is compared with the preview's view at 100 %, cell by cell, for several sets
// of options.

#include "headlesschromium.h"
#include "previewtesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QScrollBar>
#include <QSpinBox>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace tessik;
using tessik::test::PreviewTest;

namespace {

struct BrowserCase
{
    const char *name;
    std::function<void(PreviewTest &)> set;
};

// What a cell of one picture holds: its mean colour and the centre of its ink (the pixels
// weighed by their distance from the page's colour).
struct CellLook
{
    double red = 0, green = 0, blue = 0;
    QPointF inkCentre;
    double ink = 0;
};

int distance(QRgb x, QRgb y)
{
    return std::abs(qRed(x) - qRed(y)) + std::abs(qGreen(x) - qGreen(y)) + std::abs(qBlue(x) - qBlue(y));
}

CellLook lookOf(const QImage &image, const QRect &cell, QRgb page)
{
    CellLook look;
    QPointF weighted;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            look.red += qRed(pixel);
            look.green += qGreen(pixel);
            look.blue += qBlue(pixel);
            const double ink = distance(pixel, page);
            look.ink += ink;
            weighted += QPointF(x - cell.left(), y - cell.top()) * ink;
        }
    }
    const double count = static_cast<double>(cell.width()) * cell.height();
    look.red /= count;
    look.green /= count;
    look.blue /= count;
    look.inkCentre = look.ink > 0 ? weighted / look.ink : QPointF();
    return look;
}

// A picture softened over three by three pixels: two text renderers draw a character's edges
// each in their own way (hinting, gamma), which a softening evens out while a character of
// another colour, shape or place still shows.
QImage softened(const QImage &image)
{
    QImage result(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int red = 0, green = 0, blue = 0, count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!image.rect().contains(x + dx, y + dy))
                        continue;
                    const QRgb pixel = image.pixel(x + dx, y + dy);
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                    ++count;
                }
            }
            result.setPixel(x, y, qRgb(red / count, green / count, blue / count));
        }
    }
    return result;
}

// How alike two pictures of one cell are, 0 to 1: one less the mean difference of their
// softened pixels over the largest there can be.
double similarity(const QImage &a, const QImage &b, const QRect &cell)
{
    double difference = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x)
            difference += distance(a.pixel(x, y), b.pixel(x, y));
    }
    return 1.0 - difference / (3.0 * 255 * cell.width() * cell.height());
}

class BrowserComparison : public PreviewTest, public ::testing::WithParamInterface<BrowserCase>
{
};

// Chromium's screenshot of `page` in a window of `size`, at a device pixel ratio of 1.
QImage chromiumShot(const QString &chromium, const QString &page, QSize size, const QString &folder)
{
    const QString shot = folder + QStringLiteral("/chromium.png");
    const test::ChromiumRun run = test::runChromium(
        chromium,
        test::headlessChromiumArguments(folder + QStringLiteral("/profile"))
            << QStringLiteral("--hide-scrollbars") << QStringLiteral("--force-device-scale-factor=1")
            << QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height())
            << QStringLiteral("--screenshot=") + shot << QUrl::fromLocalFile(page).toString());
    if (!run.finished)
        return {};
    QImage image(shot);
    EXPECT_FALSE(image.isNull()) << "no screenshot; Chromium said:\n" << run.err.right(2000).toStdString();
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST_P(BrowserComparison, EveryCellLooksAsInChromium)
{
    const QString chromium = test::chromiumProgram();
    if (chromium.isEmpty())
        GTEST_SKIP() << test::chromiumMissing();
    // 36 x 18 cells of colour bands with a white border.
    loadImage(test::bandsImage(36, 18));
    GetParam().set(*this);
    window.cmdPreview_Click();
    preview().resize(640, 420);
    ASSERT_TRUE(waitDrawn());
    if (preview().devicePixelRatioF() != 1)
        GTEST_SKIP() << "compared at a device pixel ratio of 1 only";
    const QImage shown = view().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(view().verticalScrollBar()->maximum(), 0) << "the page must fit the view";

    const QString page = path(QStringLiteral("page.htm"));
    desktop.fileAnswers.push_back(page);
    window.cmdCd_Click(1);
    window.cmdGo_Click();
    ASSERT_TRUE(QFile::exists(page));
    const QImage browser = chromiumShot(chromium, page, shown.size(), dir.path());
    ASSERT_EQ(browser.size(), shown.size());

    const PageOptions options = window.pageOptions();
    const window::CellLayout layout = window::cellLayout(options);
    const QColor pageColor(QLatin1Char('#') + QString::fromStdString(options.backgroundColor));
    const double body = window::bodyWidthAt(shown.width(), 1);
    const QImage softShown = softened(shown);
    const QImage softBrowser = softened(browser);
    // Each cell: alike in its pixels, in its mean colour, and with its ink in the same place.
    double worstAlike = 1;
    double worstColour = 0;
    double worstShift = 0;
    QPoint worstCell;
    int compared = 0;
    for (int y = 0; y < 18; ++y) {
        const double left = layout.rowLeft(36.0 * layout.charactersPerCell, body, options.center);
        for (int x = 0; x < 36; ++x) {
            const QRectF cell(left + x * layout.cellWidth, layout.rowTop(static_cast<size_t>(y)), layout.cellWidth,
                              layout.rowHeight);
            const QRect pixels(
                QPoint(static_cast<int>(std::ceil(cell.left())), static_cast<int>(std::ceil(cell.top()))),
                QPoint(static_cast<int>(std::floor(cell.right())) - 1,
                       static_cast<int>(std::floor(cell.bottom())) - 1));
            const double alike = similarity(softShown, softBrowser, pixels);
            const CellLook ours = lookOf(shown, pixels, pageColor.rgb());
            const CellLook theirs = lookOf(browser, pixels, pageColor.rgb());
            const double colour = std::max({ std::abs(ours.red - theirs.red), std::abs(ours.green - theirs.green),
                                             std::abs(ours.blue - theirs.blue) });
            const double shift = ours.ink > 0 && theirs.ink > 0
                ? std::hypot(ours.inkCentre.x() - theirs.inkCentre.x(), ours.inkCentre.y() - theirs.inkCentre.y())
                : 0;
            ++compared;
            if (alike < worstAlike)
                worstCell = QPoint(x, y);
            worstAlike = std::min(worstAlike, alike);
            worstColour = std::max(worstColour, colour);
            worstShift = std::max(worstShift, shift);
        }
    }
    EXPECT_EQ(compared, 36 * 18);
    EXPECT_GE(worstAlike, 0.95) << "cell " << worstCell.x() << ", " << worstCell.y();
    EXPECT_LE(worstColour, 12.0);
    EXPECT_LE(worstShift, 1.0);
    std::printf("least alike %.3f, mean colour off by %.1f, ink moved by %.2f px\n", worstAlike, worstColour,
                worstShift);
    if (::testing::Test::HasFailure()) {
        shown.save(path(QStringLiteral("preview.png")));
        browser.save(path(QStringLiteral("browser.png")));
        dir.setAutoRemove(false);
        ADD_FAILURE() << "pictures kept in " << dir.path().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    OptionSets, BrowserComparison,
    ::testing::Values(BrowserCase { "Start", [](PreviewTest &) {} },
                      BrowserCase { "SizeTwoBold",
                                    [](PreviewTest &test) {
                                        test.find<QComboBox>(QStringLiteral("cboFsize"))->setCurrentIndex(1);
                                        test.find<QCheckBox>(QStringLiteral("chkBold"))->setChecked(true);
                                    } },
                      BrowserCase { "LargeItalicUnderlinedOnWhite",
                                    [](PreviewTest &test) {
                                        test.find<QCheckBox>(QStringLiteral("chkLarge"))->setChecked(true);
                                        test.find<QCheckBox>(QStringLiteral("chkItalic"))->setChecked(true);
                                        test.find<QCheckBox>(QStringLiteral("chkUnder"))->setChecked(true);
                                        test.box("txtFill")->setText(QStringLiteral("#@"));
                                        test.box("txtBgcolor")->setText(QStringLiteral("FFFFFF"));
                                    } },
                      BrowserCase { "CentredOneCharacterSmall",
                                    [](PreviewTest &test) {
                                        test.find<QCheckBox>(QStringLiteral("chkCenter"))->setChecked(true);
                                        test.find<QCheckBox>(QStringLiteral("chkSmall"))->setChecked(true);
                                        test.box("txtFill")->setText(QStringLiteral("O"));
                                        test.box("txtBgcolor")->setText(QStringLiteral("202830"));
                                    } },
                      BrowserCase { "NamedFaceStrikeTolerance",
                                    [](PreviewTest &test) {
                                        test.box("txtFontface")->setText(QStringLiteral("DejaVu Sans Mono"));
                                        test.find<QComboBox>(QStringLiteral("cboFsize"))->setCurrentIndex(1);
                                        test.find<QCheckBox>(QStringLiteral("chkStrike"))->setChecked(true);
                                        test.box("txtBgcolor")->setText(QStringLiteral("F0F0F0"));
                                        test.preview().tolerance()->setValue(10);
                                    } }),
    [](const ::testing::TestParamInfo<BrowserCase> &param) { return std::string(param.param.name); });

} // namespace
