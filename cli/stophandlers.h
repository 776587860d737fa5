// SPDX-License-Identifier: MIT
#pragma once

// How tessik-cli answers Ctrl+C, SIGTERM and SIGHUP. While nothing has to be cleaned up (the
// picture is read and scaled, a page goes to standard output), the handler writes the stop
// message and ends the program at once, even when it is waiting for a slow picture or a reader
// of its output. Once page files are being written, the handler only records the signal: the
// runs stop after their current row, so the temporary files are removed and the old pages
// stay. A run that is drawing a picture meanwhile is told by a StopWatcher, which sets its
// stop flag from a thread of its own (the handler itself does nothing that is not
// async-signal-safe: it records the signal and writes one byte into a pipe). The handler stays in place after the first
// signal: a stop takes no longer than a row, and a second Ctrl+C that ended the program at once would leave a temporary
// file behind.

#include <atomic>
#include <functional>
#include <thread>

namespace tessik::cli {

// Installs the handlers, with the message "stopped; no page was written". Also ignores
// SIGXFSZ, so a write past a file size limit (ulimit -f) fails like one to a full disk and is
// reported, instead of the signal ending the program with the temporary file left behind.
void installStopHandlers();

// The message the handler writes when it ends the program at once; kept by the caller to the
// end of the program (a string literal, or a static string).
void setStopMessage(const char *message);

// What the handler writes to standard output before it ends the program at once: the reset
// that leaves a terminal showing terminal text in its own colours again (null for nothing).
void setStopOutputEnd(const char *text);

// From now on a signal is only recorded, for the runs to stop at their next row.
void stopAfterRows();

// The first stop signal received, 0 when none came.
int stopSignal();

// Calls `onStop` once, on a thread of its own, as soon as a stop signal is recorded (at once
// when one was already), for as long as the watcher lives. One watcher at a time. When no
// thread can be started, `onStop` is never called and running() is false: the runs then stop
// only at their next row.
class StopWatcher
{
public:
    explicit StopWatcher(std::function<void()> onStop);
    ~StopWatcher();

    StopWatcher(const StopWatcher &) = delete;
    StopWatcher &operator=(const StopWatcher &) = delete;

    bool running() const { return m_thread.joinable(); }

private:
    void watch();

    std::function<void()> m_onStop;
    std::atomic<bool> m_ending { false };
    std::thread m_thread;
};

// Stopped by a signal: the shells' convention, 128 plus the signal's number (130 for Ctrl+C).
inline int stoppedExitCode(int signal)
{
    return 128 + signal;
}

} // namespace tessik::cli
