// SPDX-License-Identifier: MIT
// tessik-cli writing a page through a symbolic link: the links it follows by itself obey the
// system's rule for links in sticky folders that anyone may write into (fs.protected_symlinks),
// so a link another user planted there under the page's name never leads the page onto a file
// of the caller's.

#include "clitesting.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using tessik::test::CliResult;
using tessik::test::fileContents;
using tessik::test::runCli;
using tessik::test::writeFileContents;
using tessik::test::writeNoisePicture;

namespace {

// A user ID that no one on the machine logs in as.
constexpr uid_t OtherUser = 54321;

const QByteArray Configuration = "root-only configuration\n";

struct LinkCase
{
    const char *name;
    mode_t folderMode; // the folder holding the link
    bool folderOwnedByOther; // the folder belongs to the link's owner
    bool linkOwnedByOther; // the link belongs to another user, not the caller
    bool refused;
};

class CliPlantedLink : public ::testing::TestWithParam<LinkCase>
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "giving a link to another user needs root";
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("shared"));
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("private"));
        writeNoisePicture(path("picture.bmp"), 8, 8, 31);
        writeFileContents(path("private/settings.conf"), Configuration);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_P(CliPlantedLink, IsFollowedOnlyWhenTheRuleAllows)
{
    const LinkCase &c = GetParam();
    const QByteArray folder = QFile::encodeName(path("shared"));
    const QByteArray link = QFile::encodeName(path("shared/page.htm"));
    ASSERT_EQ(::symlink(QFile::encodeName(path("private/settings.conf")).constData(), link.constData()), 0);
    if (c.linkOwnedByOther) {
        ASSERT_EQ(::lchown(link.constData(), OtherUser, OtherUser), 0) << std::strerror(errno);
    }
    if (c.folderOwnedByOther) {
        ASSERT_EQ(::chown(folder.constData(), OtherUser, OtherUser), 0) << std::strerror(errno);
    }
    ASSERT_EQ(::chmod(folder.constData(), c.folderMode), 0);

    // Named directly, and through a link of the caller's own elsewhere that leads to it.
    ASSERT_TRUE(QFile::link(path("shared/page.htm"), path("mine.htm")));
    for (const QString &page : { path("shared/page.htm"), path("mine.htm") }) {
        writeFileContents(path("private/settings.conf"), Configuration);
        const CliResult r = runCli({ "-q", "-o", page, path("picture.bmp") });
        if (c.refused) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(QString::fromLocal8Bit(r.err),
                      QStringLiteral("tessik-cli: Cannot write \"%1\": it is a symbolic link that another user (user "
                                     "ID %2) made in \"%3\", a folder anyone may write into, and such a link is not "
                                     "followed.\n")
                          .arg(QDir::toNativeSeparators(page))
                          .arg(OtherUser)
                          .arg(QDir::toNativeSeparators(path("shared"))));
            EXPECT_EQ(fileContents(path("private/settings.conf")), Configuration);
            EXPECT_EQ(
                QDir(path("shared")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                QStringList { "page.htm" });
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_TRUE(fileContents(path("private/settings.conf")).startsWith("<html>"));
        }
        EXPECT_TRUE(QFileInfo(path("shared/page.htm")).isSymLink());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CliPlantedLink,
                         ::testing::Values(
                             // The system's temporary folder: sticky, anyone writes; another user's link is refused.
                             LinkCase { "OtherUsersLinkInAStickyFolder", 01777, false, true, true },
                             LinkCase { "OwnLinkInAStickyFolder", 01777, false, false, false },
                             LinkCase { "LinkOfTheStickyFoldersOwner", 01777, true, true, false },
                             // Without the sticky bit anyone could replace the link anyway; the system follows it.
                             LinkCase { "OtherUsersLinkInAFolderThatIsNotSticky", 0777, false, true, false },
                             // Sticky, but only its owner writes into it.
                             LinkCase { "OtherUsersLinkInAStickyFolderNotWritableByAll", 01755, false, true, false }),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
