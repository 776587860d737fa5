// SPDX-License-Identifier: MIT
// Whole files read for the decoders and the text readers: the bytes, or a failure of the kind
// that stopped the reading, with the words the messages are made of.

#include "filereading.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tessik::decoding::Failure;
using tessik::decoding::FileBytes;
using tessik::decoding::readWholeDescriptor;
using tessik::decoding::readWholeFile;

// Handed to the readers as the reason for an oversized file, so the tests can expect this same
// string back from reason().
const QString tooLarge = QStringLiteral("the test file is too large");

// The ASSERT macros return from this helper alone. After a failed write the test is marked failed,
// but its caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(FileReading, EachWayAFileCannotBeReadHasItsKindAndReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("nine")), QByteArray(9, 'x'));

    struct Case
    {
        const char *name;
        Failure::Kind kind;
        QString reason;
    };
    // The file "nine" holds nine bytes against the limit of 8, so it is one byte over.
    // "nine/below" uses that file as if it were a directory and must give the same failure as a
    // missing file.
    const Case cases[] = {
        { "missing", Failure::Kind::Io, QStringLiteral("the file does not exist") },
        { "nine/below", Failure::Kind::Io, QStringLiteral("the file does not exist") },
        { "", Failure::Kind::Refused, QStringLiteral("it is a folder, not a file") },
        { "nine", Failure::Kind::Refused, tooLarge },
    };
    for (const Case &c : cases) {
        const FileBytes read = readWholeFile(dir.filePath(QString::fromUtf8(c.name)), 8, tooLarge);
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.failure().kind(), c.kind) << c.name;
        EXPECT_EQ(read.failure().reason(), c.reason) << c.name;
    }
}

TEST(FileReading, AFileThatCannotBeOpenedIsAnInputFailure)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens a file whatever its permissions";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("locked"));
    writeFile(path, QByteArray("x"));
    // The file is written first, as mode 0 takes the owner's right to open it too. The system's
    // own words for the refusal end up in the reason.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    const FileBytes read = readWholeFile(path, 8, tooLarge);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.failure().kind(), Failure::Kind::Io);
    EXPECT_EQ(read.failure().reason(), QStringLiteral("the file cannot be opened (Permission denied)"));
}

TEST(FileReading, AFileWithinTheLimitIsReadWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("eight"));
    // The length is given because the first byte is NUL, where a plain C string would end. Eight
    // bytes are exactly the limit, and the line ending and the bytes above 0x7F must come back
    // unchanged.
    writeFile(path, QByteArray("\x00\x01\x02\x03\xfe\xff\r\n", 8));
    const FileBytes read = readWholeFile(path, 8, tooLarge);
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    EXPECT_EQ(read.value(), QByteArray("\x00\x01\x02\x03\xfe\xff\r\n", 8));
}

TEST(FileReading, APipeIsBoundedByTheLimitAndReadToItsEnd)
{
    // The first length equals the limit passed below and must be read; the second is one byte more
    // and must be refused.
    for (const qsizetype length : { qsizetype(100000), qsizetype(100001) }) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const QByteArray bytes(length, 'p');
        // Written from a child, as the pipe holds less than the bytes.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ends[0]);
            qsizetype done = 0;
            while (done < bytes.size()) {
                // A write to a pipe may take part of the bytes, so the loop goes on from where the
                // last one stopped.
                const ssize_t n = ::write(ends[1], bytes.constData() + done, size_t(bytes.size() - done));
                if (n <= 0)
                    break;
                done += n;
            }
            ::_exit(0);
        }
        ::close(ends[1]);
        // The parent's write end is closed by now; while it stayed open, the reader would not see
        // the end of the pipe.
        const FileBytes read = readWholeDescriptor(ends[0], 100000, tooLarge);
        ::close(ends[0]);
        // The read end is closed before this wait, so a child still blocked in a write is released
        // instead of holding up the test. Its status is not checked, as a refused read may cut its
        // writing short.
        int status = 0;
        ::waitpid(child, &status, 0);
        if (length <= 100000) {
            ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
            EXPECT_EQ(read.value(), bytes);
        } else {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.failure().kind(), Failure::Kind::Refused);
            EXPECT_EQ(read.failure().reason(), tooLarge);
        }
    }
}

} // namespace
