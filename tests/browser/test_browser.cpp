// SPDX-License-Identifier: MIT
// The face, size and links of a page as Chromium shows them: the computed style of the first
// colour run and the page's links.

#include "browsertesting.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QString>

using namespace tessik::test;

namespace {

const char StyleAndLinks[] = "var s=getComputedStyle(document.querySelector('font[color]'));"
                             "var a=document.querySelectorAll('a');"
                             "return {fontSize:parseFloat(s.fontSize),fontFamily:s.fontFamily,links:a.length,"
                             "href:a.length?a[0].getAttribute('href'):'',"
                             // font elements with an attribute "style", smuggled in by a quote
                             "fontsWithStyle:document.querySelectorAll('font[style]').length};";

class Browser : public BrowserTest
{
protected:
    double fontSize(const QStringList &options)
    {
        const auto found = render(options, StyleAndLinks);
        return found ? found->value(QStringLiteral("fontSize")).toDouble() : 0;
    }
};

TEST_F(Browser, FontSizeOneIsSmallerThanTwo)
{
    const double one = fontSize({ QStringLiteral("--size"), QStringLiteral("1") });
    const double two = fontSize({ QStringLiteral("--size"), QStringLiteral("2") });
    EXPECT_GT(one, 0);
    EXPECT_LT(one, two);
}

TEST_F(Browser, ChosenFaceIsUsedAndTheDefaultIsMonospace)
{
    const auto chosen = render({ QStringLiteral("--face"), QStringLiteral("DejaVu Sans Mono") }, StyleAndLinks);
    const auto plain = render({}, StyleAndLinks);
    ASSERT_TRUE(chosen && plain);
    EXPECT_EQ(chosen->value(QStringLiteral("fontFamily")).toString(), QStringLiteral("\"DejaVu Sans Mono\""));
    EXPECT_EQ(plain->value(QStringLiteral("fontFamily")).toString(), QStringLiteral("monospace"))
        << "the fixed text tag's face";
}

// Large and Small against a page with neither, at both sizes.
TEST_F(Browser, LargeIsLargerAndSmallIsSmaller)
{
    for (const char *size : { "1", "2" }) {
        const QStringList sized = { QStringLiteral("--size"), QString::fromLatin1(size) };
        const double plain = fontSize(sized);
        const double large = fontSize(sized + QStringList { QStringLiteral("--large") });
        const double small = fontSize(sized + QStringList { QStringLiteral("--small") });
        EXPECT_GT(small, 0) << "size " << size;
        EXPECT_GT(large, plain) << "size " << size;
        EXPECT_LT(small, plain) << "size " << size;
    }
}

// A quote in the link or the face stays inside its attribute: the browser sees one link with
// the whole address, and no attribute the text tried to add.
TEST_F(Browser, QuoteInAnOptionStaysInsideItsAttribute)
{
    const QString address = QStringLiteral("http://example.org/?q=\"a\" onclick=\"x()\"");
    const auto linked = render({ QStringLiteral("--link"), address, QStringLiteral("--face"),
                                 QStringLiteral("Mono\" style=\"font-size:40px") },
                               StyleAndLinks);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->value(QStringLiteral("links")).toInt(), 1);
    EXPECT_EQ(linked->value(QStringLiteral("href")).toString(), address);
    EXPECT_EQ(linked->value(QStringLiteral("fontsWithStyle")).toInt(), 0);
    EXPECT_LT(linked->value(QStringLiteral("fontSize")).toDouble(), 40);
}

} // namespace
