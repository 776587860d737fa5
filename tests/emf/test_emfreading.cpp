// SPDX-License-Identifier: MIT
// Reading enhanced metafiles: the header, the natural size, the record walk and its refusals,
// the limits, and the EMF+ comments counted.

#include "emf/emfplayer.h"
#include "emfwriter.h"
#include "testsupport.h"

#include <string>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

struct SizeCase
{
    const char *name;
    QRect frame; // 0.01 mm; null: the writer's own
    QSize device; // reference device pixels; empty: the writer's 96-dpi screen
    QSize millimeters;
    QSize expected;
};

class EmfNaturalSize : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(EmfNaturalSize, IsTheFrameAt96Dpi)
{
    const SizeCase &c = GetParam();
    EmfWriter w(48, 48);
    if (!c.frame.isNull())
        w.frame(c.frame);
    if (!c.device.isEmpty())
        w.device(c.device.width(), c.device.height(), c.millimeters.width(), c.millimeters.height());
    w.rectangle(0, 0, 10, 10);
    const EmfReadResult read = readEmf(w.file());
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    EXPECT_EQ(read.value()->naturalSize(), c.expected);
}

const SizeCase sizeCases[] = {
    { "WriterFrame", QRect(), QSize(), QSize(), QSize(48, 48) },
    // 25.4 mm by 12.7 mm, both edges inside: one inch by half an inch
    { "InchByHalfInch", QRect(QPoint(0, 0), QPoint(2539, 1269)), QSize(), QSize(), QSize(96, 48) },
    // a frame above the origin, as drawings in the fixed mapping modes have
    { "NegativeTop", QRect(QPoint(0, -2539), QPoint(2539, 0)), QSize(), QSize(), QSize(96, 96) },
    // the resolution of the reference device does not change the size
    { "PrinterDevice", QRect(QPoint(0, 0), QPoint(2539, 2539)), QSize(4800, 4800), QSize(203, 203), QSize(96, 96) },
    // 10 m by 5 m: capped at 4096 pixels on the longer side
    { "CappedLongerSide", QRect(QPoint(0, 0), QPoint(999999, 499999)), QSize(), QSize(), QSize(4096, 2048) },
    // a frame and bounds both empty: 256 x 256
    { "EmptyFrameAndBounds", QRect(QPoint(5, 5), QPoint(5, 5)), QSize(), QSize(), QSize(256, 256) },
    // a reference device without a size: taken as a 96-dpi screen
    { "DeviceWithoutSize", QRect(QPoint(0, 0), QPoint(2539, 2539)), QSize(1, 1), QSize(0, 0), QSize(96, 96) },
};

