// SPDX-License-Identifier: MIT
// Every text that lists the kinds of picture Tessik reads names each kind the picture chooser
// offers: tessik-cli --help, tessik --help, both manual pages, the help page, the README, the
// package's and the AppStream descriptions, and the refusal of a file that is no picture.

#include "choosers.h"
#include "cliargs.h"
#include "clitesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

namespace {

using tessik::test::fileContents;

// The words by which a text names each of the chooser's kinds: every pattern of a kind must be
// found (case aside). A kind added to the chooser needs its row here first.
struct KindWords
{
    const char *chooserKind; // the chooser's description, without its patterns
    std::vector<const char *> patterns;
};

const std::vector<KindWords> &kindWords()
{
    static const std::vector<KindWords> table = {
        { "Bitmaps", { R"(\bbitmap)" } },
        { "Windows and Enhanced Metafiles", { R"(\bWindows\b)", R"(\benhanced\b|\bEMF\b)" } },
        { "Icons and Cursors", { R"(\bicon)", R"(\bcursor)" } },
        { "PNG Pictures", { R"(\bPNG\b)" } },
        { "JPEG Pictures", { R"(\bJPEG\b)" } },
        { "GIF Pictures", { R"(\bGIF\b)" } },
        { "WebP Pictures", { R"(\bWebP\b)" } },
        { "TIFF Pictures", { R"(\bTIFF\b)" } },
        { "HEIF Pictures", { R"(\bHEIF\b)" } },
        { "AVIF Pictures", { R"(\bAVIF\b)" } },
        { "JPEG XL Pictures", { R"(\bJPEG XL\b)" } },
        { "TGA Pictures", { R"(\bTGA\b)" } },
        { "Netpbm Pictures", { R"(\bnetpbm\b)" } },
        { "XPM Pictures", { R"(\bXPM\b)" } },
        { "XBM Pictures", { R"(\bXBM\b)" } },
        { "SVG Pictures", { R"(\bSVG\b)" } },
    };
    return table;
}

// The chooser's kinds, each by its description: all but "All Pictures" and the classic
// "Picture Files", which gather the others.
QStringList chooserKinds()
{
    QStringList kinds;
    for (const tessik::platform::FileFilter &filter : tessik::inputs::chooserDescription(0).filters) {
        const QString kind = filter.description.section(QStringLiteral(" ("), 0, 0);
        if (kind != QLatin1String("All Pictures") && kind != QLatin1String("Picture Files"))
            kinds << kind;
    }
    return kinds;
}

// The part of `text` from `start` up to `end` (not included); empty when either is missing.
QString between(const QString &text, const QString &start, const QString &end)
{
    const qsizetype from = text.indexOf(start);
    if (from < 0)
        return {};
    const qsizetype to = text.indexOf(end, from + start.size());
    return to < 0 ? QString() : text.mid(from, to - from);
}

QString sourceFile(const char *relativePath)
{
    return QString::fromUtf8(fileContents(QStringLiteral(TESSIK_SOURCE_DIR "/") + QLatin1String(relativePath)));
}

// What a program writes to `channel` when run with `args`.
QString programOutput(const QString &program, const QStringList &args, QProcess::ProcessChannel channel)
{
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString() << " did not finish";
    return QString::fromUtf8(channel == QProcess::StandardOutput ? process.readAllStandardOutput()
                                                                 : process.readAllStandardError());
}

struct FormatList
{
    const char *where;
    QString text;
};

// Each list, cut out of its text so that a kind named elsewhere in the same file does not count.
std::vector<FormatList> formatLists()
{
    QTemporaryDir folder;
    const QString notAPicture = folder.filePath(QStringLiteral("notes.txt"));
    QFile text(notAPicture);
    EXPECT_TRUE(text.open(QIODevice::WriteOnly) && text.write("just some words\n") > 0);
    text.close();

    const QString cliHelp = QString::fromStdString(tessik::cli::helpText());
    return {
        { "tessik-cli --help",
          between(cliHelp, QStringLiteral("PICTURE may be"), QStringLiteral("the\nkind is read")) },
        { "tessik --help",
          between(programOutput(tessik::test::binDir() + QStringLiteral("/tessik"), { QStringLiteral("--help") },
                                QProcess::StandardOutput),
                  QStringLiteral("PICTURE may be"), QStringLiteral("\n\n")) },
        { "cli/tessik-cli.1",
          between(sourceFile("cli/tessik-cli.1"), QStringLiteral("may be a bitmap"),
                  QStringLiteral("The kind is read")) },
        { "packaging/tessik.1",
          between(sourceFile("packaging/tessik.1"), QStringLiteral("may be a bitmap"), QStringLiteral(".PP")) },
        { "help/help1.html",
          between(sourceFile("help/help1.html"), QStringLiteral("<dt>Picture File</dt>"), QStringLiteral("</dd>")) },
        { "README.md", between(sourceFile("README.md"), QStringLiteral("It reads bitmaps"), QStringLiteral("\n\n")) },
        { "the package's description",
          between(sourceFile("cmake/TessikPackaging.cmake"), QStringLiteral("It reads"),
                  QStringLiteral("The package holds")) },
        { "the AppStream description",
          between(sourceFile("packaging/org.example.tessik.metainfo.xml.in"), QStringLiteral("It reads"),
                  QStringLiteral("</p>")) },
        { "the refusal of a file that is no picture",
          between(programOutput(tessik::test::cliProgram(),
                                { QStringLiteral("-q"), QStringLiteral("-o"),
                                  folder.filePath(QStringLiteral("page.htm")), notAPicture },
                                QProcess::StandardError),
                  QStringLiteral("not a picture Tessik can read"), QStringLiteral("\n")) },
    };
}

TEST(FormatNames, EveryKindOfTheChooserHasItsWords)
{
    QStringList inTable;
    for (const KindWords &kind : kindWords())
        inTable << QString::fromLatin1(kind.chooserKind);
    EXPECT_EQ(chooserKinds(), inTable) << "the chooser's kinds and the words of this test's table differ";
}

TEST(FormatNames, EveryListNamesEveryKind)
{
    const std::vector<FormatList> lists = formatLists();
    for (const FormatList &list : lists) {
        SCOPED_TRACE(list.where);
        ASSERT_FALSE(list.text.isEmpty()) << "the list of kinds was not found in " << list.where;
        // Manual pages mark words with font changes; the list is read as a reader sees it.
        QString words = list.text;
        words.remove(QRegularExpression(QStringLiteral(R"(\\f[BIRP])")));
        for (const KindWords &kind : kindWords()) {
            for (const char *pattern : kind.patterns) {
                const QRegularExpression word(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
                EXPECT_TRUE(word.match(words).hasMatch())
                    << list.where << " does not name " << kind.chooserKind << " (" << pattern << "):\n"
                    << words.toStdString();
            }
        }
    }
}

} // namespace
