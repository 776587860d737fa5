// SPDX-License-Identifier: MIT
// The threads a metafile is drawn with: Qt's raster engine hands large fills to its thread pool,
// which gets one thread for each drawing under way instead of one a core (every case runs in a
// process of its own, so the first drawing of each is the first of its process).

#include "drawingthreads.h"
#include "emf/emfplayer.h"
#include "emfwriter.h"
#include "testcolours.h"
#include "testsupport.h"
#include "vectordrawing.h"

#include <QDir>
#include <QThread>
#include <QThreadPool>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

int processThreads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A small picture of fills tall enough for the raster engine to hand their spans to the pool.
QByteArray tallFills()
{
    EmfWriter w(110, 110);
    w.createBrush(1, 0, red).selectObject(1);
    for (int i = 0; i < 20; ++i)
        w.ellipse(i, 0, 110 - i, 110);
    return w.file();
}

TEST(DrawingThreads, ASmallDrawingAddsOneThreadToTheProcess)
{
    const EmfReadResult read = readEmf(tallFills());
    ASSERT_TRUE(read.ok());
    const int before = processThreads();
    const DrawnPicture d = drawnOnWhite(*read.value(), QSize(110, 110));
    EXPECT_EQ(at(d.image, 55, 55), red);
    EXPECT_EQ(DrawingThreads::made(), 1);
    EXPECT_LE(processThreads() - before, 1);
    // Drawn again, it makes none.
    drawnOnWhite(*read.value(), QSize(110, 110));
    EXPECT_EQ(DrawingThreads::made(), 1);
    EXPECT_LE(processThreads() - before, 1);
}

TEST(DrawingThreads, DrawingsUnderWayAtOnceHaveAThreadEach)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "a machine of one core draws with one thread";
    {
        const DrawingThreads first;
        const DrawingThreads second;
        ASSERT_TRUE(first.ready());
        ASSERT_TRUE(second.ready());
        EXPECT_EQ(DrawingThreads::made(), 2);
    }
    // Both ended: the threads are kept, and one drawing after them needs no new one.
    const DrawingThreads third;
    EXPECT_TRUE(third.ready());
    EXPECT_EQ(DrawingThreads::made(), 2);
}

TEST(DrawingThreads, WithNothingDrawnThePoolKeepsItsLimitForOtherWork)
{
    const int limit = QThreadPool::globalInstance()->maxThreadCount();
    {
        const DrawingThreads drawing;
        ASSERT_TRUE(drawing.ready());
        EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), DrawingThreads::made());
    }
    EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), limit);
}

} // namespace
