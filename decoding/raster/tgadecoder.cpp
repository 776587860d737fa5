// SPDX-License-Identifier: MIT
#include "tgadecoder.h"

#include "bytereader.h"

#include <vector>

namespace tessik::decoding {

namespace {

// Decodes TGA pictures into 32-bit pixels. decodeTga checks the header and the size limits, steps
// over the image ID, reads the colour map, and only then allocates the picture. One of two
// readers, raw or run-length, then walks the stored pixels: PixelSource turns each into a colour
// and PixelSink places it, hiding the stored row and column order from the readers. Whether the
// stored alpha counts is settled last, because that can depend on the decoded pixels as well as on
// the file's footer.
constexpr qint64 headerSize = 18;
// Two 4-byte offsets and the 18-byte signature with its closing NUL.
constexpr qint64 footerSize = 26;
constexpr qint64 extensionSize = 495;
// The last byte of the extension area, so asking for extensionSize bytes covers it.
constexpr qint64 attributesTypeOffset = 494;

enum class Kind { ColourMapped, TrueColour, Grey };

struct TgaHeader
{
    int idLength = 0;
    int mapType = 0;
    int imageType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int alphaBits = 0;
    bool rightToLeft = false;
    bool topDown = false;

    // The run-length types are the plain ones plus 8, so the low three bits give the kind: 10 & 7
    // = 2 is true colour. Meaningful only for the types headerProblem accepts, since anything else
    // falls to Grey.
    Kind kind() const
    {
        const int base = imageType & 7;
        return base == 1 ? Kind::ColourMapped : base == 2 ? Kind::TrueColour : Kind::Grey;
    }
    bool runLength() const { return imageType >= 9; }
};

TgaHeader readHeader(const ByteReader &tga)
{
    TgaHeader h;
    h.idLength = tga.u8(0);
    h.mapType = tga.u8(1);
    h.imageType = tga.u8(2);
    h.mapFirst = tga.u16le(3);
    h.mapLength = tga.u16le(5);
    h.mapEntryBits = tga.u8(7);
    h.width = tga.u16le(12);
    h.height = tga.u16le(14);
    h.depth = tga.u8(16);
    // The low four bits count the alpha bits and the next two give the origin: 0x28 means 8 alpha
    // bits, left to right, top row first.
    const quint8 descriptor = tga.u8(17);
    h.alphaBits = descriptor & 0x0F;
    h.rightToLeft = (descriptor & 0x10) != 0;
    h.topDown = (descriptor & 0x20) != 0;
    return h;
}

bool isColourDepth(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Gives the first reason to refuse the header, or an empty string. The length is tested first, as
// the fields mean nothing when the file is shorter than the header; the image type comes before
// any use of kind().
QString headerProblem(const ByteReader &tga, const TgaHeader &h)
{
    if (!tga.has(0, headerSize))
        return QStringLiteral("the file is truncated (it ends inside the TGA header)");
    switch (h.imageType) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
        break;
    default:
        return QStringLiteral("its TGA image type %1 is not one of 1, 2, 3, 9, 10 or 11").arg(h.imageType);
    }
    if (h.mapType > 1)
        return QStringLiteral("its TGA colour-map type %1 is neither 0 nor 1").arg(h.mapType);
    if (h.kind() == Kind::ColourMapped && h.mapType != 1)
        return QStringLiteral("it is a colour-mapped TGA picture without a colour map");
    if (h.mapType == 1 && (h.mapLength == 0 || !isColourDepth(h.mapEntryBits)))
        return QStringLiteral("its TGA colour map (%1 entries of %2 bits) is not one TGA has")
            .arg(h.mapLength)
            .arg(h.mapEntryBits);
    // Without a map its fields must be zero, except that the entry size may still name a real
    // colour depth.
    if (h.mapType == 0
        && (h.mapFirst != 0 || h.mapLength != 0 || (h.mapEntryBits != 0 && !isColourDepth(h.mapEntryBits))))
        return QStringLiteral("its TGA header describes a colour map it says it does not have");
    // Later code divides by the width and by the row size, so a zero side must not get past here.
    if (h.width == 0 || h.height == 0)
        return QStringLiteral("the picture has no pixels (it is %1 x %2)").arg(h.width).arg(h.height);
    // For a colour-mapped picture the depth is the size of an index; 16-bit grey is a grey byte
    // and an alpha byte.
    const bool depthFits = h.kind() == Kind::ColourMapped ? h.depth == 8 || h.depth == 16
        : h.kind() == Kind::TrueColour                    ? isColourDepth(h.depth)
                                                          : h.depth == 8 || h.depth == 16;
    if (!depthFits)
        return QStringLiteral("its TGA depth of %1 bits a pixel does not fit its image type %2")
            .arg(h.depth)
            .arg(h.imageType);
    if ((tga.u8(17) & 0xC0) != 0)
        return QStringLiteral("it is an interleaved TGA picture, which Tessik does not read");
    return {};
}

// Whether the file's TGA 2.0 extension area gives an attributes type: 0 none, 1 and 2 no
// meaningful alpha, 3 alpha, 4 premultiplied alpha. -1 when the file has no such area.
int attributesType(const ByteReader &tga)
{
    static constexpr char signature[] = "TRUEVISION-XFILE.";
    const qint64 footer = tga.size() - footerSize;
    // The footer may not overlap the header, so a file with one has at least 18 + 26 = 44 bytes.
    // The comparison takes in the signature's closing NUL.
    if (footer < headerSize || tga.view(footer + 8, sizeof signature) != QByteArrayView(signature, sizeof signature))
        return -1;
    const qint64 extension = tga.u32le(footer);
    // An offset of 0 falls below headerSize and so counts as no extension area. The area's first
    // two bytes give its own length, which must reach the attributes byte.
    if (extension < headerSize || !tga.has(extension, extensionSize) || tga.u16le(extension) < extensionSize)
        return -1;
    return tga.u8(extension + attributesTypeOffset);
}

// Repeats the top three bits below the five, so the full range is reached: 31 becomes 248 | 7 =
// 255, 16 becomes 132 and 0 stays 0.
quint8 widen5(unsigned v)
{
    return quint8(v << 3 | v >> 2);
}

// One stored colour of `bits` bits (15, 16, 24 or 32) in TGA's little-endian BGR(A) order.
QRgb colourAt(const uchar *p, int bits)
{
    switch (bits) {
    case 15:
    case 16: {
        const unsigned v = unsigned(p[0]) | unsigned(p[1]) << 8;
        // The top bit is alpha only at 16 bits: 0x7C00 is full red either way, opaque at 15 bits
        // and transparent at 16.
        const int alpha = bits == 15 || (v & 0x8000) != 0 ? 255 : 0;
        return qRgba(widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(v & 31), alpha);
    }
    case 24:
        return qRgb(p[2], p[1], p[0]);
    default:
        return qRgba(p[2], p[1], p[0], p[3]);
    }
}

// Holds references, so the header and the map must outlive it. The map may be empty unless the
// picture is colour-mapped.
struct PixelSource
{
    const TgaHeader &header;
    const std::vector<QRgb> &map;
    int bytes; // a stored pixel's size

