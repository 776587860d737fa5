// SPDX-License-Identifier: MIT
#pragma once

// Qt SVG's drawing, as Tessik drew SVG before librsvg, for the benchmark to set beside
// librsvg's: QSvgRenderer painting through a device that passes everything on to a painter on
// the page with antialiasing off (Qt SVG turns it on for itself), with no budget. Only the
// benchmarks link Qt SVG.

#include <QByteArray>
#include <QImage>

// Reads `document` and draws it stretched over the whole of `image` (which it does not clear).
// False when Qt SVG cannot read it.
bool drawWithQtSvg(const QByteArray &document, QImage &image);
