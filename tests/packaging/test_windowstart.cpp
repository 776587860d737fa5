// SPDX-License-Identifier: MIT
// `tessik --help` and `tessik --version` answered without a display and without a window, a
// wrong option refused, and the manual page packaging/tessik.1 in step with the help.

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <set>
#include <string>

using tessik::test::optionsIn;

namespace {

struct WindowRun
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the built window program with no display of any kind: were the toolkit started, it
// would find no platform to show a window on and fail. With `display`, DISPLAY names it.
WindowRun runWindow(const QStringList &arguments, const QString &display = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
    process.start(tessik::test::binDir() + QStringLiteral("/tessik"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return WindowRun { process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                       QString::fromLocal8Bit(process.readAllStandardError()) };
}

constexpr const char *NoDisplay
    = "tessik: no display to open the window on; use tessik-cli for pages without a window\n";

struct StartCase
{
    const char *name;
    QStringList arguments;
    int status;
    const char *out; // the start of standard output
    const char *err; // a text standard error contains
};

class WindowStart : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(WindowStart, AnswersWithoutADisplay)
{
    const WindowRun run = runWindow(GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status) << run.err.toStdString();
    EXPECT_TRUE(*GetParam().out == 0 || run.out.startsWith(QLatin1String(GetParam().out))) << run.out.toStdString();
    if (*GetParam().err == '\0') {
        EXPECT_EQ(run.err, QString());
    } else {
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().err))) << run.err.toStdString();
    }
    if (GetParam().status != 0) {
        EXPECT_EQ(run.out, QString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowStart,
    ::testing::Values(
        StartCase { "Help", { "--help" }, 0, "Usage: tessik [PICTURE]\n", "" },
        StartCase { "ShortHelp", { "-h" }, 0, "Usage: tessik [PICTURE]\n", "" },
        StartCase { "Version", { "--version" }, 0, "tessik " TESSIK_VERSION "\n", "" },
        StartCase { "ShortVersion", { "-V" }, 0, "tessik " TESSIK_VERSION "\n", "" },
        StartCase { "HelpAfterAPictureAndAToolkitOption",
                    { "a.bmp", "-platform", "offscreen", "--help" },
                    0,
                    "Usage: tessik [PICTURE]\n",
                    "" },
        StartCase { "UnknownOption",
                    { "--bogus" },
                    2,
                    "",
                    "tessik: unknown option \"--bogus\": the window takes a picture file to open, --help and "
                    "--version\nTry 'tessik --help' for more information.\n" },
        StartCase { "UnknownShortOptionAfterAPicture", { "a.bmp", "-x" }, 2, "", "unknown option \"-x\"" },
        StartCase { "OneOfTheCommandLineTools", { "-o", "page.htm", "a.bmp" }, 2, "", "unknown option \"-o\"" },
        // Without a display the window cannot open: said plainly, rather than by the toolkit's abort.
        StartCase { "PictureWithoutADisplay", { "logo.png" }, 1, "", NoDisplay },
        StartCase { "NothingWithoutADisplay", {}, 1, "", NoDisplay }),
    [](const auto &row) { return std::string(row.param.name); });

// A DISPLAY naming a display that is not there ends as no display does, not in the toolkit's
// abort (which printed "could not connect to display" and ended by SIGABRT).
TEST(WindowStartUnreachableDisplay, SaysThereIsNoDisplayAndExitsWithOne)
{
    // A display number no X server listens on (xvfb-run's own is :99, so not that one).
    for (const QStringList &arguments : { QStringList { QStringLiteral("logo.png") }, QStringList {} }) {
        const WindowRun run = runWindow(arguments, QStringLiteral(":7193"));
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_EQ(run.err, QString::fromLatin1(NoDisplay));
        EXPECT_EQ(run.out, QString());
    }
}

QString manPage()
{
    QString text
        = QString::fromUtf8(tessik::test::fileContents(QStringLiteral(TESSIK_SOURCE_DIR "/packaging/tessik.1")));
    text.remove(QRegularExpression(QStringLiteral(R"(\\f[BIRP])")));
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    return text;
}

TEST(WindowManPage, NamesTheOptionsOfTheHelpAndTheVersion)
{
    const QString page = manPage();
    ASSERT_TRUE(page.startsWith(QLatin1String(".\\\"")));
    const WindowRun help = runWindow({ QStringLiteral("--help") });
    const std::set<std::string> inHelp = optionsIn(help.out);
    EXPECT_EQ(inHelp, (std::set<std::string> { "-h", "--help", "-V", "--version" }));
    const qsizetype options = page.indexOf(QLatin1String("\n.SH OPTIONS\n"));
    ASSERT_GE(options, 0);
    const qsizetype next = page.indexOf(QLatin1String("\n.SH "), options + 1);
    EXPECT_EQ(optionsIn(page.mid(options, next - options)), inHelp);
    // Every option the page mentions is one the help lists, or the toolkit's (not matched here).
    for (const std::string &option : optionsIn(page))
        EXPECT_TRUE(inHelp.contains(option)) << option;

    static const QRegularExpression title(QStringLiteral(R"re(^\.TH TESSIK 1 "[^"]+" "Tessik ([^"]+)")re"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = title.match(page);
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(QStringLiteral("tessik %1\n").arg(match.captured(1)), runWindow({ QStringLiteral("-V") }).out);
}

} // namespace
