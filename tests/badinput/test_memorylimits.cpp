// SPDX-License-Identifier: MIT
// The real tessik-cli under an address-space limit (`ulimit -v`): every run must end with a
// page (exit 0) or with exit 1 and a message saying which file there was not enough memory
// for; never with an abort, a signal or a hang. Also what must not reach the terminal from the
// libraries underneath. The pictures are generated here: only their headers and a few rows
// are real data, the rest compresses to almost nothing.

#include "clitesting.h"
#include "emfwriter.h"
#include "madepictures.h"
#include "testsupport.h"
#include "toolpictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <functional>

using namespace tessik::test;

namespace {

struct CliRun
{
    bool normalExit = false;
    int status = -1;
    QString errors;
};

// Runs tessik-cli with `arguments`, limited to `limitMiB` of address space (0: no limit).
CliRun runCliUnder(const QStringList &arguments, qint64 limitMiB = 0)
{
    const CliResult r = tessik::test::runCli(arguments, CliRunOptions().memoryLimit(limitMiB * 1024).timeout(120000));
    return CliRun { r.normalExit, r.exitCode, QString::fromUtf8(r.err) };
}

void put32be(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char(value >> shift));
}

void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    put32be(png, quint32(data.size()));
    const qsizetype start = png.size();
    png.append(type, 4);
    png.append(data);
    const auto *typed = reinterpret_cast<const Bytef *>(png.constData() + start);
    put32be(png, quint32(crc32(0, typed, uInt(data.size() + 4))));
}

// A PNG of width x height pixels whose rows are all `row` (filter byte included), with a
// text chunk of `textBytes` before the pixels.
QByteArray uniformPng(int width, int height, int bitDepth, int colourType, const QByteArray &row,
                      qsizetype textBytes = 0)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    put32be(header, quint32(width));
    put32be(header, quint32(height));
    header.append(char(bitDepth)).append(char(colourType)).append(3, '\0');
    appendChunk(png, "IHDR", header);
    if (textBytes > 0)
        appendChunk(png, "tEXt", QByteArray("Comment") + '\0' + QByteArray(textBytes, 'a'));

    z_stream stream {};
    EXPECT_EQ(deflateInit(&stream, 1), Z_OK);
    QByteArray compressed;
    QByteArray buffer(1 << 20, '\0');
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

QByteArray rowOf(int bytesPerPixel, int width, const QByteArray &pixel)
{
    QByteArray row(1, '\0');
    for (int x = 0; x < width; ++x)
        row.append(pixel.left(bytesPerPixel));
    return row;
}

class MemoryLimit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (underAddressSanitizer())
            GTEST_SKIP() << "ulimit -v cannot work under AddressSanitizer, which reserves terabytes of address space";
        ASSERT_TRUE(m_dir.isValid());
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString page() const { return path(QStringLiteral("page.htm")); }

    // The run ended as it must: a page, or exit 1 with a not-enough-memory message naming
    // `file`. Returns whether memory ran out.
    bool endedCleanly(const CliRun &run, const QString &file, qint64 limitMiB)
    {
        EXPECT_TRUE(run.normalExit) << "under " << limitMiB << " MiB: " << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QLatin1String("bad_alloc"))) << run.errors.toStdString();
        if (run.status == 0) {
            EXPECT_TRUE(QFile::exists(page())) << "under " << limitMiB << " MiB";
            return false;
        }
        EXPECT_EQ(run.status, 1) << "under " << limitMiB << " MiB: " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String("not enough memory to"))) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QDir::toNativeSeparators(file))) << run.errors.toStdString();
        return true;
    }

    QTemporaryDir m_dir;
};

TEST_F(MemoryLimit, AnAsciiTextOf64MBEndsEveryRunCleanly)
{
    const QString text = path(QStringLiteral("big.txt"));
    QByteArray line = QByteArray("0123456789abcdefghijklmnopqrstuvwxyz", 36).repeated(27) + '\n';
    writeFileContents(text, line.repeated((qint64(64) << 20) / line.size() - 1));
    const QString picture = madeBitmap();
    int outOfMemory = 0;
    for (const qint64 limit : { 250, 350, 450 }) {
        QFile::remove(page());
        const CliRun run = runCliUnder(
            { QStringLiteral("-q"), QStringLiteral("--ascii"), text, QStringLiteral("-o"), page(), picture }, limit);
        outOfMemory += endedCleanly(run, text, limit) ? 1 : 0;
    }
    // Under the smallest limit it does run out: the message is the one checked above.
    EXPECT_GT(outOfMemory, 0);
}

