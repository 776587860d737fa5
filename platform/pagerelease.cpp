// SPDX-License-Identifier: MIT
#include "pagerelease.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessik::platform {

namespace {

// Descriptors the helper holds at once; past this the socket backs up and pages are freed by
// the program itself. Static, so the helper needs no memory of its own after fork().
constexpr int MaxHeld = 4096;
int held[MaxHeld];

// The helper's loop: takes descriptors as fast as they come, so this program never waits on the
// socket, and closes them one by one while none are waiting. Ends once every descriptor it was
// given is closed and this program has closed its end. Only calls that are safe after fork() in
// a program with threads.
[[noreturn]] void helperLoop(int socket)
{
    // Named so that a benchmark can wait for it (bench/compare.sh). The program's signal
    // handlers are not its own: a signal ends it, and the system frees what it held.
    ::prctl(PR_SET_NAME, "tessik-free", 0, 0, 0);
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &plain, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    int count = 0;
    bool open = true;
    while (open || count > 0) {
        if (open && count < MaxHeld) {
            char byte = 0;
            struct iovec part = { &byte, 1 };
            alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))];
            struct msghdr message = {};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t got = ::recvmsg(socket, &message, count > 0 ? MSG_DONTWAIT : 0);
            if (got > 0) {
                for (struct cmsghdr *c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
                    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
                        int fd = -1;
                        std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
                        held[count++] = fd;
                    }
                }
                continue;
            }
            if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
                open = false;
            if (got < 0 && errno == EINTR)
                continue;
        }
        if (count > 0)
            ::close(held[--count]);
    }
    ::_exit(0);
}

// This program's end of the helper's socket; -1 before the first page, -2 once no helper can be
// had (it could not be started, or it ended).
int helperSocket = -1;

int startHelper()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return -2;
    const pid_t helper = ::fork();
    if (helper == 0) {
        const unsigned keep = static_cast<unsigned>(ends[1]);
        if (keep > 0)
            ::close_range(0, keep - 1, 0);
        ::close_range(keep + 1, ~0U, 0);
        helperLoop(ends[1]);
    }
    ::close(ends[1]);
    if (helper < 0) {
        ::close(ends[0]);
        return -2;
    }
    // The helper is not waited for: once this program ends the system collects it.
    return ends[0];
}

// Hands `fd` to the helper without waiting; false where it could not be.
bool handOver(int socket, int fd)
{
    char byte = 0;
    struct iovec part = { &byte, 1 };
    alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    struct msghdr message = {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    struct cmsghdr *c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    while (::sendmsg(socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL) != 1) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

void releaseAfterwards(int fd)
{
    // A page with other names, or with no space, frees nothing when let go.
    struct stat old = {};
    if (::fstat(fd, &old) != 0 || old.st_nlink > 0 || old.st_blocks == 0) {
        ::close(fd);
        return;
    }
    {
        static std::mutex mutex;
        const std::lock_guard lock(mutex);
        if (helperSocket == -1)
            helperSocket = startHelper();
        if (helperSocket >= 0 && !handOver(helperSocket, fd) && errno != EAGAIN && errno != ETOOMANYREFS) {
            // The helper has ended: the rest of the run frees its pages itself.
            ::close(helperSocket);
            helperSocket = -2;
        }
    }
    ::close(fd);
}

} // namespace tessik::platform
