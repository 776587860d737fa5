// SPDX-License-Identifier: MIT
// Hostile EMF+ records: huge counts, truncated and oversized continued objects, object numbers
// out of range, containers nested beyond the cap, transforms that overflow or are not numbers,
// region trees nested too deep, records running past their comment, and drawing past the
// budget. Each is refused or drawn in part, never crashing, and the rest of the file is drawn.

#include "emf/emfplayer.h"
#include "emfpluswriter.h"
#include "testcolours.h"
#include "testsupport.h"
#include "vectordrawing.h"

#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <limits>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

constexpr QRgb opaqueRed = 0xFFFF0000;

// One row: records appended to a writer the test owns. The test itself adds the closing square and
// finishes the file, so a row must not do either.
struct HostileCase
{
    const char *name;
    // Called while the test runs, after the function that built the table has returned, so a
    // lambda has to capture by value.
    std::function<void(EmfPlusWriter &)> records;
    bool drawsTheSquareAfter; // a red square at the end is still drawn
    bool partial; // the report says something was left out or drawing stopped
};

void PrintTo(const HostileCase &c, std::ostream *out)
{
    *out << c.name;
}

// The start shared by the records that fill rectangles and polygons, a brush and a count, with no
// elements after it. Whatever the count claims, the data is 8 bytes long.
QByteArray countOf(quint32 brush, quint32 count)
{
    QByteArray d;
    put32(d, brush);
    put32(d, count);
    return d;
}

