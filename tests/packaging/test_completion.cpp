// SPDX-License-Identifier: MIT
// The bash completion of packaging/tessik.bash-completion, sourced into a plain bash (without
// bash-completion's functions) and driven as bash drives it: COMP_WORDS and COMP_CWORD set,
// the function the completion registered called, COMPREPLY read back.

#include "cliargs.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <set>
#include <string>

namespace {

const QString Completion = QStringLiteral(TESSIK_SOURCE_DIR "/packaging/tessik.bash-completion");

// Runs `script` in bash, in `folder`, with the completion file as $1 and `words` after it.
QProcess *runBash(const QString &script, const QStringList &words = {}, const QString &folder = {})
{
    auto *bash = new QProcess;
    if (!folder.isEmpty())
        bash->setWorkingDirectory(folder);
    bash->start(
        QStringLiteral("bash"),
        QStringList { QStringLiteral("--norc"), QStringLiteral("-c"), script, QStringLiteral("bash"), Completion }
            + words);
    EXPECT_TRUE(bash->waitForFinished(30000));
    return bash;
}

// What the completion offers for the last of `words` (the command first), in `folder`,
// sorted.
QStringList complete(const QStringList &words, const QString &folder)
{
    // The function is the one `complete -p` names for the command.
    const QString script = QStringLiteral(R"(source "$1" || exit 3
shift
function=$(complete -p "$1" | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[[ -n $function ]] || exit 4
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)");
    std::unique_ptr<QProcess> bash(runBash(script, words, folder));
    EXPECT_EQ(bash->exitCode(), 0) << bash->readAllStandardError().toStdString();
    EXPECT_EQ(bash->readAllStandardError(), QByteArray());
    return QString::fromUtf8(bash->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(Completion, RegistersBothCommands)
{
    std::unique_ptr<QProcess> bash(runBash(QStringLiteral(R"(source "$1" && complete -p tessik-cli tessik)")));
    EXPECT_EQ(bash->exitCode(), 0) << bash->readAllStandardError().toStdString();
    EXPECT_EQ(bash->readAllStandardOutput(),
              QByteArray("complete -F _tessik_cli tessik-cli\ncomplete -F _tessik tessik\n"));
}

class CompletionInAFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char *name : { "logo.png", "photo.JPG", "drawing.svgz", "clip.wmf", "notes.txt", "art.txt",
                                  "page.htm", "-odd.bmp", "two words.gif" })
            tessik::test::writeFileContents(m_dir.filePath(QString::fromLatin1(name)), "x");
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("pictures")));
    }

    QStringList complete(const QStringList &words) const { return ::complete(words, m_dir.path()); }

    QTemporaryDir m_dir;
};

TEST_F(CompletionInAFolder, OptionsAndTheirValues)
{
    struct Case
    {
        QStringList words;
        QStringList offered;
    };
    const Case cases[] = {
        { { "tessik-cli", "--for" }, { "--format" } },
        { { "tessik-cli", "--col" }, { "--colors" } },
        { { "tessik-cli", "--format", "" }, { "ansi", "html" } },
        { { "tessik-cli", "-f", "h" }, { "html" } },
        { { "tessik-cli", "-qf", "" }, { "ansi", "html" } },
        // --format=a as bash splits it at "=", and as one word where "=" breaks no words.
        { { "tessik-cli", "--format", "=", "a" }, { "ansi" } },
        { { "tessik-cli", "--format", "=" }, { "ansi", "html" } },
        { { "tessik-cli", "--format=a" }, { "ansi" } },
        { { "tessik-cli", "--colors", "" }, { "16", "256", "full", "none" } },
        { { "tessik-cli", "--tag", "s" }, { "samp" } },
        { { "tessik-cli", "--size", "" }, { "1", "2" } },
        { { "tessik-cli", "--title", "" }, {} },
        { { "tessik-cli", "-s", "" }, {} },
        { { "tessik-cli", "--output-dir", "" }, { "pictures" } },
        { { "tessik-cli", "--ascii", "a" }, { "art.txt" } },
        { { "tessik-cli", "-o", "" },
          { "-", "-odd.bmp", "art.txt", "clip.wmf", "drawing.svgz", "logo.png", "notes.txt", "page.htm", "photo.JPG",
            "pictures", "two words.gif" } },
        { { "tessik-cli", "-qo", "p" }, { "page.htm", "photo.JPG", "pictures" } },
        { { "tessik", "--v" }, { "--version" } },
        { { "tessik", "-" }, { "--help", "--version", "-V", "-h" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(complete(c.words), c.offered) << c.words.join(QLatin1Char(' ')).toStdString();
}

TEST_F(CompletionInAFolder, PicturesByTheirExtension)
{
    const QStringList pictures { "-odd.bmp",  "clip.wmf", "drawing.svgz", "logo.png",
                                 "photo.JPG", "pictures", "two words.gif" };
    EXPECT_EQ(complete({ "tessik-cli", "" }), pictures);
    EXPECT_EQ(complete({ "tessik-cli", "--bold", "-s", "50", "" }), pictures);
    EXPECT_EQ(complete({ "tessik", "" }), pictures);
    EXPECT_EQ(complete({ "tessik-cli", "--bg-image", "l" }), QStringList { "logo.png" });
    // After --, a word that starts with a dash is a picture too.
    EXPECT_EQ(complete({ "tessik-cli", "--", "-" }), QStringList { "-odd.bmp" });
    EXPECT_EQ(complete({ "tessik", "--", "-" }), QStringList { "-odd.bmp" });
}

TEST_F(CompletionInAFolder, OffersEveryOptionOfTheHelpAndNoOther)
{
    std::set<std::string> offered;
    for (const QString &option : complete({ "tessik-cli", "-" }))
        offered.insert(option.toStdString());
    EXPECT_EQ(offered, tessik::test::optionsIn(QString::fromStdString(tessik::cli::helpText())));
}

} // namespace
