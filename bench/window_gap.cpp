// SPDX-License-Identifier: MIT
// Measures how long the window's event loop waits between two turns during GO on a large
// canvas: the longest gap is the longest the window could not repaint or react to a close.
// A timer of no interval marks every turn of the loop; the run is stopped by closing the
// window once the page writing has begun (or when it ends), as a user closing it would.
//
//   tessik-window-gap [PICTURE [SCALE]]
//
// Without a picture, a 1600 x 1200 bitmap is drawn in a temporary folder and written at 999%
// (15984 x 11988 pixels). Prints the canvas size, the number of loop turns, the longest gap
// and, for comparison, how long building the same canvas takes on the calling thread (what
// the loop would wait if the canvas were built there). Runs offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "frmMain.h"
#include "gorun.h"
#include "progressdisplay.h"
#include "scriptedanswers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <optional>

using namespace tessik;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    bench::ScriptedAnswers answers;
    answers.page = dir.filePath(QStringLiteral("page.htm"));
    answers.picture = args.size() > 1 ? args[1] : dir.filePath(QStringLiteral("large.bmp"));
    const QString scale = args.size() > 2 ? args[2] : QStringLiteral("999");
    if (args.size() <= 1) {
        // Broad bands of colour: a page of modest size per row, so the canvas dominates.
        QImage picture(1600, 1200, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x / 100) * 16, (y / 100) * 20, 128));
        }
        if (!picture.save(answers.picture, "BMP"))
            return 1;
    }

    window::frmMain window({ &answers, &answers, &answers, &answers, &answers });
    window.show();
    QApplication::processEvents();
    window.cmdCd_Click(0);
    window.cmdCd_Click(1);
    window.findChild<QLineEdit *>(QStringLiteral("txtScale"))->setText(scale);
    if (answers.failed)
        return 1;
    const QSize size = window.workingPicture().size();

    // What the loop would wait for if the canvas were built on its own thread: measured first,
    // on memory as fresh as the run's.
    double directMs = 0;
    bool built = false;
    {
        QElapsedTimer direct;
        direct.start();
        const inputs::CanvasResult canvas = window.workingPicture().canvas();
        directMs = static_cast<double>(direct.nsecsElapsed()) / 1e6;
        built = canvas.ok();
    }

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    long turns = 0;
    bool closing = false;
    qint64 canvasDone = -1;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (!window.running())
            return;
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++turns;
        if (canvasDone < 0 && window.progress().position() >= window::GoRun::CanvasTravel)
            canvasDone = now;
        // Once the writing has begun, close as a user would; the run stops at its next row.
        if (!closing && window.progress().position() > window::GoRun::CanvasTravel) {
            closing = true;
            window.close();
        }
    });
    turn.start(0);
    clock.start();
    window.cmdGo_Click();
    // The gap from the last turn to the run's end counts too: the close must take effect.
    longest = std::max(longest, clock.nsecsElapsed() - last);
    const double runSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    turn.stop();

    std::printf("canvas %d x %d (%s)\n", size.width(), size.height(), built ? "built" : "refused");
    std::printf("canvas built after %.3f s; run until closed: %.3f s, %ld loop turns\n",
                static_cast<double>(canvasDone) / 1e9, runSeconds, turns);
    std::printf("longest gap between loop turns: %.1f ms\n", static_cast<double>(longest) / 1e6);
    std::printf("the same canvas built on the calling thread: %.1f ms\n", directMs);
    return answers.failed ? 1 : 0;
}
