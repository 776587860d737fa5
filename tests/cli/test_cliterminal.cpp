// SPDX-License-Identifier: MIT
// tessik-cli's terminal text end to end: a picture shown in a pseudo terminal, fitted to its
// width; the colours the environment gives; files and batches of terminal text.

#include "clitesting.h"
#include "pseudoterminal.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>

#include <signal.h>

using tessik::test::CliResult;
using tessik::test::CliRunOptions;
using tessik::test::fileContents;
using tessik::test::runCli;
using tessik::test::runCliOnTerminal;
using tessik::test::Terminal;
using tessik::test::writeFileContents;

namespace {

// A run with the colours and width the test sets, not those of the terminal it was started in.
CliRunOptions environment(const char *term, const char *colorTerm = nullptr)
{
    CliRunOptions how;
    how.withoutVariable(QStringLiteral("NO_COLOR")).withoutVariable(QStringLiteral("COLUMNS"));
    how.withVariable(QStringLiteral("TERM"), QString::fromLatin1(term));
    if (colorTerm != nullptr)
        how.withVariable(QStringLiteral("COLORTERM"), QString::fromLatin1(colorTerm));
    else
        how.withoutVariable(QStringLiteral("COLORTERM"));
    return how;
}

// The rows of terminal text as a reader sees them: its SGR sequences taken out.
QStringList visibleRows(const QByteArray &text)
{
    QString plain = QString::fromUtf8(text);
    plain.remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m")));
    QStringList rows = plain.split(QLatin1Char('\n'));
    EXPECT_EQ(rows.takeLast(), QString()) << "the text ends in a line feed";
    return rows;
}

class CliTerminal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // 64 x 32 pixels of colours that change along each row, none of them the background.
        QImage wide(64, 32, QImage::Format_RGB32);
        for (int y = 0; y < wide.height(); ++y) {
            for (int x = 0; x < wide.width(); ++x)
                wide.setPixel(x, y, qRgb(4 * x, 8 * y, 200));
        }
        ASSERT_TRUE(wide.save(path("wide.bmp")));
        ASSERT_TRUE(m_terminal.open());
        ASSERT_TRUE(m_terminal.makeRaw());
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    Terminal m_terminal;
};

TEST_F(CliTerminal, PictureIsFittedToTheTerminalsWidth)
{
    struct Case
    {
        int columns;
        const char *fill;
        qsizetype rows; // 64 x 32 pixels: half as many rows as cells of two characters
    };
    for (const Case c : { Case { 80, "XX", 20 }, Case { 200, "XX", 50 }, Case { 80, "X", 20 }, Case { 200, "X", 50 },
                          Case { 81, "XX", 20 } }) {
        ASSERT_TRUE(m_terminal.setSize(c.columns, 24));
        const CliResult r = runCliOnTerminal({ "--fill", c.fill, path("wide.bmp") }, m_terminal,
                                             environment("xterm-256color", "truecolor"));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Standard error is no terminal here, and the picture went to standard output.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith("\x1b[38;2;0;0;200m")) << tessik::test::visible(r.out.left(40).toStdString());
        const QStringList rows = visibleRows(r.out);
        EXPECT_EQ(rows.size(), c.rows) << c.columns << " columns, fill " << c.fill;
        const qsizetype width = c.columns / 2 * 2 == c.columns || std::strlen(c.fill) == 1 ? c.columns : c.columns - 1;
        for (const QString &row : rows)
            ASSERT_EQ(row, QString(width, QLatin1Char('X'))) << c.columns << " columns, fill " << c.fill;
    }
}

TEST_F(CliTerminal, WidthComesFromColumnsWhenTheTerminalHasNone)
{
    // A new pseudo terminal reports no size: COLUMNS is taken, else 80.
    CliRunOptions how = environment("xterm-256color", "truecolor");
    EXPECT_EQ(visibleRows(runCliOnTerminal({ path("wide.bmp") }, m_terminal, how).out).first().size(), 80);
    how.withVariable(QStringLiteral("COLUMNS"), QStringLiteral("50"));
    EXPECT_EQ(visibleRows(runCliOnTerminal({ path("wide.bmp") }, m_terminal, how).out).first().size(), 50);
    // The terminal's own size wins over COLUMNS.
    ASSERT_TRUE(m_terminal.setSize(120, 40));
    EXPECT_EQ(visibleRows(runCliOnTerminal({ path("wide.bmp") }, m_terminal, how).out).first().size(), 120);
}