    // The colour of the stored pixel at `p`; false when its index is outside the colour map.
    bool read(const uchar *p, QRgb &out) const
    {
        switch (header.kind()) {
        case Kind::ColourMapped: {
            // The map is held from its first stored entry: with mapFirst 16, index 18 reads
            // map[2], while 15 gives -1 and is refused.
            const int index = (bytes == 1 ? p[0] : p[0] | p[1] << 8) - header.mapFirst;
            if (index < 0 || index >= int(map.size()))
                return false;
            out = map[size_t(index)];
            return true;
        }
        case Kind::TrueColour:
            out = colourAt(p, header.depth);
            return true;
        case Kind::Grey:
            out = qRgba(p[0], p[0], p[0], bytes == 2 ? p[1] : 255);
            return true;
        }
        return false;
    }
};

// Names the index as the file stores it, before mapFirst is taken off, and the range in the same
// terms: mapFirst 16 with 4 entries reads "16 to 19".
QString indexProblem(const uchar *p, const PixelSource &source)
{
    const int index = source.bytes == 1 ? p[0] : p[0] | p[1] << 8;
    return QStringLiteral("a pixel's colour index %1 is outside the TGA colour map (entries %2 to %3)")
        .arg(index)
        .arg(source.header.mapFirst)
        .arg(source.header.mapFirst + source.header.mapLength - 1);
}

// Places the pixels in stored order (row after row from the stored origin) into the picture.
class PixelSink
{
public:
    // Keeps references to the picture and header. The total is 64-bit because 65535 x 65535 pixels
    // overflow an int.
    PixelSink(QImage &image, const TgaHeader &h)
        : m_image(image)
        , m_header(h)
        , m_total(qint64(h.width) * h.height)
    {
        startRow();
    }

