// SPDX-License-Identifier: MIT
// What the Debian package carries besides the programs: the licence and Debian's copyright
// file, the changelog, manual pages man reads without a warning, the example picture the
// drawing tool draws, and the hardening flags of the release build, tried on a small program.

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using tessik::test::fileContents;

namespace {

const QString BuildDir = QStringLiteral(TESSIK_BUILD_DIR);

struct Output
{
    int status = -1;
    QString out;
    QString err;
};

Output runProgram(const QString &program, const QStringList &arguments, const QString &folder = {},
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    return Output { process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                    QString::fromLocal8Bit(process.readAllStandardError()) };
}

QString found(const char *program)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(program));
}

TEST(Licence, IsMitForTheTessikDevelopersInDebiansCopyrightFile)
{
    const QString licence = QString::fromUtf8(fileContents(QStringLiteral(TESSIK_SOURCE_DIR "/LICENSE")));
    ASSERT_TRUE(licence.startsWith(QLatin1String("MIT License\n\nCopyright (c) 2026 the Tessik developers\n")));
    const QString permission = licence.mid(licence.indexOf(QLatin1String("Permission is hereby granted")));
    ASSERT_GT(permission.size(), 900);

    const QString copyright = QString::fromUtf8(fileContents(BuildDir + QStringLiteral("/packaging/copyright")));
    EXPECT_TRUE(copyright.startsWith(
        QLatin1String("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    EXPECT_TRUE(
        copyright.contains(QLatin1String("\nFiles: *\nCopyright: 2026 the Tessik developers\nLicense: Expat\n")));
    // The licence's text, each line indented by one space and each empty line a lone ".".
    const qsizetype text = copyright.indexOf(QLatin1String("\nLicense: Expat\n "));
    ASSERT_GE(text, 0) << copyright.toStdString();
    QString body;
    for (const QString &line : copyright.mid(text + 16).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        ASSERT_TRUE(line.startsWith(QLatin1Char(' '))) << line.toStdString();
        body += (line == QLatin1String(" .") ? QString() : line.mid(1)) + QLatin1Char('\n');
    }
    EXPECT_EQ(body.trimmed(), permission.trimmed());

    // The metainfo names the same licence, in SPDX's words.
    const QString metainfo = QString::fromUtf8(fileContents(QStringLiteral(TESSIK_METAINFO)));
    EXPECT_TRUE(metainfo.contains(QLatin1String("<project_license>MIT</project_license>")));
}

TEST(Changelog, IsDebiansFormatForThisVersion)
{
    const QString parser = found("dpkg-parsechangelog");
    if (parser.isEmpty())
        GTEST_SKIP() << "dpkg-parsechangelog is not installed (dpkg-dev; scripts/install-deps.sh installs it)";
    const QString changelog = BuildDir + QStringLiteral("/packaging/changelog");
    const Output version
        = runProgram(parser, { QStringLiteral("-l"), changelog, QStringLiteral("-S"), QStringLiteral("Version") });
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, QStringLiteral(TESSIK_VERSION "\n"));
    const Output maintainer
        = runProgram(parser, { QStringLiteral("-l"), changelog, QStringLiteral("-S"), QStringLiteral("Maintainer") });
    EXPECT_EQ(maintainer.out, QStringLiteral("The Tessik developers <" TESSIK_MAIL_ADDRESS ">\n"));
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
}

class ManPage : public ::testing::TestWithParam<const char *>
{
};

// As lintian reads a manual page: any warning of the formatter is a fault of the page.
TEST_P(ManPage, FormatsWithoutAWarning)
{
    const QString man = found("man");
    if (man.isEmpty())
        GTEST_SKIP() << "man is not installed";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("MANROFFSEQ"), QString());
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    const Output formatted = runProgram(man,
                                        { QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-l"), QStringLiteral("-Tutf8"), QStringLiteral("-Z"),
                                          QString::fromUtf8(GetParam()) },
                                        QStringLiteral(TESSIK_SOURCE_DIR), environment);
    EXPECT_EQ(formatted.status, 0);
    EXPECT_EQ(formatted.err, QString());
    EXPECT_GT(formatted.out.size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPage, ::testing::Values("cli/tessik-cli.1", "packaging/tessik.1"));

TEST(Examples, LogoIsWhatTheDrawingToolDraws)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Output tool = runProgram(tessik::test::binDir() + QStringLiteral("/tessik-draw-pictures"),
                                   { dir.filePath(QStringLiteral("pictures")), QStringLiteral("--examples"),
                                     dir.filePath(QStringLiteral("examples")) });
    ASSERT_EQ(tool.status, 0) << tool.err.toStdString();
    const QImage drawn(dir.filePath(QStringLiteral("examples/logo.bmp")));
    const QImage committed(QStringLiteral(TESSIK_SOURCE_DIR "/examples/logo.bmp"));
    ASSERT_EQ(drawn.size(), QSize(64, 64));
    ASSERT_EQ(committed.size(), drawn.size()) << "examples/logo.bmp is missing or of another size";
    int differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = committed.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) > 2 || qAbs(qGreen(a) - qGreen(b)) > 2 || qAbs(qBlue(a) - qBlue(b)) > 2)
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "examples/logo.bmp is stale: cmake --build build --target draw-pictures";
    // Not a blank square: the brush and globe cover a good part of it.
    int white = 0;
    for (int y = 0; y < committed.height(); ++y) {
        for (int x = 0; x < committed.width(); ++x)
            white += committed.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    }
    EXPECT_LT(white, 64 * 64 * 3 / 4);
}

