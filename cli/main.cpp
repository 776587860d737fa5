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
#include <QFileInfo>
#include <QGuiApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tessik;

namespace {

enum ExitCode { Success = 0, FileError = 1, UsageError = 2 };

// Stopped by a signal: the shells' convention, 128 plus the signal's number (130 for Ctrl+C).
int stoppedExitCode(int signal)
{
    return 128 + signal;
}

// How a stop signal is handled depends on what the run is doing. While the picture is read and
// scaled, and while a page goes to standard output, nothing has to be cleaned up: the handler
// says so and ends the program at once, even when it is waiting for a slow picture or a reader
// of its output. While a page file is written, the handler only asks the run to stop after the
// current row, so the temporary file is removed and the old page stays. The handler stays in
// place after the first signal: a stop takes no longer than a row, and a second Ctrl+C that
// ended the program at once would leave the temporary file behind.
std::atomic<bool> g_runStops { false }; // the handler only records the signal
std::atomic<int> g_stopSignal { 0 };
std::atomic<const char *> g_stopMessage { nullptr };

void onStopSignal(int signal)
{
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, signal);
    if (g_runStops)
        return;
    const char *message = g_stopMessage;
    if (message != nullptr) {
        const ssize_t written = ::write(STDERR_FILENO, message, std::strlen(message));
        static_cast<void>(written);
    }
    ::_exit(stoppedExitCode(signal));
}

// The message the handler writes when it ends the program at once: a string literal.
void setStopMessage(const char *message)
{
    g_stopMessage = message;
}

void installStopHandlers()
{
    setStopMessage("tessik-cli: stopped; no page was written\n");
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Ctrl+C, a request to end, and the terminal being closed. They are held off while the
    // handler runs, so the first one decides.
    const int stopSignals[] = { SIGINT, SIGTERM, SIGHUP };
    for (const int signal : stopSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : stopSignals)
        sigaction(signal, &action, nullptr);
    // Under a file size limit (ulimit -f) a write past it fails like one to a full disk and is
    // reported, instead of the signal ending the program with the temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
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

    bool shown() const { return m_shown; }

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
    const bool toStdout = args.page.htmlFile == "-";
    const QString outputPath = fromArg(args.page.htmlFile);
    const QString notWritten = QStringLiteral("stopped; no page was written to %1")
                                   .arg(toStdout ? QStringLiteral("standard output")
                                                 : QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(outputPath)));
    // Made once, before the handler may use it, and kept to the end.
    static const QByteArray stopMessage = "tessik-cli: " + notWritten.toLocal8Bit() + "\n";
    setStopMessage(stopMessage.constData());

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

    ProgressBar bar(!args.quiet && ::isatty(STDERR_FILENO));
    const auto progress = [&bar](uint64_t done, uint64_t total) {
        bar.update(done, total);
        return g_stopSignal.load() == 0;
    };

    if (toStdout) {
        // Once the page has begun, standard output holds part of it whatever happens.
        setStopMessage(bar.shown() ? "\r\033[Ktessik-cli: stopped; the page on standard output is incomplete\n"
                                   : "tessik-cli: stopped; the page on standard output is incomplete\n");
        platform::StdoutPage standardOutput;
        const RunResult result = generatePage(canvas.canvas.view(), args.page, ascii, standardOutput, progress);
        // The run is over: what is left (the flush to the disk, a message) is not made shorter
        // by a signal, and a page that is whole is not to be called incomplete.
        g_runStops = true;
        bar.clear();
        if (result == RunResult::Stopped) {
            printError(QStringLiteral("stopped; the page on standard output is incomplete"));
            return stoppedExitCode(g_stopSignal);
        }
        if (result != RunResult::Written || !standardOutput.finish()) {
            printError(standardOutput.error());
            return FileError;
        }
    } else {
        // A signal that came while the picture was prepared ended the program already; from
        // here on the run is stopped after a row and cleans up.
        g_runStops = true;
        const platform::PageWriteResult written
            = platform::writePageFile(canvas.canvas.view(), args.page, ascii, outputPath, progress);
        bar.clear();
        if (written.outcome == platform::PageWriteResult::Outcome::Stopped) {
            printError(notWritten);
            return stoppedExitCode(g_stopSignal);
        }
        if (!written.written()) {
            printError(written.error);
            return FileError;
        }
    }

    // The page is written, but the picture on it is not all there: said even when quiet.
    if (!canvas.note.isEmpty())
        printError(QStringLiteral("warning: ") + canvas.note);
    if (!args.quiet && !toStdout) {
        std::fprintf(stderr, "tessik-cli: wrote \"%s\" (%zu x %zu character cells)\n",
                     QDir::toNativeSeparators(outputPath).toLocal8Bit().constData(), canvas.canvas.width(),
                     canvas.canvas.height());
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

} // namespace

int main(int argc, char *argv[])
{
    installStopHandlers();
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
    // without them. A picture from a pipe can be read only once, so it is not looked into
    // beforehand, and the fonts are made ready in case it is a metafile.
    qInstallMessageHandler(toolkitMessage);
    std::unique_ptr<QCoreApplication> app;
    const QString picturePath = QString::fromStdString(parsed.page.pictureFile);
    const QFileInfo picture(picturePath);
    const bool readOnce = picture.exists() && !picture.isFile() && !picture.isDir();
    if (readOnce || platform::isWindowsMetafile(picturePath)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return run(parsed);
}
