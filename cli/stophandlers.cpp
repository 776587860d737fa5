// SPDX-License-Identifier: MIT
#include "stophandlers.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace tessik::cli {

namespace {

std::atomic<bool> g_onlyRecord { false };
std::atomic<int> g_stopSignal { 0 };
std::atomic<const char *> g_stopMessage { nullptr };
std::atomic<const char *> g_stopOutputEnd { nullptr };

void writeAll(int fd, const char *text)
{
    const ssize_t written = ::write(fd, text, std::strlen(text));
    static_cast<void>(written);
}

void onStopSignal(int signal)
{
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, signal);
    if (g_onlyRecord)
        return;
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

} // namespace tessik::cli
