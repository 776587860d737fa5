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
    using decoding::Failure;
    const QString write = QStringLiteral("write");
    if (canvas.pixelCount() == 0)
        return Failure::refused(QStringLiteral("the picture has no pixels at this scale"));
    // A typo must never cost the picture it was made from.
    const std::pair<const QString &, QString> sources[] = {
        { inputs.picture, QStringLiteral("the picture") },
        { inputs.asciiFile, QStringLiteral("the ascii picture file") },
    };
    for (const auto &[input, role] : sources) {
        if (sameFile(path, input)) {
            return Failure::refused(QStringLiteral("it is %1 \"%2\", which the page would replace")
                                        .arg(role, QDir::toNativeSeparators(input)))
                .about(write, path);
        }
    }

    if (inputs.pictureOnStandardInput && isFileBehind(STDIN_FILENO, path)) {
        return Failure::refused(
                   QStringLiteral("it is the picture read from standard input, which the page would replace"))
            .about(write, path);
    }

    PageFile file(path);
    // The page file's messages name the file already.
    if (!file.open())
        return Failure::io(file.error());
    RunResult run = RunResult::SinkFailed;
    try {
        run = generatePage(canvas, options, asciiText, file, progress);
    } catch (const std::bad_alloc &) {
        // The page's buffers (or the thread that writes them) could not be had: the run ends
        // here, and the old page stays as it was.
        file.discard();
        return Failure::noMemory(QStringLiteral("there is not enough memory to write the page")).about(write, path);
    } catch (const std::system_error &) {
        file.discard();
        return Failure::noMemory(QStringLiteral("there is not enough memory to write the page (no thread "
                                                "could be started to write it)"))
            .about(write, path);
    }
    switch (run) {
    case RunResult::Written:
        break;
    case RunResult::Stopped:
        file.discard();
        return Failure::stopped();
    case RunResult::SinkFailed:
        return Failure::io(file.error());
    case RunResult::SourceFailed:
        file.discard();
        return Failure::refused(QStringLiteral("the picture failed while it was decoded")).about(write, path);
    case RunResult::EmptyCanvas:
        file.discard();
        return Failure::refused(QStringLiteral("the picture has no pixels at this scale"));
    }
    if (!file.commit())
        return Failure::io(file.error());
    return {};
}

} // namespace tessik::platform
