// SPDX-License-Identifier: MIT
// Starting the window from the file manager (`tessik FILE`), and where the help button finds
// the help page.

#include "frmMain.h"
#include "helplocation.h"
#include "runrequest.h"
#include "startarguments.h"
#include "testsupport.h"
#include "windowtesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace tessik;
using test::control;

namespace {

// --- The command line -------------------------------------------------------------------

struct ArgumentCase
{
    const char *name;
    QStringList arguments;
    QString picture; // relative to the working folder; empty for none
    QStringList ignoredHas; // one text each ignored line must contain, in order
};

TEST(StartArguments, TakeOnePictureAndIgnoreTheRest)
{
    const ArgumentCase cases[] = {
        { "nothing", {}, {}, {} },
        { "one picture", { QStringLiteral("a.bmp") }, QStringLiteral("a.bmp"), {} },
        { "absolute picture", { QStringLiteral("/pictures/a b.wmf") }, QStringLiteral("/pictures/a b.wmf"), {} },
        { "second picture ignored",
          { QStringLiteral("a.bmp"), QStringLiteral("b.png") },
          QStringLiteral("a.bmp"),
          { QStringLiteral("\"b.png\"") } },
        { "options ignored before and after",
          { QStringLiteral("--help"), QStringLiteral("a.bmp"), QStringLiteral("-x") },
          QStringLiteral("a.bmp"),
          { QStringLiteral("\"--help\""), QStringLiteral("\"-x\"") } },
        { "only an option", { QStringLiteral("--version") }, {}, { QStringLiteral("\"--version\"") } },
        { "after -- a dash is a file name",
          { QStringLiteral("--"), QStringLiteral("-odd.bmp") },
          QStringLiteral("-odd.bmp"),
          {} },
        { "a lone dash is a file name", { QStringLiteral("-") }, QStringLiteral("-"), {} },
        { "empty argument ignored",
          { QString(), QStringLiteral("a.gif") },
          QStringLiteral("a.gif"),
          { QStringLiteral("empty") } },
    };
    for (const ArgumentCase &c : cases) {
        SCOPED_TRACE(c.name);
        const window::StartArguments start = window::parseStartArguments(c.arguments);
        EXPECT_EQ(start.picture, c.picture.isEmpty() ? QString() : QDir::current().absoluteFilePath(c.picture));
        ASSERT_EQ(start.ignored.size(), c.ignoredHas.size()) << start.ignored.join(QLatin1Char('\n')).toStdString();
        for (qsizetype i = 0; i < c.ignoredHas.size(); ++i) {
            EXPECT_TRUE(start.ignored[i].startsWith(QStringLiteral("tessik: "))) << start.ignored[i].toStdString();
            EXPECT_TRUE(start.ignored[i].contains(c.ignoredHas[i])) << start.ignored[i].toStdString();
        }
    }
}

// --- Opening a picture from outside ------------------------------------------------------

class StartupTest : public ::testing::Test
{
protected:
    test::ScriptedDesktop desktop;
    window::frmMain window { desktop.services() };

