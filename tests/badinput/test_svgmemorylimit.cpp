// SPDX-License-Identifier: MIT
// An SVG document within the reader's limits whose parse librsvg could not hold under an
// address-space limit (`ulimit -v`): librsvg ends the program when an allocation fails, so the
// picture is refused beforehand with the reason, and the run ends with exit 1, never by a signal.
// A large page is drawn by threads that each parse the document again: fewer of them join when
// the address space cannot hold all their handles.

#include "clitesting.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tessik::test;

namespace {

class SvgMemoryLimit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (underAddressSanitizer())
            GTEST_SKIP() << "ulimit -v cannot work under AddressSanitizer, which reserves terabytes of address space";
        ASSERT_TRUE(dir.isValid());
    }

    QTemporaryDir dir;
};

TEST_F(SvgMemoryLimit, ADocumentOfManyElementsTooLargeToParseIsRefusedWithTheReason)
{
    // 200,000 empty groups: 0.8 MB, and about 250 MB once librsvg has parsed them, more than the
    // limit leaves (tessik-cli draws a small SVG in less than 100 MB).
    constexpr qint64 LimitMiB = 195; // ulimit -v 200000
    const QString picture = dir.filePath(QStringLiteral("groups.svg"));
    writeFileContents(picture,
                      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                          + QByteArray("<g/>").repeated(200000) + "</svg>");
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    const QByteArray oldPage = "<!DOCTYPE html><title>the page before</title>\n";
    writeFileContents(page, oldPage);

    const CliResult r = runCli({ QStringLiteral("-q"), QStringLiteral("-o"), page, picture },
                               CliRunOptions().memoryLimit(LimitMiB * 1024).timeout(30000));
    const QString errors = QString::fromUtf8(r.err);
    ASSERT_TRUE(r.normalExit) << "ended by a signal: " << errors.toStdString();
    EXPECT_EQ(r.exitCode, 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("there is not enough memory to decode the SVG picture")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QDir::toNativeSeparators(picture))) << errors.toStdString();
    QFile kept(page);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), oldPage);

    // The same document with room for it is read and drawn: the estimate refused it for want of
    // memory, not for its elements.
    QFile::remove(page);
    const CliResult roomy = runCli({ QStringLiteral("-q"), QStringLiteral("-o"), page, picture },
                                   CliRunOptions().memoryLimit(qint64(1600) * 1024).timeout(30000));
    EXPECT_TRUE(roomy.normalExit);
    EXPECT_EQ(roomy.exitCode, 0) << roomy.err.toStdString();
    EXPECT_TRUE(QFile::exists(page));
}

// 4 megapixels with no layers: drawn in bands by the calling thread and up to three helpers, each
// with its own handle of about 125 MB (100,000 empty groups). Under the limit the read's handle
// fits, and so do not all four: the page is drawn whole by the threads that fit, the same page as
// with no limit.
TEST_F(SvgMemoryLimit, ALargePageIsDrawnByTheThreadsWhoseHandlesFit)
{
    const QString picture = dir.filePath(QStringLiteral("large.svg"));
    writeFileContents(picture,
                      R"(<svg xmlns="http://www.w3.org/2000/svg" width="2048" height="2048">)"
                      R"(<rect width="2048" height="1000" fill="#336699"/><circle cx="1024" cy="1500" r="500"/>)"
                          + QByteArray("<g/>").repeated(100000) + "</svg>");
    const QString free = dir.filePath(QStringLiteral("free.htm"));
    const CliResult unlimited
        = runCli({ QStringLiteral("-q"), QStringLiteral("-o"), free, picture }, CliRunOptions().timeout(30000));
    ASSERT_TRUE(unlimited.normalExit);
    ASSERT_EQ(unlimited.exitCode, 0) << unlimited.err.toStdString();

    const QString page = dir.filePath(QStringLiteral("page.htm"));
    constexpr qint64 LimitMiB = 500;
    const CliResult r = runCli({ QStringLiteral("-q"), QStringLiteral("-o"), page, picture },
                               CliRunOptions().memoryLimit(LimitMiB * 1024).timeout(30000));
    ASSERT_TRUE(r.normalExit) << "ended by a signal: " << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile limited(page);
    QFile whole(free);
    ASSERT_TRUE(limited.open(QIODevice::ReadOnly));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    EXPECT_TRUE(limited.readAll() == whole.readAll()) << "the page drawn under the limit differs";
}

} // namespace
