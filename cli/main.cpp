// SPDX-License-Identifier: MIT
// tessik-cli: turns a picture into a coloured ASCII-art web page from the command line.

#include "asciitext.h"
#include "batchrun.h"
#include "cliargs.h"
#include "documentopener.h"
#include "filereading.h"
#include "generationrun.h"
#include "pagefile.h"
#include "pagewriter.h"
#include "picturecanvas.h"
#include "picturedecoder.h"
#include "progressbar.h"
#include "stophandlers.h"
#include "terminalsurroundings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tessik;
using cli::ProgressBar;
using cli::setStopMessage;
using cli::stoppedExitCode;

namespace {

enum ExitCode { Success = 0, FileError = 1, UsageError = 2 };

constexpr size_t ThreadStackBytes = size_t { 2 } << 20;

// The toolkit's own notes (a missing runtime folder, font fallbacks) mean nothing to a user of
// the command line and would spoil --quiet; only its critical messages are kept.
void toolkitMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "tessik-cli: %s\n", message.toLocal8Bit().constData());
}

void printError(const QString &message)
{
    std::fprintf(stderr, "tessik-cli: %s\n", message.toLocal8Bit().constData());
}

// The ascii picture text into `ascii` when the options use one; false, reported, when it
// cannot be read.
bool readAscii(const cli::Arguments &args, std::string &ascii)
{
    if (!args.page.asciiMode)
        return true;
    inputs::AsciiText text = inputs::readAsciiText(cli::argumentPath(args.asciiFile));
    if (!text.ok()) {
        printError(text.failure().message());
        return false;
    }
    ascii = std::move(text).value();
    return true;
}

// What is said once the page is written, and the page opened when asked for.
int pageWritten(const cli::Arguments &args, bool toStdout, const QString &outputPath, size_t width, size_t height,
                const QString &note)
{
    // The page is written, but the picture on it is not all there: said even when quiet.
    if (!note.isEmpty())
        printError(QStringLiteral("warning: ") + note);
    if (!args.quiet && !toStdout) {
        std::fprintf(stderr, "tessik-cli: wrote \"%s\" (%zu x %zu character cells)\n",
                     QDir::toNativeSeparators(outputPath).toLocal8Bit().constData(), width, height);
    }
    if (args.open) {
        if (toStdout)
            printError(QStringLiteral("--open needs a page file; the page went to standard output"));
        else if (!platform::DesktopOpener().open(outputPath))
            printError(
                QStringLiteral("could not ask the desktop to open \"%1\"").arg(QDir::toNativeSeparators(outputPath)));
    }
    return Success;
}

// The page file written while its picture is decoded, for the pictures decoded row by row
// (cli::streamedCanvas). Nothing (and no message) where that cannot be, or where the page could
// not be written for any reason but a stop: the page is then made the usual way, from the
// picture decoded whole, which also says what was wrong, as it would have without this.
std::optional<int> writeWhileDecoding(const cli::Arguments &args, const cli::PictureFile &file,
                                      const QString &outputPath, const platform::PageInputs &inputs,
                                      const QString &notWritten)
{
    std::unique_ptr<inputs::StreamedCanvas> canvas = cli::streamedCanvas(file, args);
    if (!canvas)
        return std::nullopt;
    std::string ascii;
    if (args.page.asciiMode) {
        inputs::AsciiText text = inputs::readAsciiText(cli::argumentPath(args.asciiFile));
        if (!text.ok())
            return std::nullopt;
        ascii = std::move(text).value();
    }
    ProgressBar bar(!args.quiet && ::isatty(STDERR_FILENO));
    const auto progress = [&bar](uint64_t done, uint64_t total) {
        bar.update(done, total);
        return cli::stopSignal() == 0;
    };
    cli::stopAfterRows();
    platform::PageWriteResult written;
    {
        // A signal ends the decoding too, so a run waiting for rows of a large picture stops at
        // once rather than once they are decoded.
        const cli::StopWatcher watcher([&canvas] { canvas->stop(); });
        written = platform::writePageFile(canvas->view(), args.page, ascii, outputPath, progress, inputs);
    }
    bar.clear();
    const bool stopped = !written.ok() && (written.failure().isStopped() || cli::stopSignal() != 0);
    if (stopped) {
        printError(notWritten);
        return stoppedExitCode(cli::stopSignal());
    }
    if (!written.ok())
        return std::nullopt;
    return pageWritten(args, false, outputPath, canvas->width(), canvas->height(), QString());
}

