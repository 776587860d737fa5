// SPDX-License-Identifier: MIT
#include "activatablelabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tessik::window {

ActivatableLabel::ActivatableLabel(QAccessible::Role role, QWidget *parent)
    : PictureLabel(parent)
    , m_role(role)
{
    setFocusPolicy(Qt::StrongFocus);
}

void ActivatableLabel::mousePressEvent(QMouseEvent *event)
{
    PictureLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
}

void ActivatableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    PictureLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Only a press and a release both on the control use it: a press dragged off and let go
    // elsewhere is taken back.
    const bool used = m_leftPressed && rect().contains(event->position().toPoint());
    m_leftPressed = false;
    if (used)
        activate();
}

void ActivatableLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            activate();
        event->accept();
        return;
    default:
        PictureLabel::keyPressEvent(event);
    }
}

void ActivatableLabel::paintEvent(QPaintEvent *event)
{
    PictureLabel::paintEvent(event);
    drawFocusFrame(rect().adjusted(0, 0, -1, -1));
}

} // namespace tessik::window