INSTANTIATE_TEST_SUITE_P(Header, EmfNaturalSize, ::testing::ValuesIn(sizeCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(EmfNaturalSize, EmptyFrameFallsBackToTheBounds)
{
    QByteArray bytes = EmfWriter(48, 48).rectangle(0, 0, 10, 10).file();
    // frame empty; bounds (0, 0) - (199, 99), pixels of the 96-dpi reference device
    bytes.replace(24, 16, QByteArray(16, '\0'));
    bytes.replace(8, 16, QByteArray::fromHex("0000000000000000c700000063000000"));
    const EmfReadResult read = readEmf(bytes);
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    EXPECT_EQ(read.value()->naturalSize(), QSize(200, 100));
}

TEST(EmfReading, RecognisesTheSignatureAtByte40)
{
    const QByteArray file = EmfWriter().file();
    EXPECT_TRUE(looksLikeEmf(file));
    QByteArray other = file;
    other[41] = 'X';
    EXPECT_FALSE(looksLikeEmf(other));
    EXPECT_FALSE(looksLikeEmf(file.left(43)));
}

TEST(EmfReading, ListsEveryRecordUpToTheEndRecord)
{
    EmfWriter w;
    w.rectangle(0, 0, 5, 5).ellipse(1, 1, 4, 4);
    const QByteArray file = w.file()
        + QByteArray::fromHex("2b00000018000000000000000000000001000000"
                              "01000000");
    const EmfReadResult read = readEmf(file);
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    // the rectangle, the ellipse and the end record; what follows the end is not read
    ASSERT_EQ(read.value()->recordCount(), 3);
    EXPECT_EQ(read.value()->records()[0].type, 43u);
    EXPECT_EQ(read.value()->records()[0].offset, 108u);
    EXPECT_EQ(read.value()->records()[2].type, 14u);
}

TEST(EmfReading, AFileWithoutItsEndRecordIsReadToTheEndOfTheData)
{
    EmfWriter w;
    w.rectangle(0, 0, 5, 5);
    const EmfReadResult read = readEmf(w.fileWithoutEnd() + QByteArray("\1\2\3", 3));
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    EXPECT_EQ(read.value()->recordCount(), 1);
}

TEST(EmfReading, CountsTheEmfPlusRecordsOfItsComments)
{
    EmfWriter w;
    w.emfPlusComment(3).comment("just a note").rectangle(0, 0, 5, 5).emfPlusComment(2);
    const EmfReadResult read = readEmf(w.file());
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    EXPECT_EQ(read.value()->emfPlusRecords(), 5);
}

// ---------------------------------------------------------------------------------------------
// Refusals

struct RefusalCase
{
    const char *name;
    QByteArray bytes;
    const char *reason; // a phrase the reason must contain
};

void PrintTo(const RefusalCase &c, std::ostream *out)
{
    *out << c.name;
}

QByteArray withRecordSize(QByteArray file, int offset, quint32 size)
{
    QByteArray s;
    put32(s, size);
    file.replace(offset + 4, 4, s);
    return file;
}

QByteArray manyRecords(int count, quint32 type, std::initializer_list<qint64> words)
{
    EmfWriter w;
    for (int i = 0; i < count; ++i)
        w.record(type, words);
    return w.file();
}

std::vector<RefusalCase> refusalCases()
{
    const QByteArray plain = EmfWriter().rectangle(0, 0, 5, 5).poly(87, { { 0, 0 }, { 4, 4 } }).file();
    QByteArray bigHeader = plain;
    bigHeader.replace(4, 4, QByteArray::fromHex("00000100"));
    QByteArray smallHeader = plain;
    smallHeader.replace(4, 4, QByteArray::fromHex("50000000"));
    std::vector<RefusalCase> cases = {
        { "EndsInsideTheHeader", plain.left(80), "the enhanced metafile is truncated (it ends inside its header)" },
        { "HeaderLongerThanTheFile", bigHeader, "header is damaged (it claims to be 65,536 bytes long" },
        { "HeaderShorterThanAHeader", smallHeader, "header is damaged (it claims to be 80 bytes long" },
        { "RecordOfFourBytes", withRecordSize(plain, 108, 4),
          "record 2 at byte 108 of the enhanced metafile (EMR_RECTANGLE) is damaged (it claims to be 4 bytes long" },
        { "RecordNotInWholeWords", withRecordSize(plain, 108, 26), "is damaged (it claims to be 26 bytes long" },
        { "RecordPastTheEnd", withRecordSize(plain, 132, 400),
          "record 3 at byte 132 of the enhanced metafile (EMR_POLYLINE16) runs past the end of the file (it claims "
          "400 bytes, 56 are left)" },
        { "SecondHeader", EmfWriter().record(1, { 0, 0, 0, 0 }).file(), "(EMR_HEADER) is damaged (a second header" },
        // one polyline claiming more points than the limit, and ten thousand records each below it
        { "PointsInOneRecord", EmfWriter().record(4, { 0, 0, 0, 0, 10'000'001 }).file(),
          "brings the points of its lines and shapes to more than 10,000,000 in all" },
        { "PointsInAll", manyRecords(1001, 87, { 0, 0, 0, 0, 10'000 }), "(EMR_POLYLINE16) brings the points" },
        { "TextCharacters",
          EmfWriter().record(84, { 0, 0, 0, 0, 1, 0, 0, 0, 0, 1'000'001, 76, 0, 0, 0, 0, 0, 0 }).file(),
          "(EMR_EXTTEXTOUTW) brings its text to more than 1,000,000 characters" },
        { "PolyTextCharacters",
          EmfWriter().record(97, { 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1'000'001, 80, 0, 0, 0, 0, 0, 0 }).file(),
          "(EMR_POLYTEXTOUTW) brings its text to more than 1,000,000 characters" },
        { "ObjectNumberBeyondTheTable", EmfWriter().createPen(16384, 0, 1, 0).file(),
          "(EMR_CREATEPEN) makes object number 16,384; Tessik plays at most 16,384 objects" },
        { "SavesNestedTooDeep", manyRecords(1025, 33, {}),
          "record 1,026 at byte 8,300 of the enhanced metafile "
          "(EMR_SAVEDC) nests saved drawing states more than 1024 deep" },
        { "TooManyRecords", manyRecords(1'000'000, 18, { 1 }),
          "the enhanced metafile has more than 1,000,000 records, more than Tessik plays" },
    };
    return cases;
}

class EmfRefused : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(EmfRefused, WithTheFault)
{
    const RefusalCase &c = GetParam();
    const EmfReadResult read = readEmf(c.bytes);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.failure().reason().contains(QLatin1String(c.reason))) << read.errorMessage().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Reading, EmfRefused, ::testing::ValuesIn(refusalCases()),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(EmfRefused, SavesUndoneByRestoresAreNotCountedAsNested)
{
    EmfWriter w;
    for (int i = 0; i < 2000; ++i)
        w.saveDc().restoreDc(-1);
    for (int i = 0; i < 1024; ++i)
        w.saveDc();
    w.restoreDc(1); // back to the start: 1024 more may follow
    for (int i = 0; i < 1024; ++i)
        w.saveDc();
    const EmfReadResult read = readEmf(w.file());
    EXPECT_TRUE(read.ok()) << read.errorMessage().toStdString();
}

} // namespace
