// SPDX-License-Identifier: MIT
// The manual page cli/tessik-cli.1 against `tessik-cli --help`: the same options, the same
// exit statuses, the program's version.

#include "cliargs.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <set>
#include <string>

using namespace tessik::cli;

using tessik::test::optionsIn;

namespace {

QString manPage()
{
    const QByteArray roff = tessik::test::fileContents(QStringLiteral(TESSIK_SOURCE_DIR "/cli/tessik-cli.1"));
    EXPECT_NE(roff, QByteArray("<unreadable>"));
    return QString::fromUtf8(roff);
}

// The page as a reader sees its words: comment lines dropped, font changes taken out, roff's
// escaped minus and quotes made plain.
QString manText()
{
    QString text;
    for (const QString &line : manPage().split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String(".\\\"")))
            text += line + QLatin1Char('\n');
    }
    text.remove(QRegularExpression(QStringLiteral(R"(\\f[BIRP])")));
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    return text;
}

// The section of the manual page under `heading`, up to the next section.
QString manSection(const QString &heading)
{
    const QString text = manText();
    const qsizetype start = text.indexOf(QStringLiteral(".SH ") + heading + QLatin1Char('\n'));
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(QLatin1String("\n.SH "), start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

std::set<int> numbersAfter(const QString &text, const QRegularExpression &pattern)
{
    std::set<int> numbers;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(text))
        numbers.insert(match.captured(1).toInt());
    return numbers;
}

TEST(ManPage, NamesEveryOptionOfTheHelpAndNoOther)
{
    const std::set<std::string> inHelp = optionsIn(QString::fromStdString(helpText()));
    const std::set<std::string> inMan = optionsIn(manSection(QStringLiteral("OPTIONS")));
    ASSERT_GE(inHelp.size(), 25u);
    for (const std::string &option : inHelp)
        EXPECT_TRUE(inMan.contains(option)) << option << " is in --help but not in the manual page";
    for (const std::string &option : inMan)
        EXPECT_TRUE(inHelp.contains(option)) << option << " is in the manual page but not in --help";
    // Every option mentioned anywhere in the page is one the help lists.
    for (const std::string &option : optionsIn(manText()))
        EXPECT_TRUE(inHelp.contains(option)) << option << " is mentioned in the manual page but not in --help";
}

TEST(ManPage, EveryOptionItNamesIsOneTheProgramKnows)
{
    for (const std::string &option : optionsIn(manText())) {
        // A value after the option, for those that take one; the others stop at it as a picture.
        const Arguments parsed = parseArguments({ option, "1" });
        EXPECT_EQ(parsed.error.find("unknown option"), std::string::npos) << option << ": " << parsed.error;
    }
}

TEST(ManPage, EveryOptionHasItsOwnEntry)
{
    // An entry is a .TP paragraph whose tag line names the option.
    const QStringList lines = manSection(QStringLiteral("OPTIONS")).split(QLatin1Char('\n'));
    std::set<std::string> tagged;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == QLatin1String(".TP")) {
            for (const std::string &option : optionsIn(lines[i + 1]))
                tagged.insert(option);
        }
    }
    for (const std::string &option : optionsIn(QString::fromStdString(helpText())))
        EXPECT_TRUE(tagged.contains(option)) << option << " has no entry of its own";
}

TEST(ManPage, ListsTheExitStatusesOfTheHelp)
{
    const QString help = QString::fromStdString(helpText());
    const qsizetype start = help.indexOf(QLatin1String("Exit status:"));
    ASSERT_GE(start, 0);
    const QString helpStatuses = help.mid(start, help.indexOf(QLatin1String("\n\n"), start) - start);
    const std::set<int> inHelp
        = numbersAfter(helpStatuses, QRegularExpression(QStringLiteral(R"(\b(\d+)\s+(?:when|for)\b)")));
    const std::set<int> inMan
        = numbersAfter(manSection(QStringLiteral("EXIT STATUS")),
                       QRegularExpression(QStringLiteral(R"(^\.B (\d+)$)"), QRegularExpression::MultilineOption));
    EXPECT_EQ(inHelp, (std::set<int> { 0, 1, 2, 129, 130, 143 }));
    EXPECT_EQ(inMan, inHelp);
}

// The help page's section on the command line, the one the window's "?" opens, lists in its
// table the options of --help.
TEST(HelpPage, CommandLineTableNamesEveryOptionOfTheHelp)
{
    const QString page
        = QString::fromUtf8(tessik::test::fileContents(QStringLiteral(TESSIK_SOURCE_DIR "/help/help1.html")));
    const qsizetype section = page.indexOf(QLatin1String("<h2>The command-line tool</h2>"));
    ASSERT_GE(section, 0);
    const qsizetype start = page.indexOf(QLatin1String("<table>"), section);
    const qsizetype end = page.indexOf(QLatin1String("</table>"), start);
    ASSERT_GT(end, start);
    std::set<std::string> inTable;
    static const QRegularExpression firstColumn(QStringLiteral("<tr><td><code>([^<]*)</code></td>"));
    for (const QRegularExpressionMatch &row : firstColumn.globalMatch(page.mid(start, end - start))) {
        for (const std::string &option : optionsIn(row.captured(1)))
            inTable.insert(option);
    }
    EXPECT_EQ(inTable, optionsIn(QString::fromStdString(helpText())));
}

TEST(ManPage, CarriesTheProgramsVersion)
{
    static const QRegularExpression title(QStringLiteral(R"re(^\.TH TESSIK-CLI 1 "[^"]+" "Tessik ([^"]+)")re"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = title.match(manPage());
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ("tessik-cli " + match.captured(1).toStdString() + "\n", versionText());
}

} // namespace
