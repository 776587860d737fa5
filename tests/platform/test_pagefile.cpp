#include "pagefile.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using tessik::platform::PageFile;

using tessik::test::fileContents;
using tessik::test::writeFileContents;

namespace {

QStringList entries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(PageFile, WritesTheExactBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.htm");
    PageFile page(path);
    ASSERT_TRUE(page.open()) << page.error().toStdString();
    ASSERT_TRUE(page.write("<html>\r\n\xC3\xA9"));
    ASSERT_TRUE(page.write("</html>\r\n"));
    ASSERT_TRUE(page.commit()) << page.error().toStdString();
    EXPECT_EQ(fileContents(path), QByteArray("<html>\r\n\xC3\xA9</html>\r\n"));
    EXPECT_EQ(entries(dir), QStringList { "page.htm" });
}

TEST(PageFile, OldPageStaysUntilTheNewOneIsComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.htm");
    writeFileContents(path, "old page");
    {
        PageFile page(path);
        ASSERT_TRUE(page.open());
        ASSERT_TRUE(page.write("new"));
        EXPECT_EQ(fileContents(path), QByteArray("old page")) << "replaced before commit";
        ASSERT_TRUE(page.commit());
    }
    EXPECT_EQ(fileContents(path), QByteArray("new"));
}

TEST(PageFile, DiscardOrDestructionKeepsTheOldPageAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.htm");
    writeFileContents(path, "old page");
    {
        PageFile page(path);
        ASSERT_TRUE(page.open());
        ASSERT_TRUE(page.write("half a pa"));
        page.discard();
        EXPECT_FALSE(page.commit());
    }
    {
        PageFile page(path);
        ASSERT_TRUE(page.open());
        ASSERT_TRUE(page.write("half a pa"));
    }
    EXPECT_EQ(fileContents(path), QByteArray("old page"));
    EXPECT_EQ(entries(dir), QStringList { "page.htm" });
}

struct FailureCase
{
    const char *name;
    QString (*target)(const QTemporaryDir &);
    const char *reason;
};

class OpenFailure : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(OpenFailure, NamesTheFileAndTheReason)
{
    QTemporaryDir dir;
    const QString path = GetParam().target(dir);
    PageFile page(path);
    EXPECT_FALSE(page.open());
    const std::string error = page.error().toStdString();
    EXPECT_NE(error.find(QDir::toNativeSeparators(path).toStdString()), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_FALSE(page.write("x"));
    EXPECT_FALSE(page.commit());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailure,
    ::testing::Values(
        FailureCase { "MissingFolder", [](const QTemporaryDir &d) { return d.filePath("gone/page.htm"); },
                      "does not exist" },
        FailureCase { "PathIsAFolder", [](const QTemporaryDir &d) { return d.path(); }, "folder" },
        // /proc takes no new files, not even from root; it answers that they do not exist.
        FailureCase { "UnwritableFolder", [](const QTemporaryDir &) { return QStringLiteral("/proc/tessik-page.htm"); },
                      "Cannot write \"/proc/tessik-page.htm\": the folder /proc does not take new files." }),
    [](const auto &row) { return std::string(row.param.name); });

TEST(PageFile, ReadOnlyPageIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.htm");
    writeFileContents(path, "protected");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    PageFile page(path);
    EXPECT_FALSE(page.open());
    EXPECT_TRUE(page.error().contains("read-only")) << page.error().toStdString();
    EXPECT_EQ(fileContents(path), QByteArray("protected"));
    EXPECT_EQ(entries(dir), QStringList { "page.htm" });
}

TEST(PageFile, ReplacedPageKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.htm");
    writeFileContents(path, "old");
    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, shared));
    PageFile page(path);
    ASSERT_TRUE(page.open());
    ASSERT_TRUE(page.write("new"));
    ASSERT_TRUE(page.commit());
    // The "user" bits only repeat the owner bits for the current user.
    EXPECT_EQ(QFile::permissions(path) & ~QFileDevice::Permissions(0x0F00), shared);
}

TEST(PageFile, LinkToAPageStaysALink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.htm");
    const QString link = dir.filePath("link.htm");
    writeFileContents(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    PageFile page(link);
    ASSERT_TRUE(page.open());
    ASSERT_TRUE(page.write("new"));
    ASSERT_TRUE(page.commit()) << page.error().toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileContents(real), QByteArray("new"));
    EXPECT_EQ(entries(dir), (QStringList { "link.htm", "real.htm" }));
}

TEST(PageFile, TwoWritersOfOnePageLeaveOneWholePageAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.htm");
    writeFileContents(path, "old page");
    PageFile first(path);
    PageFile second(path);
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(second.open());
    ASSERT_TRUE(first.write("first "));
    ASSERT_TRUE(second.write("second "));
    ASSERT_TRUE(first.write("page"));
    ASSERT_TRUE(second.write("page"));
    ASSERT_TRUE(first.commit()) << first.error().toStdString();
    EXPECT_EQ(fileContents(path), QByteArray("first page"));
    ASSERT_TRUE(second.commit()) << second.error().toStdString();
    EXPECT_EQ(fileContents(path), QByteArray("second page"));
    EXPECT_EQ(entries(dir), QStringList { "page.htm" }) << "the replaced pages are gone";
}

} // namespace
