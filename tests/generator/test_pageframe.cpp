// SPDX-License-Identifier: MIT
#include "pageframe.h"
#include "utf8text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using tessik::HtmlBottom;
using tessik::HtmlTop;
using tessik::PageOptions;

namespace {

const std::string DefaultHead = "<html><head><meta charset=\"utf-8\"><title>Untitled</title>"
                                "<style>pre font{line-height:2ch}</style></head>"
                                "<body bgcolor=\"#000000\"><basefont size=\"1\"><pre><tt><font size=\"1\">";
const std::string DefaultTail = "</font></font></tt></pre></body></html>";

PageOptions everythingOn()
{
    PageOptions o;
    o.title = "My Page";
    o.headTags = "<meta name=\"x\">";
    o.backgroundColor = "FF8000";
    o.useBackgroundImage = true;
    o.backgroundImage = "C:\\bg.gif";
    o.center = true;
    o.addLink = true;
    o.fontFace = "Courier New";
    o.fontSize = "2";
    o.setFixedTag(3);
    o.beforePicture = "<p>before</p>";
    o.afterPicture = "<p>after</p>";
    o.small = o.large = o.subscript = o.superscript = true;
    o.bold = o.italic = o.underline = o.strike = true;
    return o;
}

size_t occurrences(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(PageFrame, DefaultOptions)
{
    const PageOptions defaults;
    EXPECT_EQ(HtmlTop(defaults), DefaultHead);
    EXPECT_EQ(HtmlBottom(defaults), DefaultTail);
}

TEST(PageFrame, EveryOptionOn)
{
    const PageOptions o = everythingOn();
    EXPECT_EQ(HtmlTop(o),
              "<html><head><meta charset=\"utf-8\"><title>My Page</title>"
              "<style>pre font{line-height:2ch}</style><meta name=\"x\"></head>"
              "<body bgcolor=\"#FF8000\" background=\"C:\\bg.gif\"><center><a href=\"http://\">"
              "<basefont face=\"Courier New\" size=\"2\"><p>before</p><pre><code>"
              "<font face=\"Courier New\" size=\"2\"><small><big><sub><sup><b><i><u><strike>");
    EXPECT_EQ(HtmlBottom(o),
              "</strike></u></i></b></sup></sub></big></small></font></font></code></pre>"
              "</a></center><p>after</p></body></html>");
}

TEST(PageFrame, OneBodyOneBasefontTwoCloseFontsWhateverTheOptions)
{
    for (const PageOptions &o : { PageOptions {}, everythingOn() }) {
        const std::string head = HtmlTop(o);
        const std::string tail = HtmlBottom(o);
        EXPECT_EQ(occurrences(head, "<body "), 1u);
        EXPECT_EQ(occurrences(head, "<basefont "), 1u);
        EXPECT_EQ(occurrences(head, "<font "), 1u) << "the face and size, inside the fixed text tag";
        EXPECT_EQ(occurrences(tail, "</font>"), 2u) << "the last colour run's and the face and size's";
        EXPECT_EQ(occurrences(head + tail, "\n"), 0u) << "no line break between head and picture";
    }
}

struct StyleCase
{
    const char *name;
    bool PageOptions::*flag;
    const char *open;
    const char *close;
};

class StyleTag : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(StyleTag, OpensAtHeadEndAndClosesBeforeFont)
{
    PageOptions o;
    o.*GetParam().flag = true;
    EXPECT_EQ(HtmlTop(o), DefaultHead + GetParam().open);
    EXPECT_EQ(HtmlBottom(o), GetParam().close + DefaultTail);
}

INSTANTIATE_TEST_SUITE_P(Each, StyleTag,
                         ::testing::Values(StyleCase { "Small", &PageOptions::small, "<small>", "</small>" },
                                           StyleCase { "Large", &PageOptions::large, "<big>", "</big>" },
                                           StyleCase { "Sub", &PageOptions::subscript, "<sub>", "</sub>" },
                                           StyleCase { "Sup", &PageOptions::superscript, "<sup>", "</sup>" },
                                           StyleCase { "Bold", &PageOptions::bold, "<b>", "</b>" },
                                           StyleCase { "Italic", &PageOptions::italic, "<i>", "</i>" },
                                           StyleCase { "Underline", &PageOptions::underline, "<u>", "</u>" },
                                           StyleCase { "Strike", &PageOptions::strike, "<strike>", "</strike>" }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(PageFrame, FixedTagPairsByIndex)
{
    const char *names[] = { "tt", "kbd", "samp", "code" };
    for (int i = 0; i < 4; ++i) {
        PageOptions o;
        ASSERT_TRUE(o.setFixedTag(i));
        const std::string name = names[i];
        EXPECT_TRUE(HtmlTop(o).ends_with("<pre><" + name + "><font size=\"1\">")) << name;
        EXPECT_EQ(HtmlBottom(o), "</font></font></" + name + "></pre></body></html>") << name;
        ASSERT_TRUE(tessik::fixedTagPairNamed(name));
        EXPECT_EQ(tessik::fixedTagPairNamed(name)->open, o.fixTagOpen);
    }
    PageOptions o;
    o.setFixedTag(2);
    EXPECT_FALSE(o.setFixedTag(4));
    EXPECT_FALSE(o.setFixedTag(-1));
    EXPECT_EQ(o.fixTagOpen, "<samp>") << "an index outside 0 to 3 changes nothing";
    EXPECT_FALSE(tessik::fixedTagPairNamed("TT"));
}

TEST(PageFrame, FaceIsComparedExactly)
{
    PageOptions o;
    o.fontFace = "browser default";
    EXPECT_NE(HtmlTop(o).find("<basefont face=\"browser default\" size=\"1\">"), std::string::npos);
    EXPECT_TRUE(HtmlTop(o).ends_with("<tt><font face=\"browser default\" size=\"1\">"));
    o.fontFace = "Browser Default";
    EXPECT_NE(HtmlTop(o).find("<basefont size=\"1\">"), std::string::npos);
    EXPECT_TRUE(HtmlTop(o).ends_with("<tt><font size=\"1\">"));
}

TEST(PageFrame, FaceAndSizeFontSitsBetweenFixedTagAndStyles)
{
    PageOptions o;
    o.fontFace = "DejaVu Sans Mono";
    o.fontSize = "2";
    o.setFixedTag(1);
    o.bold = true;
    EXPECT_TRUE(HtmlTop(o).ends_with("<pre><kbd><font face=\"DejaVu Sans Mono\" size=\"2\"><b>"));
    EXPECT_TRUE(HtmlBottom(o).starts_with("</b></font></font></kbd></pre>"));
}

TEST(PageFrame, OptionTextsAreVerbatimOutsideAttributes)
{
    PageOptions o;
    o.title = "Tom & \"Jerry\" <3";
    o.afterPicture = "a\r\nb & <c \"d\">";
    o.addLink = true;
    const std::string head = HtmlTop(o);
    EXPECT_NE(head.find("<title>Tom & \"Jerry\" <3</title>"), std::string::npos);
    EXPECT_TRUE(HtmlBottom(o).ends_with("</a>a\r\nb & <c \"d\"></body></html>"));
}

// A quote in an attribute value taken from the options is written as &quot;, so it cannot
// end the attribute early and add attributes or tags of its own; everything else (also &,
// < and > and an &quot; typed by the user) reaches the page as it is.
struct AttributeCase
{
    const char *name;
    std::string PageOptions::*option;
    const char *value;
    const char *expected;
};

class AttributeValue : public ::testing::TestWithParam<AttributeCase>
{
};

TEST_P(AttributeValue, QuoteWrittenAsEntity)
{
    PageOptions o;
    o.useBackgroundImage = true;
    o.addLink = true;
    o.*GetParam().option = GetParam().value;
    const std::string head = HtmlTop(o);
    EXPECT_NE(head.find(GetParam().expected), std::string::npos) << head;
    // Every quote left in the head delimits an attribute: they pair up outside the options.
    EXPECT_EQ(head.find(GetParam().value), std::string::npos) << "the raw value must not appear";
}

INSTANTIATE_TEST_SUITE_P(
    Each, AttributeValue,
    ::testing::Values(AttributeCase { "Link", &PageOptions::linkAddress, "http://x/?a=1&b=\"2\" onclick=\"y\"",
                                      "<a href=\"http://x/?a=1&b=&quot;2&quot; onclick=&quot;y&quot;\">" },
                      AttributeCase { "LinkQuoteAtEnds", &PageOptions::linkAddress, "\"<>&quot;\"",
                                      "<a href=\"&quot;<>&quot;&quot;\">" },
                      AttributeCase { "BackgroundImage", &PageOptions::backgroundImage, "my \"best\" bg.gif",
                                      " background=\"my &quot;best&quot; bg.gif\">" },
                      AttributeCase { "FontFace", &PageOptions::fontFace, "Mono\" style=\"color:red",
                                      "<font face=\"Mono&quot; style=&quot;color:red\" size=\"1\">" }),
    [](const auto &row) { return std::string(row.param.name); });

TEST(PageFrame, QuotedFaceIsEscapedInBothTags)
{
    PageOptions o;
    o.fontFace = "A\"B";
    const std::string head = HtmlTop(o);
    EXPECT_EQ(occurrences(head, "face=\"A&quot;B\""), 2u) << head;
}

TEST(PageFrame, ValueWithoutQuotesIsUnchanged)
{
    std::string out = "x";
    tessik::appendAttributeValue(out, "a&b<c>'d' &amp;");
    EXPECT_EQ(out, "xa&b<c>'d' &amp;");
    out.clear();
    tessik::appendAttributeValue(out, "");
    EXPECT_EQ(out, "");
    tessik::appendAttributeValue(out, "\"\"");
    EXPECT_EQ(out, "&quot;&quot;");
}

TEST(PageFrame, BackgroundColourKeptWithImage)
{
    PageOptions o;
    o.useBackgroundImage = true;
    o.backgroundImage = "bg.png";
    EXPECT_NE(HtmlTop(o).find("<body bgcolor=\"#000000\" background=\"bg.png\">"), std::string::npos);
    o.useBackgroundImage = false;
    EXPECT_EQ(HtmlTop(o).find("background="), std::string::npos) << "the path stays out while unused";
}

} // namespace

namespace {

// Every text of the options reaches the page as UTF-8, also one that came in as Windows-1252
// bytes (a command line typed in a Latin-1 terminal); the addresses write such bytes as %XX.
struct EncodingCase
{
    const char *name;
    std::string PageOptions::*option;
    const char *value;
    const char *expected;
};

class TextEncoding : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(TextEncoding, ReachesThePageAsUtf8)
{
    PageOptions o;
    o.useBackgroundImage = true;
    o.addLink = true;
    o.*GetParam().option = GetParam().value;
    const std::string page = HtmlTop(o) + HtmlBottom(o);
    EXPECT_NE(page.find(GetParam().expected), std::string::npos) << page;
    EXPECT_TRUE(tessik::isValidUtf8(page)) << page;
}

INSTANTIATE_TEST_SUITE_P(
    Each, TextEncoding,
    ::testing::Values(
        EncodingCase { "Title", &PageOptions::title,
                       "Gr\xF6\xDF"
                       "e \x96 \x80",
                       "<title>Gr\xC3\xB6\xC3\x9F"
                       "e \xE2\x80\x93 \xE2\x82\xAC</title>" },
        EncodingCase { "Utf8TitleUnchanged", &PageOptions::title,
                       "Gr\xC3\xB6\xC3\x9F"
                       "e",
                       "<title>Gr\xC3\xB6\xC3\x9F"
                       "e</title>" },
        EncodingCase { "HeadTags", &PageOptions::headTags, "<meta name=\"a\" content=\"\xE9t\xE9\">",
                       "</style><meta name=\"a\" content=\"\xC3\xA9t\xC3\xA9\"></head>" },
        EncodingCase { "BeforePicture", &PageOptions::beforePicture, "<p>\x93Hi\x94</p>",
                       "<p>\xE2\x80\x9CHi\xE2\x80\x9D</p><pre>" },
        EncodingCase { "AfterPicture", &PageOptions::afterPicture, "<p>\xA9 2026</p>",
                       "</a><p>\xC2\xA9 2026</p></body>" },
        EncodingCase { "FaceWithQuote", &PageOptions::fontFace, "M\xF6no\"", "<font face=\"M\xC3\xB6no&quot;\"" },
        EncodingCase { "Link", &PageOptions::linkAddress,
                       "http://example.org/gr\xF6\xDF"
                       "e?q=\"x\"",
                       "<a href=\"http://example.org/gr%F6%DFe?q=&quot;x&quot;\">" },
        EncodingCase { "Utf8LinkUnchanged", &PageOptions::linkAddress, "http://example.org/\xC3\xB6",
                       "<a href=\"http://example.org/\xC3\xB6\">" },
        EncodingCase { "BackgroundImage", &PageOptions::backgroundImage, "b\xE4r.png", " background=\"b%E4r.png\">" }),
    [](const auto &row) { return std::string(row.param.name); });

// The charset comes first in the head, before any text that is not ASCII; the cell rule comes
// right after the title and before the head tags of the user, who can set a line height of
// their own after it.
TEST(PageFrame, CharsetFirstAndTheCellRuleBeforeTheUsersHeadTags)
{
    PageOptions o;
    o.title = "\xC3\xA9";
    o.headTags = "<style>pre font{line-height:normal}</style>";
    const std::string head = HtmlTop(o);
    EXPECT_TRUE(head.starts_with("<html><head><meta charset=\"utf-8\"><title>"));
    const size_t rule = head.find("<style>pre font{line-height:2ch}</style>");
    ASSERT_NE(rule, std::string::npos);
    EXPECT_EQ(rule, head.find("</title>") + 8);
    EXPECT_LT(rule, head.find(o.headTags));
    EXPECT_EQ(occurrences(head, "line-height:2ch"), 1u);
}

} // namespace
