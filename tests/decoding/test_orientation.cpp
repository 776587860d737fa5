// SPDX-License-Identifier: MIT
// Photos tagged with an Exif orientation are turned the way up the tag says, in every format
// that carries the tag, and kept as stored when asked; the tag is read bounds-checked from
// hand-made Exif blocks; and the real tessik-cli gives the turned page size, or the stored one
// with --no-auto-rotate.

#include "clitesting.h"
#include "exiforientation.h"
#include "orientedphotos.h"
#include "orientedphotosuite.h"
#include "picturedecoder.h"
#include "testsupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

// A TIFF of `picture` tagged by libtiff's own tiffset; empty (with the reason) without it.
QByteArray tiffWithOrientation(const QImage &picture, int orientation, QString &why)
{
    const QString tiffset = QStandardPaths::findExecutable(QStringLiteral("tiffset"));
    if (tiffset.isEmpty()) {
        why = QStringLiteral("tiffset (libtiff-tools) is not installed");
        return {};
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.tif"));
    writeFileContents(path, encoded(picture, "TIFF"));
    QProcess process;
    process.start(tiffset, { QStringLiteral("-s"), QStringLiteral("274"), QString::number(orientation), path });
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        why = QStringLiteral("tiffset failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return fileContents(path);
}

// Photos tagged by an Exif block: JPEG (APP1), PNG (eXIf), WebP (EXIF) and TIFF (its own tag).
INSTANTIATE_TEST_SUITE_P(
    ExifTag, OrientedPhoto,
    ::testing::ValuesIn(everyOrientationOf({
        { "jpeg",
          [](const QImage &picture, int orientation, QString &) { return jpegWithOrientation(picture, orientation); } },
        { "png",
          [](const QImage &picture, int orientation, QString &) { return pngWithOrientation(picture, orientation); } },
        { "webp",
          [](const QImage &picture, int orientation, QString &) { return webpWithOrientation(picture, orientation); } },
        { "tiff", tiffWithOrientation },
    })),
    orientedPhotoName);

// A picture stored inside a bitmap carries no orientation of its own: a PNG with an eXIf
// chunk inside a bitmap's pixels is taken as stored.
TEST(Orientation, APngInsideABitmapIsTakenAsStored)
{
    const QByteArray png = pngWithOrientation(storedPhotoPicture(), 6);
    // A bitmap of compression 5 (BI_PNG) whose pixels are the PNG file.
    QByteArray bmp("BM", 2);
    put32(bmp, quint32(14 + 40 + png.size()));
    put32(bmp, 0);
    put32(bmp, 14 + 40);
    put32(bmp, 40);
    put32(bmp, storedPhotoWidth);
    put32(bmp, storedPhotoHeight);
    put16(bmp, 1);
    put16(bmp, 0);
    put32(bmp, 5);
    put32(bmp, quint32(png.size()));
    for (int i = 0; i < 4; ++i)
        put32(bmp, 0);
    bmp.append(png);
    const DecodedPicture decoded = decodePictureBytes(bmp, QStringLiteral("photo.bmp"));
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    EXPECT_EQ(decoded.value().size(), QSize(storedPhotoWidth, storedPhotoHeight));
    expectCornersShown(decoded.value().image, 1);
}

// The Exif block is read with every offset and count checked: what is damaged reads as 1.
struct ExifCase
{
    const char *name;
    QByteArray block;
    int orientation;
};

void PrintTo(const ExifCase &c, std::ostream *out)
{
    *out << c.name;
}

QByteArray patched(QByteArray block, int at, std::initializer_list<int> values)
{
    for (const int v : values)
        block[at++] = char(v);
    return block;
}

std::vector<ExifCase> exifCases()
{
    const QByteArray mm = exifOrientationBlock(6, false);
    const QByteArray ii = exifOrientationBlock(8, true);
    // As a LONG (type 4) in big-endian order: the value takes the entry's four bytes.
    const QByteArray asLong = patched(mm, 12, { 0, 4, 0, 0, 0, 1, 0, 0, 0, 3 });
    // Two SHORT values do not fit beside nothing else... they do (four bytes); three do not:
    // the values then lie at the offset given, here the end of the block.
    QByteArray atOffset = patched(mm, 14, { 0, 0, 0, 3, 0, 0, 0, 26 });
    atOffset.append(QByteArray("\0\x05\0\x01\0\x01", 6));
    return {
        { "BigEndian", mm, 6 },
        { "LittleEndian", ii, 8 },
        { "AfterTheExifHeader", QByteArray("Exif\0\0", 6) + mm, 6 },
        { "ALongValue", asLong, 3 },
        { "ValuesAtAnOffset", atOffset, 5 },
        { "ValuesAtAnOffsetPastTheEnd", patched(atOffset, 18, { 0, 0, 0x7F, 0xFF }), 1 },
        { "ValueOfNine", exifOrientationBlock(9), 1 },
        { "ValueOfZero", exifOrientationBlock(0), 1 },
        { "ATextType", patched(mm, 12, { 0, 2 }), 1 },
        { "AnotherTag", patched(mm, 10, { 0x01, 0x13 }), 1 },
        { "DirectoryPastTheEnd", patched(mm, 4, { 0x7F, 0, 0, 0 }), 1 },
        { "MoreEntriesThanTheBlockHolds", patched(mm, 8, { 0xFF, 0xFF }).left(16), 1 },
        { "CutInsideTheEntry", mm.left(18), 1 },
        { "NotTiff", QByteArray("XX\0*\0\0\0\x08", 8), 1 },
        { "Empty", QByteArray(), 1 },
    };
}

class ExifBlock : public ::testing::TestWithParam<ExifCase>
{
};

TEST_P(ExifBlock, GivesTheOrientationOrOne)
{
    EXPECT_EQ(exifOrientation(GetParam().block), GetParam().orientation);
}

INSTANTIATE_TEST_SUITE_P(Table, ExifBlock, ::testing::ValuesIn(exifCases()),
                         [](const auto &row) { return std::string(row.param.name); });

// The real tessik-cli: a photo tagged "turned 90 degrees" becomes a page of the turned size,
// from a file and from standard input; --no-auto-rotate keeps the stored size.
class OrientationCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        writeFileContents(photo(), jpegWithOrientation(storedPhotoPicture(), 6));
    }
    QString photo() const { return m_dir.filePath(QStringLiteral("photo.jpg")); }
    QString page() const { return m_dir.filePath(QStringLiteral("page.htm")); }

    void expectCells(const QStringList &args, int width, int height, const CliRunOptions &how = CliRunOptions())
    {
        const CliResult run = runCli(QStringList { QStringLiteral("-o"), page() } + args, how);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(QStringLiteral("(%1 x %2 character cells)\n").arg(width).arg(height).toUtf8()))
            << run.err.toStdString();
        EXPECT_EQ(fileContents(page()).count("\r\n"), height + 1);
    }

    QTemporaryDir m_dir;
};

