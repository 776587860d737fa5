// SPDX-License-Identifier: MIT
// Reading an enhanced metafile: the header, the walk over the records (each checked against the
// file's bounds before anything in it is used), the file's limits, and the natural size.

#include "emfplayer.h"

#include "bytereader.h"
#include "emfplus/emfplusplayer.h"
#include "gdi/engine.h"
#include "records.h"

#include <algorithm>
#include <cmath>

namespace tessik::decoding {

using namespace emf;
using gdi::grouped;

namespace {

QRect rectAt(const ByteReader &r, qint64 pos)
{
    return QRect(QPoint(r.i32le(pos), r.i32le(pos + 4)), QPoint(r.i32le(pos + 8), r.i32le(pos + 12)));
}

// The width and height of an inclusive rectangle, or 0 when it is empty.
double spanOf(qint64 from, qint64 to)
{
    return to > from ? double(to - from + 1) : 0.0;
}

// What the limits count in one record: the points it draws and the characters it writes.
struct RecordCounts
{
    qint64 points = 0;
    qint64 characters = 0;
};

RecordCounts countsOf(quint32 type, const ByteReader &r)
{
    RecordCounts c;
    if (isPointListShape(type)) {
        c.points = r.u32le(24);
        return c;
    }
    if (isPointListsShape(type)) {
        c.points = r.u32le(28);
        return c;
    }
    switch (type) {
    case emrPolyDraw:
    case emrPolyDraw16:
        c.points = r.u32le(24);
        break;
    case emrGradientFill:
        c.points = qint64(r.u32le(24)) + qint64(r.u32le(28)) * 3;
        break;
    case emrExtTextOutA:
    case emrExtTextOutW:
        c.characters = r.u32le(44);
        break;
    case emrPolyTextOutA:
    case emrPolyTextOutW:
        // The text records that fit in the record.
        for (qint64 i = 0, n = r.u32le(36); i < n && r.has(40 + i * 40, 40); ++i)
            c.characters += r.u32le(40 + i * 40 + 8);
        break;
    default:
        break;
    }
    return c;
}

bool createsObject(quint32 type)
{
    switch (type) {
    case emrCreatePen:
    case emrCreateBrushIndirect:
    case emrCreatePalette:
    case emrExtCreateFontIndirectW:
    case emrCreateMonoBrush:
    case emrCreateDibPatternBrushPt:
    case emrExtCreatePen:
    case emrCreateColorSpace:
    case emrCreateColorSpaceW:
        return true;
    default:
        return false;
    }
}

// The EMF+ records inside a comment that holds them, walked within the comment's data.
qint64 emfPlusRecordsIn(const ByteReader &r)
{
    const qint64 dataSize = std::min<qint64>(r.u32le(8), r.size() - 12);
    qint64 at = 16; // after the comment's identifier
    const qint64 end = 12 + dataSize;
    qint64 n = 0;
    while (at + 12 <= end) {
        const quint32 size = r.u32le(at + 4);
        ++n;
        if (size < 12 || size > end - at)
            break;
        at += size;
    }
    return n;
}

// How many of the header's two extensions it has. A header only has an extension when it is long
// enough for it and the description and pixel format it points to begin after it: some writers
// put the description straight after the base header, where the extensions would be, and
// reading it as the reference device's micrometres would shrink the picture to nothing.
int extensionsIn(const ByteReader &file, quint32 headerSize)
{
    const quint32 descriptionLength = file.u32le(header::descriptionLength);
    const quint32 descriptionOffset = file.u32le(header::descriptionOffset);
    const auto dataAfter = [&](quint32 end, quint32 length, quint32 offset) { return length == 0 || offset >= end; };
    if (headerSize < header::firstExtensionEnd
        || !dataAfter(header::firstExtensionEnd, descriptionLength, descriptionOffset))
        return 0;
    const quint32 pixelFormatSize = file.u32le(header::pixelFormatSize);
    const quint32 pixelFormatOffset = file.u32le(header::pixelFormatOffset);
    if (!dataAfter(header::firstExtensionEnd, pixelFormatSize, pixelFormatOffset))
        return 0;
    if (headerSize < header::secondExtensionEnd
        || !dataAfter(header::secondExtensionEnd, descriptionLength, descriptionOffset)
        || !dataAfter(header::secondExtensionEnd, pixelFormatSize, pixelFormatOffset))
        return 1;
    return 2;
}

} // namespace

bool looksLikeEmf(QByteArrayView bytes)
{
    const ByteReader r(bytes);
    return r.has(0, header::signature + 4) && r.u32le(0) == emrHeader && r.u32le(header::signature) == signature;
}

struct EmfReader
{
    static EmfReadResult read(const QByteArray &bytes)
    {
        const auto refuse = [](const QString &why) { return EmfReadResult(Failure::refused(why)); };
        const ByteReader file(bytes);
        if (!file.has(0, header::baseSize) || !looksLikeEmf(bytes))
            return refuse(QStringLiteral("the enhanced metafile is truncated (it ends inside its header)"));
        const quint32 headerSize = file.u32le(4);
        if (headerSize < header::baseSize || headerSize > quint64(bytes.size()) || headerSize % 4 != 0)
            return refuse(QStringLiteral("the enhanced metafile's header is damaged (it claims to be %1 bytes long; "
                                         "a header is at least %2 bytes, in whole 4-byte words, inside the file)")
                              .arg(grouped(headerSize))
                              .arg(header::baseSize));

        auto picture = std::make_shared<EmfPicture>();
        picture->m_bytes = bytes;
        EmfPicture::Header &h = picture->m_header;
        h.bounds = rectAt(file, header::bounds);
        h.frame = rectAt(file, header::frame);
        h.device = QSize(file.i32le(header::device), file.i32le(header::device + 4));
        h.millimeters = QSizeF(file.i32le(header::millimeters), file.i32le(header::millimeters + 4));
        h.handles = file.u16le(header::handles);
        if (extensionsIn(file, headerSize) >= 2) {
            const QSizeF micrometers(file.i32le(header::micrometers), file.i32le(header::micrometers + 4));
            if (micrometers.width() > 0 && micrometers.height() > 0)
                h.millimeters = micrometers / 1000.0;
        }
        // A reference device without a size cannot map the frame: take it as a 96-dpi screen.
        if (h.device.width() <= 0 || h.device.height() <= 0 || h.millimeters.width() <= 0
            || h.millimeters.height() <= 0) {
            h.device = QSize(1024, 768);
            h.millimeters = QSizeF(1024 * 25.4 / 96, 768 * 25.4 / 96);
        }

        if (const QString problem = walk(*picture, file, headerSize); !problem.isEmpty())
            return refuse(problem);
        size(*picture);
        return EmfReadResult(std::move(picture));
    }

