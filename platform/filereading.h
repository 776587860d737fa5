#pragma once

#include <QByteArray>
#include <QString>

namespace tessik::platform {

// "Cannot <verb> "<file>": <reason>." with the file in the platform's own notation.
QString fileError(const QString &verb, const QString &path, const QString &reason);

struct FileBytes
{
    QByteArray bytes;
    QString reason; // why the file could not be read, a phrase for fileError(); empty on success

    bool ok() const { return reason.isEmpty(); }
};

// Reads a whole file of at most `maxBytes` bytes. A missing file, a folder, a file that cannot
// be opened or read, and one larger than `maxBytes` (then `tooLargeReason` is given) fail.
// Sequential devices such as pipes are bounded by `maxBytes` as well.
FileBytes readWholeFile(const QString &path, qint64 maxBytes, const QString &tooLargeReason);

} // namespace tessik::platform
