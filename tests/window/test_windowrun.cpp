// SPDX-License-Identifier: MIT
// GO: the missing-input reports, the page it writes (the same bytes as the command-line
// tool), the window during and after a run, failures, and closing the window mid-run.

#include "clitesting.h"
#include "frmMain.h"
#include "progressdisplay.h"
#include "stopsignals.h"
#include "testsupport.h"
#include "toolpictures.h"
#include "windowtesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <unistd.h>

using namespace tessik;
using test::control;
using test::largePicture;
using test::smallPicture;

namespace {

class RunTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
    test::ScriptedDesktop desktop;
    window::frmMain window { desktop.services() };

    template<typename T = QWidget> T *find(const char *name) { return control<T>(window, QString::fromLatin1(name)); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(name); }

    QString page(const char *name) { return dir.filePath(QString::fromLatin1(name)); }

    void choose(int chooser, const QString &answer)
    {
        desktop.fileAnswers.push_back(answer);
        window.cmdCd_Click(chooser);
    }

    // GO from a large picture onto "kept.htm", which holds "old page", with `interrupt` called
    // once while the run is under way; true when it was called.
    bool runOntoKeptPageInterruptedBy(const std::function<void()> &interrupt)
    {
        window.show();
        test::writeFileContents(page("kept.htm"), "old page");
        choose(0, largePicture());
        choose(1, page("kept.htm"));
        window.setEventSlice(0);
        bool interrupted = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (window.running() && !interrupted && window.progress().position() > 5) {
                interrupted = true;
                interrupt();
            }
        });
        watcher.start(0);
        window.cmdGo_Click();
        watcher.stop();
        return interrupted;
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const test::Message &message : desktop.messages) {
            EXPECT_EQ(message.title, QStringLiteral("Tessik - Error"));
            texts << message.text;
        }
        return texts;
    }
};

TEST_F(RunTest, AllInputsMissingReportsThePictureFirstThenTheHtmlFile)
{
    box("txtFill")->clear();
    window.cmdGo_Click();
    EXPECT_EQ(messageTexts(), QStringList { QStringLiteral("No picture file selected.") });
    ASSERT_EQ(desktop.fileRequests.size(), 1u);
    EXPECT_EQ(desktop.fileRequests[0].title, QStringLiteral("Tessik - Open Picture"));
    EXPECT_FALSE(window.reports().ErrShown);
    EXPECT_TRUE(box("txtFill")->text().isEmpty());

    // The picture chosen in the report's chooser is loaded; the html file is not reported in
    // the same attempt, but on the next GO.
    desktop.fileAnswers.push_back(smallPicture());
    window.cmdGo_Click();
    EXPECT_EQ(box("txtPicfile")->text(), smallPicture());
    EXPECT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.fileRequests.size(), 2u);
    window.cmdGo_Click();
    ASSERT_EQ(desktop.messages.size(), 3u);
    EXPECT_EQ(desktop.messages[2].text, QStringLiteral("No save as file selected."));
    ASSERT_EQ(desktop.fileRequests.size(), 3u);
    EXPECT_TRUE(desktop.fileRequests[2].save);
    EXPECT_EQ(desktop.fileRequests[2].title, QStringLiteral("Tessik - Save Html"));
    EXPECT_FALSE(window.reports().ErrShown);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(RunTest, OnlyTheFillMissingPutsTheDefaultBackAndWritesOnTheNextGo)
{
    choose(0, smallPicture());
    choose(1, page("fill.htm"));
    box("txtFill")->clear();
    window.cmdGo_Click();
    EXPECT_EQ(messageTexts(), QStringList { QStringLiteral("No fill style file selected.\nEntering default values.") });
    EXPECT_EQ(box("txtFill")->text(), QStringLiteral("XX"));
    EXPECT_EQ(desktop.fileRequests.size(), 2u); // no chooser opened by the report
    EXPECT_FALSE(QFile::exists(page("fill.htm")));
    window.cmdGo_Click();
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(QFile::exists(page("fill.htm")));
}

