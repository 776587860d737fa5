// SPDX-License-Identifier: MIT
// Reading a metafile: the headers, the record list, the limits, and the natural size.

#include "wmfpicture.h"

#include "bytereader.h"
#include "dispatch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tessik::decoding {

using gdi::grouped;

namespace {

constexpr quint32 placeableKey = 0x9AC6CDD7u;
constexpr qsizetype placeableHeaderBytes = 22;
constexpr qsizetype metafileHeaderBytes = 18;
constexpr qsizetype recordHeaderBytes = 6;

constexpr gdi::EngineLimits engineLimits { maxWmfObjects, maxWmfPoints, maxWmfSaveDepth };

} // namespace

bool looksLikeWmf(QByteArrayView bytes)
{
    const ByteReader r(bytes);
    if (r.u32le(0) == placeableKey)
        return true;
    const quint32 type = r.u16le(0);
    return bytes.size() >= metafileHeaderBytes && (type == 1 || type == 2) && r.u16le(2) == 9;
}

struct WmfReader
{
    static WmfReadResult read(const QByteArray &bytes)
    {
        auto picture = std::make_shared<WmfPicture>();
        picture->m_bytes = bytes;
        const ByteReader r(picture->m_bytes);
        const auto refuse = [](const QString &why) { return WmfReadResult(Failure::refused(why)); };

        qsizetype at = 0;
        gdi::Frame &frame = picture->m_frame;
        if (r.u32le(0) == placeableKey) {
            if (bytes.size() < placeableHeaderBytes + metafileHeaderBytes)
                return refuse(QStringLiteral("the Windows metafile is truncated (it ends inside its header)"));
            // The checksum is often wrong in real files; it is not checked.
            const double left = r.i16le(6), top = r.i16le(8), right = r.i16le(10), bottom = r.i16le(12);
            double inch = r.u16le(14);
            if (inch == 0)
                inch = 1440;
            frame.placeable = true;
            frame.left = std::min(left, right);
            frame.top = std::min(top, bottom);
            frame.width = std::abs(right - left);
            frame.height = std::abs(bottom - top);
            frame.unitsPerInch = inch;
            at = placeableHeaderBytes;
            if (frame.width == 0 || frame.height == 0)
                frame = gdi::Frame {}; // no usable box: sized like a plain file
        } else if (bytes.size() < metafileHeaderBytes) {
            return refuse(QStringLiteral("the Windows metafile is truncated (it ends inside its header)"));
        }
        const quint32 type = r.u16le(at);
        const quint32 headerWords = r.u16le(at + 2);
        if ((type != 1 && type != 2) || headerWords != 9)
            return refuse(QStringLiteral("the Windows metafile's header is damaged (type %1, %2 words long; "
                                         "expected type 1 or 2, 9 words long)")
                              .arg(type)
                              .arg(headerWords));
        picture->m_objectSlots = int(r.u16le(at + 10));
        at += metafileHeaderBytes;

        // The record list. The header's own size fields are often wrong and are not trusted:
        // the records end at the end-of-file record or at the end of the data.
        qint64 index = 0;
        while (at < bytes.size()) {
            const qsizetype left = bytes.size() - at;
            if (left < recordHeaderBytes) {
                // A few stray bytes after the last whole record are ignored.
                break;
            }
            const quint32 words = r.u32le(at);
            const quint16 function = r.u16le(at + 4);
            if (words < 3)
                return refuse(QStringLiteral("record %1 at byte %2 of the Windows metafile is damaged (it claims "
                                             "to be %3 words long, less than its own header)")
                                  .arg(grouped(index + 1), grouped(at))
                                  .arg(words));
            if (qint64(words) * 2 > left)
                return refuse(QStringLiteral("record %1 at byte %2 of the Windows metafile runs past the end of "
                                             "the file (it claims %3 bytes, %4 are left)")
                                  .arg(grouped(index + 1), grouped(at), grouped(qint64(words) * 2), grouped(left)));
            if (index >= maxWmfRecords)
                return refuse(QStringLiteral("the Windows metafile has more than %1 records, more than Tessik plays")
                                  .arg(grouped(maxWmfRecords)));
            if (function == 0)
                break;
            picture->m_records.push_back({ quint32(at + recordHeaderBytes), words - 3, function });
            at += qsizetype(words) * 2;
            ++index;
        }

        // The measuring pass: checks the limits and finds the natural size of plain files.
        gdi::Frame measureFrame = frame;
        if (!frame.placeable) {
            measureFrame = gdi::Frame {}; // MM_TEXT, identity: reference units = logical
        }
        gdi::Engine measure(measureFrame, nullptr,
                            QSize(std::max(1, int(std::lround(measureFrame.width))),
                                  std::max(1, int(std::lround(measureFrame.height)))),
                            picture->m_objectSlots, engineLimits);
        // The measuring engine maps onto an output the size of its frame, one unit a pixel.
        picture->play(measure);
        if (measure.problem().fatal)
            return refuse(measure.problem().reason);
        picture->m_skipped = measure.skipped();

        if (frame.placeable && frame.width > 0 && frame.height > 0) {
            picture->m_natural
                = boundedNaturalSize(frame.width * 96 / frame.unitsPerInch, frame.height * 96 / frame.unitsPerInch);
            return WmfReadResult(picture);
        }
        if (const std::optional<QRectF> window = measure.frameWindow()) {
            const QRectF w = window->normalized();
            if (w.width() >= 1 && w.height() >= 1) {
                frame.placeable = false;
                frame.windowAsFrame = true;
                frame.left = w.left();
                frame.top = w.top();
                frame.width = w.width();
                frame.height = w.height();
                // Window units are taken as pixels, unless that makes a huge picture: then the
                // file most likely counts in twips.
                frame.unitsPerInch = std::max(w.width(), w.height()) > 2048 ? 1440 : 96;
                picture->m_natural
                    = boundedNaturalSize(w.width() * 96 / frame.unitsPerInch, w.height() * 96 / frame.unitsPerInch);
                return WmfReadResult(picture);
            }
        }
        frame = gdi::Frame {};
        QRectF bounds = measure.drawnBounds();
        if (!measure.drewSomething() || bounds.width() < 1 || bounds.height() < 1) {
            if (measure.drewSomething())
                bounds = QRectF(bounds.center() - QPointF(128, 128), QSizeF(256, 256));
            else
                bounds = QRectF(0, 0, 256, 256);
        }
        frame.left = std::floor(bounds.left());
        frame.top = std::floor(bounds.top());
        frame.width = std::ceil(bounds.right()) - frame.left;
        frame.height = std::ceil(bounds.bottom()) - frame.top;
        // The reference units stay 96-dpi pixels (the fixed mapping modes were measured so);
        // as for windows, a huge picture is taken to count in twips.
        frame.unitsPerInch = 96;
        const double perPixel = std::max(frame.width, frame.height) > 2048 ? 15 : 1;
        picture->m_natural = boundedNaturalSize(frame.width / perPixel, frame.height / perPixel);
        return WmfReadResult(std::move(picture));
    }
};

WmfReadResult readWmf(const QByteArray &bytes)
{
    return WmfReader::read(bytes);
}

void WmfPicture::play(gdi::Engine &engine) const
{
    const ByteReader r(m_bytes);
    for (const Record &record : m_records) {
        const wmf::RecordParams params(r.view(record.offset, qint64(record.words) * 2));
        if (!wmf::playRecord(engine, quint8(record.function & 0xFF), params))
            break;
    }
}

DrawReport WmfPicture::draw(QPainter &painter, QSize size, const DrawStop *stop) const
{
    return draw(painter, size, 0.0, stop);
}

DrawReport WmfPicture::draw(QPainter &painter, QSize size, double budget, const DrawStop *stop) const
{
    return gdi::drawMetafile(painter, size, m_frame, m_objectSlots, engineLimits, budget, stop,
                             [this](gdi::Engine &engine) { play(engine); });
}

} // namespace tessik::decoding
