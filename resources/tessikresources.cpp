#include "tessikresources.h"

#include <QString>

namespace tessik::resources {

namespace {

QPixmap load(const QString &name)
{
    QPixmap pixmap(QStringLiteral(":/tessik/pictures/") + name);
    return pixmap;
}

} // namespace

QPixmap bitmap(int number)
{
    if ((number >= 1 && number <= 5) || number == 100 || number == 101)
        return load(QStringLiteral("bitmap%1.png").arg(number));
    return {};
}

QIcon icon(int number)
{
    if (number != 1 && number != 100)
        return {};
    return QIcon(load(QStringLiteral("icon%1.png").arg(number)));
}

QPixmap windowPicture(WindowPicture which)
{
    switch (which) {
    case WindowPicture::FrameSides:
        return load(QStringLiteral("frame-sides.png"));
    case WindowPicture::FrameBottom:
        return load(QStringLiteral("frame-bottom.png"));
    case WindowPicture::ProgressWell:
        return load(QStringLiteral("progress-well.png"));
    case WindowPicture::ProgressCover:
        return load(QStringLiteral("progress-cover.png"));
    case WindowPicture::AboutIcon:
        return load(QStringLiteral("about-icon.png"));
    }
    return {};
}

QColor faceColor()
{
    return QColor(0xEF, 0xEF, 0xEF);
}

} // namespace tessik::resources
