// SPDX-License-Identifier: MIT
// Times the window's GO on a picture, as a user sees it: from the click to the page in place
// (canvas, encoding, writing, and the window's repainting meanwhile). Prints the seconds of
// each run on standard output, one per line.
//
//   tessik-window-go PICTURE PAGE [RUNS]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; the dialogs answer from the command
// line, and the page is not opened.

#include "frmMain.h"
#include "scriptedanswers.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>

using namespace tessik;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tessik-window-go PICTURE PAGE [RUNS]\n");
        return 2;
    }
    const int runs = args.size() > 3 ? args[3].toInt() : 1;
    bench::ScriptedAnswers answers;
    answers.picture = args[1];
    answers.page = args[2];
    window::frmMain window({ &answers, &answers, &answers, &answers, &answers });
    window.show();
    QApplication::processEvents();
    window.cmdCd_Click(0);
    window.cmdCd_Click(1);
    if (answers.failed)
        return 1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        window.cmdGo_Click();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (answers.failed)
            return 1;
        std::printf("%.4f\n", seconds);
        std::fflush(stdout);
    }
    return 0;
}
