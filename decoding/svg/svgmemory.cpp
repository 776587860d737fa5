// SPDX-License-Identifier: MIT
#include "svgmemory.h"

#include "decodingsupport.h"

namespace tessik::decoding::svg {

namespace {

constexpr qint64 bytesPerElement = 2560;
constexpr qint64 bytesPerAttribute = 400;
constexpr qint64 bytesPerValueByte = 8;
constexpr qint64 bytesPerTextByte = 4;
// librsvg's own tables, the style sheet and what a handle holds however small its document.
constexpr qint64 bytesPerHandle = qint64(4) << 20;

} // namespace

DocumentShape shapeOf(QByteArrayView document)
{
    DocumentShape shape;
    const char *p = document.data();
    const char *const end = p + document.size();
    while (p < end) {
        if (*p != '<') {
            ++shape.textBytes;
            ++p;
            continue;
        }
        const QByteArrayView rest(p, end - p);
        if (rest.startsWith("<![CDATA[")) {
            const qsizetype close = rest.indexOf("]]>");
            const qsizetype length = close < 0 ? rest.size() : close + 3;
            shape.textBytes += length;
            p += length;
            continue;
        }
        // A tag: an element's start (an end tag, a declaration or a processing instruction
        // costs nothing more) and the values of its attributes, each between double quotes.
        const bool start = p + 1 < end && p[1] != '/' && p[1] != '!' && p[1] != '?';
        if (start)
            ++shape.elements;
        bool inValue = false;
        for (++p; p < end && (inValue || *p != '>'); ++p) {
            if (*p == '"') {
                inValue = !inValue;
                if (inValue && start)
                    ++shape.attributes;
            } else if (inValue && start) {
                ++shape.valueBytes;
            }
        }
        if (p < end)
            ++p; // the '>'
    }
    return shape;
}

qint64 svgHandleBytes(const DocumentShape &shape)
{
    return bytesPerHandle + shape.elements * bytesPerElement + shape.attributes * bytesPerAttribute
        + shape.valueBytes * bytesPerValueByte + shape.textBytes * bytesPerTextByte;
}

qint64 svgHandleBytes(QByteArrayView document)
{
    return svgHandleBytes(shapeOf(document));
}

int handlesThatFit(int wanted, qint64 handleBytes)
{
    int fit = wanted;
    while (fit > 0 && !memoryAvailable(qint64(fit) * handleBytes))
        --fit;
    return fit;
}

} // namespace tessik::decoding::svg
