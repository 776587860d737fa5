// SPDX-License-Identifier: MIT
#include "tessikresources.h"

#include <QGuiApplication>
#include <QString>

namespace tessik::resources {

namespace {

// The picture `name` ("bitmap1.png"); on a screen of a device pixel ratio above 1 its double
// drawing ("bitmap1@2x.png") at ratio 2, which the window shows at the same size, finer.
QPixmap load(const QString &name)
{
    const QString path = QStringLiteral(":/tessik/pictures/") + name;
    if (qApp && qApp->devicePixelRatio() > 1) {
        QString doubled = path;
        doubled.insert(doubled.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        QPixmap pixmap(doubled);
        if (!pixmap.isNull()) {
            pixmap.setDevicePixelRatio(2);
            return pixmap;
        }
    }
    return QPixmap(path);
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
