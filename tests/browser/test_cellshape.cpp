// SPDX-License-Identifier: MIT
// The shape of a picture's cell as Chromium lays the page out. A cell is one pixel: its width
// is a row's width over the pixels of a row, its height the distance from the first row to
// the last over the rows between them, both measured on the rectangles of the picture's text.
// A cell of two fill characters must be square, so that a circle stays round, whatever the
// face, size, tag and styles.

#include "browsertesting.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

using namespace tessik::test;

namespace {

// The left and right edges of the picture's text, the top of its first and of its last row,
// and how many rows it has.
const char TextRows[] = "var p=document.querySelector('pre'),w=document.createTreeWalker(p,NodeFilter.SHOW_TEXT);"
                        "var n,left=1e9,right=-1e9,top=1e9,lastTop=-1e9,tops={};"
                        "while((n=w.nextNode())){var g=document.createRange();g.selectNodeContents(n);"
                        "var rs=g.getClientRects();for(var i=0;i<rs.length;i++){var q=rs[i];if(q.width>0){"
                        "left=Math.min(left,q.left);right=Math.max(right,q.right);top=Math.min(top,q.top);"
                        "lastTop=Math.max(lastTop,q.top);tops[Math.round(q.top*16)]=1;}}}"
                        "return {left:left,right:right,top:top,lastTop:lastTop,rows:Object.keys(tops).length,"
                        "fontSize:getComputedStyle(document.querySelector('font[color]')).fontSize};";

struct CellCase
{
    const char *name;
    QStringList options;
    double heightOverWidth; // what the cell must measure
    const char *face = nullptr; // a font the case needs
};

class CellShape : public BrowserTest, public ::testing::WithParamInterface<CellCase>
{
};

TEST_P(CellShape, KeepsThePictureShape)
{
    const CellCase &c = GetParam();
    if (c.face && !fontInstalled(QString::fromLatin1(c.face)))
        GTEST_SKIP() << "the font \"" << c.face << "\" is not installed (fc-list does not list it)";
    // No pixel of the picture has the background colour, so every cell holds its fill.
    const auto found
        = render(QStringList { QStringLiteral("--bg-color"), QStringLiteral("123456") } + c.options, TextRows);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->value(QStringLiteral("rows")).toInt(), PictureHeight);
    const double width
        = (found->value(QStringLiteral("right")).toDouble() - found->value(QStringLiteral("left")).toDouble())
        / PictureWidth;
    const double height
        = (found->value(QStringLiteral("lastTop")).toDouble() - found->value(QStringLiteral("top")).toDouble())
        / (PictureHeight - 1);
    ASSERT_GT(width, 0);
    const double ratio = height / width;
    EXPECT_GE(ratio, c.heightOverWidth * 0.96) << "cell " << width << " x " << height << " px, font "
                                               << found->value(QStringLiteral("fontSize")).toString().toStdString();
    EXPECT_LE(ratio, c.heightOverWidth * 1.04) << "cell " << width << " x " << height << " px, font "
                                               << found->value(QStringLiteral("fontSize")).toString().toStdString();
}

QStringList options(std::initializer_list<const char *> words)
{
    QStringList list;
    for (const char *word : words)
        list << QString::fromUtf8(word);
    return list;
}

INSTANTIATE_TEST_SUITE_P(
    Options, CellShape,
    ::testing::Values(
        CellCase { "Default", {}, 1.0 }, CellCase { "SizeTwo", options({ "--size", "2" }), 1.0 },
        CellCase { "Large", options({ "--large" }), 1.0 }, CellCase { "Small", options({ "--small" }), 1.0 },
        CellCase { "LargeAtSizeTwo", options({ "--large", "--size", "2" }), 1.0 },
        CellCase { "DejaVuSansMono", options({ "--face", "DejaVu Sans Mono" }), 1.0, "DejaVu Sans Mono" },
        CellCase { "LiberationMono", options({ "--face", "Liberation Mono" }), 1.0, "Liberation Mono" },
        CellCase { "CodeTag", options({ "--tag", "code" }), 1.0 },
        CellCase { "KbdTagBold", options({ "--tag", "kbd", "--bold" }), 1.0 },
        CellCase { "SampTagItalicUnderlineStrike", options({ "--tag", "samp", "--italic", "--underline", "--strike" }),
                   1.0 },
        CellCase { "HashFill", options({ "--fill", "##" }), 1.0 },
        CellCase { "NonAsciiFill", options({ "--fill", "\xC3\xB6\xE2\x82\xAC" }), 1.0 },
        CellCase { "Subscript", options({ "--sub" }), 1.0 }, CellCase { "Superscript", options({ "--sup" }), 1.0 },
        CellCase { "Centred", options({ "--center", "--link", "http://example.org/" }), 1.0 },
        // A one-character cell is half as wide: its rows stay two characters tall.
        CellCase { "OneCharacterFill", options({ "--fill", "X" }), 2.0 },
        // The head tags come after the page's rule and can set a line of their own.
        CellCase { "HeadTagsSetTheirOwnLine", options({ "--head", "<style>pre font{line-height:3ch}</style>" }), 1.5 }),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
