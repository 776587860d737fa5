// SPDX-License-Identifier: MIT
#include "batchrun.h"

#include "batchmemory.h"
#include "pagewriter.h"
#include "picturecanvas.h"
#include "progressbar.h"
#include "stophandlers.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessik::cli {

namespace {

using namespace std::chrono_literals;

// Each picture counts this many steps of the batch's progress.
constexpr uint64_t StepsPerPicture = 10000;

// The address space malloc reserves for the heap of the threads (the program allows two heaps,
// the main one and this one: see main.cpp).
constexpr uint64_t SecondHeap = uint64_t { 64 } << 20;

// How often a waiting thread looks for a stop signal when no watcher can wake it.
constexpr auto StopPoll = 100ms;

// How long the batch, once stopped, waits for pictures still being drawn to notice the stop
// before it ends without them (they hold no file that would be left behind).
constexpr auto DrawingGrace = 500ms;

QByteArray shown(const QString &path)
{
    return QDir::toNativeSeparators(path).toLocal8Bit();
}

// A page written, or the failure that kept it from being written (Stopped for a stop signal).
using PictureOutcome = decoding::Result<void>;

// What the worker threads share: the pictures to take, the memory they may use, the bar and
// the outcome. Pictures run at once as far as the memory allows: each is admitted with an
// estimate of what it needs (pictureMemoryNeed) while the estimates of those running stay
// within the budget, and one that needs more than the budget runs alone. A picture that ran
// short of memory while others ran beside it is tried again, alone, once the others are done.
class Batch
{
public:
    Batch(const Arguments &args, const std::string &ascii, uint64_t budget)
        : m_args(args)
        , m_ascii(ascii)
        , m_budget(budget)
        , m_bar(!args.quiet && ::isatty(STDERR_FILENO))
        , m_steps(args.pictures.size(), 0)
        , m_shared(args.pictures.size(), false)
    {
    }

