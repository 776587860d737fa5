// SPDX-License-Identifier: MIT
#include "tabstrip.h"

#include "accessibility.h"
#include "chrome.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>

#include <cassert>

namespace tessik::window {

TabStrip::TabStrip(QWidget *parent)
    : PictureLabel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Option tabs"));
}

void TabStrip::setCurrent(int tab)
{
    assert(tab >= 0 && tab < TabCount && "a tab of the strip");
    const int before = m_current;
    m_current = tab;
    update();
    // The tab left behind is told to be no longer selected, the new one to be selected.
    QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(this);
    if (before != tab && strip) {
        QAccessible::State selected;
        selected.selected = true;
        for (const int changed : { before, tab }) {
            if (QAccessibleInterface *page = strip->child(changed)) {
                QAccessibleStateChangeEvent change(page, selected);
                tellAssistiveTechnology(change);
            }
        }
        QAccessibleEvent removed(this, QAccessible::SelectionRemove);
        removed.setChild(before);
        tellAssistiveTechnology(removed);
    }
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(tab);
    tellAssistiveTechnology(selection);
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(tab);
        tellAssistiveTechnology(focus);
    }
}

QString TabStrip::tabName(int tab)
{
    return tab >= 0 && tab < TabCount ? QString::fromLatin1(resources::tabNames[static_cast<size_t>(tab)]) : QString();
}

void TabStrip::setTabWidth(int pixels)
{
    m_tabWidth = std::max(1, pixels);
    update();
}

int TabStrip::tabAt(int x) const
{
    if (m_tabWidth == resources::tabPixels)
        return tabForTwips(x);
    const int band = TabBandTwips * m_tabWidth / resources::tabPixels;
    return x <= 0 ? -1 : std::min((x - 1) / band, TabCount - 1);
}

QRect TabStrip::tabRect(int tab) const
{
    // The bands of tabAt, in whole pixels.
    const int band = TabBandTwips * m_tabWidth / resources::tabPixels;
    const int left = tab * band / TwipsPerPixel;
    const int right = tab + 1 < TabCount ? (tab + 1) * band / TwipsPerPixel : width();
    return QRect(left, 0, right - left, height());
}

void TabStrip::keyPressEvent(QKeyEvent *event)
{
    int tab = -1;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        tab = (m_current + TabCount - 1) % TabCount;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        tab = (m_current + 1) % TabCount;
        break;
    case Qt::Key_Home:
        tab = 0;
        break;
    case Qt::Key_End:
        tab = TabCount - 1;
        break;
    default:
        PictureLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    emit tabChosen(tab);
}

void TabStrip::focusInEvent(QFocusEvent *event)
{
    PictureLabel::focusInEvent(event);
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(m_current);
    tellAssistiveTechnology(focus);
}

QRect TabStrip::drawnTabRect(int tab) const
{
    const int left = tab * m_tabWidth;
    const int right = tab + 1 < TabCount ? left + m_tabWidth - 1 : width() - 1;
    // The current tab stands two pixels taller and runs into the page below it.
    const int top = tab == m_current ? 0 : 2;
    return QRect(QPoint(left, top), QPoint(right, baseLine() - (tab == m_current ? 0 : 1)));
}

QRect TabStrip::captionRect(int tab) const
{
    return drawnTabRect(tab).adjusted(3, 2, -3, -1);
}

QFont TabStrip::captionFont(int tab) const
{
    QFont caption = font();
    caption.setBold(tab == m_current);
    return caption;
}

void TabStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QRect current = drawnTabRect(m_current);
    // The page's top edge, open under the current tab.
    painter.setPen(QPen(palette().color(QPalette::Light), 0));
    if (current.left() > 0)
        painter.drawLine(0, baseLine(), current.left(), baseLine());
    if (current.right() < width() - 1)
        painter.drawLine(current.right(), baseLine(), width() - 1, baseLine());
    for (int tab = 0; tab < TabCount; ++tab) {
        const QRect band = drawnTabRect(tab);
        drawRaisedEdge(painter, palette(), band, Qt::BottomEdge);
        painter.setFont(captionFont(tab));
        painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
        painter.drawText(captionRect(tab), Qt::AlignCenter, tabName(tab));
    }
    // Inside the drawn tab, above the page.
    drawFocusFrame(current.adjusted(4, 4, -4, -5));
}

} // namespace tessik::window
