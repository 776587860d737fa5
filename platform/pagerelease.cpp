// SPDX-License-Identifier: MIT
#include "pagerelease.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <spawn.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessik::platform {

namespace {

// The helper finds its end of the socket here, named in its environment.
constexpr int HelperDescriptor = 3;
constexpr char HelperVariable[] = "TESSIK_PAGE_RELEASE_HELPER";

// Descriptors the helper holds at once; past this the socket backs up and pages are freed by
// the program itself.
constexpr int MaxHeld = 4096;
int held[MaxHeld];

// The helper's loop: takes descriptors as fast as they come, so this program never waits on the
// socket, and closes them one by one while none are waiting. Ends once every descriptor it was
// given is closed and this program has closed its end.
[[noreturn]] void helperLoop(int socket)
{
    // Named so that a benchmark can wait for it (bench/compare.sh).
    ::prctl(PR_SET_NAME, "tessik-free", 0, 0, 0);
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

// The helper is this program again, told by its environment to do nothing else: started
// afresh rather than forked, so it neither copies this process's page tables (fork() in a
// program with many threads and much memory is slow) nor keeps this process's memory from being
// freed while it lives.
int startHelper()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return -2;
    std::vector<char *> environment;
    for (char **variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, HelperVariable, sizeof HelperVariable - 1) != 0
            || (*variable)[sizeof HelperVariable - 1] != '=')
            environment.push_back(*variable);
    }
    std::string marker = std::string(HelperVariable) + '=' + std::to_string(HelperDescriptor);
    environment.push_back(marker.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], HelperDescriptor);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, HelperDescriptor + 1);
    sigset_t signals;
    ::sigemptyset(&signals);
    ::posix_spawnattr_setsigmask(&attributes, &signals);
    ::sigfillset(&signals);
    ::posix_spawnattr_setsigdefault(&attributes, &signals);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char name[] = "tessik-free";
    char *arguments[] = { name, nullptr };
    pid_t helper = 0;
    const int error = ::posix_spawn(&helper, "/proc/self/exe", &actions, &attributes, arguments, environment.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        return -2;
    }
    // The helper is not waited for: once this program ends the system collects it.
    return ends[0];
}

// A program started as the helper is only that, before anything else of it runs.
__attribute__((constructor)) void becomeTheHelper()
{
    const char *value = ::getenv(HelperVariable);
    if (value != nullptr && value == std::to_string(HelperDescriptor))
        helperLoop(HelperDescriptor);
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
