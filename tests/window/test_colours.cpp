// SPDX-License-Identifier: MIT
// The window in a light and a dark colour scheme (the Fusion style with its own palette, and
// with a dark one): every caption stands at least 4.5:1 against what is behind it, measured
// on the window's own picture, and the panels join the frame without a seam. Pictures of both
// go to the build folder's screenshots/ for a person to look at.

#include "chrome.h"
#include "frmMain.h"
#include "tabstrip.h"
#include "testsupport.h"
#include "windowtesting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <map>

using namespace tessik;

namespace {

// The colours of the dark scheme of a widespread desktop.
QPalette darkPalette()
{
    QPalette dark;
    const QColor window(42, 46, 50), base(27, 30, 32), text(252, 252, 252), button(49, 54, 59);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, QColor(35, 38, 41));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, button);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Light, QColor(64, 70, 76));
    dark.setColor(QPalette::Midlight, QColor(56, 62, 67));
    dark.setColor(QPalette::Mid, QColor(37, 41, 44));
    dark.setColor(QPalette::Dark, QColor(24, 26, 28));
    dark.setColor(QPalette::Shadow, QColor(10, 11, 12));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, text);
    dark.setColor(QPalette::Link, QColor(29, 153, 243));
    dark.setColor(QPalette::LinkVisited, QColor(155, 89, 182));
    dark.setColor(QPalette::ToolTipBase, button);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(161, 169, 177));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 113, 115));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(101, 104, 106));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 113, 115));
    return dark;
}

// The contrast of the text in `area` of `shot`: its most frequent colour is the background,
// the pixel farthest from it the text's.
double textContrast(const QImage &shot, const QRect &area)
{
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xFF000000];
    }
    if (counts.empty())
        return 0;
    const QRgb background
        = std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    double best = 1;
    for (const auto &[colour, count] : counts)
        best = std::max(best, window::contrastRatio(QColor(colour), QColor(background)));
    return best;
}

// Where `widget`'s caption is drawn, in the window's coordinates; empty for a widget without one.
QRect captionArea(const QWidget &window, const QWidget &widget)
{
    QRect local;
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        local = label->contentsRect();
    } else if (const auto *box = qobject_cast<const QAbstractButton *>(&widget)) {
        if (box->text().isEmpty())
            return {};
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        if (qobject_cast<const QCheckBox *>(box))
            local = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        else if (qobject_cast<const QRadioButton *>(box))
            local = box->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, box);
        else {
            // Inside the button's edges: the text's own box, centred.
            const QRect text = box->fontMetrics().boundingRect(box->text());
            local = QRect(QPoint(0, 0), text.size()).translated(box->rect().center() - text.center());
            local = local.intersected(box->rect().adjusted(3, 3, -3, -3));
        }
    } else {
        return {};
    }
    return QRect(widget.mapTo(&window, local.topLeft()), local.size());
}

class Colours : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_styleBefore = QApplication::style()->name();
        m_paletteBefore = QApplication::palette();
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(GetParam() ? darkPalette() : QApplication::style()->standardPalette());
    }
    void TearDown() override
    {
        QApplication::setStyle(m_styleBefore);
        QApplication::setPalette(m_paletteBefore);
    }

private:
    QString m_styleBefore;
    QPalette m_paletteBefore;
};

TEST_P(Colours, EveryCaptionIsReadableAndThePanelsJoinTheFrame)
{
    test::ScriptedDesktop desktop;
    window::frmMain window(desktop.services());
    window.show();
    auto *strip = test::control<window::TabStrip>(window, QStringLiteral("imgcurtab"));
    QDir().mkpath(QStringLiteral(TESSIK_SCREENSHOT_DIR));
    int measured = 0;
    for (int tab = 0; tab < 5; ++tab) {
        window.imgcurtab_MouseUp(tab * 1227 + 600);
        QApplication::processEvents();
        const QPixmap picture = window.grab();
        const QImage shot = picture.toImage().scaled(window.size());
        EXPECT_TRUE(picture.save(QStringLiteral(TESSIK_SCREENSHOT_DIR "/%1-panel%2.png")
                                     .arg(GetParam() ? QStringLiteral("dark") : QStringLiteral("light"))
                                     .arg(tab)));
        for (const QWidget *widget : window.findChildren<QWidget *>()) {
            // Controls that cannot be used (a chooser button while its box is off) are exempt,
            // as the guidelines have it.
            if (!widget->isVisible() || !widget->isEnabled() || widget->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QRect area = captionArea(window, *widget);
            if (area.isEmpty())
                continue;
            ++measured;
            EXPECT_GE(textContrast(shot, area), 4.5) << widget->objectName().toStdString() << " on tab " << tab;
        }
        for (int each = 0; each < 5; ++each) {
            const QRect caption = strip->captionRect(each).translated(strip->mapTo(&window, QPoint(0, 0)));
            EXPECT_GE(textContrast(shot, caption), 4.5) << "the name of tab " << each;
        }
        // The panel's face is the frame's: one colour from the frame's edge into the panel.
        const QWidget *panel = test::control<QWidget>(window, QStringLiteral("pnlPanel(%1)").arg(tab));
        const QPoint inPanel = panel->mapTo(&window, QPoint(2, panel->height() - 2));
        EXPECT_EQ(shot.pixel(inPanel), shot.pixel(QPoint(panel->geometry().left() - 1, inPanel.y())));
        EXPECT_EQ(shot.pixel(inPanel), window.palette().color(QPalette::Window).rgb());
    }
    EXPECT_GT(measured, 40);
}

INSTANTIATE_TEST_SUITE_P(Schemes, Colours, ::testing::Values(false, true),
                         [](const auto &row) { return row.param ? std::string("Dark") : std::string("Light"); });

TEST(ContrastRatio, FollowsTheGuidelinesFormula)
{
    EXPECT_NEAR(window::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(window::contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(window::contrastRatio(Qt::blue, QColor(42, 46, 50)), 1.59, 0.01);
    // A colour too dark for a dark background is lightened until it reads.
    const QColor dark(42, 46, 50);
    const QColor lifted = window::readableOn(Qt::blue, dark);
    EXPECT_GE(window::contrastRatio(lifted, dark), 4.5);
    EXPECT_GT(lifted.blue(), lifted.red());
    EXPECT_EQ(window::readableOn(Qt::black, Qt::white), QColor(Qt::black));
}

} // namespace