std::vector<HostileCase> hostileCases()
{
    // Captured by value in the rows that use it, since this local is gone when they run.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        { "HugeRectangleCount", [](EmfPlusWriter &w) { w.record(0x400A, 0x8000, countOf(opaqueRed, 0xFFFFFFFFu)); },
          true, true },
        { "HugePolygonCountRelative",
          [](EmfPlusWriter &w) { w.record(0x400C, 0x8800, countOf(opaqueRed, 0x7FFFFFFFu)); }, true, true },
        { "HugeLineCount",
          [](EmfPlusWriter &w) {
              // The pen must be there, or the record would be refused for its empty slot and the
              // count would go untested.
              w.pen(1, 1, 0xFF000000);
              QByteArray d;
              // At 8 bytes a point this many points need more bytes than 32 bits can count, and
              // the record holds none.
              put32(d, 0xFFFFFFF0u);
              w.record(0x400D, 1, d);
          },
          true, true },
        { "PathClaimingMorePointsThanItHas",
          [](EmfPlusWriter &w) {
              QByteArray d;
              put32(d, 0xDBC01002);
              // At 8 bytes a point, 0x40000000 points take 0x200000000 bytes, which is 0 when cut
              // to 32 bits. A size check has to be done in a wider type to notice that the points
              // are missing.
              put32(d, 0x40000000u);
              put32(d, 0);
              w.object(2, 3, d).fillPath(2, opaqueRed);
          },
          true, true },
        { "TruncatedContinuedObject",
          // claims 4,000 bytes, gives 16, then the slot is used
          [](EmfPlusWriter &w) {
              QByteArray d;
              put32(d, 4000);
              d.append(QByteArray(16, '\x01'));
              // 0x8000 marks a continued object, 3 in the bits above the low byte is the type (a
              // path) and 2 the slot. The fill then finds no finished path there.
              w.record(0x4008, 0x8000 | 3 << 8 | 2, d).fillPath(2, opaqueRed);
          },
          true, true },
        { "ContinuedObjectBeyondItsDeclaredSize",
          [](EmfPlusWriter &w) {
              QByteArray d;
              // Declares 8 bytes in all, while the same record carries 64.
              put32(d, 8);
              d.append(QByteArray(64, '\x01'));
              w.record(0x4008, 0x8000 | 3 << 8 | 2, d).fillPath(2, opaqueRed);
          },
          true, true },
        { "ContinuedObjectClaimingGigabytes",
          [](EmfPlusWriter &w) {
              QByteArray d;
              put32(d, 0xFFFFFFF0u);
              d.append(QByteArray(16, '\0'));
              // The second record has the same slot and type but not the 0x8000 mark, so the
              // object ends after 32 bytes of the nearly 4 GB claimed. Memory must not be set
              // aside on the strength of the claim.
              w.record(0x4008, 0x8000 | 1 << 8 | 1, d).record(0x4008, 1 << 8 | 1, QByteArray(16, '\0'));
          },
          true, true },
        { "ObjectNumberOutOfRange",
          [](EmfPlusWriter &w) {
              // EMF+ has 64 object slots, 0 to 63. The flag false makes the fill look up 200 as a
              // brush number too.
              w.solidBrush(200, opaqueRed).fillRects(200, { { 0, 0, 48, 48 } }, false);
          },
          true, true },
        { "DrawingWithAnEmptySlot", [](EmfPlusWriter &w) { w.fillPath(9, opaqueRed).drawPath(9, 9); }, true, true },
        { "ContainersNestedBeyondTheCap",
          [](EmfPlusWriter &w) {
              for (quint32 i = 0; i < 3000; ++i)
                  w.beginContainerNoParams(i);
              // Closes the innermost container first, from 2999 down to 0. Testing before the
              // decrement keeps the unsigned counter from being used after it wraps.
              for (quint32 i = 3000; i-- > 0;)
                  w.endContainer(i);
          },
          true, true },
        { "NotANumberTransform", [nan](EmfPlusWriter &w) { w.setWorldTransform(nan, 0, 0, 1, 0, 0); }, true, true },
        { "OverflowingScales",
          [](EmfPlusWriter &w) {
              // 1e8 passes the range of a float at the fifth scale and that of a double at the
              // 39th (1e312), so 40 of them overflow in either type.
              for (int i = 0; i < 40; ++i)
                  w.scale(1e8f, 1e8f);
              w.fillRects(opaqueRed, { { 0, 0, 1, 1 } });
              // Puts the transform right again, so the closing square lands where the test looks
              // for it.
              w.resetWorldTransform();
          },
          true, true },
        { "CollapsingTransform", [](EmfPlusWriter &w) { w.setWorldTransform(0, 0, 0, 0, 1, 1); }, true, true },
        { "RotationByInfinity", [](EmfPlusWriter &w) { w.rotate(std::numeric_limits<float>::infinity()); }, true,
          true },
        { "RegionNestedTooDeep",
          [](EmfPlusWriter &w) {
              QByteArray node = EmfPlusWriter::regionRect({ 0, 0, 1, 1 });
              QByteArray tree;
              // Each of these is the head of a union node, type 2 in little-endian order. A head
              // is followed by its left and then its right child, so 2000 heads in a row nest 2000
              // deep on the left; the leaf comes next, then one right child for each head.
              for (int i = 0; i < 2000; ++i)
                  tree.append(QByteArray::fromHex("02000000"));
              tree.append(node);
              for (int i = 0; i < 2000; ++i)
                  tree.append(node);
              // The region is used as a fill and as a clip. It covers one unit at the origin, so
              // the closing square could not appear if that clip took effect.
              w.region(3, tree).fillRegion(3, opaqueRed).setClipRegion(1, 3);
          },
          true, true },
        { "PageScaleOfNotANumber", [nan](EmfPlusWriter &w) { w.setPageTransform(2, nan); }, true, true },
        { "HugeTextLength",
          [](EmfPlusWriter &w) {
              // A usable font, so that the length is the only thing wrong with the record.
              w.font(1, 12, 2, QStringLiteral("DejaVu Sans"));
              QByteArray d;
              put32(d, opaqueRed);
              put32(d, 0);
              // The length in characters. At 2 bytes each it claims almost 4 GB, but just the 16
              // bytes of the layout rectangle follow.
              put32(d, 0x7FFFFFFFu);
              d.append(QByteArray(16, '\0'));
              w.record(0x401C, 0x8001, d);
          },
          true, true },
        { "HugeFontSize",
          [](EmfPlusWriter &w) {
              w.font(1, 1e7f, 2, QStringLiteral("DejaVu Sans"))
                  .drawString(1, opaqueRed, 0, QStringLiteral("W"), { 0, 0, 0, 0 });
          },
          true, true },
        { "ImageClaimingHugeSize",
          [](EmfPlusWriter &w) {
              QByteArray d;
              // A bitmap of 100,000 by 100,000 pixels with a matching stride of 400,000 bytes, 40
              // GB in all, and no pixel data. The header agrees with itself, so the size has to be
              // checked against the data that is there.
              for (const quint32 v : { 0xDBC01002u, 1u, 100000u, 100000u, 400000u, 0x0026200Au, 0u })
                  put32(d, v);
              w.object(5, 5, d).drawImage(5, { 0, 0, 1, 1 }, { 0, 0, 48, 48 });
          },
          true, true },
        { "RestoreOfAStateNeverSaved", [](EmfPlusWriter &w) { w.restore(77).endContainer(78); }, true, true },
    };
}

