// tessik-cli: turns a picture into a coloured ASCII-art web page from the command line.

#include "asciitext.h"
#include "cliargs.h"
#include "documentopener.h"
#include "generationrun.h"
#include "pagefile.h"
#include "pagewriter.h"
#include "picturedecoder.h"
#include "workingpicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tessik;

namespace {

enum ExitCode { Success = 0, FileError = 1, UsageError = 2, Interrupted = 130 };

std::atomic<int> g_stopSignal{0};

void onStopSignal(int signal)
{
    g_stopSignal = signal;
}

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

// A bar on standard error, redrawn only when the percentage changes.
class ProgressBar
{
public:
    explicit ProgressBar(bool shown)
        : m_shown(shown)
    {
    }

    void update(uint64_t done, uint64_t total)
    {
        if (!m_shown || total == 0)
            return;
        const int percent = static_cast<int>(done * 100 / total);
        if (percent == m_percent)
            return;
        m_percent = percent;
        constexpr int Width = 40;
        const int filled = percent * Width / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(filled), '#').c_str(),
                     std::string(static_cast<size_t>(Width - filled), '.').c_str(), percent);
        std::fflush(stderr);
    }

    void clear()
    {
        if (m_shown && m_percent >= 0)
            std::fprintf(stderr, "\r\033[K");
        m_percent = -1;
    }

private:
    bool m_shown;
    int m_percent = -1;
};

QString fromArg(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

int run(const cli::Arguments &args)
{
    const QString picturePath = fromArg(args.page.pictureFile);
    inputs::WorkingPicture picture;
    if (const QString error = picture.load(picturePath); !error.isEmpty()) {
        printError(error);
        return FileError;
    }
    picture.setScaleText(QString::number(args.scale));
    const inputs::CanvasResult canvas = picture.takeCanvas();
    if (!canvas.ok()) {
        printError(canvas.error);
        return FileError;
    }

    std::string ascii;
    if (args.page.asciiInUse()) {
        inputs::AsciiText text = inputs::readAsciiText(fromArg(args.asciiFile));
        if (!text.ok()) {
            printError(text.error);
            return FileError;
        }
        ascii = std::move(text.text);
    }

    const bool toStdout = args.page.htmlFile == "-";
    const QString outputPath = fromArg(args.page.htmlFile);
    ProgressBar bar(!args.quiet && ::isatty(STDERR_FILENO));
    const auto progress = [&bar](uint64_t done, uint64_t total) {
        bar.update(done, total);
        return g_stopSignal == 0;
    };

    if (toStdout) {
        platform::StdoutPage standardOutput;
        const RunResult result = generatePage(canvas.canvas.view(), args.page, ascii, standardOutput, progress);
        bar.clear();
        if (result == RunResult::Stopped) {
            printError(QStringLiteral("stopped; the page on standard output is incomplete"));
            return Interrupted;
        }
        if (result != RunResult::Written || !standardOutput.finish()) {
            printError(standardOutput.error());
            return FileError;
        }
    } else {
        const platform::PageWriteResult written =
            platform::writePageFile(canvas.canvas.view(), args.page, ascii, outputPath, progress);
        bar.clear();
        if (written.outcome == platform::PageWriteResult::Outcome::Stopped) {
            printError(QStringLiteral("stopped; no page was written"));
            return Interrupted;
        }
        if (!written.written()) {
            printError(written.error);
            return FileError;
        }
    }

    if (!args.quiet && !toStdout) {
        std::fprintf(stderr, "tessik-cli: wrote \"%s\" (%zu x %zu character cells)\n",
                     QDir::toNativeSeparators(outputPath).toLocal8Bit().constData(), canvas.canvas.width(),
                     canvas.canvas.height());
    }
    if (args.open) {
        if (toStdout)
            printError(QStringLiteral("--open needs a page file; the page went to standard output"));
        else if (!platform::DesktopOpener().open(outputPath))
            printError(QStringLiteral("could not ask the desktop to open \"%1\"").arg(QDir::toNativeSeparators(outputPath)));
    }
    return Success;
}

} // namespace

int main(int argc, char *argv[])
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
    const cli::Arguments parsed = cli::parseArguments(args);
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

    // The tool never opens a window, but drawing a metafile's text needs the toolkit's fonts,
    // which the offscreen platform provides without a display. Other pictures start faster
    // without them.
    qInstallMessageHandler(toolkitMessage);
    std::unique_ptr<QCoreApplication> app;
    if (platform::isWindowsMetafile(QString::fromStdString(parsed.page.pictureFile))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    return run(parsed);
}
