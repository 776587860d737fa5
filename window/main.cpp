// SPDX-License-Identifier: MIT
// tessik: the desktop window that turns a picture into a coloured ASCII-art web page.
// `tessik PICTURE` opens the window with that picture loaded, as a file manager starts it.

#include "frmMain.h"
#include "platformfailure.h"
#include "startarguments.h"
#include "stopsignals.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Whether the toolkit may find a platform to open the window on: a display (X11 or Wayland) in
// the environment, or a platform chosen by QT_QPA_PLATFORM or by the -platform option.
bool displayReachable(const QStringList &arguments)
{
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return std::any_of(arguments.begin(), arguments.end(), [](const QString &argument) {
        return argument == QLatin1String("-platform") || argument == QLatin1String("--platform");
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // --help, --version and a wrong option are answered before the toolkit looks for a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const tessik::window::EarlyAnswer early
        = tessik::window::answerBeforeStart(arguments, QStringLiteral(TESSIK_VERSION));
    if (early.answered) {
        std::fputs(early.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(early.standardError.toLocal8Bit().constData(), stderr);
        return early.status;
    }

    // Without a display the toolkit would end the program with an abort of its own; a user who
    // reached for the window from a shell without one is told what to use instead.
    if (!displayReachable(arguments)) {
        std::fputs(tessik::window::noDisplayMessage, stderr);
        return 1;
    }

    // A display named but not there (DISPLAY=:99 with no server) is told the same way.
    tessik::window::holdPlatformMessages();
    QApplication app(argc, argv);
    tessik::window::releasePlatformMessages();
    QApplication::setApplicationName(QStringLiteral("Tessik"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TESSIK_APP_ID));
    // The toolkit has taken its own options (-platform, -style...) out of the arguments.
    const tessik::window::StartArguments start = tessik::window::parseStartArguments(QApplication::arguments().mid(1));
    for (const QString &line : start.ignored)
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());

    tessik::window::frmMain window;
    // A stop signal closes the window as its close box would: a run stops, the old page stays.
    tessik::window::StopSignals stopSignals;
    QObject::connect(&stopSignals, &tessik::window::StopSignals::stopRequested, &app,
                     [] { QApplication::closeAllWindows(); });
    window.show();
    if (!start.picture.isEmpty()) {
        // Loaded once the event loop runs, so a message about the picture appears over the
        // window rather than before it.
        QTimer::singleShot(0, &window, [&window, picture = start.picture] { window.openPicture(picture); });
    }
    const int status = QApplication::exec();
    // As a shell reports a program a signal ended: 128 plus its number.
    return stopSignals.received() != 0 ? 128 + stopSignals.received() : status;
}
