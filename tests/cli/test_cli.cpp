// SPDX-License-Identifier: MIT
// tessik-cli end to end: the built program run on real files.

#include "clitesting.h"
#include "generationrun.h"
#include "madepictures.h"
#include "testsupport.h"
#include "workingpicture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using tessik::test::CliResult;
using tessik::test::CliRunOptions;
using tessik::test::fileContents;
using tessik::test::madePicture;
using tessik::test::runCli;
using tessik::test::writeFileContents;

namespace {

class Cli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Red, red / blue, red: the picture whose page is known byte for byte.
        QImage image(2, 2, QImage::Format_RGB32);
        image.setPixel(0, 0, qRgb(255, 0, 0));
        image.setPixel(1, 0, qRgb(255, 0, 0));
        image.setPixel(0, 1, qRgb(0, 0, 255));
        image.setPixel(1, 1, qRgb(255, 0, 0));
        ASSERT_TRUE(image.save(path("picture.png")));
        ASSERT_TRUE(image.save(path("picture.bmp")));
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
};

const QByteArray SmallPage = "<html><head><meta charset=\"utf-8\"><title>Untitled</title>"
                             "<style>pre font{line-height:2ch}</style></head>"
                             "<body bgcolor=\"#000000\">"
                             "<basefont size=\"1\"><pre><tt><font size=\"1\"><font color=\"#FF0000\">XXXX\r\n"
                             "</font><font color=\"#0000FF\">XX</font><font color=\"#FF0000\">XX\r\n"
                             "</font></font></tt></pre></body></html>\r\n";

TEST_F(Cli, WritesThePageByteForByte)
{
    for (const char *picture : { "picture.png", "picture.bmp" }) {
        const CliResult r = runCli({ "-q", "-o", path("page.htm"), path(picture) });
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_PAGE_EQ(SmallPage.toStdString(), fileContents(path("page.htm")).toStdString());
        EXPECT_TRUE(r.err.isEmpty()) << "--quiet prints nothing: " << r.err.toStdString();
    }
}

TEST_F(Cli, StandardOutputGetsTheSameBytes)
{
    const CliResult r = runCli({ "-o", "-", path("picture.png") });
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, SmallPage);
}

