// SPDX-License-Identifier: MIT
#include "pagewriter.h"

#include "filereading.h"
#include "pagefile.h"

#include <QDir>

#include <new>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace tessik::platform {

namespace {

// Whether the two paths name one file (the same device and inode), links followed.
bool sameFile(const QString &a, const QString &b)
{
    struct stat first = {};
    struct stat second = {};
    return !a.isEmpty() && !b.isEmpty() && ::stat(decoding::encodeFileName(a).constData(), &first) == 0
        && ::stat(decoding::encodeFileName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// Whether the path names the plain file behind descriptor `fd` (a shell's "< file").
bool isFileBehind(int fd, const QString &path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
        && ::stat(decoding::encodeFileName(path).constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

} // namespace

PageWriteResult writePageFile(const Canvas &canvas, const PageOptions &options, std::string_view asciiText,
                              const QString &path, const RunProgress &progress, const PageInputs &inputs)
{
    using Outcome = PageWriteResult::Outcome;
    if (canvas.pixelCount() == 0)
        return { Outcome::Failed, QStringLiteral("the picture has no pixels at this scale") };
    // A typo must never cost the picture it was made from.
    const std::pair<const QString &, QString> sources[] = {
        { inputs.picture, QStringLiteral("the picture") },
        { inputs.asciiFile, QStringLiteral("the ascii picture file") },
    };
    for (const auto &[input, role] : sources) {
        if (sameFile(path, input)) {
            return { Outcome::Failed,
                     decoding::fileError(QStringLiteral("write"), path,
                                         QStringLiteral("it is %1 \"%2\", which the page would replace")
                                             .arg(role, QDir::toNativeSeparators(input))) };
        }
    }

    if (inputs.pictureOnStandardInput && isFileBehind(STDIN_FILENO, path)) {
        return { Outcome::Failed,
                 decoding::fileError(
                     QStringLiteral("write"), path,
                     QStringLiteral("it is the picture read from standard input, which the page would replace")) };
    }

    PageFile file(path);
    if (!file.open())
        return { Outcome::Failed, file.error() };
    RunResult run = RunResult::SinkFailed;
    try {
        run = generatePage(canvas, options, asciiText, file, progress);
    } catch (const std::bad_alloc &) {
        // The page's buffers (or the thread that writes them) could not be had: the run ends
        // here, and the old page stays as it was.
        file.discard();
        return { Outcome::Failed,
                 decoding::fileError(QStringLiteral("write"), path,
                                     QStringLiteral("there is not enough memory to write the page")) };
    } catch (const std::system_error &) {
        file.discard();
        return { Outcome::Failed,
                 decoding::fileError(QStringLiteral("write"), path,
                                     QStringLiteral("there is not enough memory to write the page (no thread "
                                                    "could be started to write it)")) };
    }
    switch (run) {
    case RunResult::Written:
        break;
    case RunResult::Stopped:
        file.discard();
        return { Outcome::Stopped, {} };
    case RunResult::SinkFailed:
        return { Outcome::Failed, file.error() };
    case RunResult::SourceFailed:
        file.discard();
        return { Outcome::Failed,
                 decoding::fileError(QStringLiteral("write"), path,
                                     QStringLiteral("the picture failed while it was decoded")) };
    case RunResult::EmptyCanvas:
        file.discard();
        return { Outcome::Failed, QStringLiteral("the picture has no pixels at this scale") };
    }
    if (!file.commit())
        return { Outcome::Failed, file.error() };
    return { Outcome::Written, {} };
}

} // namespace tessik::platform
