// SPDX-License-Identifier: MIT
#include "asciitext.h"

#include "filereading.h"
#include "textfile.h"

#include <new>

namespace tessik::inputs {

std::string joinLines(QStringView text)
{
    QString joined;
    joined.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            joined += c;
    }
    return joined.toStdString();
}

AsciiText readAsciiText(const QString &path)
{
    // A text of up to 64 MB is held three times on the way (bytes, characters, UTF-8).
    try {
        const platform::TextFile file = platform::readTextFile(path);
        if (!file.ok())
            return file.failure();
        return joinLines(file.value());
    } catch (const std::bad_alloc &) {
        return decoding::Failure::noMemory(QStringLiteral("there is not enough memory to read the ascii picture text"))
            .about(QStringLiteral("read"), path);
    }
}

} // namespace tessik::inputs
