// SPDX-License-Identifier: MIT
// tessik-cli reading its picture from standard input ("-"): whatever standard input is (a pipe,
// a socket, a file), it takes memory in proportion to the picture, and a page that would
// replace the file behind standard input is refused.

#include "clitesting.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using tessik::test::CliResult;
using tessik::test::CliRunOptions;
using tessik::test::fileContents;
using tessik::test::runCli;
using tessik::test::writeNoisePicture;

namespace {

class CliStandardInputKinds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        writeNoisePicture(path("picture.bmp"), 40, 30, 21); // about 4 KB
        const CliResult fromFile = runCli({ "-q", "-o", "-", path("picture.bmp") });
        ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
        m_page = fromFile.out;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QByteArray m_page; // the page the picture gives when named as a file
};

// Runs tessik-cli through the shell with descriptor `input` as its standard input and `limitKiB`
// of address space (0: none), feeding `bytes` into `feed` (the other end of a pipe or socket)
// from a thread while it runs.
CliResult runWithInput(const QStringList &args, int input, int feed, const QByteArray &bytes, qint64 limitKiB)
{
    QProcess process;
    const QString limit = limitKiB > 0 ? QStringLiteral("ulimit -v %1 && ").arg(limitKiB) : QString();
    // The descriptor is inherited (it has no close-on-exec flag) and made the program's standard
    // input by the shell; the feeding end stays with the test.
    process.start(QStringLiteral("sh"),
                  QStringList { QStringLiteral("-c"),
                                limit + QStringLiteral("exec \"$0\" \"$@\" 0<&%1 %1<&-").arg(input),
                                tessik::test::cliProgram() }
                      + args);
    EXPECT_TRUE(process.waitForStarted(10000));
    ::close(input);
    std::thread feeder([&] {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::write(feed, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        ::shutdown(feed, SHUT_WR); // ends a socket's stream; a pipe's ends when it is closed
        ::close(feed);
    });
    EXPECT_TRUE(process.waitForFinished(60000)) << "tessik-cli did not finish";
    feeder.join();
    return CliResult { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError(),
                       process.exitStatus() == QProcess::NormalExit };
}

struct InputCase
{
    const char *name;
    bool socket; // a connected socket pair; a pipe otherwise
    qint64 limitKiB; // the address space the program gets, 0 for no limit
};

class CliStandardInputKind : public CliStandardInputKinds, public ::testing::WithParamInterface<InputCase>
{
};

// A small picture from a pipe or a socket gives the page its file gives, and needs no more
// memory than the picture itself: under 200 MB of address space it is read (reading the input
// into a buffer of the largest picture file, 512 MB, would fail there).
TEST_P(CliStandardInputKind, GivesThePageOfTheFile)
{
    if (GetParam().limitKiB > 0 && tessik::test::underAddressSanitizer())
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
    int ends[2] = { -1, -1 };
    if (GetParam().socket)
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0) << std::strerror(errno);
    else
        ASSERT_EQ(::pipe(ends), 0) << std::strerror(errno);
    // ends[0] reads (the program's side), ends[1] writes; a socket pair's ends do both. Only
    // the program's end is inherited, so the input ends when the test closes its end.
    ASSERT_EQ(::fcntl(ends[1], F_SETFD, FD_CLOEXEC), 0);
    const CliResult r = runWithInput({ "-q", "-o", "-", "-" }, ends[0], ends[1], fileContents(path("picture.bmp")),
                                     GetParam().limitKiB);
    EXPECT_TRUE(r.normalExit);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_EQ(r.out, m_page);
}

INSTANTIATE_TEST_SUITE_P(Table, CliStandardInputKind,
                         ::testing::Values(InputCase { "Pipe", false, 0 }, InputCase { "Socket", true, 0 },
                                           InputCase { "PipeUnder200MB", false, 200 * 1024 },
                                           InputCase { "SocketUnder200MB", true, 200 * 1024 }),
                         [](const auto &row) { return std::string(row.param.name); });

// `tessik-cli -o pic.bmp - < pic.bmp`: the page would replace the picture it is made from, by
// whatever name the page is given; refused, and the picture stays as it was.
TEST_F(CliStandardInputKinds, APageThatWouldReplaceTheFileOnStandardInputIsRefused)
{
    ASSERT_TRUE(QFile::link(path("picture.bmp"), path("link.bmp")));
    const QByteArray picture = fileContents(path("picture.bmp"));
    for (const QString &page : { path("picture.bmp"), path("link.bmp") }) {
        const CliResult r = runCli({ "-o", page, "-" }, CliRunOptions().standardInput(path("picture.bmp")));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(QString::fromLocal8Bit(r.err),
                  QStringLiteral("tessik-cli: Cannot write \"%1\": it is the picture read from standard input, which "
                                 "the page would replace.\n")
                      .arg(QDir::toNativeSeparators(page)));
        EXPECT_EQ(fileContents(path("picture.bmp")), picture);
        EXPECT_TRUE(QFileInfo(path("link.bmp")).isSymLink());
    }
    // Another file on standard input leaves the page free to be written.
    ASSERT_TRUE(QFile::copy(path("picture.bmp"), path("copy.bmp")));
    const CliResult other
        = runCli({ "-q", "-o", path("picture.bmp"), "-" }, CliRunOptions().standardInput(path("copy.bmp")));
    EXPECT_EQ(other.exitCode, 0) << other.err.toStdString();
    EXPECT_EQ(fileContents(path("picture.bmp")), m_page);
}

} // namespace