TEST_F(MemoryLimit, APngWithA100MBTextChunkIsReadWithoutItsText)
{
    const QString picture = path(QStringLiteral("text.png"));
    writeFileContents(picture, uniformPng(4, 4, 8, 2, rowOf(3, 4, "\x80\x40\x20"), qsizetype(100) << 20));
    for (const qint64 limit : { 400, 700 }) {
        QFile::remove(page());
        const CliRun run = runCliUnder({ QStringLiteral("-q"), QStringLiteral("-o"), page(), picture }, limit);
        EXPECT_TRUE(run.normalExit);
        EXPECT_EQ(run.status, 0) << "under " << limit << " MiB: " << run.errors.toStdString();
        EXPECT_TRUE(QFile::exists(page()));
    }
}

// A picture at the pixel limit needs 1 GiB as ARGB32: under less, decoding it whole (as for a
// page on standard output) is refused with the reason before any pixel is decoded, for our PNG
// reader and for Qt's readers alike. A page file of it at 1 % is written from its rows as they
// are decoded, and needs no more than its canvas.
TEST_F(MemoryLimit, APictureLargerThanTheMemoryIsRefusedWithTheReasonUnlessDecodedByRows)
{
    const QString picture = path(QStringLiteral("large.png"));
    writeFileContents(picture, uniformPng(16384, 16384, 8, 2, rowOf(3, 16384, "\x10\x20\x30")));
    const QString onStandardOutput = path(QStringLiteral("stdout.htm"));
    const CliResult whole = tessik::test::runCli(
        { QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-o"), QStringLiteral("-"),
          picture },
        CliRunOptions().memoryLimit(600 * 1024).timeout(120000).standardOutput(onStandardOutput));
    EXPECT_EQ(whole.exitCode, 1);
    EXPECT_TRUE(whole.err.contains("not enough memory to decode a picture of 16384 x 16384 pixels"))
        << whole.err.toStdString();
    EXPECT_TRUE(whole.err.contains(QDir::toNativeSeparators(picture).toUtf8())) << whole.err.toStdString();
    EXPECT_EQ(QFileInfo(onStandardOutput).size(), 0);

    const CliRun byRows = runCliUnder(
        { QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-o"), page(), picture },
        600);
    EXPECT_TRUE(byRows.normalExit);
    EXPECT_EQ(byRows.status, 0) << byRows.errors.toStdString();
    EXPECT_TRUE(QFile::exists(page()));
}

// A pattern brush of a run-length bitmap of 16384 x 16384 pixels (a few bytes in the file, 1 GiB
// decoded) under a limit of less than that: drawing ends for want of memory and says so, rather
// than skipping the brush as damaged.
TEST_F(MemoryLimit, APatternBrushLargerThanTheMemoryIsReportedAsSuch)
{
    QByteArray dib;
    for (const quint32 v : { 40u, 16384u, 16384u })
        put32(dib, v);
    put16(dib, 1);
    put16(dib, 8);
    for (const quint32 v : { 1u, 2u, 0u, 0u, 2u, 0u }) // BI_RLE8, 2 bytes of bits, 2 colours
        put32(dib, v);
    put32(dib, 0x000000FF);
    put32(dib, 0x0000FF00);
    dib.append("\x00\x01", 2); // the end of the bitmap at once: the rest stays the first colour
    QByteArray record;
    for (const quint32 v : { 1u, 0u, 32u, 48u, 32u + 48u, 2u }) // index, DIB_RGB_COLORS, offsets and sizes
        put32(record, v);
    record.append(dib);
    const QString picture = path(QStringLiteral("pattern.emf"));
    writeFileContents(picture,
                      EmfWriter(64, 64).recordBytes(94, record).selectObject(1).rectangle(0, 0, 64, 64).file());
    const CliRun run = runCliUnder({ QStringLiteral("-q"), QStringLiteral("-o"), page(), picture }, 976);
    EXPECT_TRUE(run.normalExit);
    EXPECT_EQ(run.status, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(
        QStringLiteral("Not enough memory to draw the picture \"%1\"").arg(QDir::toNativeSeparators(picture))))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QLatin1String("damaged"))) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(page()));
}

