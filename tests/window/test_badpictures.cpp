// The window given every file of the bad-input corpus as its picture: each one is either taken
// or refused with one message naming it, and a refused one leaves the picture before it in
// place. Run under the sanitizers too, this is the window's share of the hostile-input checks.

#include "testsupport.h"
#include "windowtesting.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace tessik;

namespace {

QStringList badPictures()
{
    QStringList files;
    for (const char *kind : { "bmp", "ico", "wmf", "page" }) {
        QDirIterator it(test::testData(QStringLiteral("bad-input/") + QLatin1String(kind)), QDir::Files);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

} // namespace

TEST(WindowWithBadPictures, EachIsTakenOrRefusedByName)
{
    const QStringList files = badPictures();
    ASSERT_GE(files.size(), 30) << "the corpus is missing";
    const QString good = test::fixture(QStringLiteral("bmp/bmpsuite-g-rgb24.bmp"));
    test::ScriptedDesktop desktop;
    window::frmMain window { desktop.services() };
    auto *pictureBox = test::control<QLineEdit>(window, QStringLiteral("txtPicfile"));
    auto *width = test::control<QLabel>(window, QStringLiteral("lblWt"));

    int refused = 0;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        desktop.fileAnswers.push_back(good);
        window.cmdCd_Click(0);
        ASSERT_EQ(pictureBox->text(), good);
        desktop.messages.clear();

        desktop.fileAnswers.push_back(file);
        window.cmdCd_Click(0);
        if (desktop.messages.empty()) {
            EXPECT_EQ(pictureBox->text(), file);
            EXPECT_GT(window.workingPicture().size().width(), 0);
            continue;
        }
        ++refused;
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_TRUE(desktop.messages[0].text.contains(QFileInfo(file).fileName()))
            << desktop.messages[0].text.toStdString();
        EXPECT_EQ(pictureBox->text(), good);
        EXPECT_EQ(width->text(), QStringLiteral("127"));
    }
    EXPECT_GT(refused, 20);
    EXPECT_LT(refused, files.size()) << "the lenient files load";
}
