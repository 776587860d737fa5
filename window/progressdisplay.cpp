// SPDX-License-Identifier: MIT
#include "progressdisplay.h"

#include "chrome.h"
#include "picturelabel.h"
#include "tessikresources.h"

#include "accessibility.h"

#include <QAccessible>
#include <QLabel>

namespace tessik::window {

using resources::WindowPicture;

namespace {

// A picture at its own size; a plain field of `fallback` while the picture is missing.
QLabel *pictureLabel(QWidget *parent, WindowPicture which, QSize size, const QColor &fallback)
{
    auto *label = new PictureLabel(parent);
    label->setGeometry(QRect(QPoint(0, 0), size));
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, fallback);
    label->setPalette(palette);
    label->setPixmap(resources::windowPicture(which));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

ProgressDisplay::ProgressDisplay(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Picture2"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAccessibleName(QStringLiteral("Progress"));
    // The inner area clips the cover as it moves out to the right.
    m_inner = new QWidget(this);
    m_inner->setGeometry(2, 2, 245, 21);
    QLabel *well = pictureLabel(m_inner, WindowPicture::ProgressWell, QSize(200, 21), QColor(0, 255, 255));
    well->setObjectName(QStringLiteral("picWell"));
    m_cover = new ProgressCover(m_inner);
    m_cover->setGeometry(0, 0, 245, 21);
    m_cover->setObjectName(QStringLiteral("imgStat"));
}

int ProgressDisplay::position() const
{
    return m_cover->x();
}

void ProgressDisplay::setPosition(int position)
{
    const int before = percent();
    m_cover->move(position, 0);
    if (percent() != before) {
        QAccessibleValueChangeEvent event(this, percent());
        tellAssistiveTechnology(event);
    }
}

} // namespace tessik::window