// A batch under a memory limit runs as many pictures at once as the memory holds, each of
// which fits alone: all 26 pages are written (running one per core, the pictures took the
// memory from each other and most failed).
TEST_F(MemoryLimit, ABatchRunsAsManyPicturesAtOnceAsTheMemoryHolds)
{
    constexpr qint64 LimitMiB = 146; // ulimit -v 150000
    const QByteArray png = uniformPng(2000, 2000, 8, 2, rowOf(3, 2000, "\x10\x20\x30"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("out")));
    QStringList arguments { QStringLiteral("-q"), QStringLiteral("--output-dir"), path(QStringLiteral("out")) };
    QStringList expected;
    for (int i = 0; i < 26; ++i) {
        const QString name = QStringLiteral("picture-%1").arg(i, 2, 10, QLatin1Char('0'));
        writeFileContents(path(name + QStringLiteral(".png")), png);
        arguments << path(name + QStringLiteral(".png"));
        expected << name + QStringLiteral(".htm");
    }
    const CliRun run = runCliUnder(arguments, LimitMiB);
    EXPECT_TRUE(run.normalExit);
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors, QString());
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

// An SVG drawn at 999% under a memory limit: the toolkit paints large fills on threads of its
// own, one per core, and when one of them could not be started (their stacks took the address
// space) the drawing waited for it for ever. It ends now, with the page or the reason.
TEST_F(MemoryLimit, AVectorPictureDrawnLargeEndsWithThePageOrTheReason)
{
    constexpr qint64 LimitMiB = 146; // ulimit -v 150000
    const QString picture = path(QStringLiteral("square.svg"));
    writeFileContents(picture,
                      R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">)"
                      R"(<rect width="400" height="400" fill="red"/></svg>)");
    const CliResult r = runCli(
        { QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("999"), QStringLiteral("-o"), page(), picture },
        CliRunOptions().memoryLimit(LimitMiB * 1024).timeout(20000));
    EXPECT_TRUE(r.normalExit);
    if (r.exitCode != 0) {
        EXPECT_EQ(r.exitCode, 1);
        const QString error = QString::fromUtf8(r.err);
        EXPECT_TRUE(error.contains(QLatin1String("not enough memory to write the page"))
                    || error.contains(QLatin1String("more than this computer has memory for")))
            << error.toStdString();
    } else {
        EXPECT_TRUE(QFile::exists(page()));
    }
}

// 16 bits a channel are scaled to 8 while decoding: the picture costs 1 GiB, as an 8-bit one
// does, instead of 2 GiB in the reader's format plus 1 GiB for its copy.
TEST_F(MemoryLimit, ASixteenBitPngAtThePixelLimitFitsWhereAnEightBitOneDoes)
{
    const QString picture = path(QStringLiteral("deep.png"));
    writeFileContents(picture, uniformPng(16384, 16384, 16, 6, rowOf(8, 16384, "\x12\x34\x56\x78\x9a\xbc\xff\xff")));
    const CliRun run = runCliUnder(
        { QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-o"), page(), picture },
        1700);
    EXPECT_TRUE(run.normalExit);
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFile::exists(page()));
}

// A GIF of one colour whose LZW codes grow one pixel longer each, as an encoder writes it.
QByteArray uniformGif(int width, int height)
{
    QByteArray gif("GIF89a", 6);
    put16(gif, quint32(width));
    put16(gif, quint32(height));
    gif.append(char(0x81)).append('\0').append('\0'); // a global table of 4 colours
    gif.append("\x10\x20\x30\xff\xff\xff\xff\0\0\0\0\xff", 12);
    gif.append(',').append(4, '\0');
    put16(gif, quint32(width));
    put16(gif, quint32(height));
    gif.append('\0').append(char(2)); // no local table; minimum code size 2
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    int width_ = 3;
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += width_;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    put(4); // clear
    qint64 left = qint64(width) * height;
    int longest = 1;
    int next = 6;
    while (left > 0) {
        const int length = int(std::min<qint64>(longest, left));
        put(length == 1 ? 0 : 6 + length - 2);
        left -= length;
        if (next < 4096 && left > 0) {
            if (length == longest)
                ++longest;
            ++next;
            if (next == (1 << width_) + 1 && width_ < 12)
                ++width_;
        }
    }
    put(5); // end
    if (count > 0)
        codes.append(char(bits & 0xFF));
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        gif.append(char(block.size())).append(block);
    }
    gif.append('\0').append(';');
    return gif;
}

} // namespace

