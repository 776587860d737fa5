// SPDX-License-Identifier: MIT
// tessik-cli --output-dir: one page per picture, written at once on several cores, each whole
// or not at all, with one progress bar for the batch and one line per failed picture.

#include "clitesting.h"
#include "generationrun.h"
#include "madepictures.h"
#include "pseudoterminal.h"
#include "testsupport.h"
#include "workingpicture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using tessik::test::cliProgram;
using tessik::test::CliResult;
using tessik::test::fileContents;
using tessik::test::runCli;
using tessik::test::temporaryPages;
using tessik::test::Terminal;
using tessik::test::writeFileContents;
using tessik::test::writeNoisePicture;

namespace {

class CliBatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("out"));
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList pages() const { return QDir(path("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir m_dir;
};

// The page the library writes for `picture` with a title and at 50%, as a single run would.
std::string expectedPage(const QString &picture)
{
    tessik::inputs::WorkingPicture working;
    EXPECT_TRUE(working.load(picture).ok());
    working.setScaleText(u"50");
    const tessik::inputs::CanvasResult canvas = working.canvas();
    EXPECT_TRUE(canvas.ok()) << canvas.errorMessage().toStdString();
    tessik::PageOptions options;
    options.title = "Batch";
    tessik::StringSink page;
    EXPECT_EQ(tessik::generatePage(canvas.value().canvas.view(), options, {}, page), tessik::RunResult::Written);
    return page.text;
}

TEST_F(CliBatch, WritesOnePagePerPictureNamedAfterIt)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    writeNoisePicture(path("first.bmp"), 30, 20, 1);
    writeNoisePicture(path("sub/second.photo.bmp"), 17, 41, 2);
    const QString metafile = tessik::test::madeTextMetafile();
    const CliResult r = runCli({ "-s", "50", "--title=Batch", "--output-dir", path("out"), path("first.bmp"),
                                 path("sub/second.photo.bmp"), metafile });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QStringLiteral("tessik-cli: wrote 3 pages into \"%1\"\n").arg(path("out")).toLocal8Bit());
    EXPECT_EQ(pages(), (QStringList { "first.htm", "second.photo.htm", "text.htm" }));
    EXPECT_PAGE_EQ(expectedPage(path("first.bmp")), fileContents(path("out/first.htm")).toStdString());
    EXPECT_PAGE_EQ(expectedPage(path("sub/second.photo.bmp")),
                   fileContents(path("out/second.photo.htm")).toStdString());
    EXPECT_PAGE_EQ(expectedPage(metafile), fileContents(path("out/text.htm")).toStdString());
}

TEST_F(CliBatch, ManyPicturesAtOnceEachGetTheirOwnPage)
{
    // More pictures than most machines have cores, each large enough to be encoded in bands.
    QStringList args { "-q", "-s50", "--title", "Batch", "--output-dir", path("out") };
    QStringList expected;
    for (int i = 0; i < 24; ++i) {
        const QString name = QStringLiteral("noise%1").arg(i, 2, 10, QLatin1Char('0'));
        writeNoisePicture(path(name + ".bmp"), 1100 + i, 500, static_cast<quint32>(i + 10));
        args << path(name + ".bmp");
        expected << name + ".htm";
    }
    const CliResult r = runCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    ASSERT_EQ(pages(), expected) << "a temporary file was left, or a page is missing";
    for (const QString &page : expected) {
        const QString picture = path(QString(page).replace(".htm", ".bmp"));
        EXPECT_EQ(fileContents(path("out/" + page)).toStdString(), expectedPage(picture)) << page.toStdString();
    }
}

TEST_F(CliBatch, FailedPicturesAreReportedOneLineEachAndTheOthersWritten)
{
    writeNoisePicture(path("good.bmp"), 10, 10, 3);
    writeFileContents(path("text.bmp"), "not a picture");
    writeFileContents(path("out/missing.htm"), "old page");
    const CliResult r
        = runCli({ "--output-dir", path("out"), path("missing.bmp"), path("good.bmp"), path("text.bmp") });
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = QString::fromLocal8Bit(r.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.err.toStdString();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("tessik-cli: Cannot read \"%1\": the file does not exist.").arg(path("missing.bmp"))))
        << r.err.toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("tessik-cli: Cannot read \"%1\": ").arg(path("text.bmp"))).size(), 1)
        << r.err.toStdString();
    EXPECT_EQ(lines.last(),
              QStringLiteral("tessik-cli: wrote 1 of 3 pages into \"%1\"; 2 could not be written").arg(path("out")));
    EXPECT_EQ(pages(), (QStringList { "good.htm", "missing.htm" }));
    EXPECT_EQ(fileContents(path("out/missing.htm")), QByteArray("old page"));
    EXPECT_FALSE(fileContents(path("out/good.htm")).isEmpty());
}

