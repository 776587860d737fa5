// SPDX-License-Identifier: MIT
#include "pngdecoder.h"

#include "bytereader.h"
#include "exiforientation.h"
#include "rowdecoder.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tessik::decoding {

namespace {

// Deflate stores at most 258 bytes in two bits: no stream grows more than 1032 times.
constexpr qint64 maxDeflateRatio = 1032;

// The IHDR chunk, which must come first, and what the walk over the chunks found.
struct PngOutline
{
    QString problem; // empty when the chunks are sound
    qint64 width = 0;
    qint64 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    qint64 imageDataBytes = 0; // all IDAT chunks together
    bool complete = false; // IEND was found
    int orientation = orientationAsStored; // from the first eXIf chunk
};

int channelsOf(int colourType)
{
    switch (colourType) {
    case 2:
        return 3; // RGB
    case 4:
        return 2; // grey and alpha
    case 6:
        return 4; // RGBA
    default:
        return 1; // grey, palette
    }
}

QString chunkName(QByteArrayView type)
{
    // Chunk types are four letters; anything else in a damaged file is shown as '?'.
    QString name;
    for (const char c : type)
        name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? QChar::fromLatin1(c) : QChar(u'?');
    return name;
}

// libpng allocates each chunk's declared length before it reads the chunk, so a few hundred
// bytes could ask for gigabytes: every chunk up to IEND must fit in the file.
PngOutline outline(const ByteReader &png)
{
    PngOutline out;
    const qint64 ihdr = pngSignature.size();
    if (png.u32be(ihdr) != 13 || png.view(ihdr + 4, 4) != "IHDR") {
        out.problem = png.has(ihdr, 25) ? QStringLiteral("the PNG data cannot be decoded (it does not start with IHDR)")
                                        : QStringLiteral("the file is truncated (it ends inside the PNG header)");
        return out;
    }
    out.width = png.u32be(ihdr + 8);
    out.height = png.u32be(ihdr + 12);
    out.bitDepth = png.u8(ihdr + 16);
    out.colourType = png.u8(ihdr + 17);

    qint64 pos = ihdr;
    bool exifFound = false;
    while (png.has(pos, 8)) {
        const quint32 length = png.u32be(pos);
        const QByteArrayView type = png.view(pos + 4, 4);
        const qint64 left = png.size() - pos - 12;
        if (qint64(length) > left) {
            out.problem = QStringLiteral("the file is truncated (the PNG chunk \"%1\" claims %2 bytes, %3 are left)")
                              .arg(chunkName(type))
                              .arg(length)
                              .arg(std::max<qint64>(left, 0));
            return out;
        }
        if (type == "IDAT")
            out.imageDataBytes += length;
        if (type == "eXIf" && !exifFound) {
            exifFound = true;
            out.orientation = exifOrientation(png.view(pos + 8, length));
        }
        if (type == "IEND") {
            out.complete = true;
            break;
        }
        pos += 12 + qint64(length);
    }
    return out;
}

// What libpng's callbacks share with the decoder. Only plain data: libpng leaves by longjmp.
struct ReadState
{
    ByteReader bytes;
    qint64 pos = 0;
    bool truncated = false;
    bool outOfMemory = false;
    qint64 rowsRead = 0;
    char message[200] = {};
};

ReadState &stateOf(void *pointer)
{
    Q_ASSERT(pointer != nullptr);
    return *static_cast<ReadState *>(pointer);
}

void readBytes(png_structp png, png_bytep out, size_t length)
{
    ReadState &state = stateOf(png_get_io_ptr(png));
    if (!state.bytes.has(state.pos, qint64(length))) {
        state.truncated = true;
        png_error(png, "the file ends early");
    }
    std::memcpy(out, state.bytes.at(state.pos), length);
    state.pos += qint64(length);
}

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    ReadState &state = stateOf(png_get_error_ptr(png));
    qstrncpy(state.message, message, sizeof state.message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) { }

png_voidp allocate(png_structp png, png_alloc_size_t size)
{
    void *p = std::malloc(size);
    if (p == nullptr)
        stateOf(png_get_mem_ptr(png)).outOfMemory = true;
    return p;
}

void release(png_structp, png_voidp p)
{
    std::free(p);
}

// The chunks libpng is not to read, skipped without being stored: text, ICC profile, suggested
// palettes, Exif (whose orientation the chunk walk above takes). A text chunk may be as long as
// the file.
constexpr png_byte ignoredChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";

// The steps that may end in a longjmp, kept apart from anything with a destructor.
bool readHeader(png_structp png, png_infop info, int &passes, size_t &rowBytes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignoredChunks, int(sizeof ignoredChunks / 5));
    png_read_info(png, info);
    // To ARGB32 as it lies in memory: blue, green, red, alpha.
    png_set_expand(png);
    png_set_scale_16(png);
    if ((png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readRows(png_structp png, png_bytep *rows, qint64 height, int passes, ReadState &state)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int pass = 0; pass < passes; ++pass) {
        for (qint64 y = 0; y < height; ++y) {
            png_read_row(png, rows[y], nullptr);
            ++state.rowsRead;
        }
    }
    return true;
}

Failure notEnoughMemory()
{
    return Failure::noMemory(QStringLiteral("there is not enough memory to decode the PNG picture"));
}

Failure failure(const ReadState &state, qint64 height, bool interlaced, bool inRows)
{
    if (state.outOfMemory)
        return notEnoughMemory();
    if (state.truncated) {
        if (!inRows)
            return Failure::refused(QStringLiteral("the file is truncated (it ends before the PNG image data)"));
        if (interlaced)
            return Failure::refused(QStringLiteral("the file is truncated (the interlaced PNG image data ends early)"));
        return Failure::refused(QStringLiteral("the file is truncated (the PNG image data ends after %1 of %2 rows)")
                                    .arg(state.rowsRead)
                                    .arg(height));
    }
    return Failure::refused(
        QStringLiteral("the PNG data cannot be decoded (libpng: %1)").arg(QString::fromLatin1(state.message)));
}

// Frees libpng's structures on every way out.
class PngReader
{
public:
    explicit PngReader(ReadState &state)
    {
        m_png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, onError, onWarning, &state, allocate, release);
        if (m_png != nullptr)
            m_info = png_create_info_struct(m_png);
        if (m_info != nullptr)
            png_set_read_fn(m_png, &state, readBytes);
    }
    ~PngReader() { png_destroy_read_struct(&m_png, m_info != nullptr ? &m_info : nullptr, nullptr); }
    PngReader(const PngReader &) = delete;
    PngReader &operator=(const PngReader &) = delete;

