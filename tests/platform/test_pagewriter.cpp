// SPDX-License-Identifier: MIT
// writePageFile when the page's folder goes away while the page is being written, and when the
// page would replace the picture or the ascii file it is made from.

#include "pagewriter.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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
    const PageWriteResult result = writePageFile(canvas, tessik::PageOptions {}, {}, page,
                                                 [&](uint64_t done, uint64_t total) {
                                                     if (!vanished && done * 2 >= total) {
                                                         vanished = true;
                                                         GetParam().vanish(root.path());
                                                     }
                                                     return true;
                                                 },
                                                 {});

    ASSERT_TRUE(vanished);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind(), tessik::decoding::Failure::Kind::Io);
    const QString folder = QDir::toNativeSeparators(root.filePath("out"));
    EXPECT_EQ(result.failure().message(),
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

namespace {

struct SameFileCase
{
    const char *name;
    // Makes the page's path from the picture and the ascii file in `folder`.
    QString (*page)(const QString &folder);
    const char *named; // the input the message names
    const char *role;
};

class PageNamesAnInput : public ::testing::TestWithParam<SameFileCase>
{
};

TEST_P(PageNamesAnInput, IsRefusedNamingBothAndTheInputStays)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("picture.bmp");
    const QString ascii = dir.filePath("poem.txt");
    writeFileContents(picture, "the picture");
    writeFileContents(ascii, "the poem");
    const QString page = GetParam().page(dir.path());
    const uint32_t pixel = 0x336699;
    const PageWriteResult result
        = writePageFile(tessik::Canvas { 1, 1, &pixel, 1 }, tessik::PageOptions {}, {}, page, {}, { picture, ascii });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind(), tessik::decoding::Failure::Kind::Refused);
    const QString input = dir.filePath(QString::fromLatin1(GetParam().named));
    EXPECT_EQ(
        result.failure().message(),
        QStringLiteral("Cannot write \"%1\": it is %2 \"%3\", which the page would replace.")
            .arg(QDir::toNativeSeparators(page), QLatin1String(GetParam().role), QDir::toNativeSeparators(input)));
    EXPECT_EQ(fileContents(picture), QByteArray("the picture"));
    EXPECT_EQ(fileContents(ascii), QByteArray("the poem"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageNamesAnInput,
    ::testing::Values(SameFileCase { "ThePicture", [](const QString &d) { return d + "/picture.bmp"; }, "picture.bmp",
                                     "the picture" },
                      SameFileCase { "TheAsciiFile", [](const QString &d) { return d + "/poem.txt"; }, "poem.txt",
                                     "the ascii picture file" },
                      // The same file by another name: a path through "..", a link, a second hard link.
                      SameFileCase {
                          "ThePictureByAnotherPath",
                          [](const QString &d) { return d + "/../" + QFileInfo(d).fileName() + "/picture.bmp"; },
                          "picture.bmp", "the picture" },
                      SameFileCase { "ALinkToThePicture",
                                     [](const QString &d) {
                                         EXPECT_TRUE(QFile::link(d + "/picture.bmp", d + "/link.htm"));
                                         return d + "/link.htm";
                                     },
                                     "picture.bmp", "the picture" },
                      SameFileCase { "AHardLinkToTheAsciiFile",
                                     [](const QString &d) {
                                         EXPECT_EQ(::link(QFile::encodeName(d + "/poem.txt").constData(),
                                                          QFile::encodeName(d + "/page.htm").constData()),
                                                   0);
                                         return d + "/page.htm";
                                     },
                                     "poem.txt", "the ascii picture file" }),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

namespace {

// The window's GO and tessik-cli both write through writePageFile: a device node gets the page
// and stays a device, a socket is refused before anything is made.
TEST(WritePageFile, DeviceNodeGetsThePageAndStaysADevice)
{
    QTemporaryDir dir;
    const QByteArray node = QFile::encodeName(dir.filePath("null"));
    if (!tessik::test::makeNullDeviceAt(dir.filePath("null")))
        GTEST_SKIP() << "device nodes cannot be made here (" << std::strerror(errno) << ")";
    std::vector<uint32_t> pixels(600 * 600, 0x123456);
    const PageWriteResult result = writePageFile(tessik::Canvas { 600, 600, pixels.data(), 600 },
                                                 tessik::PageOptions {}, {}, dir.filePath("null"), {}, {});
    EXPECT_TRUE(result.ok()) << result.errorMessage().toStdString();
    struct stat now = {};
    ASSERT_EQ(::lstat(node.constData(), &now), 0);
    EXPECT_TRUE(S_ISCHR(now.st_mode));
    EXPECT_EQ(now.st_rdev, makedev(1, 3));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList { "null" });
}

} // namespace
