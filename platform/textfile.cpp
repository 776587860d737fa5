// SPDX-License-Identifier: MIT
#include "textfile.h"

#include "filereading.h"
#include "utf8text.h"

#include <string_view>

namespace tessik::platform {

QString decodeText(const QByteArray &bytes)
{
    std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (isValidUtf8(view)) {
        if (view.starts_with("\xEF\xBB\xBF"))
            view.remove_prefix(3);
        return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
    }
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : view)
        *out++ = QChar(static_cast<char16_t>(windows1252Character(static_cast<unsigned char>(byte))));
    return text;
}

TextFile readTextFile(const QString &path)
{
    const decoding::FileBytes file = decoding::readWholeFile(
        path, MaxTextFileBytes,
        QStringLiteral("the file is larger than the %1 MB a text file may have").arg(MaxTextFileBytes >> 20));
    if (!file.ok())
        return file.failure().about(QStringLiteral("read"), path);
    return decodeText(file.value());
}

} // namespace tessik::platform