int run(const cli::Arguments &args)
{
    const bool toStdout = args.output == "-";
    const QString outputPath = cli::argumentPath(args.output);
    const QString notWritten = QStringLiteral("stopped; no page was written to %1")
                                   .arg(toStdout ? QStringLiteral("standard output")
                                                 : QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(outputPath)));
    // Made once, before the handler may use it, and kept to the end.
    static const QByteArray stopMessage = "tessik-cli: " + notWritten.toLocal8Bit() + "\n";
    setStopMessage(stopMessage.constData());

    // Standard input names no file, but may be one (a shell's "< picture"), which the page must
    // not replace either.
    const std::string &picture = args.pictures.front();
    const bool fromStandardInput = cli::isStandardInput(picture);
    const QString picturePath = fromStandardInput ? QString() : cli::argumentPath(picture);
    const platform::PageInputs inputs { picturePath, cli::argumentPath(args.asciiFile), fromStandardInput };
    cli::PictureFile file = cli::readPicture(picture);
    if (!toStdout) {
        if (const std::optional<int> status = writeWhileDecoding(args, file, outputPath, inputs, notWritten))
            return *status;
    }
    const inputs::CanvasResult canvas = cli::pictureCanvas(std::move(file), args);
    if (!canvas.ok()) {
        printError(canvas.failure().message());
        return FileError;
    }
    const inputs::CanvasImage &pixels = canvas.value().canvas;

    std::string ascii;
    if (!readAscii(args, ascii))
        return FileError;

    // A bar drawn on the terminal the picture is shown on would run through the picture.
    const bool onScreen = toStdout && ::isatty(STDOUT_FILENO);
    ProgressBar bar(!args.quiet && ::isatty(STDERR_FILENO) && !onScreen);
    const auto progress = [&bar](uint64_t done, uint64_t total) {
        bar.update(done, total);
        return cli::stopSignal() == 0;
    };

    if (toStdout) {
        // Once the page has begun, standard output holds part of it whatever happens.
        setStopMessage(bar.shown() ? "\r\033[Ktessik-cli: stopped; the page on standard output is incomplete\n"
                                   : "tessik-cli: stopped; the page on standard output is incomplete\n");
        // Terminal text cut short may end inside an escape sequence or in a colour: the
        // terminal gets its reset.
        if (onScreen && args.page.format == PageFormat::Ansi)
            cli::setStopOutputEnd("\033[0m\n");
        platform::StdoutPage standardOutput;
        const RunResult result = generatePage(pixels.view(), args.page, ascii, standardOutput, progress);
        // The run is over: what is left (the flush to the disk, a message) is not made shorter
        // by a signal, and a page that is whole is not to be called incomplete.
        cli::stopAfterRows();
        bar.clear();
        if (result == RunResult::Stopped) {
            if (onScreen && args.page.format == PageFormat::Ansi) {
                std::fputs("\033[0m\n", stdout);
                std::fflush(stdout);
            }
            printError(QStringLiteral("stopped; the page on standard output is incomplete"));
            return stoppedExitCode(cli::stopSignal());
        }
        if (result != RunResult::Written || !standardOutput.finish()) {
            printError(standardOutput.error());
            return FileError;
        }
    } else {
        // A signal that came while the picture was prepared ended the program already; from
        // here on the run is stopped after a row and cleans up.
        cli::stopAfterRows();
        const platform::PageWriteResult written
            = platform::writePageFile(pixels.view(), args.page, ascii, outputPath, progress, inputs);
        bar.clear();
        if (!written.ok() && written.failure().isStopped()) {
            printError(notWritten);
            return stoppedExitCode(cli::stopSignal());
        }
        if (!written.ok()) {
            printError(written.failure().message());
            return FileError;
        }
    }

    return pageWritten(args, toStdout, outputPath, pixels.width(), pixels.height(), canvas.value().note);
}

// Whether a picture needs the toolkit's fonts or painting: a metafile draws text with them, an
// SVG is drawn by the toolkit. A picture that
// can be read only once (standard input, a pipe) is not looked into beforehand, so it may be
// one.
bool needsFonts(const std::string &name)
{
    if (cli::isStandardInput(name))
        return true;
    const QString path = cli::argumentPath(name);
    const QFileInfo picture(path);
    const bool readOnce = picture.exists() && !picture.isFile() && !picture.isDir();
    return readOnce || decoding::needsGuiApplication(path);
}

int start(int argc, char *argv[], const cli::Arguments &parsed)
{
    // The tool never opens a window, but drawing a metafile's text or an SVG needs the toolkit's
    // fonts and painting, which the offscreen platform provides without a display. Other
    // pictures start faster without them.
    qInstallMessageHandler(toolkitMessage);
    std::unique_ptr<QCoreApplication> app;
    if (std::any_of(parsed.pictures.begin(), parsed.pictures.end(), needsFonts)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    if (parsed.batch()) {
        std::string ascii;
        if (!readAscii(parsed, ascii))
            return FileError;
        return cli::runBatch(parsed, ascii);
    }
    return run(parsed);
}

} // namespace

int main(int argc, char *argv[])
{
    // Each thread that allocates would get an arena of its own, 64 MB of address space each:
    // under an address-space limit (ulimit -v) that, not the picture, would use up the room.
    // The threads allocate little, so two arenas serve them all.
    mallopt(M_ARENA_MAX, 2);
    // Every thread's stack is reserved whole, at the size of the stack limit (8 MB as a rule):
    // the toolkit's painting threads, one per core, and a batch's threads would reserve more
    // address space for their stacks than the pictures take. None of them goes deep; 2 MB
    // each is ample, the main thread keeps its own.
    pthread_attr_t threads;
    if (pthread_attr_init(&threads) == 0) {
        pthread_attr_setstacksize(&threads, ThreadStackBytes);
        pthread_setattr_default_np(&threads);
        pthread_attr_destroy(&threads);
    }
    // Qt's GLib event loop, made for every thread Qt starts, aborts the program where memory
    // runs short (GLib does not report a failed allocation); the tool needs no GLib, and Qt's
    // own event loop fails as Qt does, by saying so.
    setenv("QT_NO_GLIB", "1", 0);
    cli::installStopHandlers();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]); // as given: a file name need not be UTF-8
    const cli::Arguments parsed = cli::parseArguments(args, cli::currentSurroundings());
    switch (parsed.action) {
    case cli::Action::Help:
        std::fputs(cli::helpText().c_str(), stdout);
        return Success;
    case cli::Action::Version:
        std::fputs(cli::versionText().c_str(), stdout);
        return Success;
    case cli::Action::UsageError:
        std::fprintf(stderr, "tessik-cli: %s\nTry 'tessik-cli --help' for more information.\n", parsed.error.c_str());
        return UsageError;
    case cli::Action::Run:
        break;
    }
    return start(argc, argv, parsed);
}
