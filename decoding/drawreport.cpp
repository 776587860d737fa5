// SPDX-License-Identifier: MIT
#include "drawreport.h"

#include <QDir>
#include <QLocale>
#include <QStringList>

namespace tessik::decoding {

// Builds one sentence for the user from a DrawReport, joining the causes in a fixed order: skipped
// records, what reading left out, then why drawing stopped.
QString partialDrawingNote(const QString &pictureName, const DrawReport &report)
{
    if (!report.partial())
        return {};
    // A fixed locale groups digits alike on every system: 12345 skipped records read as 12,345.
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    QStringList parts;
    if (report.skipped == 1)
        parts << QStringLiteral("1 of its records was not drawn (a kind Tessik does not draw, or damaged)");
    else if (report.skipped > 1)
        parts << QStringLiteral("%1 of its records were not drawn (kinds Tessik does not draw, or damaged)")
                     .arg(c.toString(report.skipped));
    parts << report.leftOut;
    if (!report.stopped.isEmpty())
        parts << report.stopped;
    return QStringLiteral("The picture \"%1\" was drawn only in part: %2.")
        .arg(QDir::toNativeSeparators(pictureName), parts.join(QStringLiteral("; ")));
}

} // namespace tessik::decoding
