#include "gifdecoder.h"

#include "bytereader.h"

#include <QRgb>

#include <array>
#include <vector>

namespace tessik::platform {

namespace {

constexpr qint64 qtLargestGifPixels = qint64(16384) * 16384 - 1;
constexpr int maxCodes = 4096;

// The data sub-blocks of an image, read as one stream of bytes without copying them.
class SubBlocks
{
public:
    SubBlocks(const ByteReader &bytes, qint64 pos)
        : m_bytes(bytes)
        , m_pos(pos)
    {
    }

    // The next byte, or -1 at the end of the blocks or of the file (`truncated` tells which).
    int next()
    {
        while (m_left == 0) {
            if (m_ended)
                return -1;
            if (!m_bytes.has(m_pos, 1)) {
                m_truncated = true;
                m_ended = true;
                return -1;
            }
            m_left = m_bytes.u8(m_pos++);
            if (m_left == 0) {
                m_ended = true;
                return -1;
            }
        }
        if (!m_bytes.has(m_pos, 1)) {
            m_truncated = true;
            m_ended = true;
            m_left = 0;
            return -1;
        }
        --m_left;
        return m_bytes.u8(m_pos++);
    }

    bool truncated() const { return m_truncated; }

private:
    const ByteReader &m_bytes;
    qint64 m_pos;
    int m_left = 0;
    bool m_ended = false;
    bool m_truncated = false;
};

// Skips data sub-blocks from `pos`; returns the position after the terminator, or -1.
qint64 skipSubBlocks(const ByteReader &bytes, qint64 pos)
{
    while (bytes.has(pos, 1)) {
        const int length = bytes.u8(pos);
        pos += 1 + length;
        if (length == 0)
            return pos;
    }
    return -1;
}

QString truncated(qint64 rows, qint64 height)
{
    return QStringLiteral("the file is truncated (the GIF image data ends after %1 of %2 rows)").arg(rows).arg(height);
}

} // namespace

QSize gifScreenSize(QByteArrayView data)
{
    const ByteReader bytes(data);
    if (!bytes.has(0, 13))
        return {};
    return QSize(bytes.u16le(6), bytes.u16le(8));
}

bool gifNeedsOwnReader(QByteArrayView data)
{
    const QSize screen = gifScreenSize(data);
    return qint64(screen.width()) * screen.height() > qtLargestGifPixels;
}

DecodeOutcome decodeGifFirstFrame(QByteArrayView data)
{
    const ByteReader bytes(data);
    if (!bytes.has(0, 13))
        return DecodeOutcome::failure(QStringLiteral("the file is truncated (it ends inside the GIF header)"));
    const qint64 screenWidth = bytes.u16le(6);
    const qint64 screenHeight = bytes.u16le(8);
    if (const QString problem = pictureSizeProblem(screenWidth, screenHeight); !problem.isEmpty())
        return DecodeOutcome::failure(problem);

    std::array<QRgb, 256> globalColours {};
    globalColours.fill(0xFF000000u);
    qint64 pos = 13;
    const int flags = bytes.u8(10);
    if (flags & 0x80) {
        const int count = 2 << (flags & 7);
        if (!bytes.has(pos, 3 * count))
            return DecodeOutcome::failure(QStringLiteral("the file is truncated (it ends inside the colour table)"));
        for (int i = 0; i < count; ++i)
            globalColours[size_t(i)]
                = qRgb(bytes.u8(pos + 3 * i), bytes.u8(pos + 3 * i + 1), bytes.u8(pos + 3 * i + 2));
        pos += 3 * count;
    }

    // Extensions up to the first image; only the graphic control extension matters to it.
    int transparent = -1;
    for (;;) {
        if (!bytes.has(pos, 1))
            return DecodeOutcome::failure(QStringLiteral("the file is truncated (it ends before its first image)"));
        const int introducer = bytes.u8(pos);
        if (introducer == 0x2C)
            break;
        if (introducer == 0x3B)
            return DecodeOutcome::failure(QStringLiteral("the GIF file holds no image"));
        if (introducer != 0x21 || !bytes.has(pos, 2))
            return DecodeOutcome::failure(
                QStringLiteral("the GIF data is damaged (an unknown block before the image)"));
        const int label = bytes.u8(pos + 1);
        if (label == 0xF9 && bytes.has(pos, 8) && bytes.u8(pos + 2) >= 4 && transparent < 0 && (bytes.u8(pos + 3) & 1))
            transparent = bytes.u8(pos + 6);
        pos = skipSubBlocks(bytes, pos + 2);
        if (pos < 0)
            return DecodeOutcome::failure(QStringLiteral("the file is truncated (it ends before its first image)"));
    }

    if (!bytes.has(pos, 10))
        return DecodeOutcome::failure(QStringLiteral("the file is truncated (it ends inside the image descriptor)"));
    const qint64 left = bytes.u16le(pos + 1);
    const qint64 top = bytes.u16le(pos + 3);
    const qint64 width = bytes.u16le(pos + 5);
    const qint64 height = bytes.u16le(pos + 7);
    const int imageFlags = bytes.u8(pos + 9);
    const bool interlaced = imageFlags & 0x40;
    pos += 10;
    std::array<QRgb, 256> colours = globalColours;
    if (imageFlags & 0x80) {
        const int count = 2 << (imageFlags & 7);
        if (!bytes.has(pos, 3 * count))
            return DecodeOutcome::failure(QStringLiteral("the file is truncated (it ends inside the colour table)"));
        colours.fill(0xFF000000u);
        for (int i = 0; i < count; ++i)
            colours[size_t(i)] = qRgb(bytes.u8(pos + 3 * i), bytes.u8(pos + 3 * i + 1), bytes.u8(pos + 3 * i + 2));
        pos += 3 * count;
    }
    if (transparent >= 0)
        colours[size_t(transparent)] = 0;
    if (!bytes.has(pos, 1))
        return DecodeOutcome::failure(truncated(0, height));
    const int minimumCodeSize = bytes.u8(pos++);
    if (minimumCodeSize < 1 || minimumCodeSize > 11)
        return DecodeOutcome::failure(
            QStringLiteral("the GIF data is damaged (a code size of %1)").arg(minimumCodeSize));

    QImage image;
    if (const QString problem = allocatePicture(screenWidth, screenHeight, image); !problem.isEmpty())
        return DecodeOutcome::failure(problem);
    image.fill(0);

    // The rows of the image in the order they are stored.
    const auto storedRow = [&](qint64 n) -> qint64 {
        if (!interlaced)
            return n;
        static constexpr int start[] = { 0, 4, 2, 1 };
        static constexpr int step[] = { 8, 8, 4, 2 };
        for (int pass = 0; pass < 4; ++pass) {
            const qint64 rows = height > start[pass] ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
            if (n < rows)
                return start[pass] + n * step[pass];
            n -= rows;
        }
        return -1;
    };
    qint64 written = 0; // pixels of the image written so far
    const qint64 total = width * height;
    const auto put = [&](int index) {
        if (written >= total)
            return;
        const qint64 y = top + storedRow(written / width);
        const qint64 x = left + written % width;
        ++written;
        if (x < screenWidth && y < screenHeight)
            reinterpret_cast<QRgb *>(image.scanLine(int(y)))[x] = colours[size_t(index)];
    };

    // LZW: each code is a string, kept as its last byte and the code of the rest.
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    std::vector<quint16> prefix(maxCodes);
    std::vector<quint8> suffix(maxCodes);
    std::vector<quint8> first(maxCodes);
    std::vector<quint8> stack(maxCodes);
    for (int i = 0; i < clear; ++i) {
        suffix[size_t(i)] = quint8(i);
        first[size_t(i)] = quint8(i);
    }
    int codeSize = minimumCodeSize + 1;
    int nextCode = clear + 2;
    int previous = -1;
    quint32 bits = 0;
    int bitCount = 0;
    SubBlocks stream(bytes, pos);
    while (written < total) {
        while (bitCount < codeSize) {
            const int byte = stream.next();
            if (byte < 0) {
                if (stream.truncated())
                    return DecodeOutcome::failure(truncated(written / width, height));
                return DecodeOutcome::failure(
                    QStringLiteral("the GIF image data ends after %1 of %2 rows").arg(written / width).arg(height));
            }
            bits |= quint32(byte) << bitCount;
            bitCount += 8;
        }
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        if (code == clear) {
            codeSize = minimumCodeSize + 1;
            nextCode = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return DecodeOutcome::failure(
                QStringLiteral("the GIF image data ends after %1 of %2 rows").arg(written / width).arg(height));
        if (previous < 0) {
            if (code >= clear)
                return DecodeOutcome::failure(QStringLiteral("the GIF image data is damaged"));
            put(code);
            previous = code;
            continue;
        }
        int string = code;
        int depth = 0;
        quint8 head;
        if (code < nextCode) {
            head = first[size_t(code)];
        } else if (code == nextCode) {
            head = first[size_t(previous)];
            stack[size_t(depth++)] = head;
            string = previous;
        } else {
            return DecodeOutcome::failure(QStringLiteral("the GIF image data is damaged"));
        }
        while (string >= clear) {
            stack[size_t(depth++)] = suffix[size_t(string)];
            string = prefix[size_t(string)];
        }
        stack[size_t(depth++)] = quint8(string);
        while (depth > 0)
            put(stack[size_t(--depth)]);
        if (nextCode < maxCodes) {
            prefix[size_t(nextCode)] = quint16(previous);
            suffix[size_t(nextCode)] = head;
            first[size_t(nextCode)] = first[size_t(previous)];
            ++nextCode;
            if (nextCode == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = code;
    }
    return DecodeOutcome::success(image);
}

} // namespace tessik::platform
