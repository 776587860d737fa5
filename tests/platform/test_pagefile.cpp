// SPDX-License-Identifier: MIT
#include "filereading.h"
#include "pagefile.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using tessik::decoding::decodeFileName;
using tessik::decoding::encodeFileName;
using tessik::platform::PageFile;

using tessik::test::fileContents;
using tessik::test::writeFileContents;

namespace {

// Everything in the folder, hidden files, links, device nodes and names that are not UTF-8
// included, sorted.
QStringList entries(const QString &folder)
{
    QStringList names;
    if (DIR *listing = ::opendir(encodeFileName(folder).constData())) {
        while (const dirent *entry = ::readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << decodeFileName(name);
        }
        ::closedir(listing);
    }
    names.sort();
    return names;
}

QStringList entries(const QTemporaryDir &dir)
{
    return entries(dir.path());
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
        // The new page has no name until it is complete, so nothing can be left of it.
        EXPECT_EQ(entries(dir), QStringList { "page.htm" });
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

namespace {

struct stat statOf(const QString &path)
{
    struct stat info = {};
    EXPECT_EQ(::lstat(encodeFileName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// Writes a small page to `path`; the error when it fails, else empty.
QString writeSmallPage(const QString &path, std::string_view bytes = "new page")
{
    PageFile page(path);
    if (!page.open())
        return page.error();
    if (!page.write(bytes) || !page.commit())
        return page.error();
    return {};
}

TEST(PageFile, ChainOfLinksIsFollowedToTheEndAndEveryLinkStaysALink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("a"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("b"));
    writeFileContents(dir.filePath("b/page.htm"), "old");
    ASSERT_EQ(::symlink("../b/page.htm", encodeFileName(dir.filePath("a/mid.htm")).constData()), 0);
    ASSERT_EQ(::symlink("mid.htm", encodeFileName(dir.filePath("a/top.htm")).constData()), 0);
    ASSERT_EQ(writeSmallPage(dir.filePath("a/top.htm")), QString());
    EXPECT_TRUE(S_ISLNK(statOf(dir.filePath("a/top.htm")).st_mode));
    EXPECT_TRUE(S_ISLNK(statOf(dir.filePath("a/mid.htm")).st_mode));
    EXPECT_EQ(fileContents(dir.filePath("b/page.htm")), QByteArray("new page"));
    EXPECT_EQ(entries(dir.filePath("a")), (QStringList { "mid.htm", "top.htm" }));
    EXPECT_EQ(entries(dir.filePath("b")), QStringList { "page.htm" });
}

TEST(PageFile, DanglingLinkGetsThePageAtItsEnd)
{
    QTemporaryDir dir;
    ASSERT_EQ(::symlink("real.htm", encodeFileName(dir.filePath("link.htm")).constData()), 0);
    ASSERT_EQ(writeSmallPage(dir.filePath("link.htm")), QString());
    EXPECT_TRUE(S_ISLNK(statOf(dir.filePath("link.htm")).st_mode));
    EXPECT_EQ(fileContents(dir.filePath("real.htm")), QByteArray("new page"));
}

TEST(PageFile, LinksInACircleAreRefused)
{
    QTemporaryDir dir;
    ASSERT_EQ(::symlink("b.htm", encodeFileName(dir.filePath("a.htm")).constData()), 0);
    ASSERT_EQ(::symlink("a.htm", encodeFileName(dir.filePath("b.htm")).constData()), 0);
    const QString error = writeSmallPage(dir.filePath("a.htm"));
    EXPECT_TRUE(error.contains("round in a circle")) << error.toStdString();
    EXPECT_EQ(entries(dir), (QStringList { "a.htm", "b.htm" }));
}

TEST(PageFile, ReplacedPageNeverGetsSetUserOrGroupIdBits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.htm");
    writeFileContents(path, "old");
    ASSERT_EQ(::chmod(encodeFileName(path).constData(), 06754), 0);
    ASSERT_EQ(writeSmallPage(path), QString());
    EXPECT_EQ(statOf(path).st_mode & 07777, 0754u);
}

TEST(PageFile, ReplacedPageKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only an administrator can give a file to another user";
    QTemporaryDir dir;
    const QString path = dir.filePath("page.htm");
    writeFileContents(path, "old");
    // Another user's page (nobody's numbers), rewritten by the administrator, stays theirs.
    ASSERT_EQ(::chown(encodeFileName(path).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(encodeFileName(path).constData(), 0640), 0);
    ASSERT_EQ(writeSmallPage(path), QString());
    const struct stat now = statOf(path);
    EXPECT_EQ(now.st_uid, 65534u);
    EXPECT_EQ(now.st_gid, 65534u);
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_EQ(fileContents(path), QByteArray("new page"));
}

// Names as long as the file system takes (255 bytes) work, also when an old page is replaced,
// which needs a temporary name beside it; one byte more is refused by name.
TEST(PageFile, NamesUpToTheFileSystemsLimitWork)
{
    QTemporaryDir dir;
    for (const qsizetype length : { 1, 2, 8, 9, 200, 254, 255 }) {
        SCOPED_TRACE(length);
        const QString name = QString(length - std::min<qsizetype>(length, 4), QLatin1Char('n'))
            + QStringLiteral(".htm").right(std::min<qsizetype>(length, 4));
        const QString path = dir.filePath(name);
        for (const char *content : { "first", "second" }) {
            ASSERT_EQ(writeSmallPage(path, content), QString());
            EXPECT_EQ(fileContents(path), QByteArray(content));
        }
        EXPECT_EQ(entries(dir), QStringList { name });
        ASSERT_TRUE(QFile::remove(path));
    }
    const QString tooLong = dir.filePath(QString(252, QLatin1Char('n')) + ".htm");
    const QString error = writeSmallPage(tooLong);
    EXPECT_TRUE(error.contains("longer than the file system allows")) << error.toStdString();
    EXPECT_EQ(entries(dir), QStringList {});
}

// Any bytes but "/" and NUL make a name. Text turned back into the same bytes, whatever they
// are, so a page is written under exactly the name it was given.
TEST(FileNames, EveryNameSurvivesTheRoundTripThroughText)
{
    const QByteArray names[] = {
        "plain.htm",
        "caf\xC3\xA9.htm", // UTF-8
        "\xFF\xFE.htm", // not UTF-8 at all
        "caf\xE9.htm", // Latin-1
        "cut\xE2\x82.htm", // a sequence cut short
        "\xED\xA0\x80surrogate.htm", // an encoded surrogate, which UTF-8 does not allow
        "\xC0\xAFoverlong.htm", // an overlong "/"
        "\xF0\x9F\x98\x80.htm", // beyond U+FFFF
    };
    for (const QByteArray &name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        EXPECT_EQ(encodeFileName(decodeFileName(name)), name);
    }
    EXPECT_EQ(decodeFileName("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(encodeFileName(QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("\xF0\x9F\x98\x80"));
}

TEST(PageFile, NameThatIsNotUtf8IsWrittenAsItIs)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray name = folder + "/caf\xE9-\xFF.htm";
    const QString path = decodeFileName(name);
    for (int round = 0; round < 2; ++round) { // made, then replaced
        ASSERT_EQ(writeSmallPage(path), QString());
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << "not written under its own name";
        char bytes[16] = {};
        EXPECT_EQ(::read(fd, bytes, sizeof bytes), 8);
        ::close(fd);
        EXPECT_EQ(QByteArray(bytes), QByteArray("new page"));
        EXPECT_EQ(entries(dir).size(), 1);
    }
    ::unlink(name.constData()); // the toolkit cannot remove it with the folder
}

TEST(PageFile, CharacterDeviceIsWrittenIntoAndStaysADevice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("null");
    if (!tessik::test::makeNullDeviceAt(path))
        GTEST_SKIP() << "device nodes cannot be made here (" << std::strerror(errno) << ")";
    ASSERT_EQ(writeSmallPage(path), QString());
    const struct stat now = statOf(path);
    EXPECT_TRUE(S_ISCHR(now.st_mode));
    EXPECT_EQ(now.st_rdev, makedev(1, 3));
    EXPECT_EQ(entries(dir), QStringList { "null" });
}

TEST(PageFile, NamedPipeWithAReaderGetsThePageAndStaysAPipe)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(encodeFileName(path).constData(), 0600), 0);
    // The reader is there first, as a program reading a pipe is.
    const int reader = ::open(encodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    QByteArray received;
    // More than a pipe holds, so the writer must wait for the reader as it goes.
    const std::string page(1 << 20, 'p');
    // Until the writer has opened the pipe, a read finds no writer and returns end of file; so
    // the reader reads on until the writer is done with the pipe and the pipe is empty.
    std::atomic<bool> writerDone = false;
    std::thread reading([&] {
        char buffer[65536];
        for (;;) {
            const bool lastRound = writerDone;
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                break;
            else if (lastRound)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const QString error = writeSmallPage(path, page);
    writerDone = true;
    reading.join();
    ::close(reader);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(received.size(), static_cast<qsizetype>(page.size()));
    EXPECT_TRUE(S_ISFIFO(statOf(path).st_mode));
    EXPECT_EQ(entries(dir), QStringList { "pipe" });
}

struct RefusedNodeCase
{
    const char *name;
    bool (*make)(const QString &path); // false when this system does not allow it
    const char *reason;
};

class RefusedNode : public ::testing::TestWithParam<RefusedNodeCase>
{
};

TEST_P(RefusedNode, IsLeftAsItWasAndTheReasonIsGiven)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("node");
    if (!GetParam().make(path))
        GTEST_SKIP() << "this kind of node cannot be made here (" << std::strerror(errno) << ")";
    const struct stat before = statOf(path);
    const QString error = writeSmallPage(path);
    EXPECT_EQ(error.left(error.indexOf(':')), QStringLiteral("Cannot write \"%1\"").arg(path));
    EXPECT_TRUE(error.contains(GetParam().reason)) << error.toStdString();
    const struct stat after = statOf(path);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(entries(dir), QStringList { "node" });
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedNode,
    ::testing::Values(
        // Numbers of the range kept for local use, which no disk of this machine has.
        RefusedNodeCase { "BlockDevice", tessik::test::makeBlockDeviceAt, "it is a disk (a block device)" },
        RefusedNodeCase { "Socket", [](const QString &path) { return tessik::test::bindSocketAt(path); },
                          "it is a socket" },
        // Not waiting for ever for a reader that is not there.
        RefusedNodeCase { "PipeWithoutAReader",
                          [](const QString &path) { return ::mkfifo(encodeFileName(path).constData(), 0600) == 0; },
                          "it is a named pipe that no program is reading" }),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

namespace {

// Space reserved ahead of the writes is given back: the page takes what its bytes need (on ext4,
// where space is reserved; elsewhere the same holds trivially).
TEST(PageFile, LargePageTakesNoMoreSpaceThanItsBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.htm");
    writeFileContents(path, "old page");
    const std::string chunk(1 << 20, 'x');
    constexpr int Chunks = 70; // past the first step of reserved space
    PageFile page(path);
    ASSERT_TRUE(page.open());
    for (int i = 0; i < Chunks; ++i)
        ASSERT_TRUE(page.write(chunk)) << page.error().toStdString();
    ASSERT_TRUE(page.commit()) << page.error().toStdString();
    const struct stat written = statOf(path);
    EXPECT_EQ(written.st_size, off_t { Chunks } << 20);
    EXPECT_LE(static_cast<off_t>(written.st_blocks) * 512, written.st_size + (off_t { 1 } << 20));
    EXPECT_EQ(entries(dir), QStringList { "page.htm" });
}

} // namespace