    bool full() const { return m_done >= m_total; }
    qint64 rowsDone() const { return m_done / m_header.width; }
    void put(QRgb colour)
    {
        *m_pixel = colour;
        m_pixel += m_step;
        // Moves on after a row's last pixel, but not after the picture's last, where startRow
        // would ask for a row outside the picture. Callers must test full() before each put().
        if (++m_done % m_header.width == 0 && !full())
            startRow();
    }

private:
    void startRow()
    {
        const int stored = int(m_done / m_header.width);
        // Without topDown the first stored row is the bottom one: in a picture 4 high, stored row
        // 0 goes to y = 3.
        const int y = m_header.topDown ? stored : m_header.height - 1 - stored;
        m_pixel = reinterpret_cast<QRgb *>(m_image.scanLine(y)) + (m_header.rightToLeft ? m_header.width - 1 : 0);
        m_step = m_header.rightToLeft ? -1 : 1;
    }

    QImage &m_image;
    const TgaHeader &m_header;
    qint64 m_total;
    qint64 m_done = 0;
    QRgb *m_pixel = nullptr;
    int m_step = 1;
};

// The length of all rows is checked once beforehand, which is why the loop advances without
// testing for the end of the data.
QString readUncompressed(const ByteReader &tga, qint64 pos, const PixelSource &source, PixelSink &sink)
{
    const TgaHeader &h = source.header;
    const qint64 rowBytes = qint64(h.width) * source.bytes;
    const qint64 rows = tga.has(pos, 0) ? (tga.size() - pos) / rowBytes : 0;
    if (rows < h.height)
        return QStringLiteral("the file is truncated (pixel data ends after %1 of %2 rows)").arg(rows).arg(h.height);
    const uchar *p = tga.at(pos);
    QRgb colour = 0;
    while (!sink.full()) {
        if (!source.read(p, colour))
            return indexProblem(p, source);
        sink.put(colour);
        p += source.bytes;
    }
    return {};
}

QString readRunLength(const ByteReader &tga, qint64 pos, const PixelSource &source, PixelSink &sink)
{
    const auto truncated = [&] {
        return QStringLiteral("the file is truncated (the run-length data ends after %1 of %2 rows)")
            .arg(sink.rowsDone())
            .arg(source.header.height);
    };
    QRgb colour = 0;
    while (!sink.full()) {
        if (!tga.has(pos, 1))
            return truncated();
        const quint8 packet = tga.u8(pos++);
        // The low seven bits hold the count less one: 0x83 is a run of 4 pixels, 0x03 is 4
        // separate ones. At 24 bits the run is followed by 3 bytes, the others by 12.
        const int count = (packet & 0x7F) + 1;
        const bool run = (packet & 0x80) != 0;
        const qint64 length = run ? source.bytes : qint64(count) * source.bytes;
        if (!tga.has(pos, length))
            return truncated();
        const uchar *p = tga.at(pos);
        pos += length;
        // A packet may run across rows, as the sink changes row by itself; pixels beyond the
        // picture's end are dropped.
        for (int i = 0; i < count && !sink.full(); ++i) {
            // A run reads its colour once and repeats it; separate pixels are each read.
            if ((i == 0 || !run) && !source.read(p, colour))
                return indexProblem(p, source);
            sink.put(colour);
            if (!run)
                p += source.bytes;
        }
    }
    return {};
}

void makeOpaque(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xFF000000u;
    }
}

// True when every pixel's alpha is zero.
bool alphaAllZero(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

// Judges the header alone: neither the size limits nor the length of the data after it is checked.
QString tgaHeaderProblem(QByteArrayView bytes)
{
    const ByteReader tga(bytes);
    return headerProblem(tga, readHeader(tga));
}

DecodeOutcome decodeTga(const QByteArray &bytes)
{
    const ByteReader tga(bytes);
    const TgaHeader h = readHeader(tga);
    if (const QString problem = headerProblem(tga, h); !problem.isEmpty())
        return Failure::refused(problem);
    if (std::optional<Failure> problem = pictureSizeProblem(h.width, h.height))
        return std::move(*problem);

    qint64 pos = headerSize;
    if (!tga.has(pos, h.idLength))
        return Failure::refused(QStringLiteral("the file is truncated (it ends inside the TGA image ID)"));
    pos += h.idLength;

    std::vector<QRgb> map;
    // A true-colour or grey file may carry a map too. It must be there in full and be stepped over
    // to reach the pixels, but its colours are decoded only for a colour-mapped picture.
    if (h.mapType == 1) {
        // Rounded up to whole bytes, so a 15-bit entry takes 2.
        const int entryBytes = (h.mapEntryBits + 7) / 8;
        const qint64 entries = tga.has(pos, 0) ? qMin<qint64>(h.mapLength, (tga.size() - pos) / entryBytes) : 0;
        if (entries < h.mapLength)
            return Failure::refused(QStringLiteral("the file is truncated (the colour map ends after %1 of %2 colours)")
                                        .arg(entries)
                                        .arg(h.mapLength));
        if (h.kind() == Kind::ColourMapped) {
            map.resize(size_t(h.mapLength));
            for (int i = 0; i < h.mapLength; ++i)
                map[size_t(i)] = colourAt(tga.at(pos + qint64(i) * entryBytes), h.mapEntryBits);
        }
        pos += qint64(h.mapLength) * entryBytes;
    }

    Result<QImage> allocated = allocatePicture(h.width, h.height);
    if (!allocated.ok())
        return allocated.failure();
    QImage image = std::move(allocated).value();
    const PixelSource source { h, map, (h.depth + 7) / 8 };
    PixelSink sink(image, h);
    const QString problem
        = h.runLength() ? readRunLength(tga, pos, source, sink) : readUncompressed(tga, pos, source, sink);
    if (!problem.isEmpty())
        return Failure::refused(problem);

    // The other depths come out of PixelSource opaque already. For a colour-mapped picture the
    // map's entry size decides, not the index size.
    const bool storesAlpha = (h.kind() == Kind::TrueColour && (h.depth == 16 || h.depth == 32))
        || (h.kind() == Kind::Grey && h.depth == 16)
        || (h.kind() == Kind::ColourMapped && (h.mapEntryBits == 16 || h.mapEntryBits == 32));
    const int attributes = attributesType(tga);
    if (storesAlpha) {
        if (attributes == 4) {
            // The stored colours are already multiplied by alpha: relabelling leaves the bytes
            // alone, then the conversion divides, so red 64 at alpha 128 becomes about 128.
            image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
            image.convertTo(QImage::Format_ARGB32);
        } else if ((attributes >= 0 && attributes != 3)
                   || (attributes < 0 && h.alphaBits == 0 && alphaAllZero(image))) {
            // An attributes type other than 3 or 4 says the alpha means nothing. With no extension
            // area, alpha is dropped only if the header declares no alpha bits and every pixel is
            // fully transparent, which would otherwise show nothing.
            makeOpaque(image);
        }
    }
    return StoredPicture { image };
}

} // namespace tessik::decoding
