// SPDX-License-Identifier: MIT
// Where the decoders find a picture refused or the memory missing, the failure says which, by
// its kind: a want of memory is never told by the words of its reason.

#include "decodingsupport.h"
#include "picturedecoder.h"
#include "rasterpicture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tessik::decoding;

TEST(FailureKinds, APictureBeyondTheLimitsIsRefusedNamingTheLimit)
{
    struct Case
    {
        qint64 width;
        qint64 height;
        const char *reasonStart;
    };
    const Case cases[] = {
        { 0, 10, "the picture has no pixels (it is 0 x 10)" },
        { 10, -1, "the picture has no pixels (it is 10 x -1)" },
        { maxPictureSide + 1, 1, "the picture is 32769 x 1 pixels, more than Tessik reads" },
        { 16385, 16384, "the picture is 16385 x 16384 pixels, more than Tessik reads" },
    };
    for (const Case &c : cases) {
        const std::optional<Failure> problem = pictureSizeProblem(c.width, c.height);
        ASSERT_TRUE(problem.has_value()) << c.reasonStart;
        EXPECT_EQ(problem->kind(), Failure::Kind::Refused) << c.reasonStart;
        EXPECT_TRUE(problem->reason().startsWith(QLatin1String(c.reasonStart))) << problem->reason().toStdString();
        const Result<QImage> allocated = allocatePicture(c.width, c.height);
        ASSERT_FALSE(allocated.ok()) << c.reasonStart;
        EXPECT_EQ(allocated.failure().reason(), problem->reason());
        EXPECT_EQ(allocated.failure().kind(), Failure::Kind::Refused);
    }
    EXPECT_FALSE(pictureSizeProblem(maxPictureSide, 1).has_value());
    EXPECT_FALSE(pictureSizeProblem(16384, 16384).has_value());
    const Result<QImage> small = allocatePicture(3, 2);
    ASSERT_TRUE(small.ok()) << small.errorMessage().toStdString();
    EXPECT_EQ(small.value().size(), QSize(3, 2));
    EXPECT_EQ(small.value().format(), QImage::Format_ARGB32);
}

// What a child process found, as its exit status: 0 for the expected failure, else which check
// failed.
[[maybe_unused]] int inChildUnderLimit(const std::function<int()> &check)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // 4 GiB of address space in all.
        rlimit limit { 0, 0 };
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = rlim_t(4) << 30;
        ::setrlimit(RLIMIT_AS, &limit);
        ::_exit(check());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -2;
    return WEXITSTATUS(status);
}

TEST(FailureKinds, APictureTheMemoryCannotHoldIsAWantOfMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit this test sets";
#else
    // A picture within the limits whose pixels (16384 x 16384 x 4 bytes, 1 GiB, four times over)
    // cannot be had in 4 GiB of address space once most of it is taken.
    const int found = inChildUnderLimit([] {
        std::vector<QImage> held;
        for (;;) {
            Result<QImage> allocated = allocatePicture(16384, 16384);
            if (!allocated.ok()) {
                if (!allocated.failure().isNoMemory())
                    return 1;
                if (allocated.failure().reason()
                    != QLatin1String("there is not enough memory to decode a picture of 16384 x 16384 pixels"))
                    return 2;
                return held.empty() ? 3 : 0;
            }
            held.push_back(std::move(allocated).value());
            if (held.size() > 8)
                return 4; // the limit did not hold
        }
    });
    EXPECT_EQ(found, 0);
#endif
}

TEST(FailureKinds, APictureFileThatCannotBeDecodedIsNamedWithTheKindOfItsFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    struct Case
    {
        QString path;
        Failure::Kind kind;
        const char *reason;
    };
    const Case cases[] = {
        { dir.filePath(QStringLiteral("missing.png")), Failure::Kind::Io, "the file does not exist" },
        { dir.path(), Failure::Kind::Refused, "it is a folder, not a file" },
        { write("empty.bmp", QByteArray()), Failure::Kind::Refused, "the file is empty" },
        { write("cut.png", QByteArray("\x89PNG\r\n\x1a\n", 8)), Failure::Kind::Refused,
          "the file is truncated (it ends inside the PNG header)" },
    };
    for (const Case &c : cases) {
        const DecodedPicture decoded = decodePicture(c.path);
        ASSERT_FALSE(decoded.ok()) << c.reason;
        EXPECT_EQ(decoded.failure().kind(), c.kind) << c.reason;
        EXPECT_EQ(decoded.failure().reason(), QLatin1String(c.reason));
        EXPECT_EQ(
            decoded.failure().message(),
            QStringLiteral("Cannot read \"%1\": %2.").arg(QDir::toNativeSeparators(c.path), QLatin1String(c.reason)));
    }
    // A picture inside another is named as the caller names it.
    const DecodedPicture embedded
        = decodeEmbeddedPicture(QByteArray("not a picture"), QStringLiteral("embedded picture"));
    ASSERT_FALSE(embedded.ok());
    EXPECT_EQ(embedded.failure().kind(), Failure::Kind::Refused);
    EXPECT_EQ(embedded.failure().message(),
              QStringLiteral("Cannot read \"embedded picture\": it is not a pixel picture Tessik can read."));
}

} // namespace
