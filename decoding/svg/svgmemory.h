// SPDX-License-Identifier: MIT
#pragma once

// What librsvg needs to hold a document, foreseen before it parses one: librsvg ends the
// program when an allocation fails, so a document that would not fit is refused beforehand
// (decodingsupport.h's memoryAvailable), for every handle the drawing will load.
//
// Measured on librsvg 2.54 (peak resident size of one handle, the process's own cost taken
// away): about 1.2 KB for every element, about 200 bytes more for every attribute, a few bytes
// for each byte of attribute value (path data is parsed into commands) and about 2 bytes for each
// byte of text. The estimate is about twice what was measured.

#include <QByteArrayView>
#include <QtGlobal>

namespace tessik::decoding::svg {

// What a document holds that librsvg pays for, read from the pre-pass's output (which writes
// every attribute value in double quotes, with '<' and '"' escaped).
struct DocumentShape
{
    qint64 elements = 0;
    qint64 attributes = 0;
    qint64 valueBytes = 0; // of attribute values
    qint64 textBytes = 0; // of text and CDATA between the tags
};

DocumentShape shapeOf(QByteArrayView document);

// The bytes one librsvg handle is foreseen to take for `document`, with room to spare.
qint64 svgHandleBytes(QByteArrayView document);
qint64 svgHandleBytes(const DocumentShape &shape);

// How many of `wanted` handles of `handleBytes` each the address space can hold at once (each
// is looked for whole, as decodingsupport.h's memoryAvailable does), at least 0.
int handlesThatFit(int wanted, qint64 handleBytes);

} // namespace tessik::decoding::svg
