#include "filereading.h"

#include "largebuffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessik::platform {

QString fileError(const QString &verb, const QString &path, const QString &reason)
{
    QString sentence = reason;
    if (!sentence.isEmpty() && !sentence.endsWith(QLatin1Char('.')))
        sentence += QLatin1Char('.');
    return QStringLiteral("Cannot %1 \"%2\": %3").arg(verb, QDir::toNativeSeparators(path), sentence);
}

FileBytes readWholeFile(const QString &path, qint64 maxBytes, const QString &tooLargeReason)
{
    const auto failure = [](const QString &reason) { return FileBytes { QByteArray(), reason }; };
    const QFileInfo info(path);
    if (!info.exists())
        return failure(QStringLiteral("the file does not exist"));
    if (info.isDir())
        return failure(QStringLiteral("it is a folder, not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    // The size is checked before reading and again after, for files that grow meanwhile; a
    // device without a size (a pipe) is read only up to the limit.
    if (file.size() > maxBytes)
        return failure(tooLargeReason);
    QByteArray bytes;
    if (file.isSequential()) {
        bytes = file.read(maxBytes + 1);
    } else {
        // Read into a buffer of the file's size, advised before it is first written.
        bytes = QByteArray(file.size(), Qt::Uninitialized);
        adviseLargeBuffer(bytes.data(), static_cast<size_t>(bytes.size()));
        qint64 got = 0;
        while (got < bytes.size()) {
            const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got); // a file that shrank meanwhile is as long as what could be read
    }
    if (file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    if (bytes.size() > maxBytes)
        return failure(tooLargeReason);
    return FileBytes { std::move(bytes), QString() };
}

} // namespace tessik::platform
