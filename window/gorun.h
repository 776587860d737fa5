// SPDX-License-Identifier: MIT
#pragma once

#include "pagewriter.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <string>

class QWidget;

namespace tessik {
struct PageOptions;
namespace inputs {
class WorkingPicture;
struct CanvasWatch;
} // namespace inputs
} // namespace tessik

namespace tessik::window {

class ProgressDisplay;

// The GO run: the canvas is built on a worker thread and the page written, while the window
// goes on repainting and taking its events. From the first moment to the last the window's
// controls are inert and the busy cursor shows; the brush moves over the first eighth of its
// travel while the canvas is built and over the rest while the page is written. A stop (the
// window closing) ends the run at the next canvas row or page row, and the old page stays.
class GoRun
{
public:
    GoRun(QWidget &inert, ProgressDisplay &progress);

    bool running() const { return m_running; }

    // Ends the run under way as soon as it can; run() then returns Stopped.
    void requestStop();

    // How long the page writing works between two looks at the window's events (40 ms unless set).
    void setEventSlice(qint64 milliseconds) { m_eventSlice = milliseconds; }

    // Writes the page for `picture` at its working size onto `path`; returns when the page is
    // in place, the run was stopped, or it failed (a canvas that cannot be built fails too).
    // A path that names one of `inputs` is refused (see writePageFile).
    platform::PageWriteResult run(const inputs::WorkingPicture &picture, const PageOptions &options,
                                  const std::string &asciiText, const QString &path,
                                  const platform::PageInputs &inputs);

    // The note of the last run's canvas: what a metafile or SVG drawn only in part left out. Empty
    // when the picture was drawn whole.
    const QString &note() const { return m_note; }

    // The share of the brush's travel that the canvas building takes.
    static constexpr int CanvasTravel = 25;

private:
    platform::PageWriteResult runInert(const inputs::WorkingPicture &picture, const PageOptions &options,
                                       const std::string &asciiText, const QString &path,
                                       const platform::PageInputs &inputs);
    bool onRowWritten(uint64_t done, uint64_t total);
    void moveBrush(int position);

    QWidget &m_inert;
    ProgressDisplay &m_progress;
    QString m_note;
    bool m_running = false;
    bool m_stopRequested = false;
    inputs::CanvasWatch *m_canvasWatch = nullptr; // set while the canvas is being built
    qint64 m_eventSlice;
    QElapsedTimer m_clock; // the time since the run last let the window's events through
};

} // namespace tessik::window
