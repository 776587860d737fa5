// SPDX-License-Identifier: MIT
#include "icondecoder.h"

#include "bitmapdecoder.h"
#include "bytereader.h"
#include "raster/pngdecoder.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tessik::decoding {

namespace {

// The header holds three 16-bit words: 0, the type, and the number of images. The directory
// follows, with each entry giving width and height in bytes 0 and 1, bit count at 6, data size at
// 8 and data offset at 12.
constexpr qint64 iconHeaderSize = 6;
constexpr qint64 directoryEntrySize = 16;

// One image of the directory, with the size and bit count used to choose among them.
struct Candidate
{
    int index = 0;
    // A view into the file's data, not a copy, so that data must outlive the candidate.
    QByteArrayView bytes;
    bool png = false;
    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
};

// Reads the size and bit count from the image's own header where it can.
void describe(Candidate &c, quint32 directoryWidth, quint32 directoryHeight, quint32 directoryBits)
{
    // The directory has one byte for each side, so 0 stands for 256. These values remain if the
    // image's own header cannot be summarised.
    c.width = directoryWidth == 0 ? 256 : directoryWidth;
    c.height = directoryHeight == 0 ? 256 : directoryHeight;
    c.bitCount = int(directoryBits);
    if (c.png) {
        if (const PngSummary summary = summarisePng(c.bytes); summary.valid) {
            c.width = summary.width;
            c.height = summary.height;
            c.bitCount = summary.bitsPerPixel;
        }
    } else if (const DibSummary summary = summariseDib(c.bytes, DibLayout::IconImage); summary.valid) {
        c.width = summary.width;
        c.height = summary.height;
        c.bitCount = summary.bitCount;
    }
    // Headers may claim any size; past the limit an image is refused when decoded anyway, and
    // clamping keeps the pixel counts compared below from overflowing.
    c.width = std::clamp<qint64>(c.width, 0, maxPictureSide + 1);
    c.height = std::clamp<qint64>(c.height, 0, maxPictureSide + 1);
}

} // namespace

// Accepts a first word of 0 and a type of 1 (icon) or 2 (cursor); the number of images is left to
// decodeIconFile.
bool looksLikeIconFile(QByteArrayView data)
{
    const ByteReader bytes(data);
    if (!bytes.has(0, iconHeaderSize))
        return false;
    const quint32 type = bytes.u16le(2);
    return bytes.u16le(0) == 0 && (type == 1 || type == 2);
}

// Collects the images that lie inside the file, sorts them best first and returns the first that
// decodes, so a damaged large image falls back to a smaller one.
DecodeOutcome decodeIconFile(QByteArrayView file)
{
    if (!looksLikeIconFile(file))
        return Failure::refused(QStringLiteral("it is not an icon or cursor file"));
    const ByteReader bytes(file);
    const QString kind = bytes.u16le(2) == 2 ? QStringLiteral("cursor") : QStringLiteral("icon");
    const qint64 count = bytes.u16le(4);
    if (count == 0)
        return Failure::refused(QStringLiteral("the %1 file holds no images").arg(kind));
    if (count > maxIconImages)
        return Failure::refused(QStringLiteral("the %1 file lists %2 images, more than the %3 Tessik reads")
                                    .arg(kind)
                                    .arg(count)
                                    .arg(maxIconImages));
    // Checks the whole directory at once, so the loop can read entries without further checks: 3
    // images need 6 + 48 = 54 bytes.
    if (!bytes.has(0, iconHeaderSize + count * directoryEntrySize))
        return Failure::refused(QStringLiteral("the file is truncated (its list of images ends early)"));

    std::vector<Candidate> candidates;
    QString firstProblem;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = iconHeaderSize + i * directoryEntrySize;
        const qint64 size = bytes.u32le(entry + 8);
        const qint64 offset = bytes.u32le(entry + 12);
        // Checking the offset first keeps the subtraction from going negative. A bad entry is
        // skipped, not fatal; its message matters only if no entry is usable.
        if (size == 0 || offset > file.size() || size > file.size() - offset) {
            if (firstProblem.isEmpty())
                firstProblem
                    = QStringLiteral("the file is truncated (image %1 of %2 lies outside it)").arg(i + 1).arg(count);
            continue;
        }
        Candidate c;
        c.index = int(i);
        c.bytes = file.sliced(offset, size);
        // The data itself decides the format, as the directory is not consulted for it.
        c.png = startsWithPngSignature(c.bytes);
        describe(c, bytes.u8(entry), bytes.u8(entry + 1), bytes.u16le(entry + 6));
        candidates.push_back(c);
    }
    // With at least one entry listed, an empty list means each was skipped, so firstProblem is
    // set.
    if (candidates.empty())
        return Failure::refused(firstProblem);

    // More pixels win, then more bits: 256x256 at 32 bits comes before 256x256 at 8, and both
    // before 48x48. Full ties keep the directory's order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        const qint64 pixelsA = a.width * a.height;
        const qint64 pixelsB = b.width * b.height;
        if (pixelsA != pixelsB)
            return pixelsA > pixelsB;
        return a.bitCount > b.bitCount;
    });

    std::optional<Failure> bestProblem;
    for (const Candidate &c : candidates) {
        DecodeOutcome outcome = c.png ? decodePng(c.bytes) : decodeDib(c.bytes, DibLayout::IconImage);
        if (outcome.ok())
            return outcome;
        // Keeps the failure of the best-ranked image, as later ones are only fallbacks.
        if (!bestProblem)
            bestProblem = outcome.failure();
    }
    // Holds a value here: there is at least one candidate, and each either returned its picture or
    // left a failure.
    return *bestProblem;
}

} // namespace tessik::decoding