TEST_F(CliTerminal, SizeOptionsAreKept)
{
    ASSERT_TRUE(m_terminal.setSize(200, 40));
    const CliResult r = runCliOnTerminal({ "--width", "8", path("wide.bmp") }, m_terminal, environment("xterm"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(visibleRows(r.out), QStringList(4, QStringLiteral("XXXXXXXXXXXXXXXX")));
}

TEST_F(CliTerminal, ColoursFollowTheEnvironment)
{
    ASSERT_TRUE(m_terminal.setSize(80, 24));
    struct Case
    {
        CliRunOptions how;
        const char *sequence; // a sequence the text must have
        QStringList absent; // sequence starts it must not have
    };
    const Case cases[] = {
        { environment("xterm-256color", "24bit"), "\x1b[38;2;", { "\x1b[38;5;" } },
        { environment("xterm-256color"), "\x1b[38;5;", { "\x1b[38;2;" } },
        { environment("xterm"), "\x1b[34m", { "\x1b[38;" } },
    };
    for (const Case &c : cases) {
        const CliResult r = runCliOnTerminal({ path("wide.bmp") }, m_terminal, c.how);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(c.sequence)) << tessik::test::visible(r.out.left(200).toStdString());
        for (const QString &absent : c.absent)
            EXPECT_FALSE(r.out.contains(absent.toLatin1()));
        EXPECT_TRUE(r.out.endsWith("\x1b[0m\n"));
        EXPECT_EQ(visibleRows(r.out).size(), 20);
    }
    // No colours at all: not one escape character.
    for (CliRunOptions how :
         { environment("xterm-256color", "truecolor").withVariable(QStringLiteral("NO_COLOR"), QStringLiteral("1")),
           environment("dumb") }) {
        const CliResult r = runCliOnTerminal({ "--bold", path("wide.bmp") }, m_terminal, how);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains('\x1b'));
        EXPECT_EQ(r.out, QByteArray(20, 'x').replace('x', QByteArray(80, 'X') + '\n'));
    }
    // --colors wins over the environment.
    CliRunOptions noColor = environment("xterm");
    noColor.withVariable(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    const CliResult full = runCliOnTerminal({ "--colors", "full", path("wide.bmp") }, m_terminal, noColor);
    EXPECT_TRUE(full.out.startsWith("\x1b[38;2;0;0;200m"));
}

TEST_F(CliTerminal, WithoutATerminalOrAnOutputItIsStillAUsageError)
{
    for (const QStringList &args :
         { QStringList { path("wide.bmp") }, QStringList { "-f", "ansi", path("wide.bmp") } }) {
        const CliResult r = runCli(args, environment("xterm-256color", "truecolor"));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("no output file given")) << r.err.toStdString();
    }
    // On a terminal, --format html asks for the web page, which needs -o.
    const CliResult html = runCliOnTerminal({ "--format", "html", path("wide.bmp") }, m_terminal);
    EXPECT_EQ(html.exitCode, 2);
    EXPECT_TRUE(html.out.isEmpty());
    // -o - on a terminal is still the web page.
    const CliResult page = runCliOnTerminal({ "-o", "-", path("wide.bmp") }, m_terminal);
    EXPECT_EQ(page.exitCode, 0);
    EXPECT_TRUE(page.out.startsWith("<html>"));
}

TEST_F(CliTerminal, TerminalTextFileByteForByte)
{
    // Red, red / blue, black: the black is the background, blank as on the page.
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(0, 0, 0));
    ASSERT_TRUE(image.save(path("small.png")));
    writeFileContents(path("small.ans"), "the old text");
    const CliResult r = runCli({ "-f", "ansi", "--colors", "full", "--title", "ignored", "--link", "http://x/",
                                 "--center", "--tag", "code", "-o", path("small.ans"), path("small.png") });
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(fileContents(path("small.ans")),
              QByteArray("\x1b[38;2;255;0;0mXXXX\x1b[0m\n"
                         "\x1b[38;2;0;0;255mXX\x1b[38;2;0;0;0m  \x1b[0m\n"));
    EXPECT_TRUE(r.err.contains("wrote")) << r.err.toStdString();
    EXPECT_TRUE(tessik::test::temporaryPages(m_dir.path()).isEmpty());
    // The same bytes on standard output, in 16 colours with the styles.
    const CliResult basic
        = runCli({ "-f", "ansi", "--colors", "16", "--bold", "--strike", "-o", "-", path("small.png") });
    EXPECT_EQ(basic.out, QByteArray("\x1b[1;9m\x1b[91mXXXX\x1b[0m\n\x1b[1;9m\x1b[34mXX\x1b[30m  \x1b[0m\n"));
}

