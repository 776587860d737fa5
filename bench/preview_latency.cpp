// SPDX-License-Identifier: MIT
// How long the preview takes to show a change of the options: from the change in the main
// window's controls to the moment every tile in sight is of the new page. Each kind of change
// (picture, scale, fill, colour, ascii file, face, size, style, tolerance) is made several
// times on a large picture at 100 %, and the median and the longest are printed, with the
// longest wait of the main window's event loop meanwhile (the drawing is done on the
// preview's worker, so the window keeps taking its events) and the time until the page's
// byte count is shown.
//
//   tessik-preview-latency [PICTURE]
//
// Without a picture, a 4000 x 3000 photo-like picture (smooth colours with fine grain) is drawn
// in a temporary folder. Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "frmMain.h"
#include "previewview.h"
#include "previewwindow.h"
#include "scriptedanswers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tessik;

namespace {

QImage photoLike(int width, int height, int seed)
{
    QImage picture(width, height, QImage::Format_RGB32);
    uint32_t noise = 12345u + static_cast<uint32_t>(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 29) - 4;
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            line[x] = qRgb(std::clamp(static_cast<int>(128 + 100 * std::sin(6 * u + seed)) + grain, 0, 255),
                           std::clamp(static_cast<int>(128 + 90 * std::cos(5 * v)) + grain, 0, 255),
                           std::clamp(static_cast<int>(100 + 80 * std::sin(4 * (u + v))) + grain, 0, 255));
        }
    }
    return picture;
}

struct Timing
{
    double drawn = 0; // ms until every tile in sight is of the new page
    double afterInput = 0; // the same from the moment the changed input is in place (a picture decoded)
    double counted = 0; // ms until the byte count shows
    double longestGap = 0; // ms, the main loop's longest wait meanwhile
};

} // namespace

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
    const QString first = args.size() > 1 ? args[1] : dir.filePath(QStringLiteral("photo1.bmp"));
    const QString second = dir.filePath(QStringLiteral("photo2.bmp"));
    if (args.size() <= 1 && !photoLike(4000, 3000, 1).save(first, "BMP"))
        return 1;
    if (!photoLike(4000, 3000, 2).save(second, "BMP"))
        return 1;
    const QString ascii = dir.filePath(QStringLiteral("text.txt"));
    {
        QFile text(ascii);
        if (!text.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 0; i < 20000; ++i)
            text.write("The quick brown fox jumps over the lazy dog. ");
    }

    window::frmMain window({ &answers, &answers, &answers, &answers, &answers });
    window.show();
    answers.picture = first;
    window.cmdCd_Click(0);
    window.cmdPreview_Click();
    window::PreviewWindow &preview = window.preview();
    preview.resize(1000, 750);
    window::PreviewView &view = *preview.view();
    QApplication::processEvents();

    const auto find = [&](const char *name) { return window.findChild<QWidget *>(QString::fromLatin1(name)); };
    auto *scale = static_cast<QLineEdit *>(find("txtScale"));
    auto *fill = static_cast<QLineEdit *>(find("txtFill"));
    auto *colour = static_cast<QLineEdit *>(find("txtBgcolor"));
    auto *face = static_cast<QLineEdit *>(find("txtFontface"));
    auto *size = static_cast<QComboBox *>(find("cboFsize"));
    auto *bold = static_cast<QCheckBox *>(find("chkBold"));
    auto *useAscii = static_cast<QCheckBox *>(find("chkAscii"));

    // Waits for the page of now, timing the loop's turns.
    const auto measure = [&](const std::function<void()> &change) {
        QElapsedTimer clock;
        QElapsedTimer turn;
        Timing timing;
        QTimer ticker;
        qint64 last = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = turn.nsecsElapsed();
            timing.longestGap = std::max(timing.longestGap, static_cast<double>(now - last) / 1e6);
            last = now;
        });
        clock.start();
        turn.start();
        ticker.start(0);
        change();
        const double inPlace = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        bool drawn = false;
        while (window.previewPending() || !preview.byteCount() || !drawn) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            if (!drawn && !window.previewPending() && view.complete()) {
                drawn = true;
                timing.drawn = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                timing.afterInput = timing.drawn - inPlace;
            }
            if (clock.elapsed() > 60000)
                break;
        }
        timing.counted = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        ticker.stop();
        return timing;
    };
    measure([] {});

    struct Change
    {
        const char *name;
        std::function<void(int)> make; // made with an odd and an even step in turn
    };
    const std::vector<Change> changes = {
        { "picture",
          [&](int step) {
              answers.picture = step % 2 ? second : first;
              window.cmdCd_Click(0);
          } },
        { "scale", [&](int step) { scale->setText(step % 2 ? QStringLiteral("99") : QStringLiteral("100")); } },
        { "fill", [&](int step) { fill->setText(step % 2 ? QStringLiteral("#@") : QStringLiteral("XX")); } },
        { "colour",
          [&](int step) { colour->setText(step % 2 ? QStringLiteral("FFFFFF") : QStringLiteral("000000")); } },
        { "ascii file",
          [&](int step) {
              if (step % 2) {
                  useAscii->setChecked(true);
                  answers.picture = ascii;
                  window.cmdCd_Click(5);
              } else {
                  useAscii->setChecked(false);
              }
          } },
        { "face",
          [&](int step) {
              face->setText(step % 2 ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("Browser Default"));
          } },
        { "size", [&](int step) { size->setCurrentIndex(step % 2); } },
        { "style", [&](int step) { bold->setChecked(step % 2 != 0); } },
        { "tolerance", [&](int step) { preview.tolerance()->setValue(step % 2 ? 6 : 0); } },
    };
    std::printf("picture %d x %d cells at 100 %%, view %d x %d pixels\n", window.workingPicture().size().width(),
                window.workingPicture().size().height(), view.viewport()->width(), view.viewport()->height());
    std::printf("%-11s %12s %12s %16s %14s %14s\n", "change", "drawn med", "drawn max", "max after input",
                "longest gap", "bytes counted");
    constexpr int Repeats = 6;
    bool allFast = true;
    for (const Change &change : changes) {
        std::vector<Timing> timings;
        for (int step = 1; step <= Repeats; ++step)
            timings.push_back(measure([&] { change.make(step); }));
        std::vector<double> drawn;
        double gap = 0, counted = 0, afterInput = 0;
        for (const Timing &timing : timings) {
            drawn.push_back(timing.drawn);
            afterInput = std::max(afterInput, timing.afterInput);
            gap = std::max(gap, timing.longestGap);
            counted = std::max(counted, timing.counted);
        }
        std::sort(drawn.begin(), drawn.end());
        std::printf("%-11s %9.1f ms %9.1f ms %13.1f ms %11.1f ms %11.0f ms\n", change.name, drawn[drawn.size() / 2],
                    drawn.back(), afterInput, gap, counted);
        allFast = allFast && afterInput <= 100;
    }
    std::printf("%s\n",
                allFast ? "every change shown within 100 ms of its input being in place"
                        : "some change took longer than 100 ms after its input was in place");
    return answers.failed ? 1 : 0;
}
