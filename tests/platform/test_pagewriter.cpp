// writePageFile when the page's folder goes away while the page is being written.

#include "pagewriter.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

using tessik::platform::PageWriteResult;
using tessik::platform::writePageFile;

using tessik::test::fileContents;
using tessik::test::writeFileContents;

namespace {

struct VanishCase
{
    const char *name;
    // Done to the folder "out" (inside `root`) while the run is half way.
    void (*vanish)(const QString &root);
    // Where the old page is to be found afterwards; empty when it went with the folder.
    const char *oldPageNow;
};

class FolderVanishes : public ::testing::TestWithParam<VanishCase>
{
};

TEST_P(FolderVanishes, DuringTheRunTheWriteFailsNamingThePageAndLeavesNoTemporaryFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir("out"));
    const QString page = root.filePath("out/page.htm");
    writeFileContents(page, "old page");

    // 64 rows of 64 pixels in three colours, so the run calls back many times.
    std::vector<uint32_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0x0000FFu << (8 * (i % 3));
    const tessik::Canvas canvas { 64, 64, pixels.data(), 64 };
    bool vanished = false;
    const PageWriteResult result
        = writePageFile(canvas, tessik::PageOptions {}, {}, page, [&](uint64_t done, uint64_t total) {
              if (!vanished && done * 2 >= total) {
                  vanished = true;
                  GetParam().vanish(root.path());
              }
              return true;
          },
          {});

    ASSERT_TRUE(vanished);
    ASSERT_EQ(result.outcome, PageWriteResult::Outcome::Failed);
    const QString folder = QDir::toNativeSeparators(root.filePath("out"));
    EXPECT_EQ(result.error,
              QStringLiteral("Cannot write \"%1\": the folder %2 was moved or removed while the page "
                             "was written.")
                  .arg(QDir::toNativeSeparators(page), folder));
    if (*GetParam().oldPageNow != '\0') {
        const QString oldPage = root.filePath(GetParam().oldPageNow);
        EXPECT_EQ(fileContents(oldPage), QByteArray("old page"));
        EXPECT_EQ(QDir(QFileInfo(oldPage).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList { "page.htm" })
            << "a temporary file was left beside the old page";
    }
    // A folder that now has the old folder's name got neither the page nor a temporary file.
    EXPECT_EQ(QDir(root.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {});
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderVanishes,
    ::testing::Values(
        VanishCase { "Removed", [](const QString &root) { ASSERT_TRUE(QDir(root + "/out").removeRecursively()); }, "" },
        VanishCase { "Moved", [](const QString &root) { ASSERT_TRUE(QDir(root).rename("out", "moved")); },
                     "moved/page.htm" },
        // Removed and made again under the same name: a different folder from the one the
        // page was begun in.
        VanishCase { "Replaced",
                     [](const QString &root) {
                         ASSERT_TRUE(QDir(root).rename("out", "old"));
                         ASSERT_TRUE(QDir(root).mkdir("out"));
                     },
                     "old/page.htm" }),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
