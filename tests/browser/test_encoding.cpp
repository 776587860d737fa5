// SPDX-License-Identifier: MIT
// Text that is not ASCII as Chromium reads it back from the page, with tessik-cli run in the
// C locale (ASCII) and in a UTF-8 one, the page opened as a file and served over HTTP without
// a charset (where a browser that is told nothing reads Windows-1252).

#include "browsertesting.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

using namespace tessik::test;

namespace {

// Every text of the options, as the page's document holds it.
const char Texts[] = "var f=document.querySelector('font[color]'),z=document.querySelector('pre font[size]');"
                     "var a=document.querySelector('a'),m=document.querySelector('meta[name=note]');"
                     "var b=document.getElementById('before');"
                     "return {charset:document.characterSet,title:document.title,fill:f.textContent.slice(0,2),"
                     "face:z.getAttribute('face'),href:a.getAttribute('href'),note:m?m.content:'',"
                     "before:b?b.textContent:'',background:document.body.getAttribute('background')};";

// The picture's characters, without the row ends.
const char PictureText[] = "return {charset:document.characterSet,"
                           "text:document.querySelector('pre').textContent.replace(/\\n/g,'')};";

struct Where
{
    const char *name;
    const char *locale;
    bool overHttp;
};

RenderHow inLocale(const Where &where)
{
    RenderHow how;
    how.cli.withVariable(QStringLiteral("LANG"), QString::fromLatin1(where.locale))
        .withVariable(QStringLiteral("LC_ALL"), QString::fromLatin1(where.locale));
    how.overHttp = where.overHttp;
    return how;
}

const auto Wheres
    = ::testing::Values(Where { "CLocaleOverHttp", "C", true }, Where { "CLocaleFile", "C", false },
                        Where { "Utf8LocaleOverHttp", "C.UTF-8", true }, Where { "Utf8LocaleFile", "C.UTF-8", false });

class Encoding : public BrowserTest, public ::testing::WithParamInterface<Where>
{
};

TEST_P(Encoding, TextsReadBackAsWritten)
{
    const QString title = QStringLiteral("Gr\u00F6\u00DFe \u2013 \u20AC");
    const QString fill = QStringLiteral("\u00F6\u20AC");
    const QString face = QStringLiteral("M\u00F6n\u00F6 Sans");
    const QString link = QStringLiteral("http://example.org/stra\u00DFe");
    const QString background = QStringLiteral("bild-\u00E4.png");
    const QString note = QStringLiteral("\u00DCn\u00EFc\u00F6d\u00E9");
    const QString before = QStringLiteral("Gr\u00FC\u00DFe \u201Cso\u201D");
    const auto found
        = render({ QStringLiteral("--title"), title, QStringLiteral("--fill"), fill, QStringLiteral("--face"), face,
                   QStringLiteral("--link"), link, QStringLiteral("--bg-image"), background, QStringLiteral("--head"),
                   QStringLiteral("<meta name=note content=\"%1\">").arg(note), QStringLiteral("--before"),
                   QStringLiteral("<p id=before>%1</p>").arg(before) },
                 Texts, inLocale(GetParam()));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value(QStringLiteral("charset")).toString(), QStringLiteral("UTF-8"));
    EXPECT_EQ(found->value(QStringLiteral("title")).toString(), title);
    EXPECT_EQ(found->value(QStringLiteral("fill")).toString(), fill);
    EXPECT_EQ(found->value(QStringLiteral("face")).toString(), face);
    EXPECT_EQ(found->value(QStringLiteral("href")).toString(), link);
    EXPECT_EQ(found->value(QStringLiteral("background")).toString(), background);
    EXPECT_EQ(found->value(QStringLiteral("note")).toString(), note);
    EXPECT_EQ(found->value(QStringLiteral("before")).toString(), before);
}

// An ascii picture file in UTF-8 and the same text in Windows-1252 give the same characters;
// with the two-character fill each is written twice.
TEST_P(Encoding, AsciiPictureReadsBackInEitherEncoding)
{
    const QString expected = QStringLiteral("GGrr\u00F6\u00F6\u00DF\u00DFee  \u20AC\u20AC\u201C\u201C\u201D\u201D");
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {
        { "utf-8.txt",
          "Gr\xC3\xB6\xC3\x9F"
          "e\r\n \xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D\r\n" },
        { "windows-1252.txt",
          "Gr\xF6\xDF"
          "e\r\n \x80\x93\x94\r\n" },
    };
    for (const auto &file : files) {
        const QString name = path(QString::fromLatin1(file.name));
        writeFileContents(name, file.bytes);
        const auto found = render({ QStringLiteral("--ascii"), name }, PictureText, inLocale(GetParam()));
        ASSERT_TRUE(found) << file.name;
        EXPECT_EQ(found->value(QStringLiteral("charset")).toString(), QStringLiteral("UTF-8")) << file.name;
        EXPECT_EQ(found->value(QStringLiteral("text")).toString(), expected) << file.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Where, Encoding, Wheres, [](const auto &row) { return std::string(row.param.name); });

} // namespace
