// SPDX-License-Identifier: MIT
#include "bytereader.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const char bytes[] = { '\x01', '\x02', '\x03', '\x04', '\xff', '\xfe' };

TEST(ByteReader, ReadsBothByteOrders)
{
    const ByteReader r(QByteArrayView(bytes, sizeof bytes));
    EXPECT_EQ(r.u8(4), 0xffu);
    EXPECT_EQ(r.u16le(0), 0x0201u);
    EXPECT_EQ(r.u16be(0), 0x0102u);
    EXPECT_EQ(r.u32le(0), 0x04030201u);
    EXPECT_EQ(r.u32be(0), 0x01020304u);
    EXPECT_EQ(r.i16le(4), qint16(-257));
    EXPECT_EQ(r.i32le(2), qint32(0xfeff0403u));
}

// Reads that pass either end give 0 and never touch memory outside the bytes (the sanitizer
// build would report it).
TEST(ByteReader, ReadsOutsideTheBytesGiveZero)
{
    const ByteReader r(QByteArrayView(bytes, sizeof bytes));
    EXPECT_EQ(r.u8(6), 0u);
    EXPECT_EQ(r.u8(-1), 0u);
    EXPECT_EQ(r.u16le(5), 0u);
    EXPECT_EQ(r.u32le(3), 0u);
    EXPECT_EQ(r.u32be(-2), 0u);
    EXPECT_TRUE(r.copy(4, 3).isEmpty());
    EXPECT_TRUE(r.view(7, 0).isEmpty());
    EXPECT_EQ(r.copy(4, 2), QByteArray("\xff\xfe"));
}

TEST(ByteReader, RangeCheckDoesNotOverflow)
{
    const ByteReader r(QByteArrayView(bytes, sizeof bytes));
    EXPECT_TRUE(r.has(0, 6));
    EXPECT_TRUE(r.has(6, 0));
    EXPECT_FALSE(r.has(0, 7));
    EXPECT_FALSE(r.has(1, std::numeric_limits<qint64>::max()));
    EXPECT_FALSE(r.has(std::numeric_limits<qint64>::max(), 1));
    EXPECT_FALSE(r.has(2, -1));
}

} // namespace