    // The record list after the header. The header's own counts are often wrong and are not
    // trusted: the records end at the end-of-file record or at the end of the data.
    static QString walk(EmfPicture &picture, const ByteReader &file, quint32 headerSize)
    {
        qint64 points = 0, characters = 0;
        int depth = 0;
        qint64 at = headerSize;
        qint64 index = 1; // the header is record 1
        while (at < file.size()) {
            const qint64 left = file.size() - at;
            if (left < 8)
                break; // a few stray bytes after the last whole record are ignored
            const quint32 type = file.u32le(at);
            const quint32 size = file.u32le(at + 4);
            const auto where = [&] {
                return QStringLiteral("record %1 at byte %2 of the enhanced metafile (%3)")
                    .arg(grouped(index + 1), grouped(at), recordName(type));
            };
            if (size < 8 || size % 4 != 0)
                return QStringLiteral("%1 is damaged (it claims to be %2 bytes long; a record is at least 8 bytes, "
                                      "in whole 4-byte words)")
                    .arg(where(), grouped(size));
            if (size > left)
                return QStringLiteral("%1 runs past the end of the file (it claims %2 bytes, %3 are left)")
                    .arg(where(), grouped(size), grouped(left));
            if (index >= maxEmfRecords)
                return QStringLiteral("the enhanced metafile has more than %1 records, more than Tessik plays")
                    .arg(grouped(maxEmfRecords));
            const ByteReader record(file.view(at, size));
            if (type == emrHeader)
                return QStringLiteral("%1 is damaged (a second header inside the file)").arg(where());

            const RecordCounts counts = countsOf(type, record);
            points += counts.points;
            characters += counts.characters;
            if (points > maxEmfPoints)
                return QStringLiteral("%1 brings the points of its lines and shapes to more than %2 in all, more "
                                      "than Tessik plays")
                    .arg(where(), grouped(maxEmfPoints));
            if (characters > maxEmfTextCharacters)
                return QStringLiteral("%1 brings its text to more than %2 characters, more than Tessik plays")
                    .arg(where(), grouped(maxEmfTextCharacters));
            if (createsObject(type)) {
                const quint32 object = record.u32le(8);
                if (object >= quint32(maxEmfObjects) && !(object & stockObject))
                    return QStringLiteral("%1 makes object number %2; Tessik plays at most %3 objects")
                        .arg(where(), grouped(object), grouped(maxEmfObjects));
            } else if (type == emrSaveDc) {
                if (++depth > maxEmfSaveDepth)
                    return QStringLiteral("%1 nests saved drawing states more than %2 deep, more than Tessik plays")
                        .arg(where())
                        .arg(maxEmfSaveDepth);
            } else if (type == emrRestoreDc) {
                const qint32 n = record.i32le(8);
                if (n < 0)
                    depth = std::max(0, depth + n);
                else if (n > 0 && n <= depth)
                    depth = n - 1;
            } else if (type == emrComment && record.u32le(12) == emfPlusComment) {
                picture.m_emfPlus += emfPlusRecordsIn(record);
                // The first EMF+ comment starts with the EMF+ header, which says whether the
                // plain records draw the picture too.
                if (!picture.m_emfPlusSeen) {
                    picture.m_emfPlusSeen = true;
                    const std::optional<bool> dual = emfplus::emfPlusHeaderDual(record);
                    picture.m_emfPlusOnly = dual && !*dual;
                    picture.m_emfPlusHeaderless = !dual;
                }
            }
            picture.m_records.push_back({ quint32(at), size, type });
            at += size;
            ++index;
            if (type == emrEof)
                break;
        }
        return {};
    }