TEST_F(CliTerminal, ToleranceMergesTheSequences)
{
    // Four greys one step apart: one sequence each without a tolerance, one in the run's mean
    // at 4, in 24-bit colour and, from the environment, in 256 colours.
    QImage greys(4, 1, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x)
        greys.setPixel(x, 0, qRgb(100 + x, 100 + x, 100 + x));
    ASSERT_TRUE(greys.save(path("greys.png")));
    const CliResult exact
        = runCli({ "-f", "ansi", "--colors", "full", "--tolerance", "0", "-o", "-", path("greys.png") });
    EXPECT_EQ(exact.out,
              QByteArray("\x1b[38;2;100;100;100mXX\x1b[38;2;101;101;101mXX\x1b[38;2;102;102;102mXX"
                         "\x1b[38;2;103;103;103mXX\x1b[0m\n"));
    const CliResult merged
        = runCli({ "-f", "ansi", "--colors", "full", "--tolerance", "4", "-o", "-", path("greys.png") });
    EXPECT_EQ(merged.exitCode, 0) << merged.err.toStdString();
    EXPECT_EQ(merged.out, QByteArray("\x1b[38;2;102;102;102mXXXXXXXX\x1b[0m\n"));
    // Reds on both sides of the middle between two palette colours: merged before the palette
    // colour is chosen, so one sequence.
    QImage reds(4, 1, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x)
        reds.setPixel(x, 0, qRgb(x % 2 == 0 ? 114 : 116, 0, 0));
    ASSERT_TRUE(reds.save(path("reds.png")));
    const CliResult palette
        = runCli({ "-f", "ansi", "--tolerance", "3", "-o", "-", path("reds.png") }, environment("xterm-256color"));
    EXPECT_EQ(palette.out, QByteArray("\x1b[38;5;52mXXXXXXXX\x1b[0m\n"));
    // NO_COLOR: no sequence, and the near-black pixel merged into the background is blank.
    QImage dark(2, 1, QImage::Format_RGB32);
    dark.setPixel(0, 0, qRgb(2, 2, 2));
    dark.setPixel(1, 0, qRgb(0, 0, 0));
    ASSERT_TRUE(dark.save(path("dark.png")));
    CliResult plain = runCli(
        { "-f", "ansi", "--tolerance", "4", "-o", "-", path("dark.png") },
        environment("xterm-256color", "truecolor").withVariable(QStringLiteral("NO_COLOR"), QStringLiteral("1")));
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.out, QByteArray("    \n"));
}

TEST_F(CliTerminal, AsciiPictureInTerminalText)
{
    // The characters of the text one per pixel, its line ends left out; HTML's entities are
    // the page's, the terminal gets the characters, and an escape character a blank.
    writeFileContents(path("art.txt"), "<a&b>\n\x1b[2J\xc3\xa9tc\n");
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(image.save(path("green.png")));
    ASSERT_TRUE(m_terminal.setSize(8, 24));
    const CliResult r = runCliOnTerminal({ "--ascii", path("art.txt"), "--fill", "X", path("green.png") }, m_terminal,
                                         environment("xterm-256color", "truecolor"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Eight cells across (one-character fill), 3 rows for a 4 x 3 picture in tall cells.
    EXPECT_EQ(visibleRows(r.out), (QStringList { "<a&b> [2", QString::fromUtf8("J\xc3\xa9tc"), "" }));
    EXPECT_TRUE(r.out.startsWith("\x1b[38;2;10;200;30m<a&b> [2\x1b[0m\n"));
}

TEST_F(CliTerminal, BatchWritesTerminalTextFiles)
{
    ASSERT_TRUE(QDir().mkpath(path("out")));
    QImage red(3, 3, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(path("red.png")));
    const CliResult r = runCli(
        { "-q", "-f", "ansi", "--colors", "256", "--output-dir", path("out"), path("wide.bmp"), path("red.png") });
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList { "red.ans", "wide.ans" }));
    EXPECT_EQ(fileContents(path("out/red.ans")), QByteArray("\x1b[38;5;196mXXXXXX\x1b[0m\n").repeated(3));
    const QByteArray wide = fileContents(path("out/wide.ans"));
    EXPECT_EQ(visibleRows(wide), QStringList(32, QString(128, QLatin1Char('X'))));
    EXPECT_FALSE(wide.contains("38;2;"));
}

// Ctrl+C while the picture is shown: the terminal gets a reset after the text cut short (which
// may end inside an escape sequence or in a colour), and the message says it is incomplete.
// The terminal's output is held, so the run is sure to be writing when the signal comes; the
// text (500 x 500 cells, some megabytes) is more than the one write of a megabyte under way
// then, which is let through whole before the reset.
TEST_F(CliTerminal, StoppedPictureLeavesTheTerminalReset)
{
    tessik::test::writeNoisePicture(path("noise.bmp"), 200, 200, 5);
    ASSERT_TRUE(m_terminal.setSize(1000, 50));
    ASSERT_TRUE(m_terminal.holdOutput());
    QProcess process;
    process.setStandardOutputFile(m_terminal.slaveName());
    process.setProcessEnvironment(tessik::test::cliEnvironment(environment("xterm-256color", "truecolor")));
    process.start(tessik::test::cliProgram(), { path("noise.bmp") });
    ASSERT_TRUE(process.waitForStarted());
    // Long enough for the picture to be read and the first bytes written into the held output.
    QThread::msleep(700);
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    ASSERT_TRUE(m_terminal.releaseOutput());
    QByteArray shown;
    QElapsedTimer timer;
    timer.start();
    while (!process.waitForFinished(20) && timer.elapsed() < 30000)
        shown += m_terminal.output();
    shown += m_terminal.outputUntilQuiet();
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(process.readAllStandardError().contains("stopped; the page on standard output is incomplete"));
    EXPECT_GT(shown.size(), 100) << "nothing was shown before the signal";
    EXPECT_LT(shown.count('\n'), 500) << "the picture was shown whole";
    EXPECT_TRUE(shown.endsWith("\x1b[0m\n")) << tessik::test::visible(shown.right(60).toStdString());
}

} // namespace