    // Writes every page: a round with up to `threads` threads, then a round for the pictures
    // to try again. Returns when all are done, or when a stop signal came and no page is being
    // written any more (see abandoned()).
    void run(size_t threads)
    {
        std::vector<size_t> all(m_args.pictures.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = i;
        m_needs.resize(all.size());
        for (size_t i = 0; i < all.size(); ++i) {
            if (stopSignal() != 0)
                return; // the headers of a long batch are not read on after a stop
            m_needs[i] = pictureMemoryNeed(m_args.pictures[i], m_args);
        }
        runRound(all, threadsThatFit(threads), false);
        if (m_abandoned || stopSignal() != 0)
            return;
        std::vector<size_t> again;
        {
            const std::lock_guard lock(m_mutex);
            again.swap(m_retry);
        }
        std::sort(again.begin(), again.end());
        if (!again.empty())
            runRound(again, 1, true);
    }

    // A stop signal came: every picture being drawn stops at its next record, element or row,
    // and the threads waiting for memory or for the workers look again.
    void stopDrawing()
    {
        {
            const std::lock_guard lock(m_watchMutex);
            for (inputs::CanvasWatch *watch : m_watches)
                watch->stop = true;
        }
        const std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }

    size_t written() const { return m_written; }
    size_t failed() const { return m_failed; }
    // Stopped while pictures were still being drawn, by threads that were left running.
    bool abandoned() const { return m_abandoned; }

    void clearBar()
    {
        const std::lock_guard lock(m_barMutex);
        m_bar.clear();
    }

private:
    // How many of the batch's pictures, at most `threads`, can run at once in the memory there
    // is: as many of the smallest as fit beside each other, at least one. More threads than
    // that would only hold their stacks. Threads of their own also give the program a second
    // heap (malloc's arena, reserved whole), so only one picture at a time means no threads.
    size_t threadsThatFit(size_t threads)
    {
        threads = std::min(threads, m_needs.size());
        if (threads <= 1 || m_budget == std::numeric_limits<uint64_t>::max())
            return threads;
        const uint64_t room = m_budget > SecondHeap ? m_budget - SecondHeap : 0;
        std::vector<uint64_t> needs = m_needs;
        std::sort(needs.begin(), needs.end());
        uint64_t sum = 0;
        size_t fit = 0;
        while (fit < threads && sum + needs[fit] <= room)
            sum += needs[fit++];
        if (fit <= 1)
            return 1;
        m_budget = room;
        return fit;
    }

    void runRound(const std::vector<size_t> &pictures, size_t threads, bool retrying)
    {
        m_round = &pictures;
        m_retrying = retrying;
        m_next = 0;
        std::vector<std::thread> workers;
        for (size_t i = 0; threads > 1 && i < std::min(threads, pictures.size()); ++i) {
            {
                const std::lock_guard lock(m_mutex);
                ++m_workers;
            }
            try {
                workers.emplace_back([this] { work(); });
            } catch (const std::system_error &) {
                const std::lock_guard lock(m_mutex);
                --m_workers;
                break; // no more threads to be had: the ones there are take the pictures
            }
        }
        if (workers.empty()) {
            // One picture at a time, or not one thread to be had: this one takes the pictures,
            // stopping at rows and records.
            {
                const std::lock_guard lock(m_mutex);
                ++m_workers;
            }
            work();
            return;
        }
        if (superviseWorkers()) {
            for (std::thread &worker : workers)
                worker.join();
        } else {
            m_abandoned = true;
            for (std::thread &worker : workers)
                worker.detach();
        }
    }

    // Waits for the workers; false when a stop came and some are still drawing after the grace.
    bool superviseWorkers()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_workers == 0)
                return true;
            if (stopSignal() != 0 && m_writing == 0)
                return m_changed.wait_for(lock, DrawingGrace, [this] { return m_workers == 0; });
            m_changed.wait_for(lock, StopPoll);
        }
    }

    // Takes pictures until none is left or a stop signal came.
    void work()
    {
        while (const std::optional<std::pair<size_t, uint64_t>> admitted = admit()) {
            const auto [index, need] = *admitted;
            const PictureOutcome outcome = writePage(index);
            finish(index, need, outcome);
        }
        const std::lock_guard lock(m_mutex);
        --m_workers;
        m_changed.notify_all();
    }

    // The next picture of the round and the memory it was admitted with, once it fits beside
    // those running (or runs alone); none when the round is over or stopped.
    std::optional<std::pair<size_t, uint64_t>> admit()
    {
        const size_t at = m_next++;
        if (at >= m_round->size() || stopSignal() != 0)
            return std::nullopt;
        const size_t index = (*m_round)[at];
        const uint64_t need = m_needs[index];
        std::unique_lock lock(m_mutex);
        while (stopSignal() == 0 && !m_running.empty() && m_inUse + need > m_budget)
            m_changed.wait_for(lock, StopPoll);
        if (stopSignal() != 0)
            return std::nullopt;
        if (!m_running.empty()) {
            m_shared[index] = true;
            for (const size_t other : m_running)
                m_shared[other] = true;
        }
        m_running.push_back(index);
        m_inUse += need;
        return std::make_pair(index, need);
    }

    // Picture `index` is done: its memory is free for the next, and its outcome is counted,
    // reported, or kept to be tried again when memory ran short beside other pictures.
    void finish(size_t index, uint64_t need, const PictureOutcome &outcome)
    {
        bool again = false;
        {
            const std::lock_guard lock(m_mutex);
            m_inUse -= need;
            m_running.erase(std::find(m_running.begin(), m_running.end(), index));
            again = !outcome.ok() && triedAgainAlone(outcome.failure(), m_shared[index], m_retrying);
            if (again)
                m_retry.push_back(index);
            m_changed.notify_all();
        }
        if (outcome.ok()) {
            advance(index, StepsPerPicture);
            ++m_written;
        } else if (!outcome.failure().isStopped() && !again) {
            report(index, outcome.failure().message());
        }
    }

    PictureOutcome writePage(size_t index)
    {
        using decoding::Failure;
        const std::string &picture = m_args.pictures[index];
        const QString outputPath = QDir(argumentPath(m_args.outputDir)).path() + QLatin1Char('/')
            + argumentPath(batchPageName(picture, m_args.page.format));

        inputs::CanvasWatch watch;
        watchDrawing(&watch, true);
        const inputs::CanvasResult canvas = pictureCanvas(picture, m_args, &watch);
        watchDrawing(&watch, false);
        if (!canvas.ok())
            return canvas.failure();
        {
            // Once a stop came no page is begun; one begun is waited for (it stops at a row
            // and removes its temporary file).
            const std::lock_guard lock(m_mutex);
            if (stopSignal() != 0)
                return Failure::stopped();
            ++m_writing;
        }
        const auto progress = [this, index](uint64_t done, uint64_t total) {
            advance(index, total == 0 ? StepsPerPicture : done * StepsPerPicture / total);
            return stopSignal() == 0;
        };
        const platform::PageWriteResult written
            = platform::writePageFile(canvas.value().canvas.view(), m_args.page, m_ascii, outputPath, progress,
                                      { argumentPath(picture), argumentPath(m_args.asciiFile) });
        {
            const std::lock_guard lock(m_mutex);
            --m_writing;
            m_changed.notify_all();
        }
        return written;
    }

    // Adds the drawing `watch` to those stopDrawing() stops, or takes it away again.
    void watchDrawing(inputs::CanvasWatch *watch, bool add)
    {
        const std::lock_guard lock(m_watchMutex);
        if (add) {
            m_watches.push_back(watch);
            // A signal that came before the watch was added stops the drawing too.
            if (stopSignal() != 0)
                watch->stop = true;
        } else {
            m_watches.erase(std::find(m_watches.begin(), m_watches.end(), watch));
        }
    }

    // Picture `index` has come `steps` of its StepsPerPicture.
    void advance(size_t index, uint64_t steps)
    {
        // The sum is taken and drawn under one lock, so the bar never shows an older sum
        // after a newer one.
        const std::lock_guard lock(m_barMutex);
        m_allSteps += steps - m_steps[index];
        m_steps[index] = steps;
        m_bar.update(m_allSteps, StepsPerPicture * m_args.pictures.size());
    }

    // A picture failed: one line, and the picture counts as done for the bar.
    void report(size_t index, const QString &error)
    {
        ++m_failed;
        {
            const std::lock_guard lock(m_barMutex);
            m_bar.clear();
            std::fprintf(stderr, "tessik-cli: %s\n", error.toLocal8Bit().constData());
        }
        advance(index, StepsPerPicture);
    }

    const Arguments &m_args;
    const std::string &m_ascii;
    uint64_t m_budget; // less the second heap, once threads are used
    std::vector<uint64_t> m_needs; // each picture's estimate

    std::mutex m_barMutex; // holds the bar, the steps and standard error for one thread at a time
    ProgressBar m_bar;
    std::vector<uint64_t> m_steps; // how far each picture has come
    uint64_t m_allSteps = 0;

    std::mutex m_mutex; // holds the state of the round, from here to m_abandoned
    std::condition_variable m_changed; // a picture or a worker finished, or a stop came
    const std::vector<size_t> *m_round = nullptr; // the pictures of this round
    bool m_retrying = false; // the round tries pictures again: their failures are final
    std::vector<size_t> m_running; // the pictures being written
    std::vector<bool> m_shared; // the picture ran while others did
    std::vector<size_t> m_retry; // pictures that ran short of memory beside others
    uint64_t m_inUse = 0; // the estimates of the pictures running
    size_t m_workers = 0; // worker threads still taking pictures
    size_t m_writing = 0; // pages being written
    bool m_abandoned = false;

    std::mutex m_watchMutex; // holds m_watches
    std::vector<inputs::CanvasWatch *> m_watches; // the pictures being drawn

    std::atomic<size_t> m_next { 0 };
    std::atomic<size_t> m_written { 0 };
    std::atomic<size_t> m_failed { 0 };
};

} // namespace