    static void size(EmfPicture &picture)
    {
        const EmfPicture::Header &h = picture.m_header;
        // Reference device pixels per 0.01 mm, on each axis.
        const double kx = h.device.width() / (h.millimeters.width() * 100.0);
        const double ky = h.device.height() / (h.millimeters.height() * 100.0);
        const double fw = spanOf(h.frame.left(), h.frame.right());
        const double fh = spanOf(h.frame.top(), h.frame.bottom());
        if (fw > 0 && fh > 0) {
            picture.m_deviceFrame = QRectF(h.frame.left() * kx, h.frame.top() * ky, fw * kx, fh * ky);
            picture.m_natural = boundedNaturalSize(fw * 96 / 2540, fh * 96 / 2540);
            return;
        }
        const double bw = spanOf(h.bounds.left(), h.bounds.right());
        const double bh = spanOf(h.bounds.top(), h.bounds.bottom());
        if (bw > 0 && bh > 0) {
            picture.m_deviceFrame = QRectF(h.bounds.left(), h.bounds.top(), bw, bh);
            picture.m_natural = boundedNaturalSize(bw / kx * 96 / 2540, bh / ky * 96 / 2540);
            return;
        }
        picture.m_deviceFrame = QRectF(0, 0, 256 * kx * 2540 / 96, 256 * ky * 2540 / 96);
        picture.m_natural = QSize(256, 256);
    }
};

EmfReadResult readEmf(const QByteArray &bytes)
{
    return EmfReader::read(bytes);
}

} // namespace tessik::decoding
