// SPDX-License-Identifier: MIT
#include "helplocation.h"

#include <QDir>
#include <QFileInfo>

namespace tessik::window {

namespace {

const QString HelpPage = QStringLiteral("help1.html");

} // namespace

QStringList helpPageCandidates(const QString &programFolder)
{
    const QDir folder(programFolder);
    return {
        QDir::cleanPath(folder.filePath(QStringLiteral("help/") + HelpPage)),
        QDir::cleanPath(folder.filePath(QStringLiteral("../share/tessik/help/") + HelpPage)),
    };
}

QString findHelpPage(const QString &programFolder)
{
    for (const QString &candidate : helpPageCandidates(programFolder)) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

QString helpPageMissingMessage(const QString &programFolder)
{
    QString message = QStringLiteral("The help page %1 cannot be opened: it is not in").arg(HelpPage);
    for (const QString &candidate : helpPageCandidates(programFolder))
        message += QStringLiteral("\n") + QDir::toNativeSeparators(QFileInfo(candidate).absolutePath());
    return message;
}

} // namespace tessik::window
