// SPDX-License-Identifier: MIT
#include "fontgrowth.h"

#include "tabstrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace tessik::window {

namespace {

// A caption as drawn: mnemonic marks taken out, one entry a line.
QStringList shownLines(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return shown.split(QLatin1Char('\n'));
}

// Across the widest line, down to the ink of the last one (a line without descenders needs
// no room for them).
QSizeF linesSize(const QStringList &lines, const QFontMetricsF &metrics)
{
    double width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double down = static_cast<double>(lines.size() - 1) * metrics.lineSpacing() + metrics.ascent()
        + std::max(0.0, metrics.tightBoundingRect(lines.back()).bottom());
    return { std::ceil(width), down };
}

double applicationPoints()
{
    const double points = QApplication::font().pointSizeF();
    return points > 0 ? points : DesignedPointSize;
}

CaptionNeed labelNeed(const QLabel &label, const QFontMetricsF &metrics)
{
    if (label.text().isEmpty() || !label.pixmap().isNull())
        return {};
    const QSizeF has = label.contentsRect().size();
    if (label.wordWrap()) {
        // The longest word must fit across; the wrapped lines down.
        double widest = 0;
        for (const QString &word : shownLines(label.text()).join(QLatin1Char(' ')).split(QLatin1Char(' ')))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, std::max(has.width(), widest), 10000),
                                                    Qt::TextWordWrap, shownLines(label.text()).join(QLatin1Char(' ')));
        return { QSizeF(std::ceil(widest), wrapped.height()), has };
    }
    return { linesSize(shownLines(label.text()), metrics), has };
}

CaptionNeed buttonNeed(const QAbstractButton &button, const QFontMetricsF &metrics)
{
    if (button.text().isEmpty())
        return {};
    const QSizeF text = linesSize(shownLines(button.text()), metrics);
    const QSize has = button.size();
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    QStyle::SubElement contents;
    if (qobject_cast<const QCheckBox *>(&button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(&button))
        contents = QStyle::SE_RadioButtonContents;
    else {
        // A push button: its text inside the style's margins.
        const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
        return { QSizeF(text.width() + margin, text.height() + 4), has };
    }
    // A box or a round button: the indicator keeps its size, the text takes the rest.
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    return { QSizeF(has.width() - room.width() + text.width() + 1, text.height()), has };
}

CaptionNeed boxNeed(const QLineEdit &box, const QFontMetricsF &metrics)
{
    // The frame and margins around one line of text; across, only the short boxes with a
    // fixed number of characters (a colour, the fill, the scale) must show them all.
    const double frame = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box);
    const double down = metrics.height() + 2 * frame + 3;
    double across = 0;
    if (box.maxLength() <= 6)
        across = metrics.horizontalAdvance(QString(box.maxLength(), QLatin1Char('0')));
    else if (box.alignment() & Qt::AlignHCenter)
        across = metrics.horizontalAdvance(QStringLiteral("000"));
    return { QSizeF(across > 0 ? std::ceil(across + 2 * frame + 4) : 0, down), box.size() };
}

double growthFor(double need, double has, double designedNeed)
{
    if (need <= 0 || has <= 0)
        return 1;
    // A pixel to spare, for the rounding of the scaled places.
    return (need + 1) / std::max(has, designedNeed + 1);
}

} // namespace

QFont designedFont(const QFont &font)
{
    QFont designed = font;
    if (font.pointSizeF() > 0)
        designed.setPointSizeF(font.pointSizeF() * DesignedPointSize / applicationPoints());
    return designed;
}

double scaledPointSize(double points)
{
    return points * applicationPoints() / DesignedPointSize;
}

CaptionNeed captionNeed(const QWidget &control, const QFontMetricsF &metrics)
{
    if (const auto *label = qobject_cast<const QLabel *>(&control))
        return labelNeed(*label, metrics);
    if (const auto *button = qobject_cast<const QAbstractButton *>(&control))
        return buttonNeed(*button, metrics);
    if (const auto *box = qobject_cast<const QLineEdit *>(&control)) {
        // The boxes inside a list are the list's.
        if (qobject_cast<const QComboBox *>(control.parentWidget()))
            return {};
        return boxNeed(*box, metrics);
    }
    if (const auto *list = qobject_cast<const QComboBox *>(&control)) {
        double widest = 0;
        for (int i = 0; i < list->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(list->itemText(i)));
        // The entry, the arrow button beside it and the frame.
        return { QSizeF(widest + 26, metrics.height() + 6), list->size() };
    }
    return {};
}

QSizeF captionGrowth(const QWidget &root)
{
    double across = 1;
    double down = 1;
    const auto take = [&](const CaptionNeed &now, const CaptionNeed &designed) {
        across = std::max(across, growthFor(now.need.width(), now.has.width(), designed.need.width()));
        down = std::max(down, growthFor(now.need.height(), now.has.height(), designed.need.height()));
    };
    for (const QWidget *control : root.findChildren<QWidget *>()) {
        if (control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        take(captionNeed(*control, QFontMetricsF(control->font())),
             captionNeed(*control, QFontMetricsF(designedFont(control->font()))));
    }
    // The tabs' names, the current one in bold.
    for (const TabStrip *strip : root.findChildren<TabStrip *>()) {
        for (int tab = 0; tab < TabCount; ++tab) {
            const QRect room = strip->captionRect(tab);
            QFont bold = strip->font();
            bold.setBold(true);
            const auto need = [&](const QFont &font) {
                const QFontMetricsF metrics(font);
                return CaptionNeed { QSizeF(metrics.horizontalAdvance(TabStrip::tabName(tab)) + 2, metrics.height()),
                                     QSizeF(room.size()) };
            };
            take(need(bold), need(designedFont(bold)));
        }
    }
    return { across, down };
}

QRect grownRect(const QRect &rect, QSizeF growth)
{
    const auto edge = [](int value, double factor) { return static_cast<int>(std::lround(value * factor)); };
    const int left = edge(rect.left(), growth.width());
    const int top = edge(rect.top(), growth.height());
    return QRect(left, top, edge(rect.left() + rect.width(), growth.width()) - left,
                 edge(rect.top() + rect.height(), growth.height()) - top);
}

void growPlaces(const QList<QWidget *> &containers, QSizeF growth, const QList<QWidget *> &keepSize)
{
    if (growth == QSizeF(1, 1))
        return;
    for (QWidget *container : containers) {
        for (QObject *child : container->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (!widget || widget->isWindow())
                continue;
            QRect grown = grownRect(widget->geometry(), growth);
            // A container scales as a whole, so its children's scaled places stay inside it.
            if (containers.contains(widget))
                grown.setSize(QSize(static_cast<int>(std::lround(widget->width() * growth.width())),
                                    static_cast<int>(std::lround(widget->height() * growth.height()))));
            if (keepSize.contains(widget)) {
                QRect kept(QPoint(0, 0), widget->size());
                kept.moveCenter(grown.center());
                kept.moveLeft(grown.left());
                widget->setGeometry(kept);
            } else {
                widget->setGeometry(grown);
            }
        }
    }
}

} // namespace tessik::window
