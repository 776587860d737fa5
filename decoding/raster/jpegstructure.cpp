// SPDX-License-Identifier: MIT
#include "jpegstructure.h"

#include "bytereader.h"
#include "exiforientation.h"

#include <algorithm>

namespace tessik::decoding {

namespace {

struct Frame
{
    bool found = false;
    bool arithmetic = false;
    qint64 width = 0;
    qint64 height = 0;
    qint64 minimumScanBits = 0; // one a block of every component
};

bool isFrameMarker(quint8 marker)
{
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

Frame readFrame(const ByteReader &jpeg, qint64 segment, quint8 marker)
{
    // Length, precision, height, width, components, then three bytes a component: its id, its
    // sampling factors (horizontal in the high half) and its quantisation table.
    Frame frame;
    frame.found = true;
    frame.arithmetic = marker >= 0xC9;
    frame.height = jpeg.u16be(segment + 5);
    frame.width = jpeg.u16be(segment + 7);
    const int components = jpeg.u8(segment + 9);
    int maxH = 1;
    int maxV = 1;
    for (int c = 0; c < components; ++c) {
        const quint8 factors = jpeg.u8(segment + 10 + c * 3 + 1);
        maxH = std::max(maxH, factors >> 4);
        maxV = std::max(maxV, factors & 0xF);
    }
    for (int c = 0; c < components; ++c) {
        const quint8 factors = jpeg.u8(segment + 10 + c * 3 + 1);
        const qint64 h = std::max(1, factors >> 4);
        const qint64 v = std::max(1, factors & 0xF);
        const qint64 columns = ceilDiv(ceilDiv(frame.width * h, maxH), 8);
        const qint64 rows = ceilDiv(ceilDiv(frame.height * v, maxV), 8);
        frame.minimumScanBits += columns * rows;
    }
    return frame;
}

} // namespace

JpegOutline outlineJpeg(QByteArrayView bytes)
{
    static constexpr QByteArrayView exifHeader("Exif\0\0", 6);
    const ByteReader jpeg(bytes);
    JpegOutline out;
    Frame frame;
    bool orientationFound = false;
    qint64 pos = 2; // after the start marker
    for (;;) {
        if (!jpeg.has(pos, 4)) {
            out.problem = QStringLiteral("the file is truncated (it ends inside the JPEG headers)");
            return out;
        }
        if (jpeg.u8(pos) != 0xFF) {
            // libjpeg skips bytes that are not a marker, as damage, and reads on from the
            // next one: so does the walk.
            ++pos;
            continue;
        }
        const quint8 marker = jpeg.u8(pos + 1);
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9) {
            out.problem = QStringLiteral("the JPEG data ends before its first scan");
            return out;
        }
        if (marker == 0xDA)
            break;
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            pos += 2;
            continue;
        }
        const qint64 length = jpeg.u16be(pos + 2);
        // Segments before the scan are skipped by their lengths: an Exif thumbnail there has an
        // end marker of its own.
        if (marker == 0xE1 && !orientationFound && jpeg.view(pos + 4, exifHeader.size()) == exifHeader) {
            orientationFound = true;
            out.orientation = exifOrientation(jpeg.view(pos + 4, std::min(length - 2, jpeg.size() - pos - 4)));
        }
        if (isFrameMarker(marker) && !frame.found)
            frame = readFrame(jpeg, pos, marker);
        pos += 2 + length;
    }

    const qint64 scanStart = pos + 2 + jpeg.u16be(pos + 2); // after the first scan's header
    const qint64 end = bytes.lastIndexOf(QByteArrayView("\xFF\xD9", 2));
    if (end < scanStart) {
        out.problem = QStringLiteral("the file is truncated (the JPEG data ends before its end marker)");
        return out;
    }
    if (frame.found && !frame.arithmetic && (end - scanStart) * 8 < frame.minimumScanBits) {
        out.problem = QStringLiteral("the file is truncated (%1 bytes of JPEG scan data, too few for %2 x %3 pixels, "
                                     "which need at least %4)")
                          .arg(end - scanStart)
                          .arg(frame.width)
                          .arg(frame.height)
                          .arg(ceilDiv(frame.minimumScanBits, 8));
    }
    return out;
}

} // namespace tessik::decoding
