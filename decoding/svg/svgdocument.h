// SPDX-License-Identifier: MIT
#pragma once

// The pre-pass an SVG document goes through before any renderer sees it: our own XML reader
// reads it twice, once to learn its elements (ids, nesting, what each <use> repeats, how much
// text each element holds) and once to write the safe document the renderer is given.
// - internal entities are expanded within Qt's XML reader's expansion limit (a "billion laughs"
//   document is refused); the document type, external entities, processing instructions (an
//   xml-stylesheet naming a file) and comments are dropped;
// - elements nested deeper than maxSvgDepth are refused (renderers draw by recursion);
// - the elements drawn, counting each <use> as often as it repeats what it names, may not pass
//   maxSvgDrawnElements, and a <use> that leads back to itself is refused;
// - references follow the rules of svgreferences.h (no file, address or device is named in
//   the result; embedded PNG, GIF and JPEG pictures are decoded by our own decoders);
// - <script>, <foreignObject> and XInclude elements are dropped with what they hold;
// - the characters of text drawn, each <use> counted as often as it repeats, stop at
//   maxSvgTextCharacters: the rest is left out (a renderer turns every stroked character into
//   an outline before any budget can look at it).
// - the filters are read for what drawing them costs (svgfilters.h), and a turbulence's
//   octaves are written as at most maxTurbulenceOctaves; so are the layers (group opacity,
//   masks, clip paths, blends: svglayers.h), from the document written.
// What was left out is counted for the note on a picture drawn in part.

#include "svgfilters.h"
#include "svgreferences.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>

namespace tessik::decoding::svg {

inline constexpr qint64 maxSvgTextCharacters = 40'000;

struct CleanedDocument
{
    QByteArray bytes;
    QXmlStreamAttributes rootAttributes; // the <svg> element's, as read
    LeftOut leftOut;
    FilterCosts filters; // what each filter applied costs to draw (svgfilters.h)
};

// Cleans `document` into `cleaned`; the reason it is refused (completing "Cannot read <file>:
// ..."), or empty.
QString cleanDocument(const QByteArray &document, CleanedDocument &cleaned);

} // namespace tessik::decoding::svg
