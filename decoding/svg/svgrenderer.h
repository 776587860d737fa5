// SPDX-License-Identifier: MIT
#pragma once

// One SVG document as librsvg holds it, loaded from memory with no base file and no base
// address, so that librsvg resolves no reference to a file (it opens files only relative to a
// base, and there is none); data: URLs are all it could follow, and the reader's pre-pass
// (svgdocument.h) has already replaced or removed every one of them. It is given the pre-pass's
// output, never the file's bytes, and libxml2's own limits stay on.
//
// Drawing is aliased, as the metafile player's is (each pixel becomes one cell, and a cell of
// an edge's in-between colour is a wrong cell): a user style sheet with !important sets
// crisp edges and unsmoothed text on every element, whatever the document asks.
//
// A handle is used by one thread at a time: the band drawing (svgbands.h) loads one per thread.

#include "result.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

struct _RsvgHandle;

namespace tessik::decoding::svg {

struct RsvgLibrary;

class RsvgDocument
{
public:
    // The document loaded, or why not (its reason completing "Cannot read <file>: ..."): librsvg
    // could not be loaded, or refused the document, or the address space could not hold what
    // parsing it is foreseen to take (svgmemory.h; `need`, when above 0, is that foreseen already).
    static Result<std::unique_ptr<RsvgDocument>> load(const QByteArray &document, qint64 need = 0);
    ~RsvgDocument();
    RsvgDocument(const RsvgDocument &) = delete;
    RsvgDocument &operator=(const RsvgDocument &) = delete;

    // Draws the part `tile` of the document stretched over (0, 0, size), with its natural size
    // `natural` as the viewport librsvg lays it out in, onto 32-bit pixels (Qt's RGB32 when
    // `opaque`, else premultiplied ARGB32) that start with the tile's top left pixel, rows
    // `stride` bytes apart. What is there already stays under the drawing. False when cairo
    // had no memory for it. When librsvg gave up on part of the document (it draws what it
    // can), `failure` gets its reason.
    bool drawTile(uchar *pixels, qsizetype stride, bool opaque, QRect tile, QSize size, QSize natural,
                  QString &failure) const;

    // How far the drawing reaches right and down from the origin, in user units, for a
    // document that gives no size at all; empty when it draws nothing.
    QSizeF drawnExtent() const;

private:
    RsvgDocument(const RsvgLibrary &library, _RsvgHandle *handle)
        : m_library(library)
        , m_handle(handle)
    {
    }
    const RsvgLibrary &m_library;
    _RsvgHandle *m_handle;
};

} // namespace tessik::decoding::svg
