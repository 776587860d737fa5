#include "startarguments.h"

#include <QFileInfo>

namespace tessik::window {

StartArguments parseStartArguments(const QStringList &arguments)
{
    StartArguments result;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const bool isOption = !optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
        if (isOption) {
            result.ignored << QStringLiteral("tessik: ignoring the option \"%1\": the window takes no options, "
                                             "only a picture file to open")
                                  .arg(argument);
        } else if (argument.isEmpty()) {
            result.ignored << QStringLiteral("tessik: ignoring an empty argument");
        } else if (!result.picture.isEmpty()) {
            result.ignored << QStringLiteral("tessik: ignoring \"%1\": the window opens one picture file, "
                                             "and opens \"%2\"")
                                  .arg(argument, result.picture);
        } else {
            result.picture = QFileInfo(argument).absoluteFilePath();
        }
    }
    return result;
}

} // namespace tessik::window
