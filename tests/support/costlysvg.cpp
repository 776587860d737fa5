// SPDX-License-Identifier: MIT
#include "costlysvg.h"

namespace tessik::test {

QByteArray repeatedSvgDocument(const QByteArray &shapes, int repeats)
{
    QByteArray doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "width=\"800\" height=\"600\"><defs><g id=\"a\">"
        + shapes + "</g><g id=\"b\">";
    for (int i = 0; i < 10; ++i)
        doc += "<use xlink:href=\"#a\" x=\"" + QByteArray::number(i * 7) + "\"/>";
    doc += "</g></defs>";
    for (int i = 0; i < repeats; ++i)
        doc += "<use xlink:href=\"#b\" y=\"" + QByteArray::number(i % 50) + "\"/>";
    return doc + "</svg>";
}

QByteArray strokedSvgTexts()
{
    QByteArray texts = "<g stroke=\"#123456\" stroke-width=\"3\" font-size=\"40\" fill=\"#c08040\">";
    for (int i = 0; i < 10; ++i)
        texts += "<text x=\"" + QByteArray::number(i * 70) + "\" y=\"" + QByteArray::number(40 + i * 50)
            + "\">Hello W</text>";
    return texts + "</g>";
}

QByteArray zigzagSvgPaths()
{
    QByteArray paths;
    for (int p = 0; p < 10; ++p) {
        paths += "<path fill=\"#40a0c0\" stroke=\"#000000\" stroke-width=\"5\" d=\"M0 0";
        for (int i = 0; i < 40; ++i)
            paths += " L" + QByteArray::number((i * 379 + p * 97) % 800) + " "
                + QByteArray::number((i * 211 + p * 53) % 600);
        paths += "\"/>";
    }
    return paths;
}

QByteArray svgOf5000Paths()
{
    return repeatedSvgDocument(zigzagSvgPaths(), 50);
}

} // namespace tessik::test
