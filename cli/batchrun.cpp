// SPDX-License-Identifier: MIT
#include "batchrun.h"

#include "filereading.h"
#include "pagewriter.h"
#include "picturecanvas.h"
#include "progressbar.h"
#include "stophandlers.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessik::cli {

namespace {

// Each picture counts this many steps of the batch's progress.
constexpr uint64_t StepsPerPicture = 10000;

QByteArray shown(const QString &path)
{
    return QDir::toNativeSeparators(path).toLocal8Bit();
}

// What the worker threads share: the next picture to take, the bar and the outcome.
class Batch
{
public:
    Batch(const Arguments &args, const std::string &ascii)
        : m_args(args)
        , m_ascii(ascii)
        , m_bar(!args.quiet && ::isatty(STDERR_FILENO))
        , m_steps(args.pictures.size(), 0)
    {
    }

    // Takes pictures until none is left or a stop signal came.
    void work()
    {
        for (;;) {
            const size_t index = m_next++;
            if (index >= m_args.pictures.size() || stopSignal() != 0)
                return;
            writePage(index);
        }
    }

    size_t written() const { return m_written; }
    size_t failed() const { return m_failed; }

    void clearBar()
    {
        const std::lock_guard lock(m_mutex);
        m_bar.clear();
    }

private:
    void writePage(size_t index)
    {
        const std::string &picture = m_args.pictures[index];
        PageOptions page = m_args.page;
        page.pictureFile = picture;
        const QString outputPath = QDir(argumentPath(m_args.outputDir)).path() + QLatin1Char('/')
            + argumentPath(batchPageName(picture, m_args.page.format));
        page.htmlFile = platform::encodeFileName(outputPath).toStdString();

        const inputs::CanvasResult canvas = pictureCanvas(picture, m_args);
        if (!canvas.ok()) {
            report(index, canvas.error);
            return;
        }
        if (stopSignal() != 0)
            return;
        const auto progress = [this, index](uint64_t done, uint64_t total) {
            advance(index, total == 0 ? StepsPerPicture : done * StepsPerPicture / total);
            return stopSignal() == 0;
        };
        const platform::PageWriteResult written
            = platform::writePageFile(canvas.canvas.view(), page, m_ascii, outputPath, progress,
                                      { argumentPath(picture), argumentPath(m_args.asciiFile) });
        if (written.outcome == platform::PageWriteResult::Outcome::Stopped)
            return;
        if (!written.written()) {
            report(index, written.error);
            return;
        }
        advance(index, StepsPerPicture);
        ++m_written;
    }

    // Picture `index` has come `steps` of its StepsPerPicture.
    void advance(size_t index, uint64_t steps)
    {
        // The sum is taken and drawn under one lock, so the bar never shows an older sum
        // after a newer one.
        const std::lock_guard lock(m_mutex);
        m_allSteps += steps - m_steps[index];
        m_steps[index] = steps;
        m_bar.update(m_allSteps, StepsPerPicture * m_args.pictures.size());
    }

    // A picture failed: one line, and the picture counts as done for the bar.
    void report(size_t index, const QString &error)
    {
        ++m_failed;
        {
            const std::lock_guard lock(m_mutex);
            m_bar.clear();
            std::fprintf(stderr, "tessik-cli: %s\n", error.toLocal8Bit().constData());
        }
        advance(index, StepsPerPicture);
    }

    const Arguments &m_args;
    const std::string &m_ascii;
    std::mutex m_mutex; // holds the bar, the steps and standard error for one thread at a time
    ProgressBar m_bar;
    std::vector<uint64_t> m_steps; // how far each picture has come
    uint64_t m_allSteps = 0;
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
    Batch batch(args, ascii);
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min(cores, args.pictures.size());
    std::vector<std::thread> workers;
    for (size_t i = 1; i < threads; ++i) {
        try {
            workers.emplace_back([&batch] { batch.work(); });
        } catch (const std::system_error &) {
            break; // no more threads to be had: the ones there are take the pictures
        }
    }
    batch.work();
    for (std::thread &worker : workers)
        worker.join();
    batch.clearBar();

    const size_t total = args.pictures.size();
    if (stopSignal() != 0) {
        std::fprintf(stderr, "tessik-cli: stopped; wrote %zu of %zu pages into \"%s\", the others were not written\n",
                     batch.written(), total, shown(folder).constData());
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
