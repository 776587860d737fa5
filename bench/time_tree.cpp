// SPDX-License-Identifier: MIT
// Times a command with every process it starts, also those that outlive it (tessik-cli's
// helper that frees a replaced page): tessik-time-tree OUT COMMAND [ARGS...]. This program
// becomes the reaper of the command's orphans, so it waits for the last descendant to end;
// OUT gets "wall-seconds peak-kilobytes cpu-seconds", the peak being the largest of any one
// process, the processor time that of them all. Exits with the command's status.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) {
        std::perror("prctl");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t command = ::fork();
    if (command < 0) {
        std::perror("fork");
        return 2;
    }
    if (command == 0) {
        ::execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        std::_Exit(127);
    }
    int status = 0;
    int commandStatus = 0;
    // Every child and adopted orphan, until none is left.
    for (pid_t ended; (ended = ::wait(&status)) > 0;) {
        if (ended == command)
            commandStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::fprintf(out, "%.6f %ld %.6f\n", seconds, usage.ru_maxrss, cpu);
    std::fclose(out);
    return commandStatus;
}
