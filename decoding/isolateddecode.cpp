// SPDX-License-Identifier: MIT
#include "isolateddecode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessik::decoding {

namespace {

enum class ChildResult : int { None = 0, Decoded, Failed };

// Shared between the parent and the child: written by the child, read by the parent once the
// child has ended.
struct Report
{
    std::atomic<int> result { int(ChildResult::None) };
    std::atomic<bool> allocationFailed { false };
    int kind = int(Failure::Kind::Refused); // of a failure the child reported
    char reason[1024] = {};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The exit status of a child whose allocation failed with std::bad_alloc, or that ended through
// std::terminate: it says nothing on the terminal on the way.
constexpr int childStoppedStatus = 3;

Report *g_childReport = nullptr; // in the child only

void onChildNoMemory()
{
    if (g_childReport != nullptr)
        g_childReport->allocationFailed = true;
    ::_exit(childStoppedStatus);
}

void onChildTerminate()
{
    if (const std::exception_ptr exception = std::current_exception()) {
        try {
            std::rethrow_exception(exception);
        } catch (const std::bad_alloc &) {
            if (g_childReport != nullptr)
                g_childReport->allocationFailed = true;
        } catch (...) {
        }
    }
    ::_exit(childStoppedStatus);
}

// Whether the child keeps standard error: only in a sanitizer build, whose reports go there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool keepChildErrors = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool keepChildErrors = true;
#else
constexpr bool keepChildErrors = false;
#endif
#else
constexpr bool keepChildErrors = false;
#endif

// What the child does before it decodes: it is killed with its parent, leaves no core file,
// takes the default action of the signals that stop a run, writes nothing on standard output
// nor, outside a sanitizer build, on standard error, and ends quietly on a failed allocation or
// an uncaught exception.
bool prepareChild(pid_t parent, Report *report)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        return false;
    const rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    for (const int signal :
         { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGILL, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGTRAP })
        std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        ::dup2(nowhere, STDOUT_FILENO);
        // The libraries trace a damaged file's faults on standard error, line by line, where
        // the user wants only the one message the parent gives. A sanitizer build keeps them,
        // beside its own reports.
        if (!keepChildErrors)
            ::dup2(nowhere, STDERR_FILENO);
        ::close(nowhere);
    } else {
        ::close(STDOUT_FILENO);
    }
    g_childReport = report;
    std::set_new_handler(onChildNoMemory);
    std::set_terminate(onChildTerminate);
    // One malloc arena for the library's threads: each further arena reserves 64 MiB of
    // address space, which a limit on it (ulimit -v) runs out of long before memory does.
    mallopt(M_ARENA_MAX, 1);
    return true;
}

struct Mapping
{
    void *address = MAP_FAILED;
    size_t size = 0;

    explicit Mapping(size_t bytes)
        : address(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))
        , size(bytes)
    {
    }
    ~Mapping()
    {
        if (address != MAP_FAILED)
            ::munmap(address, size);
    }
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;
    bool ok() const { return address != MAP_FAILED; }
};

void unmapPixels(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    delete mapping;
}

// Waits for `child` to end; false where it cannot be waited for.
bool waitFor(pid_t child, int &status)
{
    for (;;) {
        if (::waitpid(child, &status, 0) == child)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Whether memory was short for a child that ended without a report: the library's need twice
// over and the stacks and malloc arenas of its threads cannot be had now.
bool memoryWasShort(qint64 libraryNeed)
{
    constexpr qint64 threadsRoom = qint64(64) << 20;
    return !memoryAvailable(2 * libraryNeed + threadsRoom);
}

} // namespace

ChildDecoding::ChildDecoding(uchar *pixels, int width, int height, void *report)
    : m_pixels(pixels)
    , m_width(width)
    , m_height(height)
    , m_report(report)
{
}

void ChildDecoding::succeed()
{
    static_cast<Report *>(m_report)->result = int(ChildResult::Decoded);
}

void ChildDecoding::fail(const Failure &failure)
{
    auto *report = static_cast<Report *>(m_report);
    report->kind = int(failure.kind());
    const QByteArray text = failure.reason().toUtf8();
    const size_t length = std::min(size_t(text.size()), sizeof(report->reason) - 1);
    std::memcpy(report->reason, text.constData(), length);
    report->reason[length] = '\0';
    report->result = int(ChildResult::Failed);
}

void ChildDecoding::allocationFailed()
{
    static_cast<Report *>(m_report)->allocationFailed = true;
}

DecodeOutcome decodeInChild(qint64 width, qint64 height, int orientation, qint64 libraryNeed,
                            const IsolatedReasons &reasons, const std::function<void(ChildDecoding &)> &decode)
{
    if (std::optional<Failure> problem = pictureSizeProblem(width, height))
        return std::move(*problem);
    const size_t pixelBytes = size_t(width) * size_t(height) * 4;
    auto pixels = std::make_unique<Mapping>(pixelBytes);
    if (!pixels->ok())
        return Failure::noMemory(
            QStringLiteral("there is not enough memory to decode a picture of %1 x %2 pixels").arg(width).arg(height));
    const Mapping reportMapping(sizeof(Report));
    if (!reportMapping.ok())
        return reasons.noMemory;
    auto *report = new (reportMapping.address) Report;

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        return reasons.noMemory;
    if (child == 0) {
        if (!prepareChild(parent, report))
            ::_exit(childStoppedStatus);
        // Nothing may unwind out of here: above is the parent's code, which the child must not run.
        try {
            ChildDecoding decoding(static_cast<uchar *>(pixels->address), int(width), int(height), report);
            decode(decoding);
        } catch (const std::bad_alloc &) {
            report->allocationFailed = true;
            ::_exit(childStoppedStatus);
        } catch (...) {
            ::_exit(childStoppedStatus);
        }
        ::_exit(0);
    }

    int status = 0;
    if (!waitFor(child, status))
        return Failure::refused(reasons.stopped);
    const bool exited = WIFEXITED(status);
    if (exited && WEXITSTATUS(status) == 0 && report->result == int(ChildResult::Decoded)) {
        uchar *bits = static_cast<uchar *>(pixels->address);
        QImage image(bits, int(width), int(height), qsizetype(width) * 4, QImage::Format_ARGB32, unmapPixels,
                     pixels.get());
        if (image.isNull())
            return reasons.noMemory;
        pixels.release(); // the picture owns the mapping now
        return StoredPicture { image, orientation };
    }
    if (report->result == int(ChildResult::Failed))
        return Failure(Failure::Kind(report->kind), QString::fromUtf8(report->reason));
    if (report->allocationFailed || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || memoryWasShort(libraryNeed))
        return reasons.noMemory;
    return Failure::refused(reasons.stopped);
}

DecodeOutcome decodeKindInChild(const char *kind, qint64 width, qint64 height, int orientation, qint64 libraryNeed,
                                const std::function<void(ChildDecoding &)> &decode)
{
    if (!memoryAvailable(libraryNeed + width * height * 4))
        return notEnoughMemoryToDecode(kind, width, height);
    const IsolatedReasons reasons { notEnoughMemoryToDecode(kind, width, height),
                                    QStringLiteral("the %1 decoder stopped on this file").arg(QLatin1String(kind)) };
    return decodeInChild(width, height, orientation, libraryNeed, reasons, decode);
}

} // namespace tessik::decoding
