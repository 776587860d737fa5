// SPDX-License-Identifier: MIT
#include "picturelabel.h"

#include <QMouseEvent>
#include <QPainter>

namespace tessik::window {

PictureLabel::PictureLabel(QWidget *parent)
    : QLabel(parent)
{
}

void PictureLabel::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->button(), event->position());
    event->accept();
}

void PictureLabel::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event->button(), event->position());
    event->accept();
}

} // namespace tessik::window

namespace tessik::window {

void PictureLabel::paintEvent(QPaintEvent *event)
{
    const QPixmap picture = pixmap();
    if (picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (hasScaledContents())
        painter.drawPixmap(rect(), picture);
    else
        painter.drawPixmap(0, 0, picture);
}

} // namespace tessik::window
