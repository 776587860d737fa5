// SPDX-License-Identifier: MIT
#include "textfile.h"

#include "filereading.h"

namespace tessik::platform {

TextFile readLocal8BitFile(const QString &path)
{
    const FileBytes file = readWholeFile(
        path, MaxTextFileBytes,
        QStringLiteral("the file is larger than the %1 MB a text file may have").arg(MaxTextFileBytes >> 20));
    if (!file.ok())
        return TextFile { QString(), fileError(QStringLiteral("read"), path, file.reason) };
    return TextFile { QString::fromLocal8Bit(file.bytes), QString() };
}

} // namespace tessik::platform