int runBatch(const Arguments &args, const std::string &ascii)
{
    const QString folder = argumentPath(args.outputDir);
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir()) {
        const char *reason = folderInfo.exists() ? "it is not a folder" : "the folder does not exist";
        std::fprintf(stderr, "tessik-cli: Cannot write into \"%s\": %s.\n", shown(folder).constData(), reason);
        return 1;
    }

    // From here on pages are being written somewhere: a signal stops them after a row, so each
    // one's temporary file is removed.
    stopAfterRows();
    Batch batch(args, ascii, batchMemoryBudget());
    {
        // A picture being drawn when a signal comes (a slow metafile, say) stops within its
        // next record rather than being drawn to its end first.
        const StopWatcher watcher([&batch] { batch.stopDrawing(); });
        batch.run(std::max(1u, std::thread::hardware_concurrency()));
    }
    batch.clearBar();

    const size_t total = args.pictures.size();
    if (stopSignal() != 0) {
        std::fprintf(stderr, "tessik-cli: stopped; wrote %zu of %zu pages into \"%s\", the others were not written\n",
                     batch.written(), total, shown(folder).constData());
        // Threads still drawing a picture are not waited for: they hold nothing to clean up,
        // and ending the program normally would pull its libraries from under them.
        if (batch.abandoned())
            std::_Exit(stoppedExitCode(stopSignal()));
        return stoppedExitCode(stopSignal());
    }
    if (!args.quiet) {
        if (batch.failed() == 0)
            std::fprintf(stderr, "tessik-cli: wrote %zu %s into \"%s\"\n", total, total == 1 ? "page" : "pages",
                         shown(folder).constData());
        else
            std::fprintf(stderr, "tessik-cli: wrote %zu of %zu pages into \"%s\"; %zu could not be written\n",
                         batch.written(), total, shown(folder).constData(), batch.failed());
    }
    return batch.failed() == 0 ? 0 : 1;
}

} // namespace tessik::cli