TEST_F(RunTest, PageHasTheSameBytesAsTheCommandLineTool)
{
    window.show();
    choose(0, smallPicture());
    choose(1, page("window.htm"));
    box("txtScale")->setText(QStringLiteral("50"));
    box("txtTitle")->setText(QStringLiteral("Our <logo> & \"more\""));
    desktop.colorAnswers.push_back(0x0080FFu);
    window.cmdCd_Click(2);
    find<QCheckBox>("chkCenter")->setChecked(true);
    find<QCheckBox>("chkLink")->setChecked(true);
    box("txtLink")->setText(QStringLiteral("http://example.org/"));
    find<QRadioButton>("optFixtag(3)")->click();
    desktop.faceAnswers.push_back(QStringLiteral("DejaVu Sans Mono"));
    window.cmdCd_Click(3);
    box("txtFill")->setText(QStringLiteral("#"));
    find<QCheckBox>("chkBold")->setChecked(true);
    find<QCheckBox>("chkSup")->setChecked(true);
    find<QPlainTextEdit>("txtAdd(0)")->setPlainText(QStringLiteral("<meta name=\"x\">"));
    find<QPlainTextEdit>("txtAdd(2)")->setPlainText(QStringLiteral("<p>after</p>"));
    window.cmdGo_Click();
    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();

    const test::CliResult cli = test::runCli({ QStringLiteral("-q"),
                                               QStringLiteral("-s"),
                                               QStringLiteral("50"),
                                               QStringLiteral("--title"),
                                               QStringLiteral("Our <logo> & \"more\""),
                                               QStringLiteral("--bg-color"),
                                               QStringLiteral("FF8000"),
                                               QStringLiteral("--center"),
                                               QStringLiteral("--link"),
                                               QStringLiteral("http://example.org/"),
                                               QStringLiteral("--tag"),
                                               QStringLiteral("code"),
                                               QStringLiteral("--face"),
                                               QStringLiteral("DejaVu Sans Mono"),
                                               QStringLiteral("--fill"),
                                               QStringLiteral("#"),
                                               QStringLiteral("--bold"),
                                               QStringLiteral("--sup"),
                                               QStringLiteral("--head"),
                                               QStringLiteral("<meta name=\"x\">"),
                                               QStringLiteral("--after"),
                                               QStringLiteral("<p>after</p>"),
                                               QStringLiteral("-o"),
                                               page("cli.htm"),
                                               smallPicture() },
                                             test::CliRunOptions().timeout(30000));
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();

    const QByteArray fromWindow = test::fileContents(page("window.htm"));
    EXPECT_TRUE(fromWindow.startsWith("<html><head><meta charset=\"utf-8\"><title>Our <logo>"));
    EXPECT_EQ(fromWindow.count("\r\n"), 32 + 1); // 32 rows at half of 64, then the tail
    EXPECT_PAGE_EQ(test::fileContents(page("cli.htm")).toStdString(), fromWindow.toStdString());
}

// A metafile with text is played onto the canvas on the run's worker thread; the page is the
// one the command-line tool writes, which plays it on its only thread.
TEST_F(RunTest, MetafileWithTextPageMatchesTheCommandLineTool)
{
    const QString metafile = test::madeTextMetafile();
    choose(0, metafile);
    choose(1, page("window.htm"));
    box("txtScale")->setText(QStringLiteral("40"));
    window.cmdGo_Click();
    ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();

    const test::CliResult cli = test::runCli({ QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("40"),
                                               QStringLiteral("-o"), page("cli.htm"), metafile },
                                             test::CliRunOptions().timeout(30000));
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    const QByteArray fromWindow = test::fileContents(page("window.htm"));
    EXPECT_GT(fromWindow.count("<font color="), 2) << "the text and drawing give the page several colours";
    EXPECT_PAGE_EQ(test::fileContents(page("cli.htm")).toStdString(), fromWindow.toStdString());
}

// JPEG XL and AVIF pictures are decoded in a child process forked from the window, whose worker
// threads go on running: the page is the one the command-line tool writes.
TEST_F(RunTest, JxlAndAvifPagesMatchTheCommandLineTool)
{
    QImage picture(48, 24, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 5, y * 10, ((x ^ y) * 7) & 255));
    for (const test::ToolFormat format : { test::ToolFormat::Jxl, test::ToolFormat::Avif }) {
        QString why;
        const QByteArray bytes = test::losslessByTool(format, picture, why);
        if (bytes.isEmpty())
            GTEST_SKIP() << why.toStdString();
        const QString file = dir.filePath(QStringLiteral("photo.") + test::toolSuffix(format));
        test::writeFileContents(file, bytes);
        choose(0, file);
        choose(1, page("window.htm"));
        window.cmdGo_Click();
        ASSERT_TRUE(desktop.messages.empty()) << desktop.messages[0].text.toStdString();
        const test::CliResult cli = test::runCli({ QStringLiteral("-q"), QStringLiteral("-o"), page("cli.htm"), file },
                                                 test::CliRunOptions().timeout(30000));
        ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
        const QByteArray fromWindow = test::fileContents(page("window.htm"));
        EXPECT_GT(fromWindow.count("<font color="), 10);
        EXPECT_PAGE_EQ(test::fileContents(page("cli.htm")).toStdString(), fromWindow.toStdString());
    }
}

