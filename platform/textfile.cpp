#include "textfile.h"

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

TextFile readLocal8BitFile(const QString &path)
{
    TextFile result;
    const QFileInfo info(path);
    if (info.isDir()) {
        result.error = fileError(QStringLiteral("read"), path, QStringLiteral("it is a folder, not a file"));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = fileError(QStringLiteral("read"), path, file.errorString());
        return result;
    }
    const QString tooLarge = fileError(QStringLiteral("read"), path,
                                       QStringLiteral("the file is larger than the %1 MB a text file may have")
                                           .arg(MaxTextFileBytes >> 20));
    // The size is checked before reading and again after, for files that grow meanwhile.
    if (file.size() > MaxTextFileBytes) {
        result.error = tooLarge;
        return result;
    }
    const QByteArray bytes = file.read(MaxTextFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = fileError(QStringLiteral("read"), path, file.errorString());
        return result;
    }
    if (bytes.size() > MaxTextFileBytes) {
        result.error = tooLarge;
        return result;
    }
    result.text = QString::fromLocal8Bit(bytes);
    return result;
}

} // namespace tessik::platform