    bool ok() const { return m_info != nullptr; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

} // namespace

PngSummary summarisePng(QByteArrayView png)
{
    // The IHDR chunk comes first: width, height, bit depth, colour type.
    const ByteReader r(png);
    PngSummary summary;
    if (!r.has(0, 26))
        return summary;
    summary.valid = true;
    summary.width = r.u32be(16);
    summary.height = r.u32be(20);
    summary.bitsPerPixel = r.u8(24) * channelsOf(r.u8(25));
    return summary;
}

namespace {

// Walks the chunks of `png` and checks what can be checked before decoding: the chunks, the
// size, and enough image data for the size. Empty when the picture may be decoded.
QString checkBeforeDecoding(const ByteReader &png, PngOutline &shape)
{
    shape = outline(png);
    if (!shape.problem.isEmpty())
        return shape.problem;
    if (const std::optional<Failure> tooLarge = pictureSizeProblem(shape.width, shape.height))
        return tooLarge->reason();
    const qint64 pixelBytes = shape.width * shape.height * channelsOf(shape.colourType) * shape.bitDepth / 8;
    if (shape.imageDataBytes * maxDeflateRatio < pixelBytes) {
        const QString problem = shape.complete
            ? QStringLiteral("the PNG image data is damaged (%1 bytes cannot hold %2 x %3 pixels)")
            : QStringLiteral("the file is truncated (it ends after %1 bytes of PNG image data, too few for %2 x %3 "
                             "pixels)");
        return problem.arg(shape.imageDataBytes).arg(shape.width).arg(shape.height);
    }
    return {};
}

// A PNG picture that is not interlaced, read one row at a time straight into the caller's row.
class PngRows final : public RowDecoder
{
public:
    explicit PngRows(const ByteReader &png)
        : m_reader(m_state)
    {
        m_state.bytes = png;
    }

    bool start()
    {
        int passes = 1;
        size_t rowBytes = 0;
        if (!m_reader.ok() || !readHeader(m_reader.png(), m_reader.info(), passes, rowBytes) || passes != 1)
            return false;
        const qint64 width = png_get_image_width(m_reader.png(), m_reader.info());
        const qint64 height = png_get_image_height(m_reader.png(), m_reader.info());
        if (rowBytes != size_t(width) * 4)
            return false;
        m_size = QSize(int(width), int(height));
        return true;
    }

    QSize size() const override { return m_size; }

    bool readRow(QRgb *argb) override
    {
        if (m_failed)
            return false;
        auto *row = reinterpret_cast<png_bytep>(argb);
        m_failed = !readRows(m_reader.png(), &row, 1, 1, m_state);
        return !m_failed;
    }

private:
    ReadState m_state;
    PngReader m_reader;
    QSize m_size;
    bool m_failed = false;
};

} // namespace

std::unique_ptr<RowDecoder> openPngRows(const QByteArray &bytes, const DecodeOptions &options)
{
    if (!startsWithPngSignature(bytes))
        return nullptr;
    const ByteReader png(bytes);
    PngOutline shape;
    if (!checkBeforeDecoding(png, shape).isEmpty() || (options.autoRotate && shape.orientation != orientationAsStored))
        return nullptr;
    auto rows = std::make_unique<PngRows>(png);
    if (!rows->start())
        return nullptr;
    return rows;
}

DecodeOutcome decodePng(QByteArrayView bytes)
{
    if (!startsWithPngSignature(bytes))
        return Failure::refused(QStringLiteral("it is not a PNG file"));
    const ByteReader png(bytes);
    PngOutline shape;
    if (const QString problem = checkBeforeDecoding(png, shape); !problem.isEmpty())
        return Failure::refused(problem);

    ReadState state;
    state.bytes = png;
    PngReader reader(state);
    if (!reader.ok())
        return notEnoughMemory();
    int passes = 1;
    size_t rowBytes = 0;
    if (!readHeader(reader.png(), reader.info(), passes, rowBytes))
        return failure(state, shape.height, false, false);
    const qint64 width = png_get_image_width(reader.png(), reader.info());
    const qint64 height = png_get_image_height(reader.png(), reader.info());
    if (rowBytes != size_t(width) * 4)
        return Failure::refused(
            QStringLiteral("the PNG data cannot be decoded (its pixels do not become 32-bit colours)"));

    Result<QImage> allocated = allocatePicture(width, height);
    if (!allocated.ok())
        return allocated.failure();
    QImage image = std::move(allocated).value();
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (qint64 y = 0; y < height; ++y)
        rows[size_t(y)] = image.scanLine(int(y));
    // Interlaced passes read the rows back before they add to them: start from black.
    if (passes > 1)
        image.fill(0);
    if (!readRows(reader.png(), rows.data(), height, passes, state))
        return failure(state, height, passes > 1, true);
    return StoredPicture { image, shape.orientation };
}

} // namespace tessik::decoding