class EmfPlusHostile : public ::testing::TestWithParam<HostileCase>
{
};

// The square comes last, so a red pixel at its middle shows that the bad records neither ended the
// drawing nor left a transform or clip behind that moves or hides it.
TEST_P(EmfPlusHostile, IsRefusedOrDrawnInPart)
{
    EmfPlusWriter w;
    GetParam().records(w);
    w.fillRects(opaqueRed, { { 40, 40, 8, 8 } });
    const EmfReadResult read = readEmf(w.file());
    // Reading the file must succeed: bad EMF+ records are dealt with while drawing and show up in
    // the report.
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    QElapsedTimer timer;
    // Started after the file has been read, so the limit applies to drawing alone.
    timer.start();
    const DrawnPicture drawn = drawnOnWhite(*read.value(), QSize(48, 48));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(drawn.report.partial(), GetParam().partial)
        << drawn.report.skipped << " skipped, " << drawn.report.stopped.toStdString();
    if (GetParam().drawsTheSquareAfter) {
        EXPECT_EQ(at(drawn.image, 44, 44), red);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, EmfPlusHostile, ::testing::ValuesIn(hostileCases()),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(EmfPlusHostileComments, RecordRunningPastItsCommentEndsThatComment)
{
    EmfWriter emf;
    EmfPlusWriter plus;
    plus.fillRects(opaqueRed, { { 0, 0, 10, 10 } });
    QByteArray bad;
    put16(bad, 0x400A);
    put16(bad, 0x8000);
    put32(bad, 4000); // more than the comment holds
    // 4000 less the 12 bytes of the record's header, so the two sizes agree and the record's sole
    // fault is that it runs past the comment.
    put32(bad, 3988);
    plus.into(emf);
    QByteArray data;
    // The bytes "EMF+" in little-endian order, which mark a comment as holding EMF+ records.
    put32(data, 0x2B464D45);
    data.append(bad);
    emf.comment(data);
    EmfPlusWriter after(false);
    after.fillRects(opaqueRed, { { 38, 38, 10, 10 } }).into(emf);
    const DrawnPicture drawn = drawnOnWhite(*readEmf(emf.file()).value(), QSize(48, 48));
    // The fills come from the comments before and after the bad one, so both must survive it.
    EXPECT_EQ(at(drawn.image, 5, 5), red);
    EXPECT_EQ(at(drawn.image, 44, 44), red);
    EXPECT_GE(drawn.report.skipped, 1);
}

TEST(EmfPlusHostileBudget, ManyLargeFillsStopWithinTheBudget)
{
    EmfPlusWriter w;
    // The ellipses have a radius of 4000 around the origin and cover the whole picture each time,
    // so every fill costs the full 2000 x 2000 pixels.
    for (int i = 0; i < 20000; ++i)
        w.fillEllipse(0xFF000000u | quint32(i), { -4000, -4000, 8000, 8000 });
    const EmfReadResult read = readEmf(w.file());
    ASSERT_TRUE(read.ok());
    QElapsedTimer timer;
    timer.start();
    const DrawnPicture drawn = drawnOnWhite(*read.value(), QSize(2000, 2000));
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_FALSE(drawn.report.stopped.isEmpty());
    EXPECT_TRUE(drawn.report.partial());
}

// Combining the paths of a region and laying out text are paid for as well: a complex region
// filled over and over, or long strings written over and over, stop at the budget.
TEST(EmfPlusHostileBudget, RegionsAndTextStopWithinTheBudget)
{
    QByteArray tree;
    for (int i = 0; i < 200; ++i)
        tree.append(QByteArray::fromHex("02000000"));
    tree.append(EmfPlusWriter::regionRect({ 0, 0, 2, 2 }));
    // Squares of 2.5 in rows of 40: i = 85 gives column 5 and row 2, at (5, 6). Neighbours are 1
    // apart and overlap, so the union has real work to do, while the rows are 3 apart and stay
    // separate.
    for (int i = 0; i < 200; ++i)
        tree.append(EmfPlusWriter::regionRect({ double(i % 40), double(i / 40) * 3, 2.5, 2.5 }));
    EmfPlusWriter regions;
    regions.region(1, tree);
    for (int i = 0; i < 3000; ++i)
        regions.fillRegion(1, opaqueRed);
    EmfPlusWriter text;
    text.font(1, 6, 2, QStringLiteral("DejaVu Sans"));
    const QString line = QString(2000, QLatin1Char('W'));
    for (int i = 0; i < 400; ++i)
        text.drawString(1, opaqueRed, 0, line, { 0, 0, 48, 48 });
    for (EmfPlusWriter *w : { &regions, &text }) {
        const EmfReadResult read = readEmf(w->file());
        ASSERT_TRUE(read.ok());
        QElapsedTimer timer;
        timer.start();
        const DrawnPicture drawn = drawnOnWhite(*read.value(), QSize(48, 48));
        EXPECT_LT(timer.elapsed(), 15000);
        EXPECT_FALSE(drawn.report.stopped.isEmpty()) << (w == &regions ? "regions" : "text");
        // Nothing may be skipped: the 200 levels of nesting and the long strings are accepted, so
        // the stop comes from the cost and not from a refusal.
        EXPECT_EQ(drawn.report.skipped, 0);
    }
}

TEST(EmfPlusHostileBudget, PointsBeyondTheLimitStopDrawingSayingSo)
{
    // 41 fills of a path of 250,000 points pass the limit of 10,000,000 points (drawn here with
    // a budget large enough not to stop them first).
    QList<QPointF> points;
    // The points go back and forth between x = 1 and x = 2 on one line. They enclose no area, so
    // the cost lies in their number and not in pixels.
    for (int i = 0; i < 250000; ++i)
        points.append(QPointF(1 + i % 2, 1));
    EmfPlusWriter w;
    w.path(1, points, QList<quint8>(250000, 1), true);
    // 40 fills make exactly 10,000,000 points, which the limit still allows; the 41st passes it.
    for (int i = 0; i < 41; ++i)
        w.fillPath(1, opaqueRed);
    const EmfReadResult read = readEmf(w.file());
    ASSERT_TRUE(read.ok());
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const DrawReport report = read.value()->draw(painter, QSize(48, 48), 1e12);
    EXPECT_EQ(report.stopped,
              QStringLiteral("drawing stopped because its EMF+ records draw more than 10,000,000 "
                             "points, more than Tessik plays"));
}

TEST(EmfPlusHostileBudget, AStopEndsDrawing)
{
    EmfPlusWriter w;
    for (int i = 0; i < 100; ++i)
        w.fillRects(opaqueRed, { { 0, 0, 48, 48 } });
    const EmfReadResult read = readEmf(w.file());
    ASSERT_TRUE(read.ok());
    // Already set before drawing begins, so not even the first fill may reach the image, which
    // must still be white.
    DrawStop stop(true);
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const DrawReport report = read.value()->draw(painter, QSize(48, 48), &stop);
    EXPECT_EQ(report.stopped, QStringLiteral("drawing was stopped"));
    EXPECT_EQ(at(image, 24, 24), white);
}

} // namespace