TEST(ReleaseBuild, PresetsTakeDebiansFlagsOnlyForTheReleaseAndThePackage)
{
    const QJsonObject presets
        = QJsonDocument::fromJson(fileContents(QStringLiteral(TESSIK_SOURCE_DIR "/CMakePresets.json"))).object();
    QMap<QString, QString> include;
    for (const QJsonValue &preset : presets.value(QLatin1String("configurePresets")).toArray()) {
        const QJsonObject object = preset.toObject();
        include.insert(object.value(QLatin1String("name")).toString(),
                       object.value(QLatin1String("cacheVariables"))
                           .toObject()
                           .value(QLatin1String("CMAKE_PROJECT_INCLUDE"))
                           .toString());
    }
    EXPECT_EQ(include.value(QStringLiteral("release")), QStringLiteral("${sourceDir}/cmake/TessikDebianFlags.cmake"));
    EXPECT_TRUE(include.contains(QStringLiteral("package")));
    EXPECT_TRUE(include.value(QStringLiteral("dev")).isEmpty());
    EXPECT_TRUE(include.value(QStringLiteral("asan")).isEmpty());
}

// The flags file on a small program of its own: fortified calls, the stack protector, relro
// and now, and a position-independent program, as readelf sees them.
TEST(ReleaseBuild, DebiansFlagsHardenAProgram)
{
    const QString readelf = found("readelf");
    if (found("dpkg-buildflags").isEmpty() || readelf.isEmpty())
        GTEST_SKIP() << "dpkg-buildflags (dpkg-dev) or readelf (binutils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    tessik::test::writeFileContents(dir.filePath(QStringLiteral("CMakeLists.txt")),
                                    "cmake_minimum_required(VERSION 3.25)\n"
                                    "project(Hardened LANGUAGES CXX)\n"
                                    "add_executable(hardened main.cpp)\n");
    // A copy of unknown length into a buffer whose size the compiler knows, on the stack.
    tessik::test::writeFileContents(dir.filePath(QStringLiteral("main.cpp")),
                                    "#include <cstdio>\n#include <cstring>\n"
                                    "int main(int argc, char **argv) {\n"
                                    "    char name[32];\n"
                                    "    const char *given = argc > 1 ? argv[1] : \"x\";\n"
                                    "    std::memcpy(name, given, std::strlen(given) + 1);\n"
                                    "    name[0] = static_cast<char>(name[0] + 1);\n"
                                    "    std::fputs(name, stdout);\n"
                                    "    return 0;\n}\n");
    const QString cmake = found("cmake");
    ASSERT_FALSE(cmake.isEmpty());
    const Output configure
        = runProgram(cmake,
                     { QStringLiteral("-S"), dir.path(), QStringLiteral("-B"), dir.filePath(QStringLiteral("build")),
                       QStringLiteral("-DCMAKE_BUILD_TYPE=Release"),
                       QStringLiteral("-DCMAKE_PROJECT_INCLUDE=")
                           + QStringLiteral(TESSIK_SOURCE_DIR "/cmake/TessikDebianFlags.cmake") });
    ASSERT_EQ(configure.status, 0) << configure.out.toStdString() << configure.err.toStdString();
    EXPECT_TRUE(configure.out.contains(QLatin1String("-D_FORTIFY_SOURCE="))) << configure.out.toStdString();
    const Output build = runProgram(cmake, { QStringLiteral("--build"), dir.filePath(QStringLiteral("build")) });
    ASSERT_EQ(build.status, 0) << build.out.toStdString() << build.err.toStdString();

    const QString program = dir.filePath(QStringLiteral("build/hardened"));
    const QString header = runProgram(readelf, { QStringLiteral("-h"), program }).out;
    EXPECT_TRUE(header.contains(QRegularExpression(QStringLiteral(R"(Type:\s+DYN)")))) << "not PIE";
    const QString dynamic = runProgram(readelf, { QStringLiteral("-d"), program }).out;
    EXPECT_TRUE(dynamic.contains(QLatin1String("BIND_NOW"))) << "no -z now";
    const QString segments = runProgram(readelf, { QStringLiteral("-l"), program }).out;
    EXPECT_TRUE(segments.contains(QLatin1String("GNU_RELRO"))) << "no relro";
    const QString symbols = runProgram(readelf, { QStringLiteral("-W"), QStringLiteral("--dyn-syms"), program }).out;
    EXPECT_TRUE(symbols.contains(QLatin1String("__memcpy_chk"))) << "not fortified";
    EXPECT_TRUE(symbols.contains(QLatin1String("__stack_chk_fail"))) << "no stack protector";
}

} // namespace
