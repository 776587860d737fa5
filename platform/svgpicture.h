// SPDX-License-Identifier: MIT
#pragma once

// SVG and SVGZ pictures, drawn by Qt SVG as vectors at whatever size the page needs (a logo at
// 999% stays sharp), without antialiasing (aliasedpainting.h), onto what the caller put there.
//
// Reading (readSvg) first passes the document through our own XML reader, which refuses what
// would make Qt SVG run away and removes what it must not do:
// - an SVGZ file is unpacked by us, up to maxSvgDocumentBytes;
// - internal entities are expanded by Qt's XML reader within its expansion limit (a
//   "billion laughs" document is refused); external entities and the document type are dropped;
// - elements nested deeper than maxSvgDepth are refused (Qt SVG draws by recursion);
// - references to anything outside the document (an image or a <use> naming a file or a web
//   address) are dropped, so nothing is fetched or read; data: URLs and #fragments stay;
// - the elements drawn, counting each <use> as often as it repeats what it names, may not pass
//   maxSvgDrawnElements (uses of uses multiply), and a <use> that leads back to itself is
//   refused.
// What Qt SVG then cannot read is refused with a message.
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
    // `document` as readSvg cleaned it.
    SvgPicture(QByteArray document, QSize natural)
        : m_document(std::move(document))
        , m_natural(natural)
    {
    }

    QSize naturalSize() const override { return m_natural; }
    // Draws the document stretched over (0, 0, size) with antialiasing off.
    DrawReport draw(QPainter &painter, QSize size, const DrawStop *stop = nullptr) const override;

private:
    QByteArray m_document;
    QSize m_natural;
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
