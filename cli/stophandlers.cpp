// SPDX-License-Identifier: MIT
#include "stophandlers.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <signal.h>
#include <system_error>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

namespace tessik::cli {

namespace {

std::atomic<bool> g_onlyRecord { false };
std::atomic<int> g_stopSignal { 0 };
std::atomic<const char *> g_stopMessage { nullptr };
std::atomic<const char *> g_stopOutputEnd { nullptr };
// The pipe the handler wakes a StopWatcher through: [0] is read by the watcher, [1] written by
// the handler (never blocking: one byte waiting is as good as many).
int g_wakePipe[2] = { -1, -1 };

void writeAll(int fd, const char *text)
{
    const ssize_t written = ::write(fd, text, std::strlen(text));
    static_cast<void>(written);
}

void wakeWatcher()
{
    if (g_wakePipe[1] < 0)
        return;
    const char byte = 1;
    const ssize_t written = ::write(g_wakePipe[1], &byte, 1);
    static_cast<void>(written);
}

void onStopSignal(int signal)
{
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, signal);
    if (g_onlyRecord) {
        const int savedErrno = errno;
        wakeWatcher();
        errno = savedErrno;
        return;
    }
    if (const char *end = g_stopOutputEnd; end != nullptr)
        writeAll(STDOUT_FILENO, end);
    if (const char *message = g_stopMessage; message != nullptr)
        writeAll(STDERR_FILENO, message);
    ::_exit(stoppedExitCode(signal));
}

} // namespace

void installStopHandlers()
{
    setStopMessage("tessik-cli: stopped; no page was written\n");
    if (::pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_wakePipe[0] = g_wakePipe[1] = -1; // watchers then never start; rows still stop a run
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Ctrl+C, a request to end, and the terminal being closed. They are held off while the
    // handler runs, so the first one decides.
    const int stopSignals[] = { SIGINT, SIGTERM, SIGHUP };
    for (const int signal : stopSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : stopSignals)
        sigaction(signal, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

void setStopMessage(const char *message)
{
    g_stopMessage = message;
}

void setStopOutputEnd(const char *text)
{
    g_stopOutputEnd = text;
}

void stopAfterRows()
{
    g_onlyRecord = true;
}

int stopSignal()
{
    return g_stopSignal.load();
}

StopWatcher::StopWatcher(std::function<void()> onStop)
    : m_onStop(std::move(onStop))
{
    if (g_wakePipe[0] < 0)
        return;
    try {
        m_thread = std::thread([this] { watch(); });
    } catch (const std::system_error &) {
        // No thread to be had (memory is short): the runs stop at their next row instead.
    }
}

StopWatcher::~StopWatcher()
{
    if (!m_thread.joinable())
        return;
    m_ending = true;
    wakeWatcher();
    m_thread.join();
}

void StopWatcher::watch()
{
    for (;;) {
        // A signal that came before the watcher started is seen here at once.
        if (stopSignal() != 0) {
            m_onStop();
            return;
        }
        if (m_ending)
            return;
        pollfd wake = { g_wakePipe[0], POLLIN, 0 };
        if (::poll(&wake, 1, -1) < 0 && errno != EINTR)
            return;
        char bytes[16];
        while (::read(g_wakePipe[0], bytes, sizeof bytes) > 0) { }
    }
}

} // namespace tessik::cli
