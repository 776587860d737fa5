// SPDX-License-Identifier: MIT
// What librsvg is foreseen to need for a document (svgmemory.h): the shape read from the
// pre-pass's output, and the handles the address space holds.

#include "svg/svgdocument.h"
#include "svg/svgmemory.h"

#include <gtest/gtest.h>

using namespace tessik::decoding::svg;

namespace {

struct ShapeCase
{
    const char *name;
    const char *document;
    qint64 elements;
    qint64 attributes;
    qint64 valueBytes;
    qint64 textBytes;
};

TEST(SvgMemory, TheShapeCountsStartTagsAttributesValuesAndText)
{
    const ShapeCase cases[] = {
        { "empty", "", 0, 0, 0, 0 },
        { "end tags are not elements", "<svg></svg>", 1, 0, 0, 0 },
        { "a closed element", "<svg><g/></svg>", 2, 0, 0, 0 },
        { "attributes and their values", R"(<rect x="12" fill="red"/>)", 1, 2, 5, 0 },
        { "an empty value is still an attribute", R"(<g id=""/>)", 1, 1, 0, 0 },
        { "a '>' inside a value does not end the tag", R"(<g a=">>" b="c"/>)", 1, 2, 3, 0 },
        { "text between tags", "<text>hello</text>", 1, 0, 0, 5 },
        { "escaped text stays text", "<text>a &lt;b&gt; &quot;</text>", 1, 0, 0, 18 },
        { "CDATA holding tags and quotes is text", R"(<style><![CDATA[<a b="c">]]></style>)", 1, 0, 0, 21 },
        { "a declaration is no element", R"(<?xml version="1.0"?><svg/>)", 1, 0, 0, 0 },
        { "a tag cut short", R"(<rect x="1)", 1, 1, 1, 0 },
    };
    for (const ShapeCase &c : cases) {
        const DocumentShape shape = shapeOf(QByteArrayView(c.document));
        EXPECT_EQ(shape.elements, c.elements) << c.name;
        EXPECT_EQ(shape.attributes, c.attributes) << c.name;
        EXPECT_EQ(shape.valueBytes, c.valueBytes) << c.name;
        EXPECT_EQ(shape.textBytes, c.textBytes) << c.name;
    }
}

// The estimate reads what the pre-pass writes: every element and attribute it kept is counted
// (an attribute written in single quotes, say, would be missed).
TEST(SvgMemory, ThePrePassOutputIsCountedWhole)
{
    QByteArray document = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";
    for (int i = 0; i < 500; ++i)
        document += "<rect x='" + QByteArray::number(i % 90) + "' y='1' width='3' height='3' fill='#102030'/>";
    document += "<text x='1' y='9'>A &lt; B</text></svg>";
    CleanedDocument cleaned;
    ASSERT_EQ(cleanDocument(document, cleaned), QString());
    const DocumentShape shape = shapeOf(cleaned.bytes);
    EXPECT_EQ(shape.elements, 1 + 500 + 1);
    // xmlns, width, height; five on each rect; x and y on the text.
    EXPECT_EQ(shape.attributes, 3 + 500 * 5 + 2);
    EXPECT_GE(shape.textBytes, qint64(sizeof("A &lt; B") - 1));
}

// Measured on librsvg: about 1.2 KB an empty element, 2.4 KB a small rectangle, 2 bytes a byte
// of text. The estimate must stay above what was measured, and not run far past twice it (a
// document that fits must not be refused for an estimate of many times its need).
TEST(SvgMemory, TheEstimateCoversWhatLibrsvgWasMeasuredToTake)
{
    struct Measured
    {
        const char *name;
        QByteArray element;
        double bytesEach; // measured, for each copy of `element`
    };
    const Measured cases[] = {
        { "an empty group", "<g/>", 1220 },
        { "a small rectangle", R"(<rect x="12" y="34" width="3" height="3" fill="#1a2b3c"/>)", 2415 },
        { "text", QByteArray(1000, 'x'), 2200 },
    };
    constexpr int copies = 10000;
    for (const Measured &c : cases) {
        QByteArray document = "<svg>";
        for (int i = 0; i < copies; ++i)
            document += c.element;
        document += "</svg>";
        const double measured = c.bytesEach * copies;
        const double foreseen = double(svgHandleBytes(QByteArrayView(document)));
        EXPECT_GT(foreseen, 1.5 * measured) << c.name;
        EXPECT_LT(foreseen, 3.0 * measured) << c.name;
    }
}

TEST(SvgMemory, HandlesThatFitAreCountedDownToWhatTheAddressSpaceHolds)
{
    EXPECT_EQ(handlesThatFit(3, 4096), 3);
    EXPECT_EQ(handlesThatFit(0, 4096), 0);
    // No machine has an exbibyte of address space to give: not even one handle of it.
    EXPECT_EQ(handlesThatFit(3, qint64(1) << 60), 0);
}

} // namespace