TEST_F(RunTest, AsciiPicturePageMatchesTheCommandLineTool)
{
    test::writeFileContents(page("art.txt"), "Hello\nworld\n");
    choose(0, smallPicture());
    choose(1, page("window.htm"));
    find<QCheckBox>("chkAscii")->setChecked(true);
    choose(5, page("art.txt"));
    box("txtScale")->setText(QStringLiteral("20"));
    window.cmdGo_Click();
    ASSERT_TRUE(desktop.messages.empty());

    const test::CliResult cli
        = test::runCli({ QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("20"), QStringLiteral("--ascii"),
                         page("art.txt"), QStringLiteral("-o"), page("cli.htm"), smallPicture() },
                       test::CliRunOptions().timeout(30000));
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    EXPECT_PAGE_EQ(test::fileContents(page("cli.htm")).toStdString(),
                   test::fileContents(page("window.htm")).toStdString());
    // The characters come from the text, not from the fill.
    const QByteArray fromWindow = test::fileContents(page("window.htm"));
    EXPECT_FALSE(fromWindow.contains(">XX"));
    EXPECT_TRUE(fromWindow.contains(">H") || fromWindow.contains(">He")) << fromWindow.left(400).toStdString();
}

TEST_F(RunTest, DuringARunTheControlsAreInertAndAfterItEverythingIsBack)
{
    window.show();
    choose(0, largePicture());
    choose(1, page("run.htm"));
    window.setEventSlice(0);
    find<QCheckBox>("chkLbrowser")->setChecked(true);

    std::vector<int> positions;
    bool disabledSeen = false;
    bool busySeen = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!window.running())
            return;
        positions.push_back(window.progress().position());
        disabledSeen = !find("Picture1")->isEnabled();
        busySeen = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        // A click on the strip or on GO during the run does nothing.
        QTest::mouseClick(find("imgcurtab"), Qt::LeftButton, {}, QPoint(370, 10));
        find<QPushButton>("cmdGo")->click();
    });
    watcher.start(0);
    window.cmdGo_Click();
    watcher.stop();

    ASSERT_FALSE(positions.empty()) << "the run let no events through";
    EXPECT_TRUE(disabledSeen);
    EXPECT_TRUE(busySeen);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GT(positions.back(), 190);
    EXPECT_LE(positions.back(), 200);
    EXPECT_EQ(window.frontPanel(), 0) << "the strip reacted during the run";

    EXPECT_EQ(window.progress().position(), 0);
    EXPECT_TRUE(find("Picture1")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(window.running());
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(desktop.opened, QStringList { page("run.htm") });
    const QByteArray written = test::fileContents(page("run.htm"));
    EXPECT_EQ(written.count("\r\n"), 353 + 1); // 353 rows, then the tail
    EXPECT_GT(positions.size(), 100u);
}

TEST_F(RunTest, WithoutLaunchBrowserNothingIsOpenedAndAnOldPageIsReplaced)
{
    test::writeFileContents(page("old.htm"), "old page");
    choose(0, smallPicture());
    choose(1, page("old.htm"));
    window.cmdGo_Click();
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(test::fileContents(page("old.htm")).startsWith("<html>"));
}

