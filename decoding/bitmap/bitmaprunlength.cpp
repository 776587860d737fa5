// SPDX-License-Identifier: MIT
#include "bitmaprunlength.h"

#include <algorithm>

namespace tessik::decoding::bitmap {

// Keeps a write position (x, y) and reads the data in byte pairs. A first byte above 0 is a run
// length; 0 makes the second byte a code for end of line, end of picture, a move, or a stretch of
// literal pixels. Pixels are checked against the padded row before rowOf is called, then clipped
// to the width as they are written, while x advances by the full count.
QString decodeRunLength(const ByteReader &src, const Layout &lay, QImage &image)
{
    image.fill(opaqueBlack);

    const qint64 width = lay.width;
    const qint64 height = lay.height;
    // In pixels: at 4 bits, a width of 5 is 20 bits, padded to 32, so x may reach 8.
    const qint64 paddedWidth = (width * lay.bitCount + 31) / 32 * 32 / lay.bitCount;
    const auto &palette = lay.palette;
    const auto endedEarly = [&](qint64 rowsDone) {
        return QStringLiteral("the file is truncated (the run-length data ends after %1 of %2 rows)")
            .arg(std::min(rowsDone, height))
            .arg(height);
    };
    const auto checkRun = [&](qint64 x, qint64 y, qint64 count) -> QString {
        // Must come before rowOf, which would get a negative row. End-of-line codes after the last
        // row do no harm; only pixels there are refused.
        if (y >= height)
            return QStringLiteral("the run-length data goes on past the last row");
        if (x + count > paddedWidth)
            return QStringLiteral("the run-length data runs past the end of row %1").arg(y + 1);
        return {};
    };
    // How many of `count` pixels from x lie inside the picture.
    const auto visible = [&](qint64 x, qint64 count) { return std::clamp<qint64>(width - x, 0, count); };

    qint64 pos = lay.pixelPos;
    qint64 x = 0;
    qint64 y = 0; // counted from the bottom row
    // Every step consumes at least two bytes, so the loop ends with the data.
    for (;;) {
        if (!src.has(pos, 2))
            return y >= height ? QString() : endedEarly(y);
        const quint32 count = src.u8(pos);
        const quint32 code = src.u8(pos + 1);
        pos += 2;
        if (count > 0) {
            // A run of one value (RLE4: two alternating values).
            if (const QString problem = checkRun(x, y, count); !problem.isEmpty())
                return problem;
            // In the padding x exceeds the width; the pointer then stops at the row's end and
            // visible gives 0.
            QRgb *out = rowOf(image, height - 1 - y) + std::min(x, width);
            const qint64 shown = visible(x, count);
            if (lay.coding == Coding::Rle8) {
                std::fill(out, out + shown, palette[code]);
            } else if (lay.coding == Coding::Rle4) {
                // The high half comes first: count 3 with code 0x1F writes entries 1, 15, 1.
                const QRgb pair[2] = { palette[code >> 4], palette[code & 0x0F] };
                for (qint64 i = 0; i < shown; ++i)
                    out[i] = pair[i & 1];
            } else {
                if (!src.has(pos, 2))
                    return endedEarly(y);
                // The pair's second byte was blue; green and red follow it.
                const QRgb colour = qRgb(src.u8(pos + 1), src.u8(pos), int(code));
                pos += 2;
                std::fill(out, out + shown, colour);
            }
            x += count;
        } else if (code == 0) { // end of line
            x = 0;
            ++y;
        } else if (code == 1) { // end of picture
            // Accepted at any row; rows not reached keep the black fill.
            return {};
        } else if (code == 2) { // move right and up
            if (!src.has(pos, 2))
                return endedEarly(y);
            x += src.u8(pos);
            y += src.u8(pos + 1);
            pos += 2;
            // Standing exactly on either edge is allowed, since nothing is drawn yet; a run from
            // there fails in checkRun.
            if (x > paddedWidth || y > height)
                return QStringLiteral("the run-length data moves past the edge of the picture");
        } else { // `code` values stored as they are, padded to a 16-bit boundary
            const qint64 n = code;
            const qint64 bytes = lay.coding == Coding::Rle8 ? n : lay.coding == Coding::Rle4 ? (n + 1) / 2 : 3 * n;
            if (!src.has(pos, bytes))
                return endedEarly(y);
            if (const QString problem = checkRun(x, y, n); !problem.isEmpty())
                return problem;
            QRgb *out = rowOf(image, height - 1 - y) + std::min(x, width);
            const uchar *in = src.at(pos);
            const qint64 shown = visible(x, n);
            for (qint64 i = 0; i < shown; ++i) {
                if (lay.coding == Coding::Rle8)
                    out[i] = palette[in[i]];
                else if (lay.coding == Coding::Rle4)
                    out[i] = palette[(i & 1) ? (in[i / 2] & 0x0F) : (in[i / 2] >> 4)];
                else
                    out[i] = qRgb(in[3 * i + 2], in[3 * i + 1], in[3 * i]);
            }
            // Five RLE4 pixels take 3 bytes and a pad byte, so pos moves by 4. The check above
            // does not ask for the pad byte, so data may end without it.
            pos += bytes + (bytes & 1);
            x += n;
        }
    }
}

} // namespace tessik::decoding::bitmap
