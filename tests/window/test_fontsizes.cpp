// SPDX-License-Identifier: MIT
// The window in the font sizes of today's desktops: in the designed font (9 points) it keeps
// its size; in larger ones it grows so that no caption is cut and no two controls overlap.
// Each control's text is measured here with the font's own metrics against the control's
// rectangle. Pictures of every tab at every size go to the build folder's screenshots/.

#include "frmMain.h"
#include "tabstrip.h"
#include "testsupport.h"
#include "windowtesting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

using namespace tessik;

namespace {

QStringList shownLines(QString text)
{
    text.remove(QLatin1Char('&'));
    return text.split(QLatin1Char('\n'));
}

// What of `widget`'s text does not fit its rectangle; empty when all of it does.
QString cutText(const QWidget &widget)
{
    const QFontMetricsF metrics(widget.font());
    // Across to the ink's right end.
    const auto widest = [&](const QStringList &lines) {
        double width = 0;
        for (const QString &line : lines)
            width = std::max(width, metrics.tightBoundingRect(line).right());
        return width;
    };
    // Lines down to the ink of the last one.
    const auto tall = [&](const QStringList &lines) {
        return static_cast<double>(lines.size() - 1) * metrics.lineSpacing() + metrics.ascent()
            + std::max(0.0, metrics.tightBoundingRect(lines.back()).bottom());
    };
    const auto report = [&](double need, double has, const char *what) {
        // Ink reaching into the last pixel still shows.
        return std::floor(need) > has
            ? QStringLiteral("%1 needs %2, has %3").arg(QLatin1String(what)).arg(need).arg(has)
            : QString();
    };
    QString cut;
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            const QString text = shownLines(label->text()).join(QLatin1Char(' '));
            cut += report(widest(text.split(QLatin1Char(' '))), room.width(), "a word across");
            cut += report(metrics.boundingRect(QRectF(room), Qt::TextWordWrap, text).height(), room.height(), "down");
            return cut;
        }
        const QStringList lines = shownLines(label->text());
        // The designed "W:" lets the colon's last, faint column of ink touch its neighbour.
        cut += report(widest(lines) - 1, room.width(), "across");
        cut += report(tall(lines), room.height(), "down");
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(&widget)) {
        if (button->text().isEmpty())
            return {};
        const QStringList lines = shownLines(button->text());
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)) {
            const QRect room = button->style()->subElementRect(
                qobject_cast<const QCheckBox *>(button) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                &option, button);
            cut += report(widest(lines), room.width(), "across");
            cut += report(tall(lines), button->height(), "down");
        } else {
            cut += report(widest(lines) + 4, button->width(), "across, inside the edges");
            cut += report(tall(lines) + 2, button->height(), "down, inside the edges");
        }
    } else if (const auto *box = qobject_cast<const QLineEdit *>(&widget)) {
        if (qobject_cast<const QComboBox *>(box->parentWidget()))
            return {};
        cut += report(metrics.height() + 2, box->height(), "a line down");
        if (box->maxLength() <= 6)
            cut += report(metrics.horizontalAdvance(QString(box->maxLength(), QLatin1Char('0'))) + 4, box->width(),
                          "its characters across");
    } else if (const auto *list = qobject_cast<const QComboBox *>(&widget)) {
        cut += report(metrics.height() + 2, list->height(), "a line down");
    }
    return cut;
}

// The controls laid side by side in `container`, shown now.
QList<const QWidget *> shownChildren(const QWidget &container)
{
    QList<const QWidget *> result;
    for (const QObject *child : container.children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        // The page frame lies under everything; the announcer has no size.
        if (widget && widget->isVisible() && !widget->isWindow() && widget->objectName() != QLatin1String("Image2")
            && !widget->geometry().isEmpty())
            result << widget;
    }
    return result;
}

class FontSizes : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        m_fontBefore = QApplication::font();
        QFont font = m_fontBefore;
        font.setPointSizeF(GetParam());
        QApplication::setFont(font);
    }
    void TearDown() override { QApplication::setFont(m_fontBefore); }

private:
    QFont m_fontBefore;
};

TEST_P(FontSizes, EveryCaptionShowsWholeAndNothingOverlaps)
{
    const double points = GetParam();
    test::ScriptedDesktop desktop;
    window::frmMain window(desktop.services());
    window.show();
    if (points == 9) {
        EXPECT_EQ(window.size(), QSize(417, 207)) << "the designed font keeps the designed size";
    } else {
        EXPECT_GT(window.width(), 417) << "a larger font grows the window";
    }
    auto *strip = test::control<window::TabStrip>(window, QStringLiteral("imgcurtab"));
    QDir().mkpath(QStringLiteral(TESSIK_SCREENSHOT_DIR));
    for (int tab = 0; tab < 5; ++tab) {
        strip->setFocus();
        emit strip->tabChosen(tab);
        QApplication::processEvents();
        ASSERT_EQ(window.frontPanel(), tab);
        EXPECT_TRUE(
            window.grab().save(QStringLiteral(TESSIK_SCREENSHOT_DIR "/font%1pt-panel%2.png").arg(points).arg(tab)));

        for (const QWidget *widget : window.findChildren<QWidget *>()) {
            if (widget->isVisible() && !widget->objectName().startsWith(QLatin1String("qt_"))) {
                EXPECT_EQ(cutText(*widget), QString()) << widget->objectName().toStdString() << " at " << points;
            }
        }
        for (int each = 0; each < 5; ++each) {
            QFont bold = strip->font();
            bold.setBold(true);
            EXPECT_LE(QFontMetricsF(bold).horizontalAdvance(window::TabStrip::tabName(each)),
                      strip->captionRect(each).width())
                << "tab " << each << " at " << points;
            EXPECT_LE(QFontMetricsF(bold).height(), strip->captionRect(each).height() + 1);
        }
        const QWidget *panel = test::control<QWidget>(window, QStringLiteral("pnlPanel(%1)").arg(tab));
        for (const QWidget *container : std::initializer_list<const QWidget *> { panel, panel->parentWidget() }) {
            const QList<const QWidget *> shown = shownChildren(*container);
            for (qsizetype i = 0; i < shown.size(); ++i) {
                EXPECT_TRUE(container->rect().contains(shown[i]->geometry()))
                    << shown[i]->objectName().toStdString() << " runs out of its container at " << points;
                for (qsizetype j = i + 1; j < shown.size(); ++j) {
                    EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                        << shown[i]->objectName().toStdString() << " and " << shown[j]->objectName().toStdString()
                        << " overlap at " << points;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Points, FontSizes, ::testing::Values(9.0, 10.0, 11.0, 12.0, 14.0),
                         [](const auto &row) { return std::to_string(static_cast<int>(row.param)) + "pt"; });

} // namespace