TEST_F(RunTest, FailuresAreReportedAndWriteNothing)
{
    choose(0, smallPicture());
    find<QCheckBox>("chkLbrowser")->setChecked(true);

    // A page in a folder that does not exist.
    const QString unwritable = dir.filePath(QStringLiteral("no/such/folder/page.htm"));
    choose(1, unwritable);
    window.cmdGo_Click();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].title, QStringLiteral("Tessik - Error"));
    EXPECT_TRUE(desktop.messages[0].text.contains(QStringLiteral("page.htm")))
        << desktop.messages[0].text.toStdString();

    // A scale at which the picture has no rows.
    choose(1, page("empty.htm"));
    box("txtScale")->setText(QStringLiteral("1"));
    window.cmdGo_Click();
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_TRUE(desktop.messages[1].text.contains(QFileInfo(smallPicture()).fileName()))
        << desktop.messages[1].text.toStdString();
    EXPECT_FALSE(QFile::exists(page("empty.htm")));

    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(find("Picture1")->isEnabled());
    EXPECT_EQ(window.progress().position(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RunTest, ClosingTheWindowDuringARunKeepsTheOldPage)
{
    find<QCheckBox>("chkLbrowser")->setChecked(true);
    const bool closeAsked = runOntoKeptPageInterruptedBy([this] {
        window.close();
        EXPECT_TRUE(window.isVisible()) << "the window closed before the run had stopped";
    });

    ASSERT_TRUE(closeAsked);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(test::fileContents(page("kept.htm")), QByteArray("old page"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("kept.htm") });
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Ctrl+C in the terminal, or the session ending, mid-run: the run stops as on a close.
TEST_F(RunTest, StopSignalDuringARunClosesTheWindowAndKeepsTheOldPage)
{
    window::StopSignals stopSignals;
    QObject::connect(&stopSignals, &window::StopSignals::stopRequested, [] { QApplication::closeAllWindows(); });
    const bool raised = runOntoKeptPageInterruptedBy([] { ::raise(SIGTERM); });

    ASSERT_TRUE(raised);
    EXPECT_EQ(stopSignals.received(), SIGTERM);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(test::fileContents(page("kept.htm")), QByteArray("old page"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("kept.htm") });
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(RunTest, GoOntoAReadOnlyPageReportsItAndKeepsThePage)
{
    test::writeFileContents(page("kept.htm"), "old page");
    ASSERT_TRUE(QFile::setPermissions(page("kept.htm"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    choose(0, smallPicture());
    choose(1, page("kept.htm"));
    find<QCheckBox>("chkLbrowser")->setChecked(true);
    window.cmdGo_Click();

    EXPECT_EQ(messageTexts(),
              QStringList { QStringLiteral("Cannot write \"%1\": the file is read-only.")
                                .arg(QDir::toNativeSeparators(page("kept.htm"))) });
    EXPECT_EQ(test::fileContents(page("kept.htm")), QByteArray("old page"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("kept.htm") });
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// Whether this process has a file open in `folder`: the page being written there, named (a
// hidden temporary file) or not (an O_TMPFILE, which the kernel shows as "folder/#inode").
bool pageFileIsOpenIn(const QString &folder)
{
    const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length
            = ::readlink(QFile::encodeName(descriptors.filePath(fd)).constData(), target, sizeof target);
        if (length > 0 && QByteArrayView(target, length).startsWith(prefix))
            return true;
    }
    return false;
}

TEST_F(RunTest, GoWhileThePagesFolderIsMovedAwayReportsItAndKeepsTheOldPage)
{
    window.show();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    test::writeFileContents(page("out/kept.htm"), "old page");
    choose(0, largePicture());
    choose(1, page("out/kept.htm"));
    window.setEventSlice(0);
    find<QCheckBox>("chkLbrowser")->setChecked(true);
    bool moved = false;
    QTimer mover;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        if (window.running() && !moved && pageFileIsOpenIn(page("out")))
            moved = QDir(dir.path()).rename(QStringLiteral("out"), QStringLiteral("moved"));
    });
    mover.start(0);
    window.cmdGo_Click();
    mover.stop();

    ASSERT_TRUE(moved);
    EXPECT_EQ(messageTexts(),
              QStringList {
                  QStringLiteral("Cannot write \"%1\": the folder %2 was moved or removed while the page "
                                 "was written.")
                      .arg(QDir::toNativeSeparators(page("out/kept.htm")), QDir::toNativeSeparators(page("out"))) });
    EXPECT_EQ(test::fileContents(page("moved/kept.htm")), QByteArray("old page"));
    EXPECT_EQ(QDir(page("moved")).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("kept.htm") });
    EXPECT_FALSE(QFile::exists(page("out")));
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(find("Picture1")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

TEST_F(RunTest, MetafileDrawnInPartIsWrittenAndTheNoteSaysSo)
{
    const QString picture = test::testData(QStringLiteral("bad-input/wmf/polypolygon-edges-across-every-row.wmf"));
    choose(0, picture);
    choose(1, page("part.htm"));
    find<QCheckBox>("chkLbrowser")->setChecked(true);
    window.cmdGo_Click();
    EXPECT_TRUE(test::fileContents(page("part.htm")).startsWith("<html>"));
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].title, QStringLiteral("Tessik - Warning"));
    EXPECT_TRUE(desktop.messages[0].text.startsWith(
        QStringLiteral("The picture \"%1\" was drawn only in part: drawing stopped because")
            .arg(QDir::toNativeSeparators(picture))))
        << desktop.messages[0].text.toStdString();
    EXPECT_EQ(desktop.opened, QStringList { page("part.htm") });
}
