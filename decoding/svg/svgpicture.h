// SPDX-License-Identifier: MIT
#pragma once

// SVG and SVGZ pictures, drawn by librsvg as vectors at whatever size the page needs (a logo at
// 999% stays sharp), without antialiasing (svgrenderer.h), onto what the caller put there.
//
// Reading (readSvg) first passes the document through our own XML reader (svgdocument.h), which
// refuses what would make a renderer run away and removes what it must not do: an SVGZ file is
// unpacked by us (every gzip member), up to maxSvgDocumentBytes; nothing outside the file is
// named in what librsvg is given (svgreferences.h); elements nested deeper than maxSvgDepth and
// more than maxSvgDrawnElements drawn (uses of uses multiply) are refused, and a <use> that
// leads back to what holds it is left out. What librsvg then cannot read is refused with its
// message. Filters a page could not draw within its budget are left out before it is drawn
// (svgfilters.h).
//
// Natural size: the root's width and height at 96 dpi (px, in, cm, mm, pt, pc; em as 16 px);
// where they are missing or in percent, the viewBox's size in user units (a missing side
// keeps the viewBox's proportions); with neither, as far right and down as the drawing
// reaches. Capped at maxVectorNaturalSide pixels on the longer side (scale it up for more), as
// metafiles are.

#include "decodingsupport.h"
#include "picture.h"
#include "svgfilters.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <utility>

namespace tessik::decoding {

namespace svg {
class RsvgDocument;
}

inline constexpr qint64 maxSvgDocumentBytes = qint64(64) << 20;
inline constexpr int maxSvgDepth = 256;
inline constexpr qint64 maxSvgDrawnElements = 1'000'000;

// True when `bytes` look like an SVG document (an XML document whose first element is <svg>,
// judged from its first few kilobytes) or a gzip file (possibly SVGZ).
bool looksLikeSvg(QByteArrayView bytes);

class SvgPicture final : public VectorPicture
{
public:
    // `document` as readSvg cleaned it; `leftOut` what cleaning left out, as phrases for the
    // note on a picture drawn in part.
    // `handle`: librsvg's reading of `document`, which the first drawing at a time uses.
    // `filters`: what its filters cost, to leave out those a page could not draw within its
    // budget (svgfilters.h).
    SvgPicture(QByteArray document, QSize natural, QStringList leftOut, std::unique_ptr<svg::RsvgDocument> handle,
               svg::FilterCosts filters = {});
    ~SvgPicture() override;

    QSize naturalSize() const override { return m_natural; }
    // The document as reading cleaned it: what librsvg is given.
    const QByteArray &document() const { return m_document; }
    // Draws the document stretched over (0, 0, size) with antialiasing off, in bands within a
    // time budget (svgbands.h); the report says what reading left out and whether drawing
    // stopped early.
    DrawReport draw(QPainter &painter, QSize size, const DrawStop *stop = nullptr) const override;

private:
    QByteArray m_document;
    QSize m_natural;
    QStringList m_leftOut;
    svg::FilterCosts m_filters;
    mutable std::mutex m_handleLock;
    std::unique_ptr<svg::RsvgDocument> m_handle;
};

// The picture (never null), or why it was refused (a phrase that completes
// "Cannot read <file>: ...").
using SvgReadResult = Result<std::shared_ptr<const SvgPicture>>;

// Reads and checks an SVG or SVGZ file's bytes as described above.
SvgReadResult readSvg(QByteArrayView bytes);

} // namespace tessik::decoding
