#include "asciitext.h"

#include "textfile.h"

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
    const platform::TextFile file = platform::readLocal8BitFile(path);
    if (!file.ok())
        return AsciiText { {}, file.error };
    return AsciiText { joinLines(file.text), {} };
}

} // namespace tessik::inputs