TEST_F(OrientationCli, APhotoTurnedNinetyDegreesGivesATallPage)
{
    expectCells({ photo() }, storedPhotoHeight, storedPhotoWidth);
    // The width asked for is the turned picture's; the height follows its shape.
    expectCells({ QStringLiteral("--width"), QStringLiteral("16"), photo() }, 16, 32);
    expectCells({ QStringLiteral("-") }, storedPhotoHeight, storedPhotoWidth, CliRunOptions().standardInput(photo()));
}

TEST_F(OrientationCli, NoAutoRotateKeepsTheStoredSize)
{
    expectCells({ QStringLiteral("--no-auto-rotate"), photo() }, storedPhotoWidth, storedPhotoHeight);
    expectCells({ QStringLiteral("--no-auto-rotate"), QStringLiteral("--width"), QStringLiteral("16"), photo() }, 16,
                8);
    expectCells({ QStringLiteral("--no-auto-rotate"), QStringLiteral("-") }, storedPhotoWidth, storedPhotoHeight,
                CliRunOptions().standardInput(photo()));
}

TEST_F(OrientationCli, NoAutoRotateTakesNoValue)
{
    const CliResult run = runCli({ QStringLiteral("--no-auto-rotate=yes"), QStringLiteral("-o"), page(), photo() });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("--no-auto-rotate takes no value")) << run.err.toStdString();
}

} // namespace
