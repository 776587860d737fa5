// SPDX-License-Identifier: MIT
// Decoding in a child process: what the child writes becomes the picture, its failure (reason
// and kind) the outcome's, and a child that ends some other way (a signal, an escaped bad_alloc,
// an exit without a report) gives a failure instead of ending this process.

#include "isolateddecode.h"

#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <stdexcept>
#include <unistd.h>

using namespace tessik::decoding;

namespace {

// The first reason is a whole Failure with its kind, the second only a text; the cases below
// expect that text with the kind Refused. The tests compare against this object instead of
// repeating its wording, so the texts can change here alone, as long as they stay different from
// each other.
const IsolatedReasons reasons { Failure::noMemory(QStringLiteral(
                                    "there is not enough memory to decode the test picture (5 x 3 pixels)")),
                                QStringLiteral("the test decoder stopped on this file") };

// The 5 and 3 are the width and height and the 6 is the orientation, which the first test expects
// back unchanged in the picture.
DecodeOutcome runChild(const std::function<void(ChildDecoding &)> &decode)
{
    return decodeInChild(5, 3, 6, 0, reasons, decode);
}

TEST(IsolatedDecode, ThePixelsTheChildWritesAreThePicture)
{
    const DecodeOutcome outcome = runChild([](ChildDecoding &child) {
        for (int y = 0; y < child.height(); ++y) {
            // The start of a row comes from the stride the child is given, not from the width
            // times four, so the code holds for any row padding.
            auto *row = reinterpret_cast<QRgb *>(child.pixels() + y * child.bytesPerLine());
            // Red follows the column and green the row, so a shifted, swapped or mirrored copy
            // shows up. The alpha of 200 would also reveal pixels that were made opaque on the
            // way.
            for (int x = 0; x < child.width(); ++x)
                row[x] = qRgba(x * 40, y * 80, 7, 200);
        }
        // Writing the pixels is not enough: a child that returns without reporting counts as
        // stopped, as the "no report" case below shows.
        child.succeed();
    });
    ASSERT_TRUE(outcome.ok()) << outcome.errorMessage().toStdString();
    const StoredPicture &picture = outcome.value();
    EXPECT_EQ(picture.image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(picture.image.size(), QSize(5, 3));
    EXPECT_EQ(picture.orientation, 6);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(picture.image.pixel(x, y), qRgba(x * 40, y * 80, 7, 200)) << x << "," << y;
    // A copy made of the picture outlives the one given back, and the memory under it.
    QImage copy = picture.image.copy();
    // The last pixel of the last row: 4 * 40 = 160 for red and 2 * 80 = 160 for green.
    EXPECT_EQ(copy.pixel(4, 2), qRgba(160, 160, 7, 200));
}

struct EndingCase
{
    const char *name;
    std::function<void(ChildDecoding &)> decode;
    QString reason;
    Failure::Kind kind;
};

TEST(IsolatedDecode, EveryWayTheChildEndsGivesAReasonOfItsKind)
{
    const QString noMemory = reasons.noMemory.reason();
    const auto refused = Failure::Kind::Refused;
    const auto memory = Failure::Kind::NoMemory;
    // An end without a report gives the stopped text and Refused, unless the child noted a failed
    // allocation or let bad_alloc escape. The text of another exception is not passed on: the
    // runtime_error's "test" appears nowhere in the expected reason.
    const EndingCase cases[] = {
        { "reported failure",
          [](ChildDecoding &child) { child.fail(Failure::refused(QStringLiteral("the test data is damaged"))); },
          QStringLiteral("the test data is damaged"), refused },
        // The kind the child reports crosses into this process with its reason.
        { "reported want of memory",
          [](ChildDecoding &child) { child.fail(Failure::noMemory(QStringLiteral("the test tables do not fit"))); },
          QStringLiteral("the test tables do not fit"), memory },
        { "reported allocation failure, then trap",
          [](ChildDecoding &child) {
              // The note has to be made before the signal, since nothing runs in the child after
              // it. The note alone decides the answer: a child killed by SIGSEGV without one is
              // reported as stopped.
              child.allocationFailed();
              std::raise(SIGILL);
          },
          noMemory, memory },
        { "bad_alloc escaping", [](ChildDecoding &) { throw std::bad_alloc(); }, noMemory, memory },
        { "another exception escaping", [](ChildDecoding &) { throw std::runtime_error("test"); }, reasons.stopped,
          refused },
        { "abort", [](ChildDecoding &) { std::abort(); }, reasons.stopped, refused },
        { "segmentation fault", [](ChildDecoding &) { std::raise(SIGSEGV); }, reasons.stopped, refused },
        { "no report", [](ChildDecoding &) {}, reasons.stopped, refused },
        { "exit of its own", [](ChildDecoding &) { ::_exit(5); }, reasons.stopped, refused },
    };
    for (const EndingCase &c : cases) {
        // Each case gets a child of its own. Reaching the next turn of the loop is itself part of
        // the check, because a signal or exit that hit this process would end the whole test run.
        const DecodeOutcome outcome = runChild(c.decode);
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.failure().reason(), c.reason) << c.name;
        EXPECT_EQ(outcome.failure().kind(), c.kind) << c.name;
    }
}

TEST(IsolatedDecode, AnAllocationFailingInTheChildIsToldAsMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends a process whose allocation is too large before operator new can throw";
#endif
    const DecodeOutcome outcome = runChild([](ChildDecoding &) {
        // 2 to the power 62 bytes is more than a 64-bit system can map, so operator new throws
        // bad_alloc, which escapes the function. Storing the result in a volatile pointer keeps
        // the allocation from being optimised away.
        void *volatile p = ::operator new(size_t(1) << 62);
        static_cast<void>(p);
    });
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.failure().reason(), reasons.noMemory.reason());
    EXPECT_TRUE(outcome.failure().isNoMemory());
}

TEST(IsolatedDecode, APictureOverTheLimitsIsRefusedWithTheLimit)
{
    // The child would report success, so the failure can only come from the size. Only the start
    // of the reason is compared, which leaves the wording of the limit itself free.
    const DecodeOutcome outcome
        = decodeInChild(40000, 10, 1, 0, reasons, [](ChildDecoding &child) { child.succeed(); });
    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.failure().reason().startsWith(QLatin1String("the picture is 40000 x 10 pixels")))
        << outcome.failure().reason().toStdString();
    EXPECT_EQ(outcome.failure().kind(), Failure::Kind::Refused);
}

} // namespace
