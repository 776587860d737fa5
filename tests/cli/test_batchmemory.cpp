// SPDX-License-Identifier: MIT
// A batch tries a picture again alone when it ran short of memory beside others. What says so is
// the kind of its failure, set where the memory was found missing, never the words of its
// message: a damaged picture whose name speaks of memory is reported at once, and a canvas the
// memory cannot hold is tried again whatever its message says.

#include "batchmemory.h"
#include "picturecanvas.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tessik::decoding::Failure;
using namespace tessik::cli;

std::string local(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

TEST(BatchMemory, OnlyAWantOfMemoryBesideOtherPicturesInTheFirstRoundIsTriedAgain)
{
    struct Case
    {
        Failure failure;
        bool beside;
        bool retrying;
        bool again;
    };
    const Failure memory = Failure::noMemory(QStringLiteral("the page's buffers could not be had"));
    // Words alone never make a want of memory, nor does their want make one none.
    const Failure speaksOfMemory = Failure::refused(QStringLiteral("there is not enough memory to decode the picture"));
    const Case cases[] = {
        { memory, true, false, true },
        { memory, false, false, false },
        { memory, true, true, false },
        { speaksOfMemory, true, false, false },
        { Failure::io(QStringLiteral("the computer has no memory for this")), true, false, false },
        { Failure::stopped(), true, false, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(triedAgainAlone(c.failure, c.beside, c.retrying), c.again) << c.failure.reason().toStdString();
}

TEST(BatchMemory, ADamagedPictureWhoseNameSpeaksOfMemoryIsReportedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("not enough memory.bmp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("BM\x10\x00", 4));
    file.close();

    const tessik::inputs::CanvasResult canvas = pictureCanvas(local(path), Arguments {});
    ASSERT_FALSE(canvas.ok());
    EXPECT_EQ(canvas.failure().kind(), Failure::Kind::Refused);
    // The message holds the words a search of the text would have taken for a want of memory.
    EXPECT_TRUE(canvas.failure().message().contains(QLatin1String("not enough memory")))
        << canvas.failure().message().toStdString();
    EXPECT_FALSE(triedAgainAlone(canvas.failure(), true, false));
}

// The address space this process has mapped now, in bytes.
[[maybe_unused]] rlim_t mappedNow()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).replace("kB", "").trimmed().toULongLong()) * 1024;
    }
    return 0;
}

TEST(BatchMemory, ACanvasTheMemoryCannotHoldIsTriedAgainAlone)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit this test sets";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("square.bmp"));
    QImage square(1600, 1600, QImage::Format_RGB32);
    square.fill(0x336699);
    ASSERT_TRUE(square.save(path, "BMP"));

    // In a child under an address-space limit 256 MiB above what it holds once the picture is
    // read: the canvas at 999% (15,984 x 15,984 pixels, 1 GiB) is not there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PictureFile file = readPicture(local(path));
        if (!file.ok())
            ::_exit(10);
        const rlim_t mapped = mappedNow();
        if (mapped == 0)
            ::_exit(11);
        rlimit limit { 0, 0 };
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = mapped + (rlim_t(256) << 20);
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(12);
        const QString name = file.name;
        Arguments args;
        args.scale = 999;
        const tessik::inputs::CanvasResult canvas = pictureCanvas(std::move(file), args);
        if (canvas.ok())
            ::_exit(13);
        if (!canvas.failure().message().startsWith(
                QLatin1String("At this scale the picture \"") + name
                + QLatin1String("\" would be 15,984 x 15,984 pixels, more than this computer has memory for.")))
            ::_exit(14);
        if (canvas.failure().kind() != Failure::Kind::NoMemory)
            ::_exit(15);
        ::_exit(triedAgainAlone(canvas.failure(), true, false) && !triedAgainAlone(canvas.failure(), false, false)
                    ? 0
                    : 16);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: not read, 11: no VmSize, 12: no limit, 13: the canvas was made, "
                                         "14: another message, 15: another kind, 16: not tried again";
#endif
}

} // namespace
