// SPDX-License-Identifier: MIT
#include "startarguments.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace tessik::window {

namespace {

// The toolkit's own options (QGuiApplication, QApplication and the X11 platform), which it
// takes out of the arguments itself: those that take a value, and those that do not.
constexpr std::array<const char *, 16> ToolkitOptionsWithValue
    = { "platform",     "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowicon",  "qwindowtitle",       "session",       "style",  "stylesheet",
        "display",      "geometry",           "name",          "title",  "visual",
        "qmljsdebugger" };
constexpr std::array<const char *, 5> ToolkitFlags = { "reverse", "widgetcount", "nograb", "dograb", "sync" };

bool listed(const auto &names, const QString &name)
{
    return std::any_of(std::begin(names), std::end(names),
                       [&name](const char *known) { return name == QLatin1String(known); });
}

} // namespace

QString windowHelpText()
{
    return QStringLiteral("Usage: tessik [PICTURE]\n"
                          "\n"
                          "Opens Tessik's window, which turns a picture into a coloured ASCII-art web page.\n"
                          "With PICTURE the window starts with that picture loaded, as if it had been\n"
                          "chosen with the \"...\" beside Picture File. PICTURE may be a bitmap, a Windows\n"
                          "or enhanced metafile, an icon or cursor, PNG, JPEG, GIF, WebP, TIFF, HEIF\n"
                          "(HEIC), AVIF, JPEG XL, TGA, netpbm (PBM, PGM, PPM, PNM), XPM, XBM or SVG.\n"
                          "\n"
                          "  -h, --help     show this help\n"
                          "  -V, --version  show the version\n"
                          "\n"
                          "After -- every argument is a file name. The toolkit's own options, such as\n"
                          "-platform NAME and -style NAME, are passed on to it.\n"
                          "\n"
                          "tessik-cli makes the same pages from the command line: see tessik-cli --help.\n");
}

EarlyAnswer answerBeforeStart(const QStringList &arguments, const QString &version)
{
    EarlyAnswer answer;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-')))
            continue;
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            return EarlyAnswer { true, 0, windowHelpText(), {} };
        }
        if (argument == QLatin1String("-V") || argument == QLatin1String("--version"))
            return EarlyAnswer { true, 0, QStringLiteral("tessik %1\n").arg(version), {} };
        // The toolkit takes -name and --name, with a value after it or joined by "=".
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool joined = equals >= 0;
        if (joined)
            name.truncate(equals);
        if (listed(ToolkitOptionsWithValue, name)) {
            if (!joined)
                ++i;
            continue;
        }
        if (!joined && listed(ToolkitFlags, name))
            continue;
        if (!answer.answered) {
            answer = EarlyAnswer { true,
                                   2,
                                   {},
                                   QStringLiteral("tessik: unknown option \"%1\": the window takes a picture file to "
                                                  "open, --help and --version\nTry 'tessik --help' for more "
                                                  "information.\n")
                                       .arg(argument) };
        }
    }
    return answer;
}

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
