// SPDX-License-Identifier: MIT
#include "gorun.h"

#include "progressdisplay.h"
#include "workingpicture.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <thread>

namespace tessik::window {

namespace {

// How long a run works between two looks at the window's events, in milliseconds: often
// enough for the window to repaint and the cover to move smoothly, rarely enough to cost the
// run nothing measurable.
constexpr qint64 EventSlice = 40;

} // namespace

GoRun::GoRun(QWidget &inert, ProgressDisplay &progress)
    : m_inert(inert)
    , m_progress(progress)
    , m_eventSlice(EventSlice)
{
}

void GoRun::requestStop()
{
    m_stopRequested = true;
    if (m_canvasWatch)
        m_canvasWatch->stop = true;
}

platform::PageWriteResult GoRun::run(const inputs::WorkingPicture &picture, const PageOptions &options,
                                     const std::string &asciiText, const QString &path,
                                     const platform::PageInputs &inputs)
{
    m_running = true;
    m_stopRequested = false;
    m_inert.setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const platform::PageWriteResult result = runInert(picture, options, asciiText, path, inputs);
    m_inert.setEnabled(true);
    m_progress.setPosition(0);
    QApplication::restoreOverrideCursor();
    m_running = false;
    return result;
}

platform::PageWriteResult GoRun::runInert(const inputs::WorkingPicture &picture, const PageOptions &options,
                                          const std::string &asciiText, const QString &path,
                                          const platform::PageInputs &inputs)
{
    // The canvas of a large picture at a large scale takes seconds: it is built on a worker
    // thread while this one goes on with the window's events (among them a close, which asks
    // the building to stop at its next row).
    m_note.clear();
    inputs::CanvasWatch watch;
    std::optional<inputs::CanvasResult> built;
    {
        QEventLoop waiting;
        const uint64_t rows = static_cast<uint64_t>(std::max(picture.size().height(), 1));
        QTimer brush;
        QObject::connect(&brush, &QTimer::timeout, &waiting,
                         [&] { moveBrush(static_cast<int>(watch.rowsDone.load() * CanvasTravel / rows)); });
        brush.start(static_cast<int>(std::max<qint64>(m_eventSlice, 10)));
        m_canvasWatch = &watch;
        std::thread builder([&] {
            built = picture.canvas(&watch);
            QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
        });
        waiting.exec();
        builder.join();
        m_canvasWatch = nullptr;
    }
    const inputs::CanvasResult &canvas = *built;
    if (m_stopRequested)
        return decoding::Failure::stopped();
    if (!canvas.ok())
        return canvas.failure();
    m_note = canvas.value().note;
    moveBrush(CanvasTravel);

    m_clock.start();
    return platform::writePageFile(
        canvas.value().canvas.view(), options, asciiText, path,
        [this](uint64_t done, uint64_t total) { return onRowWritten(done, total); }, inputs);
}

void GoRun::moveBrush(int position)
{
    if (position != m_progress.position())
        m_progress.setPosition(position);
}

bool GoRun::onRowWritten(uint64_t done, uint64_t total)
{
    const uint64_t rest = ProgressDisplay::Travel - CanvasTravel;
    moveBrush(CanvasTravel + (total == 0 ? 0 : static_cast<int>(done * rest / total)));
    // The window's events are let through once per time slice, never per row or pixel, so a
    // large picture is not slowed down by repainting.
    if (m_clock.elapsed() >= m_eventSlice) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_clock.restart();
    }
    return !m_stopRequested;
}

} // namespace tessik::window