// Qt's GIF reader takes nothing of 16384 x 16384 pixels or more; Tessik reads up to exactly that.
TEST(PixelLimit, AGifOfExactlyThePixelLimitIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("limit.gif"));
    writeFileContents(picture, uniformGif(16384, 16384));
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    const CliRun run = runCliUnder(
        { QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-o"), page, picture });
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    // One colour, 0x102030, in every cell.
    const QString text = QString::fromUtf8(fileContents(page));
    QSet<QString> colours;
    QRegularExpressionMatchIterator it
        = QRegularExpression(QStringLiteral("<font color=\"#([0-9A-F]{6})\"")).globalMatch(text);
    while (it.hasNext())
        colours.insert(it.next().captured(1));
    EXPECT_EQ(colours, QSet<QString> { QStringLiteral("102030") });
}

// HEIF, AVIF and JPEG XL pictures written by their own tools, lossless and lossy, under limits
// from too little to load the library to enough for the page, in steps small enough to meet the
// limits where libjxl and libavif used to end the program (they trap or abort when an allocation
// or a thread of theirs fails, at limits no estimate made beforehand foresaw).
struct LimitedFormat
{
    const char *name;
    ToolFormat format;
    QStringList options; // for the tool
};

void PrintTo(const LimitedFormat &c, std::ostream *out)
{
    *out << c.name;
}

// 1600 x 1200 pixels of gradients with noise in them: much for the decoders to do, unlike a
// picture of flat areas.
QImage detailedPicture()
{
    QImage picture(1600, 1200, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            noise = noise * 1103515245u + 12345u;
            const int jitter = int((noise >> 16) & 15);
            row[x] = qRgb((x * 255 / picture.width() + jitter) & 255, y * 255 / picture.height(),
                          ((x + y) * 127 / (picture.width() + picture.height()) + (jitter >> 1)) & 255);
        }
    }
    return picture;
}

class FormatUnderMemoryLimit : public MemoryLimit, public ::testing::WithParamInterface<LimitedFormat>
{
};

TEST_P(FormatUnderMemoryLimit, EndsWithThePageOrTheReason)
{
    QString why;
    const QByteArray bytes
        = encodedByTool(GetParam().format, encoded(detailedPicture(), "PNG"), "png", GetParam().options, why);
    if (bytes.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString file = path(QStringLiteral("photo.") + toolSuffix(GetParam().format));
    writeFileContents(file, bytes);
    bool paged = false;
    bool refused = false;
    QList<qint64> limits;
    for (qint64 limitMiB = 90; limitMiB <= 200; limitMiB += 5)
        limits << limitMiB;
    limits << 260 << 400;
    for (const qint64 limitMiB : limits) {
        QFile::remove(page());
        const CliRun run = runCliUnder({ QStringLiteral("-q"), QStringLiteral("-o"), page(), file }, limitMiB);
        if (endedCleanly(run, file, limitMiB))
            refused = true;
        else
            paged = true;
    }
    EXPECT_TRUE(refused) << "no limit was too small";
    EXPECT_TRUE(paged) << "no limit was large enough";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatUnderMemoryLimit,
    ::testing::Values(LimitedFormat { "heic", ToolFormat::Heif, {} }, LimitedFormat { "avif", ToolFormat::Avif, {} },
                      LimitedFormat { "avif_lossless", ToolFormat::Avif, { QStringLiteral("-l") } },
                      LimitedFormat {
                          "jxl", ToolFormat::Jxl, { QStringLiteral("-d"), QStringLiteral("1"), QStringLiteral("-p") } },
                      LimitedFormat { "jxl_lossless", ToolFormat::Jxl, { QStringLiteral("-d"), QStringLiteral("0") } }),
    [](const auto &row) { return std::string(row.param.name); });

// What libpng prints of its own ("libpng error: ...") must not reach the terminal: the
// reason is in Tessik's one message instead.
TEST(LibraryMessages, LibpngErrorsArePartOfTheMessageOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = testData(QStringLiteral("bad-input/page/png-image-data-with-a-wrong-checksum.png"));
    const CliRun run = runCliUnder({ QStringLiteral("-o"), dir.filePath(QStringLiteral("page.htm")), picture });
    EXPECT_EQ(run.status, 1);
    const QStringList lines = run.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << run.errors.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("tessik-cli: Cannot read"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("(libpng: IDAT: CRC error)"))) << lines[0].toStdString();
}
