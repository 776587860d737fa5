// SPDX-License-Identifier: MIT
#include "documentopener.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace tessik::platform {

bool DesktopOpener::open(const QString &target)
{
    // Paths become absolute file: addresses, so a name starting with "-" or containing a
    // colon is never taken for an option or a scheme. The target is passed as one argument,
    // never through a shell.
    const QUrl url = target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:"))
        ? QUrl(target)
        : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    return QProcess::startDetached(QStringLiteral("xdg-open"), { url.toString(QUrl::FullyEncoded) });
}

} // namespace tessik::platform
