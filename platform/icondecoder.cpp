#include "icondecoder.h"

#include "bitmapdecoder.h"

#include <algorithm>
#include <vector>

namespace tessik::platform {

namespace {

constexpr qint64 iconHeaderSize = 6;
constexpr qint64 directoryEntrySize = 16;

quint32 byteAt(QByteArrayView d, qint64 pos)
{
    return quint32(quint8(d[pos]));
}

quint32 u16At(QByteArrayView d, qint64 pos)
{
    return byteAt(d, pos) | byteAt(d, pos + 1) << 8;
}

quint32 u32At(QByteArrayView d, qint64 pos)
{
    return u16At(d, pos) | u16At(d, pos + 2) << 16;
}

quint32 bigEndianU32At(QByteArrayView d, qint64 pos)
{
    return byteAt(d, pos) << 24 | byteAt(d, pos + 1) << 16 | byteAt(d, pos + 2) << 8 | byteAt(d, pos + 3);
}

bool isPng(QByteArrayView d)
{
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    return d.size() >= 8 && std::equal(signature, signature + 8, d.data());
}

// One image of the directory, with the size and bit count used to choose among them.
struct Candidate
{
    int index = 0;
    QByteArrayView bytes;
    bool png = false;
    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
};

// Reads the size and bit count from the image's own header where it can.
void describe(Candidate &c, quint32 directoryWidth, quint32 directoryHeight, quint32 directoryBits)
{
    c.width = directoryWidth == 0 ? 256 : directoryWidth;
    c.height = directoryHeight == 0 ? 256 : directoryHeight;
    c.bitCount = int(directoryBits);
    if (c.png) {
        // The IHDR chunk comes first: width, height, bit depth, colour type.
        if (c.bytes.size() >= 26) {
            c.width = bigEndianU32At(c.bytes, 16);
            c.height = bigEndianU32At(c.bytes, 20);
            const int depth = int(byteAt(c.bytes, 24));
            int channels = 1;
            switch (byteAt(c.bytes, 25)) {
            case 2:
                channels = 3;
                break;
            case 4:
                channels = 2;
                break;
            case 6:
                channels = 4;
                break;
            default:
                break;
            }
            c.bitCount = depth * channels;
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

bool looksLikeIconFile(QByteArrayView data)
{
    if (data.size() < iconHeaderSize)
        return false;
    const quint32 type = u16At(data, 2);
    return u16At(data, 0) == 0 && (type == 1 || type == 2);
}

DecodeOutcome decodeIconFile(QByteArrayView file)
{
    if (!looksLikeIconFile(file))
        return DecodeOutcome::failure(QStringLiteral("it is not an icon or cursor file"));
    const QString kind = u16At(file, 2) == 2 ? QStringLiteral("cursor") : QStringLiteral("icon");
    const qint64 count = u16At(file, 4);
    if (count == 0)
        return DecodeOutcome::failure(QStringLiteral("the %1 file holds no images").arg(kind));
    if (count > maxIconImages)
        return DecodeOutcome::failure(QStringLiteral("the %1 file lists %2 images, more than the %3 Tessik reads")
                                          .arg(kind)
                                          .arg(count)
                                          .arg(maxIconImages));
    if (file.size() < iconHeaderSize + count * directoryEntrySize)
        return DecodeOutcome::failure(QStringLiteral("the file is truncated (its list of images ends early)"));

    std::vector<Candidate> candidates;
    QString firstProblem;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = iconHeaderSize + i * directoryEntrySize;
        const qint64 size = u32At(file, entry + 8);
        const qint64 offset = u32At(file, entry + 12);
        if (size == 0 || offset > file.size() || size > file.size() - offset) {
            if (firstProblem.isEmpty())
                firstProblem
                    = QStringLiteral("the file is truncated (image %1 of %2 lies outside it)").arg(i + 1).arg(count);
            continue;
        }
        Candidate c;
        c.index = int(i);
        c.bytes = file.sliced(offset, size);
        c.png = isPng(c.bytes);
        describe(c, byteAt(file, entry), byteAt(file, entry + 1), u16At(file, entry + 6));
        candidates.push_back(c);
    }
    if (candidates.empty())
        return DecodeOutcome::failure(firstProblem);

    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        const qint64 pixelsA = a.width * a.height;
        const qint64 pixelsB = b.width * b.height;
        if (pixelsA != pixelsB)
            return pixelsA > pixelsB;
        return a.bitCount > b.bitCount;
    });

    QString bestProblem;
    for (const Candidate &c : candidates) {
        DecodeOutcome outcome
            = c.png ? decodeWithQtReader(c.bytes.toByteArray(), "png") : decodeDib(c.bytes, DibLayout::IconImage);
        if (outcome.ok())
            return outcome;
        if (bestProblem.isEmpty())
            bestProblem = outcome.reason;
    }
    return DecodeOutcome::failure(bestProblem);
}

} // namespace tessik::platform
