// SPDX-License-Identifier: MIT
// tessik-cli loads the libraries that draw SVG only for an SVG picture: a bitmap's page maps
// none of them, and an SVG picture whose library cannot be loaded is refused with the reason,
// while the program itself still starts.

#include "clitesting.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using tessik::test::CliResult;
using tessik::test::CliRunOptions;
using tessik::test::fileContents;
using tessik::test::runCli;
using tessik::test::writeFileContents;
using tessik::test::writeNoisePicture;

namespace {

const QByteArray SmallSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='6'>"
                            "<rect width='8' height='6' fill='#c03020'/></svg>";

// The libraries the dynamic loader opened while tessik-cli ran, as LD_DEBUG=files lists them.
QByteArray loadedLibraries(const QTemporaryDir &dir, const QString &picture, int &exitCode)
{
    const QString log = dir.filePath(QStringLiteral("loader"));
    const CliResult run = runCli({ picture, QStringLiteral("-o"), dir.filePath(QStringLiteral("page.html")) },
                                 CliRunOptions()
                                     .withVariable(QStringLiteral("LD_DEBUG"), QStringLiteral("files"))
                                     .withVariable(QStringLiteral("LD_DEBUG_OUTPUT"), log));
    exitCode = run.exitCode;
    QByteArray all;
    for (const QString &name : QDir(dir.path()).entryList({ QStringLiteral("loader.*") }, QDir::Files))
        all += fileContents(dir.filePath(name));
    return all;
}

TEST(CliLoading, ABitmapPageMapsNoLibraryOfSvgDrawing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bitmap = dir.filePath(QStringLiteral("noise.bmp"));
    writeNoisePicture(bitmap, 16, 16, 7);
    int exitCode = -1;
    const QByteArray libraries = loadedLibraries(dir, bitmap, exitCode);
    ASSERT_EQ(exitCode, 0);
    ASSERT_TRUE(libraries.contains("libQt6Core.so")) << "LD_DEBUG listed nothing: " << libraries.left(400).data();
    for (const char *library : { "librsvg-2.so", "libcairo.so", "libpango-1.0.so", "libxml2.so" })
        EXPECT_FALSE(libraries.contains(library)) << library << " was loaded for a bitmap";
}

TEST(CliLoading, AnSvgPictureLoadsLibrsvgAndIsDrawn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString svg = dir.filePath(QStringLiteral("red.svg"));
    writeFileContents(svg, SmallSvg);
    int exitCode = -1;
    const QByteArray libraries = loadedLibraries(dir, svg, exitCode);
    ASSERT_EQ(exitCode, 0);
    EXPECT_TRUE(libraries.contains("librsvg-2.so"));
    EXPECT_TRUE(fileContents(dir.filePath(QStringLiteral("page.html"))).contains("#C03020"));
}

TEST(CliLoading, AnSvgPictureWhoseLibraryCannotBeLoadedIsRefusedWithTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file by librsvg's name that is no library, found first through LD_LIBRARY_PATH.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("lib")));
    writeFileContents(dir.filePath(QStringLiteral("lib/librsvg-2.so.2")), "not a library\n");
    const QString svg = dir.filePath(QStringLiteral("red.svg"));
    writeFileContents(svg, SmallSvg);
    const QString page = dir.filePath(QStringLiteral("page.html"));
    writeFileContents(page, "old page\n");
    const CliResult run
        = runCli({ svg, QStringLiteral("-o"), page },
                 CliRunOptions().withVariable(QStringLiteral("LD_LIBRARY_PATH"), dir.filePath(QStringLiteral("lib"))));
    EXPECT_EQ(run.exitCode, 1);
    const QString message = QString::fromUtf8(run.err);
    EXPECT_TRUE(message.contains(QStringLiteral("Cannot read \"%1\": it is an SVG picture, and the library that reads "
                                                "it cannot be loaded (on Debian it comes with librsvg2-2): ")
                                     .arg(QDir::toNativeSeparators(svg))))
        << message.toStdString();
    EXPECT_EQ(fileContents(page), QByteArray("old page\n"));
    // The same program still writes a bitmap's page: nothing of SVG drawing is needed to start.
    const QString bitmap = dir.filePath(QStringLiteral("noise.bmp"));
    writeNoisePicture(bitmap, 4, 4, 7);
    const CliResult plain
        = runCli({ bitmap, QStringLiteral("-o"), page },
                 CliRunOptions().withVariable(QStringLiteral("LD_LIBRARY_PATH"), dir.filePath(QStringLiteral("lib"))));
    EXPECT_EQ(plain.exitCode, 0) << plain.err.data();
}

} // namespace
