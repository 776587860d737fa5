// SPDX-License-Identifier: MIT
// The EMF+ record walk inside a comment (each record checked against the comment's bounds
// before it is read) and the dispatch of records to their groups.

#include "emfplusplayer.h"
#include "records.h"

namespace tessik::decoding::emfplus {

namespace {

// isEmfPlusComment() tests these two values at their fixed places, the first at offset 0 and the
// second at offset 12, before a comment is taken for EMF+.
constexpr quint32 emfComment = 70;
constexpr quint32 emfPlusSignature = 0x2B464D45; // "EMF+"
// Four words of 4 bytes, so the first EMF+ record of a comment starts at byte 16.
constexpr qint64 commentData = 16; // type, size, data size, signature

} // namespace

// The table is indexed by the distance from plusHeader, so its entries must stay in the order of
// RecordType, without gaps: plusFillRects is 0x400A, 0x400A - 0x4001 is 9, and entry 9 is
// "EmfPlusFillRects". A new type goes in at the same place in both lists.
QString recordName(quint16 type)
{
    static const char *const names[] = {
        "EmfPlusHeader",
        "EmfPlusEndOfFile",
        "EmfPlusComment",
        "EmfPlusGetDC",
        "EmfPlusMultiFormatStart",
        "EmfPlusMultiFormatSection",
        "EmfPlusMultiFormatEnd",
        "EmfPlusObject",
        "EmfPlusClear",
        "EmfPlusFillRects",
        "EmfPlusDrawRects",
        "EmfPlusFillPolygon",
        "EmfPlusDrawLines",
        "EmfPlusFillEllipse",
        "EmfPlusDrawEllipse",
        "EmfPlusFillPie",
        "EmfPlusDrawPie",
        "EmfPlusDrawArc",
        "EmfPlusFillRegion",
        "EmfPlusFillPath",
        "EmfPlusDrawPath",
        "EmfPlusFillClosedCurve",
        "EmfPlusDrawClosedCurve",
        "EmfPlusDrawCurve",
        "EmfPlusDrawBeziers",
        "EmfPlusDrawImage",
        "EmfPlusDrawImagePoints",
        "EmfPlusDrawString",
        "EmfPlusSetRenderingOrigin",
        "EmfPlusSetAntiAliasMode",
        "EmfPlusSetTextRenderingHint",
        "EmfPlusSetTextContrast",
        "EmfPlusSetInterpolationMode",
        "EmfPlusSetPixelOffsetMode",
        "EmfPlusSetCompositingMode",
        "EmfPlusSetCompositingQuality",
        "EmfPlusSave",
        "EmfPlusRestore",
        "EmfPlusBeginContainer",
        "EmfPlusBeginContainerNoParams",
        "EmfPlusEndContainer",
        "EmfPlusSetWorldTransform",
        "EmfPlusResetWorldTransform",
        "EmfPlusMultiplyWorldTransform",
        "EmfPlusTranslateWorldTransform",
        "EmfPlusScaleWorldTransform",
        "EmfPlusRotateWorldTransform",
        "EmfPlusSetPageTransform",
        "EmfPlusResetClip",
        "EmfPlusSetClipRect",
        "EmfPlusSetClipPath",
        "EmfPlusSetClipRegion",
        "EmfPlusOffsetClip",
        "EmfPlusDrawDriverString",
        "EmfPlusStrokeFillPath",
        "EmfPlusSerializableObject",
        "EmfPlusSetTSGraphics",
        "EmfPlusSetTSClip",
    };
    // Signed, so that a type below plusHeader comes out negative and misses the table, where an
    // unsigned difference would wrap round.
    const int i = int(type) - plusHeader;
    if (i >= 0 && i < int(std::size(names)))
        return QString::fromLatin1(names[i]);
    // The number is padded to four hexadecimal digits: 0x403B, one past the table, gives "EMF+
    // record type 0x403b".
    return QStringLiteral("EMF+ record type 0x%1").arg(type, 4, 16, QLatin1Char('0'));
}

bool isEmfPlusComment(const ByteReader &comment)
{
    // The length is tested before the signature is read, as bytes 12 to 15 are the last of the 16
    // that has() vouches for.
    return comment.u32le(0) == emfComment && comment.has(0, commentData) && comment.u32le(12) == emfPlusSignature;
}

// Looks at the first record alone. An empty result means that the comment does not open with an
// EMF+ header, which callers must keep apart from false, a header without the dual flag. The flag
// sits in the record's own flags word, so the 12 header bytes are enough and the header's data is
// not needed.
std::optional<bool> emfPlusHeaderDual(const ByteReader &comment)
{
    if (!isEmfPlusComment(comment) || !comment.has(commentData, headerBytes)
        || comment.u16le(commentData) != plusHeader)
        return std::nullopt;
    return (comment.u16le(commentData + 2) & flag::dual) != 0;
}

Player::Player(gdi::Engine &engine, QPainter *painter, QSize out, const QRectF &deviceFrame)
    : m_engine(engine)
    , m_painter(painter)
    , m_out(out)
    , m_objects({ maxObjectBytes, maxPathPoints, maxImagePixels })
    , m_cost(out)
{
    // Maps the device frame onto the output: with a frame from x = 100, 200 wide, and an output
    // 400 wide, sx is 2 and the shift -200, so 100 lands on 0 and 300 on 400. A frame without
    // width or height keeps the scale 1 on that axis, which avoids a division by zero.
    const double sx = deviceFrame.width() > 0 ? out.width() / deviceFrame.width() : 1;
    const double sy = deviceFrame.height() > 0 ? out.height() / deviceFrame.height() : 1;
    m_deviceToOutput = QTransform(sx, 0, 0, sy, -deviceFrame.left() * sx, -deviceFrame.top() * sy);
}

// Returns false when playing has to stop altogether, and true when the caller may go on to the
// next record of the metafile, even if this comment was damaged. A data size of 32 puts the end at
// 44, leaving 28 bytes of records after the signature; a size reaching past the comment is cut to
// what is there.
bool Player::playComment(const ByteReader &comment)
{
    // The comment's data: its size word counts from the signature on.
    const qint64 end = std::min<qint64>(12 + qint64(comment.u32le(8)), comment.size());
    qint64 at = commentData;
    // Fewer than 12 bytes left cannot hold a record header and are passed over.
    while (at + headerBytes <= end) {
        if (m_engine.stopped() || m_engine.stopAsked())
            return false;
        const quint16 type = comment.u16le(at);
        const quint16 flags = comment.u16le(at + 2);
        const quint32 size = comment.u32le(at + 4);
        const quint32 dataSize = comment.u32le(at + 8);
        // The order matters: the sizes are unsigned, so size - headerBytes would wrap if a size
        // below 12 had not been refused first. That same test makes each step at least 12 bytes
        // long, so the walk comes to an end.
        if (size < headerBytes || size > end - at || dataSize > size - headerBytes) {
            // A damaged record: the rest of this comment cannot be trusted.
            m_engine.skip();
            return true;
        }
        // Records after the end-of-file record are still checked for size, but neither counted,
        // charged nor played. The mark is a member, so it outlasts this comment.
        if (m_ended) {
            at += size;
            continue;
        }
        m_engine.countRecord();
        // A little for every record, as for the plain records.
        if (!m_engine.spend(16))
            return false;
        // The record sees its declared data only, while the step below uses the full size: with
        // size 28 and data size 14, the last 2 bytes are padding and stay out of reach.
        if (!play(type, flags, ByteReader(comment.view(at + headerBytes, dataSize))))
            return false;
        at += size;
    }
    return true;
}

// The result has the meaning it has in playComment(): false ends the walk.
bool Player::play(quint16 type, quint16 flags, const ByteReader &data)
{
    switch (type) {
    case plusEndOfFile:
        m_ended = true;
        return true;
    case plusGetDc:
        // The plain records after this draw on the same painter, in their turn.
    case plusComment:
    case plusMultiFormatStart:
    case plusMultiFormatSection:
    case plusMultiFormatEnd:
    case plusSetRenderingOrigin:
    case plusSetAntiAliasMode: // drawn aliased, as the plain records are
    case plusSetTextRenderingHint:
    case plusSetTextContrast:
    case plusSetInterpolationMode:
    case plusSetPixelOffsetMode:
    case plusSetCompositingQuality:
    case plusSetCompositingMode: // drawn over what is there, see Player::begin
        // These leave the state as it was and cost no more than the charge made for every record.
        return true;
    case plusObject: {
        if (!m_objects.take(flags, data))
            return skip();
        // Reading an image costs about as much as writing its pixels.
        if (const Image *image = m_objects.get<Image>(flags & 0xFF))
            return m_engine.spend(double(image->bitmap.width()) * image->bitmap.height());
        // Other objects are charged by their data, a quarter of a unit a byte: 400 bytes cost 100.
        return m_engine.spend(double(data.size()) / 4);
    }
    // The header goes with the state records because it sets the resolution that page units and
    // font sizes are worked out from.
    case plusHeader:
    case plusSave:
    case plusRestore:
    case plusBeginContainer:
    case plusBeginContainerNoParams:
    case plusEndContainer:
    case plusSetWorldTransform:
    case plusResetWorldTransform:
    case plusMultiplyWorldTransform:
    case plusTranslateWorldTransform:
    case plusScaleWorldTransform:
    case plusRotateWorldTransform:
    case plusSetPageTransform:
        return playState(type, flags, data);
    case plusResetClip:
    case plusSetClipRect:
    case plusSetClipPath:
    case plusSetClipRegion:
    case plusOffsetClip:
        return playClip(type, flags, data);
    case plusClear:
    case plusFillRects:
    case plusDrawRects:
    case plusFillPolygon:
    case plusDrawLines:
    case plusFillEllipse:
    case plusDrawEllipse:
    case plusFillPie:
    case plusDrawPie:
    case plusDrawArc:
    case plusFillRegion:
    case plusFillPath:
    case plusDrawPath:
    case plusFillClosedCurve:
    case plusDrawClosedCurve:
    case plusDrawCurve:
    case plusDrawBeziers:
        return playShape(type, flags, data);
    case plusDrawImage:
    case plusDrawImagePoints:
        return playImage(type, flags, data);
    case plusDrawString:
    case plusDrawDriverString:
        return playText(type, flags, data);
    default:
        // Effects, terminal-server records, StrokeFillPath and kinds unknown: not drawn.
        return skip();
    }
}

} // namespace tessik::decoding::emfplus