    QString pictureBox() { return control<QLineEdit>(window, QStringLiteral("txtPicfile"))->text(); }
    QString readOut(const char *name) { return control<QLabel>(window, QString::fromLatin1(name))->text(); }
};

// A 1 x 1 GIF.
QByteArray tinyGif()
{
    return QByteArray::fromHex("47494638396101000100800000000000ffffff2c00000000010001000002024401003b");
}

// One picture of every type the desktop entry offers Tessik for, each with its size.
TEST_F(StartupTest, OpensEveryPictureTypeTheDesktopEntryNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString gif = folder.filePath(QStringLiteral("tiny.gif"));
    test::writeFileContents(gif, tinyGif());

    struct Case
    {
        QString path;
        QSize size; // empty: any size (a metafile's own size is its player's business)
    };
    const Case cases[] = {
        { test::madeBitmap(), { 127, 64 } },
        { test::madeDib(), { 70, 46 } },
        { test::madeRunLengthBitmap(), { 127, 64 } },
        { test::madeIcon(), { 16, 16 } },
        { test::madeCursor(), { 32, 32 } },
        { test::madeTextMetafile(), {} },
        { test::madePng(), { 127, 64 } },
        { test::madeJpeg(), { 127, 64 } },
        { gif, { 1, 1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        window.openPicture(c.path);
        EXPECT_TRUE(desktop.messages.empty())
            << (desktop.messages.empty() ? "" : desktop.messages[0].text.toStdString());
        desktop.messages.clear();
        EXPECT_EQ(pictureBox(), QDir::toNativeSeparators(c.path));
        ASSERT_TRUE(window.workingPicture().isLoaded());
        if (!c.size.isEmpty()) {
            EXPECT_EQ(window.workingPicture().size(), c.size);
            EXPECT_EQ(readOut("lblWt"), QString::number(c.size.width()));
            EXPECT_EQ(readOut("lblHt"), QString::number(c.size.height()));
        } else {
            EXPECT_FALSE(window.workingPicture().size().isEmpty());
        }
    }
}

TEST_F(StartupTest, OpensAPictureAsThePictureChooserDoes)
{
    const QString picture = test::madeSquareBitmap();
    window.openPicture(picture);

    test::ScriptedDesktop chooserDesktop;
    window::frmMain chooserWindow { chooserDesktop.services() };
    chooserDesktop.fileAnswers.push_back(picture);
    chooserWindow.cmdCd_Click(0);

    EXPECT_EQ(pictureBox(), control<QLineEdit>(chooserWindow, QStringLiteral("txtPicfile"))->text());
    EXPECT_EQ(window.workingPicture().size(), chooserWindow.workingPicture().size());
    EXPECT_EQ(window.runRequest().pictureFile, chooserWindow.runRequest().pictureFile);
    EXPECT_EQ(window.runRequest().scale, chooserWindow.runRequest().scale);
    EXPECT_TRUE(control<QLineEdit>(window, QStringLiteral("txtScale"))->isEnabled());
    // Opening a picture never asks for one.
    EXPECT_TRUE(desktop.fileRequests.empty());
}

TEST_F(StartupTest, UnreadablePictureGivesTheChoosersMessageAndChangesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("gone.bmp"));
    const QString notAPicture = folder.filePath(QStringLiteral("words.png"));
    test::writeFileContents(notAPicture, "these are words, not a picture\n");
    const QString bad = test::madeBadBitmap();

    const QString good = test::madeBitmap();
    window.openPicture(good);
    for (const QString &path : { missing, notAPicture, bad }) {
        SCOPED_TRACE(path.toStdString());
        desktop.messages.clear();
        window.openPicture(path);

        test::ScriptedDesktop chooserDesktop;
        window::frmMain chooserWindow { chooserDesktop.services() };
        chooserDesktop.fileAnswers.push_back(path);
        chooserWindow.cmdCd_Click(0);

        ASSERT_EQ(desktop.messages.size(), 1u);
        ASSERT_EQ(chooserDesktop.messages.size(), 1u);
        EXPECT_EQ(desktop.messages[0].title, QStringLiteral("Tessik - Error"));
        EXPECT_EQ(desktop.messages[0].text, chooserDesktop.messages[0].text);
        EXPECT_TRUE(desktop.messages[0].text.contains(QFileInfo(path).fileName()))
            << desktop.messages[0].text.toStdString();
        EXPECT_EQ(pictureBox(), QDir::toNativeSeparators(good));
        EXPECT_EQ(window.workingPicture().size(), QSize(127, 64));
    }
}

// --- The help page -----------------------------------------------------------------------

// A program folder bin/ inside a scratch prefix, with the help page in the places asked for.
class HelpFolders
{
public:
    HelpFolders(bool beside, bool installed)
    {
        bin = m_prefix.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        besidePage = bin + QStringLiteral("/help/help1.html");
        installedPage = m_prefix.filePath(QStringLiteral("share/tessik/help/help1.html"));
        if (beside)
            write(besidePage);
        if (installed)
            write(installedPage);
    }

    QString bin;
    QString besidePage;
    QString installedPage;

private:
    static void write(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        test::writeFileContents(path, "<html></html>\n");
    }

    QTemporaryDir m_prefix;
};

TEST(HelpLocation, BesideTheProgramFirstThenTheInstalledFolder)
{
    struct Case
    {
        const char *name;
        bool beside;
        bool installed;
        enum { Beside, Installed, None } found;
    };
    const Case cases[] = {
        { "both", true, true, Case::Beside },
        { "beside only", true, false, Case::Beside },
        { "installed only", false, true, Case::Installed },
        { "neither", false, false, Case::None },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HelpFolders folders(c.beside, c.installed);
        EXPECT_EQ(window::helpPageCandidates(folders.bin), QStringList({ folders.besidePage, folders.installedPage }));
        const QString expected = c.found == Case::Beside ? folders.besidePage
            : c.found == Case::Installed                 ? folders.installedPage
                                                         : QString();
        EXPECT_EQ(window::findHelpPage(folders.bin), expected);
    }
}

TEST(HelpLocation, AFolderNamedLikeThePageIsNoPage)
{
    const HelpFolders folders(false, true);
    QDir().mkpath(folders.besidePage);
    EXPECT_EQ(window::findHelpPage(folders.bin), folders.installedPage);
}

TEST(HelpLocation, WorksFromAProgramFolderGivenWithATrailingSlash)
{
    const HelpFolders folders(false, true);
    EXPECT_EQ(window::findHelpPage(folders.bin + QLatin1Char('/')), folders.installedPage);
}

TEST_F(StartupTest, HelpButtonOpensTheInstalledPageWhenNoneIsBesideTheProgram)
{
    const HelpFolders folders(false, true);
    window.setProgramFolder(folders.bin);
    window.show();
    QTest::mouseClick(control<QWidget>(window, QStringLiteral("imgHelp")), Qt::LeftButton);
    EXPECT_EQ(desktop.opened, QStringList { folders.installedPage });
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(StartupTest, HelpButtonSaysWhereItLookedWhenThePageIsMissing)
{
    const HelpFolders folders(false, false);
    window.setProgramFolder(folders.bin);
    window.show();
    QTest::mouseClick(control<QWidget>(window, QStringLiteral("imgHelp")), Qt::LeftButton);
    EXPECT_TRUE(desktop.opened.isEmpty());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].title, QStringLiteral("Tessik - Error"));
    const QString &text = desktop.messages[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("help1.html"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QFileInfo(folders.besidePage).absolutePath())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QFileInfo(folders.installedPage).absolutePath())))
        << text.toStdString();
    // The button is back to its released look.
    EXPECT_EQ(window.helpPicture(), 100);
}

} // namespace
