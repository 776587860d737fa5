// SPDX-License-Identifier: MIT
#include "tabstrip.h"

#include "accessibility.h"

#include <QAccessible>
#include <QKeyEvent>

namespace tessik::window {

TabStrip::TabStrip(QWidget *parent)
    : PictureLabel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Option tabs"));
    setPixmap(resources::bitmap(1));
}

void TabStrip::setCurrent(int tab)
{
    if (tab < 0 || tab >= TabCount)
        return;
    const int before = m_current;
    m_current = tab;
    setPixmap(resources::bitmap(tab + 1));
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

QRect TabStrip::tabRect(int tab) const
{
    // The bands of tabForTwips, in whole pixels.
    const int left = tab * TabBandTwips / TwipsPerPixel;
    const int right = tab + 1 < TabCount ? (tab + 1) * TabBandTwips / TwipsPerPixel : width();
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

void TabStrip::paintEvent(QPaintEvent *event)
{
    PictureLabel::paintEvent(event);
    // Inside the drawn tab (the last one runs to the strip's end), above the page.
    const int left = m_current * resources::tabPixels;
    const int right = m_current + 1 < TabCount ? left + resources::tabPixels - 1 : width() - 1;
    drawFocusFrame(QRect(QPoint(left + 4, 4), QPoint(right - 4, 17)));
}

} // namespace tessik::window
