// SPDX-License-Identifier: MIT
// Metafiles through the real tessik-cli: a picture drawn only in part is written and says so,
// and a run short of memory ends with a message instead of hanging.

#include "clitesting.h"
#include "madepictures.h"
#include "testsupport.h"
#include "wmfwriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tessik::test;

namespace {

QString badInput(const char *name)
{
    return testData(QStringLiteral("bad-input/wmf/") + QLatin1String(name));
}

} // namespace

TEST(MetafileCli, PictureDrawnInPartIsWrittenWithAWarningNamingTheFile)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    const QString picture = badInput("polypolygon-edges-across-every-row.wmf");
    const CliResult result = runCli({ QStringLiteral("-q"), QStringLiteral("-o"), page, picture });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(QFile::exists(page));
    const QString expected = QStringLiteral("tessik-cli: warning: The picture \"%1\" was drawn only in part: drawing "
                                            "stopped because it asks for more work than Tessik spends on one metafile")
                                 .arg(QDir::toNativeSeparators(picture));
    EXPECT_TRUE(QString::fromLocal8Bit(result.err).startsWith(expected)) << result.err.toStdString();
}

TEST(MetafileCli, PictureDrawnWholeGivesNoWarning)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("box.wmf"));
    WmfWriter w;
    w.createBrush(0, qRgb(255, 0, 0)).selectObject(0).rectangle(0, 0, 10, 10);
    writeFileContents(picture, w.placeable(0, 0, 10, 10, 96));
    const CliResult result
        = runCli({ QStringLiteral("-q"), QStringLiteral("-o"), dir.filePath(QStringLiteral("page.htm")), picture });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, QByteArray());
}

// Under an address-space limit a large drawing ends with a message naming the picture or the
// page (or is drawn), never hangs waiting for a thread that could not be made and never
// aborts or crashes. The limit
// is set with the shell's ulimit for the one run.
TEST(MetafileCli, RunShortOfMemoryEndsWithAMessage)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
    const QString picture = madeTextMetafile();
    // From too little to draw the picture, through enough to draw it but not to write its page
    // (and not to draw its text: the font system must not be left to fail), to enough.
    for (const int kilobytes : { 300000, 450000, 500000, 600000, 700000, 900000 }) {
        QTemporaryDir dir;
        const QString page = dir.filePath(QStringLiteral("page.htm"));
        const CliResult run = runCli(
            { QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("999"), QStringLiteral("-o"), page, picture },
            CliRunOptions().memoryLimit(kilobytes).timeout(120000));
        ASSERT_TRUE(run.normalExit) << "hung or ended by a signal under " << kilobytes << " KB";
        const QString err = QString::fromLocal8Bit(run.err);
        if (run.exitCode == 0) {
            EXPECT_TRUE(QFile::exists(page));
        } else {
            EXPECT_EQ(run.exitCode, 1) << kilobytes << ": " << err.toStdString();
            EXPECT_TRUE(err.contains(QLatin1String("memory"))) << err.toStdString();
            EXPECT_TRUE(err.contains(QDir::toNativeSeparators(picture)) || err.contains(QDir::toNativeSeparators(page)))
                << err.toStdString();
            EXPECT_FALSE(QFile::exists(page));
        }
    }
}
