// SPDX-License-Identifier: MIT
#pragma once

// SVG and SVGZ pictures, drawn by Qt SVG as vectors at whatever size the page needs (a logo at
// 999% stays sharp), without antialiasing (aliasedpainting.h), onto what the caller put there.
//
// Reading (readSvg) first passes the document through our own XML reader (svgdocument.h), which
// refuses what would make a renderer run away and removes what it must not do: an SVGZ file is
// unpacked by us (every gzip member), up to maxSvgDocumentBytes; nothing outside the file is
// named in what Qt SVG is given (svgreferences.h); elements nested deeper than maxSvgDepth and
// more than maxSvgDrawnElements drawn (uses of uses multiply) are refused, as is a <use> that
// leads back to itself. What Qt SVG then cannot read is refused with a message.
//
// Natural size: the root's width and height at 96 dpi (px, in, cm, mm, pt, pc; em as 16 px);
// where they are missing or in percent, the viewBox's size in user units (a missing side
// keeps the viewBox's proportions); with neither, Qt SVG's own default size. Capped at
// maxVectorNaturalSide pixels on the longer side (scale it up for more), as metafiles are.

#include "decodingsupport.h"
#include "picturedecoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace tessik::platform {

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
    SvgPicture(QByteArray document, QSize natural, QStringList leftOut = {})
        : m_document(std::move(document))
        , m_natural(natural)
        , m_leftOut(std::move(leftOut))
    {
    }

    QSize naturalSize() const override { return m_natural; }
    // Draws the document stretched over (0, 0, size) with antialiasing off, within a drawing
    // budget (paintbudget.h); the report says what reading left out and whether drawing
    // stopped early.
    DrawReport draw(QPainter &painter, QSize size, const DrawStop *stop = nullptr) const override;

private:
    QByteArray m_document;
    QSize m_natural;
    QStringList m_leftOut;
};

struct SvgReadResult
{
    std::shared_ptr<const SvgPicture> picture; // null on failure
    QString reason; // completes "Cannot read <file>: ..."; empty on success

    bool ok() const { return picture != nullptr; }
};

// Reads and checks an SVG or SVGZ file's bytes as described above.
SvgReadResult readSvg(QByteArrayView bytes);

} // namespace tessik::platform
