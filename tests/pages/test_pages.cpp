// SPDX-License-Identifier: MIT
// The golden pages: the real tessik-cli, run on the small pictures of tests/pages/pictures with
// each option and fill (tests/pages/pages.tsv), writes exactly the bytes of the page (or the
// terminal text) kept for the case in tests/pages/expected. A change that alters any page fails here; a change meant to
// alter pages rewrites them (TESSIK_WRITE_GOLDEN_PAGES=1, see tests/pages/README.md) and shows
// the difference in its commit.

#include "clitesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace tessik::test;

const QString PagesDir = QStringLiteral(TESSIK_SOURCE_DIR "/tests/pages");

struct PageCase
{
    std::string name;
    QString picture;
    QStringList arguments;
};

// gtest names a failing case by its name, not its bytes.
void PrintTo(const PageCase &row, std::ostream *out)
{
    *out << row.name;
}

std::vector<PageCase> pageCases()
{
    std::vector<PageCase> cases;
    const QString table = QString::fromUtf8(fileContents(PagesDir + QStringLiteral("/pages.tsv")));
    for (const QString &line : table.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 2)
            continue;
        PageCase row;
        row.name = fields.takeFirst().toStdString();
        row.picture = fields.takeFirst();
        row.arguments = fields;
        cases.push_back(row);
    }
    return cases;
}

// The name gtest shows: the page's file name without its extension, its dashes made underscores.
std::string testName(const std::string &name)
{
    std::string shown = name.substr(0, name.rfind('.'));
    std::replace(shown.begin(), shown.end(), '-', '_');
    return shown;
}

// Where the two pages first differ, with a few bytes of each from there.
std::string firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return "they differ from byte " + std::to_string(at) + " on (of " + std::to_string(actual.size()) + " and "
        + std::to_string(expected.size()) + " bytes): written \"" + actual.mid(at, 60).toStdString() + "\", expected \""
        + expected.mid(at, 60).toStdString() + "\"";
}

class GoldenPage : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(GoldenPage, IsWrittenByteForByte)
{
    const PageCase &row = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir pictures(PagesDir + QStringLiteral("/pictures"));
    for (const QString &file : pictures.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(pictures.filePath(file), folder.filePath(file))) << file.toStdString();

    const CliResult run = runCli(QStringList { QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("page.htm") }
                                     + row.arguments + QStringList { row.picture },
                                 CliRunOptions().inFolder(folder.path()));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QByteArray page = fileContents(folder.filePath(QStringLiteral("page.htm")));

    const QString expectedPath = PagesDir + QStringLiteral("/expected/") + QString::fromStdString(row.name);
    if (qEnvironmentVariableIntValue("TESSIK_WRITE_GOLDEN_PAGES") == 1) {
        QFile expected(expectedPath);
        ASSERT_TRUE(expected.open(QIODevice::WriteOnly) && expected.write(page) == page.size())
            << expectedPath.toStdString();
        GTEST_SKIP() << "wrote " << expectedPath.toStdString() << "; review it and run again without "
                     << "TESSIK_WRITE_GOLDEN_PAGES";
    }
    ASSERT_TRUE(QFile::exists(expectedPath)) << expectedPath.toStdString() << " is missing";
    const QByteArray expected = fileContents(expectedPath);
    EXPECT_TRUE(page == expected) << firstDifference(page, expected);
}

INSTANTIATE_TEST_SUITE_P(Pages, GoldenPage, ::testing::ValuesIn(pageCases()),
                         [](const auto &row) { return testName(row.param.name); });

// Every kept page belongs to a case, and the table is not read short.
TEST(GoldenPages, EveryKeptPageHasItsCase)
{
    std::vector<std::string> names;
    for (const PageCase &row : pageCases())
        names.push_back(row.name);
    EXPECT_GE(names.size(), 24u);
    for (const QString &file : QDir(PagesDir + QStringLiteral("/expected")).entryList(QDir::Files)) {
        EXPECT_NE(std::find(names.begin(), names.end(), file.toStdString()), names.end())
            << file.toStdString() << " has no line in pages.tsv";
    }
}

} // namespace