TEST_F(Cli, OptionsShapeThePage)
{
    writeFileContents(path("art.txt"), "<>\nAB\n");
    const CliResult r = runCli({ "-q",
                                 "-s",
                                 "50",
                                 "--title",
                                 "Our <logo>",
                                 "--bg-color",
                                 "ff0000",
                                 "--tag",
                                 "kbd",
                                 "--fill",
                                 "#",
                                 "--bold",
                                 "--center",
                                 "--link",
                                 "http://example.org/",
                                 "--after",
                                 "<hr>",
                                 "-o",
                                 path("page.htm"),
                                 path("picture.png") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 50% of 2 x 2 is one pixel: the bottom right one, red, which is the background.
    EXPECT_PAGE_EQ("<html><head><meta charset=\"utf-8\"><title>Our <logo></title>"
                   "<style>pre font{line-height:2ch}</style></head>"
                   "<body bgcolor=\"#FF0000\"><center>"
                   "<a href=\"http://example.org/\"><basefont size=\"1\"><pre><kbd><font size=\"1\"><b>"
                   "<font color=\"#FF0000\"> \r\n"
                   "</b></font></font></kbd></pre></a></center><hr></body></html>\r\n",
                   fileContents(path("page.htm")).toStdString());

    const CliResult ascii = runCli({ "-q", "--ascii", path("art.txt"), "--fill", "X", "-o", "-", path("picture.png") });
    ASSERT_EQ(ascii.exitCode, 0) << ascii.err.toStdString();
    EXPECT_TRUE(ascii.out.contains("<font color=\"#FF0000\">&lt;&gt;\r\n</font><font color=\"#0000FF\">A"
                                   "</font><font color=\"#FF0000\">B\r\n"))
        << ascii.out.toStdString();
}

TEST_F(Cli, HelpAndVersion)
{
    const CliResult help = runCli({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: tessik-cli [options] -o FILE PICTURE\n"));
    EXPECT_TRUE(help.err.isEmpty());
    for (const char *option : { "--version", "-V" }) {
        const CliResult version = runCli({ option });
        EXPECT_EQ(version.exitCode, 0) << option;
        EXPECT_EQ(version.out, QByteArray("tessik-cli " TESSIK_VERSION "\n")) << option;
    }
}

// The spellings of getopt_long's neighbours, each giving the page of "-q -o FILE PICTURE".
struct SpellingCase
{
    const char *name;
    QStringList (*args)(const QString &page, const QString &picture);
};

class CliSpelling : public Cli, public ::testing::WithParamInterface<SpellingCase>
{
};

TEST_P(CliSpelling, WritesTheSamePageQuietly)
{
    const CliResult r = runCli(GetParam().args(path("page.htm"), path("picture.png")));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << "not quiet: " << r.err.toStdString();
    EXPECT_PAGE_EQ(SmallPage.toStdString(), fileContents(path("page.htm")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliSpelling,
    ::testing::Values(SpellingCase { "CombinedWithValueAfter",
                                     [](const QString &page, const QString &picture) {
                                         return QStringList { "-qo", page, picture };
                                     } },
                      SpellingCase { "CombinedWithValueJoined",
                                     [](const QString &page, const QString &picture) {
                                         return QStringList { "-qs100", "-o" + page, picture };
                                     } },
                      SpellingCase { "LongWithEquals",
                                     [](const QString &page, const QString &picture) {
                                         return QStringList { "--quiet", "--output=" + page, "--scale=0", picture };
                                     } },
                      SpellingCase { "PictureFirstAndShortenedLong",
                                     [](const QString &page, const QString &picture) {
                                         return QStringList { picture, "--qui", "--output", page };
                                     } },
                      SpellingCase { "DashDashEndsOptions",
                                     [](const QString &page, const QString &picture) {
                                         return QStringList { "-q", "-o", page, "--", picture };
                                     } }),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Cli, DashDashLetsAPictureStartWithADash)
{
    ASSERT_TRUE(QFile::copy(path("picture.png"), path("-q.png")));
    const CliResult r = runCli({ "-o", "-", "--", "-q.png" }, CliRunOptions().inFolder(m_dir.path()));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, SmallPage);
}

class CliStandardInput : public Cli, public ::testing::WithParamInterface<const char *>
{
};

// Every kind of picture, told by its content: the page is the one its file gives.
TEST_P(CliStandardInput, PictureNamedDashGivesThePageOfTheFile)
{
    const QString picture = QString::fromUtf8(GetParam()).startsWith(QLatin1String("picture."))
        ? path(QString::fromUtf8(GetParam()))
        : madePicture(QString::fromUtf8(GetParam()));
    const CliResult fromFile = runCli({ "-q", "-o", "-", picture });
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
    const CliResult fromInput = runCli({ "-q", "-o", "-", "-" }, CliRunOptions().standardInput(picture));
    EXPECT_EQ(fromInput.exitCode, 0) << fromInput.err.toStdString();
    EXPECT_TRUE(fromInput.err.isEmpty()) << fromInput.err.toStdString();
    EXPECT_PAGE_EQ(fromFile.out.toStdString(), fromInput.out.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CliStandardInput,
                         ::testing::Values("picture.png", "picture.bmp", "text.wmf", "icon.ico", "small-rle.bmp"));

TEST_F(Cli, StandardInputThatIsNoPictureIsNamedInTheMessage)
{
    writeFileContents(path("page.htm"), "old page");
    writeFileContents(path("empty"), "");
    const CliResult empty = runCli({ "-o", path("page.htm"), "-" }, CliRunOptions().standardInput(path("empty")));
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, QByteArray("tessik-cli: Cannot read \"standard input\": the file is empty.\n"));
    writeFileContents(path("text"), "hello");
    const CliResult text = runCli({ "-o", path("page.htm"), "-" }, CliRunOptions().standardInput(path("text")));
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_TRUE(text.err.startsWith("tessik-cli: Cannot read \"standard input\": it is not a picture"))
        << text.err.toStdString();
    EXPECT_EQ(fileContents(path("page.htm")), QByteArray("old page"));
}

// The page's size in cells from --width and --height, on a 40 x 30 picture.
struct CellCase
{
    const char *name;
    QStringList args;
    int width;
    int height;
};

class CliCells : public Cli, public ::testing::WithParamInterface<CellCase>
{
};

TEST_P(CliCells, GiveThePageThatManyCells)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(path("wide.png")));
    const CliResult r
        = runCli(QStringList { "--fill", "X", "-o", path("page.htm") } << GetParam().args << path("wide.png"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith(
        QStringLiteral("(%1 x %2 character cells)\n").arg(GetParam().width).arg(GetParam().height).toUtf8()))
        << r.err.toStdString();
    // One white font run per row: width X's, then the line end; the last row carries the tail.
    const QByteArray page = fileContents(path("page.htm"));
    const QByteArray row = QByteArray(GetParam().width, 'X') + "\r\n";
    EXPECT_EQ(page.count(row), GetParam().height) << page.left(400).toStdString();
    EXPECT_EQ(page.count("\r\n"), GetParam().height + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, CliCells,
                         ::testing::Values(CellCase { "WidthDoubles", { "--width", "80" }, 80, 60 },
                                           CellCase { "HeightHalves", { "--height=15" }, 20, 15 },
                                           CellCase { "WidthRoundsDown", { "--width", "3" }, 3, 2 }, // 2.25
                                           CellCase { "WidthRoundsUp", { "--width", "6" }, 6, 5 }, // 4.5
                                           CellCase { "AtLeastOneRow", { "--width", "1" }, 1, 1 }, // 0.75
                                           CellCase { "HeightAtLeastOneColumn", { "--height", "1" }, 1, 1 }, // 1.33
                                           CellCase { "BothExactly", { "--width", "7", "--height", "50" }, 7, 50 }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(Cli, MetafileIsDrawnAtTheCellSizeAsAtTheSameScale)
{
    // The page of -s 50, drawn from the records, and the page of --width and --height at the
    // size it has, also drawn from the records, are the same page. (A text metafile's own size
    // is measured with the installed fonts, so the size is read off the first page.)
    const QString metafile = tessik::test::madeTextMetafile();
    const CliResult scaled = runCli({ "-q", "-s", "50", "-o", "-", metafile });
    ASSERT_EQ(scaled.exitCode, 0) << scaled.err.toStdString();
    // Every row ends with a line break, and so does the page's head.
    const int height = int(scaled.out.count("\r\n")) - 1;
    const QList<QByteArray> rows = scaled.out.split('\n');
    ASSERT_GT(height, 100);
    // A middle row holds only colour runs: two fill characters a cell once the tags are gone.
    QString row = QString::fromLatin1(rows[rows.size() / 2]);
    row.remove(QRegularExpression(QStringLiteral("<[^>]*>"))).remove(QLatin1Char('\r'));
    ASSERT_EQ(row.size() % 2, 0) << row.toStdString();
    const int width = int(row.size() / 2);
    ASSERT_GT(width, 100);
    const CliResult sized
        = runCli({ "-q", "--width", QString::number(width), "--height", QString::number(height), "-o", "-", metafile });
    ASSERT_EQ(sized.exitCode, 0) << sized.err.toStdString();
    EXPECT_PAGE_EQ(scaled.out.toStdString(), sized.out.toStdString());
}

TEST_F(Cli, CellsBeyondTheLimitAreRefusedAsTheScaleIs)
{
    writeFileContents(path("page.htm"), "old page");
    const CliResult r
        = runCli({ "--width", "20000", "--height", "20000", "-o", path("page.htm"), path("picture.png") });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("20,000 x 20,000 pixels, more than the 268,435,456")) << r.err.toStdString();
    EXPECT_EQ(fileContents(path("page.htm")), QByteArray("old page"));
    const CliResult withScale = runCli({ "--width", "20", "-s", "50", "-o", path("page.htm"), path("picture.png") });
    EXPECT_EQ(withScale.exitCode, 2);
    EXPECT_TRUE(withScale.err.contains("cannot be used with --scale")) << withScale.err.toStdString();
}

TEST_F(Cli, UsageErrorsExitTwoWithAHintAndWriteNothing)
{
    const CliResult r = runCli({ "--small", "--large", "-o", path("page.htm"), path("picture.png") });
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("--small and --large"));
    EXPECT_TRUE(r.err.contains("Try 'tessik-cli --help'"));
    EXPECT_FALSE(QFile::exists(path("page.htm")));
    EXPECT_EQ(runCli({}).exitCode, 2);
}

TEST_F(Cli, ToleranceMergesNearColoursAndRefusesValuesOutOfRange)
{
    // Two greys one step apart (CIELAB distance 0.4): one colour at tolerance 2, two at 0.
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(100, 100, 100));
    image.setPixel(1, 0, qRgb(101, 101, 101));
    ASSERT_TRUE(image.save(path("greys.png")));
    const CliResult exact = runCli({ "-q", "--tolerance", "0", "-o", "-", path("greys.png") });
    ASSERT_EQ(exact.exitCode, 0) << exact.err.toStdString();
    EXPECT_EQ(exact.out, runCli({ "-q", "-o", "-", path("greys.png") }).out);
    EXPECT_TRUE(exact.out.contains("<font color=\"#646464\">XX</font><font color=\"#656565\">XX\r\n"))
        << exact.out.toStdString();
    const CliResult merged = runCli({ "-q", "--tolerance=2", "-o", "-", path("greys.png") });
    ASSERT_EQ(merged.exitCode, 0) << merged.err.toStdString();
    // The mean of 100 and 101 (101), and then the short code #666 (102), within 2 of both.
    EXPECT_TRUE(merged.out.contains("<font color=\"#666\">XXXX\r\n")) << merged.out.toStdString();

    writeFileContents(path("page.htm"), "old page");
    for (const char *value : { "33", "-1", "x" }) {
        const CliResult r = runCli({ "--tolerance", value, "-o", path("page.htm"), path("greys.png") });
        EXPECT_EQ(r.exitCode, 2) << value;
        EXPECT_TRUE(r.err.contains("the colour tolerance must be a whole number from 0 to 32")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Try 'tessik-cli --help'")) << r.err.toStdString();
        EXPECT_EQ(fileContents(path("page.htm")), QByteArray("old page")) << value;
    }
}

struct FailureCase
{
    const char *name;
    QStringList (*args)(const QString &dir);
    const char *message;
    const char *reason = ""; // also in the message, where the case has a reason worth checking
};

class CliFailure : public Cli, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(CliFailure, ExitsOneNamingTheFileAndKeepsTheOldPage)
{
    writeFileContents(path("page.htm"), "old page");
    const CliResult r = runCli(GetParam().args(m_dir.path()));
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(GetParam().reason)) << r.err.toStdString();
    EXPECT_EQ(fileContents(path("page.htm")), QByteArray("old page"));
    EXPECT_EQ(files().filter("page.htm"), QStringList { "page.htm" }) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliFailure,
    ::testing::Values(
        FailureCase { "MissingPicture",
                      [](const QString &d) {
                          return QStringList { "-o", d + "/page.htm", d + "/none.bmp" };
                      },
                      "none.bmp" },
        FailureCase { "PictureIsText",
                      [](const QString &d) {
                          return QStringList { "-o", d + "/page.htm", d + "/page.htm" };
                      },
                      "page.htm" },
        FailureCase { "ScaleToNothing",
                      [](const QString &d) {
                          return QStringList { "-s", "1", "-o", d + "/page.htm", d + "/picture.png" };
                      },
                      "nothing to write" },
        FailureCase { "ScaleTooLarge",
                      [](const QString &d) {
                          QImage big(2000, 2000, QImage::Format_RGB32);
                          big.fill(Qt::green);
                          big.save(d + "/big.png");
                          return QStringList { "-s", "999", "-o", d + "/page.htm", d + "/big.png" };
                      },
                      "268,435,456" },
        FailureCase { "MissingAscii",
                      [](const QString &d) {
                          return QStringList { "--ascii", d + "/art.txt", "-o", d + "/page.htm", d + "/picture.png" };
                      },
                      "art.txt" },
        FailureCase { "UnwritableFolder",
                      [](const QString &d) {
                          return QStringList { "-o", "/proc/tessik.htm", d + "/picture.png" };
                      },
                      "/proc/tessik.htm", "the folder /proc does not take new files" },
        FailureCase { "OutputIsAFolder",
                      [](const QString &d) {
                          return QStringList { "-o", d, d + "/picture.png" };
                      },
                      "folder", "it is a folder, not a file" },
        FailureCase { "MissingFolder",
                      [](const QString &d) {
                          return QStringList { "-o", d + "/gone/page.htm", d + "/picture.png" };
                      },
                      "gone/page.htm", "does not exist" },
        // The user protected the page; the folder would let it be replaced.
        FailureCase { "ReadOnlyPage",
                      [](const QString &d) {
                          QFile::setPermissions(d + "/page.htm", QFileDevice::ReadOwner | QFileDevice::ReadGroup);
                          return QStringList { "-o", d + "/page.htm", d + "/picture.png" };
                      },
                      "page.htm\": the file is read-only." }),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Cli, FullDiskOnStandardOutputIsAnError)
{
    // A device node of the test's own with the full device's numbers: every write to it fails
    // as on a full disk.
    if (!tessik::test::makeFullDeviceAt(path("full")))
        GTEST_SKIP() << "device nodes cannot be made here (" << std::strerror(errno) << ")";
    const CliResult r = runCli({ "-o", "-", path("picture.png") }, CliRunOptions().standardOutput(path("full")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QByteArray("tessik-cli: Cannot write \"standard output\": the disk is full.\n"));
}

TEST_F(Cli, PictureFromAPipeGivesTheSamePage)
{
    const QByteArray pipe = QFile::encodeName(path("pipe.bmp"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    QProcess process;
    process.start(tessik::test::cliProgram(), { "-o", "-", path("pipe.bmp") });
    // The pipe opens for writing once the program has opened it to read; the small picture
    // then fits into the pipe at once.
    int writer = -1;
    for (int attempt = 0; attempt < 30000 && writer < 0; ++attempt) {
        writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0)
            QThread::msleep(1);
    }
    ASSERT_GE(writer, 0) << "the program never opened the picture";
    const QByteArray picture = fileContents(path("picture.bmp"));
    EXPECT_EQ(::write(writer, picture.constData(), static_cast<size_t>(picture.size())), picture.size());
    ::close(writer);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.readAllStandardOutput(), SmallPage);
}

TEST_F(Cli, BitmapBecomesOneLinePerRow)
{
    const CliResult r = runCli({ "-o", "-", tessik::test::madeRunLengthBitmap() });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 127 x 64 pixels: the head line with row 0, 63 more rows, the tail line.
    EXPECT_EQ(r.out.count("\r\n"), 65);
    EXPECT_TRUE(r.out.endsWith("</font></tt></pre></body></html>\r\n"));
}

TEST_F(Cli, MetafileTextIsDrawnQuietlyWithoutADisplay)
{
    // The page the library writes for the metafile when fonts are at hand (this program has a
    // GUI application); the command-line tool must draw the same text, with no display and
    // no runtime folder, and say nothing with --quiet.
    const QString metafile = tessik::test::madeTextMetafile();
    tessik::inputs::WorkingPicture picture;
    ASSERT_TRUE(picture.load(metafile).ok());
    const tessik::inputs::CanvasResult canvas = picture.canvas();
    ASSERT_TRUE(canvas.ok());
    tessik::StringSink expected;
    ASSERT_EQ(tessik::generatePage(canvas.value().canvas.view(), tessik::PageOptions {}, {}, expected),
              tessik::RunResult::Written);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("XDG_RUNTIME_DIR");
    process.setProcessEnvironment(environment);
    process.start(tessik::test::binDir() + "/tessik-cli", { "-q", "-o", path("text.htm"), metafile });
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardError(), QByteArray());
    EXPECT_PAGE_EQ(expected.text, fileContents(path("text.htm")).toStdString());
}

} // namespace