TEST_F(CliBatch, AFolderThatIsNotThereIsReportedOnce)
{
    writeNoisePicture(path("good.bmp"), 10, 10, 3);
    const CliResult missing = runCli({ "--output-dir", path("none"), path("good.bmp") });
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              QStringLiteral("tessik-cli: Cannot write into \"%1\": the folder does not exist.\n")
                  .arg(path("none"))
                  .toLocal8Bit());
    const CliResult file = runCli({ "--output-dir", path("good.bmp"), path("good.bmp") });
    EXPECT_EQ(file.exitCode, 1);
    EXPECT_TRUE(file.err.contains("it is not a folder")) << file.err.toStdString();
}

struct BatchUsageCase
{
    const char *name;
    QStringList (*args)(const QString &dir);
    const char *message;
};

class CliBatchUsage : public CliBatch, public ::testing::WithParamInterface<BatchUsageCase>
{
};

TEST_P(CliBatchUsage, ExitsTwoAndWritesNothing)
{
    writeNoisePicture(path("a.bmp"), 4, 4, 1);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("other"));
    writeNoisePicture(path("other/a.bmp"), 4, 4, 2);
    writeNoisePicture(path("b.bmp"), 4, 4, 3);
    const CliResult r = runCli(GetParam().args(m_dir.path()));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Try 'tessik-cli --help'")) << r.err.toStdString();
    EXPECT_EQ(pages(), QStringList {});
    EXPECT_FALSE(QFile::exists(m_dir.filePath("page.htm")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliBatchUsage,
    ::testing::Values(
        BatchUsageCase {
            "TwoPicturesOneName",
            [](const QString &d) {
                return QStringList { "--output-dir", d + "/out", d + "/b.bmp", d + "/a.bmp", d + "/other/a.bmp" };
            },
            "two pictures would both be written to \"a.htm\"" },
        BatchUsageCase { "SeveralPicturesWithoutTheFolder",
                         [](const QString &d) {
                             return QStringList { "-o", d + "/page.htm", d + "/a.bmp", d + "/b.bmp" };
                         },
                         "only one picture file can be given, not 2" },
        BatchUsageCase { "StandardInputInTheBatch",
                         [](const QString &d) {
                             return QStringList { "--output-dir", d + "/out", d + "/a.bmp", "-" };
                         },
                         "standard input" },
        BatchUsageCase { "OutputAndFolder",
                         [](const QString &d) {
                             return QStringList { "--output-dir", d + "/out", "-o", d + "/page.htm", d + "/a.bmp" };
                         },
                         "-o and --output-dir" }),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CliBatch, OneProgressBarForTheWholeBatch)
{
    Terminal terminal;
    ASSERT_TRUE(terminal.open());
    QStringList args { "--output-dir", path("out") };
    for (int i = 0; i < 6; ++i) {
        writeNoisePicture(path(QStringLiteral("p%1.bmp").arg(i)), 300, 200, static_cast<quint32>(i));
        args << path(QStringLiteral("p%1.bmp").arg(i));
    }
    writeFileContents(path("bad.bmp"), "not a picture");
    args << path("bad.bmp");
    QProcess process;
    process.setStandardErrorFile(terminal.slaveName());
    process.start(cliProgram(), args);
    // The terminal is read meanwhile, so the program never waits for room on it.
    QByteArray output;
    for (int attempt = 0; attempt < 6000 && !process.waitForFinished(10); ++attempt)
        output += terminal.output();
    ASSERT_EQ(process.state(), QProcess::NotRunning);
    output += terminal.output();
    EXPECT_EQ(process.exitCode(), 1);
    // The bar climbs and never falls back, whichever picture moves it; it reaches 100% once.
    static const QRegularExpression bar(QStringLiteral(R"(\r\[[#.]{40}\] +(\d+)%)"));
    std::vector<int> percents;
    for (const QRegularExpressionMatch &match : bar.globalMatch(QString::fromLatin1(output)))
        percents.push_back(match.captured(1).toInt());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << output.toStdString();
    EXPECT_GT(percents.size(), 1u) << output.toStdString();
    EXPECT_EQ(percents.empty() ? -1 : percents.back(), 100) << output.toStdString();
    EXPECT_EQ(output.count("100%"), 1) << output.toStdString();
    // The failure has a line of its own (a bar drawn before is taken off it first); so has the
    // summary.
    const qsizetype failure
        = output.indexOf(QStringLiteral("tessik-cli: Cannot read \"%1\": ").arg(path("bad.bmp")).toLocal8Bit());
    ASSERT_GE(failure, 0) << output.toStdString();
    EXPECT_TRUE(failure == 0 || output.left(failure).endsWith("\r\033[K") || output.left(failure).endsWith('\n'))
        << output.toStdString();
    EXPECT_TRUE(
        output.endsWith(QStringLiteral("\r\033[Ktessik-cli: wrote 6 of 7 pages into \"%1\"; 1 could not be written\r\n")
                            .arg(path("out"))
                            .toLocal8Bit()))
        << output.toStdString();
}

TEST_F(CliBatch, ASignalStopsTheBatchKeepingOnlyWholePages)
{
    // The second picture comes through a pipe, so the batch is still busy with it when the
    // first page is done and the signal comes.
    writeNoisePicture(path("first.bmp"), 20, 20, 1);
    writeNoisePicture(path("late.bmp"), 20, 20, 2);
    const QByteArray pipe = QFile::encodeName(path("pipe.bmp"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    writeFileContents(path("out/pipe.htm"), "old page");

    QProcess process;
    process.start(cliProgram(), { "-q", "--output-dir", path("out"), path("first.bmp"), path("pipe.bmp") });
    int writer = -1;
    for (int attempt = 0; attempt < 30000 && (writer < 0 || !QFile::exists(path("out/first.htm"))); ++attempt) {
        if (writer < 0)
            writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        QThread::msleep(1);
    }
    ASSERT_GE(writer, 0) << "the program never opened the pipe";
    ASSERT_TRUE(QFile::exists(path("out/first.htm"))) << "the first page was never written";
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    // The picture arrives after the signal: it is read, but its page is not begun.
    const QByteArray picture = fileContents(path("late.bmp"));
    EXPECT_EQ(::write(writer, picture.constData(), static_cast<size_t>(picture.size())), picture.size());
    ::close(writer);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + SIGTERM);
    EXPECT_EQ(process.readAllStandardError(),
              QStringLiteral("tessik-cli: stopped; wrote 1 of 2 pages into \"%1\", the others were not written\n")
                  .arg(path("out"))
                  .toLocal8Bit());
    EXPECT_EQ(fileContents(path("out/pipe.htm")), QByteArray("old page"));
    EXPECT_EQ(temporaryPages(path("out")), QStringList {});
}

// An SVG picture that takes many seconds to draw at 999%: hundreds of see-through ellipses,
// each covering the whole canvas.
QByteArray slowSvg(int ellipses)
{
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">)";
    for (int i = 0; i < ellipses; ++i)
        svg += QStringLiteral(R"(<ellipse cx="200" cy="200" rx="400" ry="300" fill-opacity="0.5" fill="#%1"/>)")
                   .arg((static_cast<unsigned>(i) * 2654435u) & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                   .toLatin1();
    return svg + "</svg>";
}

// A stop signal while a picture is still being drawn ends the batch within moments, not once
// the drawing is done: the page written stays, the one being drawn is not written (its old page
// stays), and nothing temporary is left.
TEST_F(CliBatch, ASignalWhileAPictureIsDrawnEndsTheBatchAtOnce)
{
    writeNoisePicture(path("first.bmp"), 8, 8, 3);
    writeFileContents(path("slow.svg"), slowSvg(1500));
    writeFileContents(path("out/slow.htm"), "old page");

    QProcess process;
    process.start(cliProgram(),
                  { "-q", "-s", "999", "--output-dir", path("out"), path("first.bmp"), path("slow.svg") });
    ASSERT_TRUE(process.waitForStarted());
    for (int attempt = 0; attempt < 30000 && !QFile::exists(path("out/first.htm")); ++attempt)
        QThread::msleep(1);
    ASSERT_TRUE(QFile::exists(path("out/first.htm"))) << "the first page was never written";
    ASSERT_EQ(process.state(), QProcess::Running) << "the slow picture was drawn already";
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    const bool ended = process.waitForFinished(5000);
    const qint64 took = sinceSignal.elapsed();
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still drawing 5 s after the signal";
    EXPECT_LT(took, 2500);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + SIGINT);
    EXPECT_EQ(process.readAllStandardError(),
              QStringLiteral("tessik-cli: stopped; wrote 1 of 2 pages into \"%1\", the others were not written\n")
                  .arg(path("out"))
                  .toLocal8Bit());
    EXPECT_EQ(fileContents(path("out/slow.htm")), QByteArray("old page"));
    EXPECT_EQ(temporaryPages(path("out")), QStringList {});
}

} // namespace
