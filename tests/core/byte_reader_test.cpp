/*
 * Checks a little-endian byte reader over one buffer: sequential reads advance a shared position,
 * a read that does not fit returns 0 or null, keeps the position and sets a failure flag, and
 * LeU16At and LeU32At read at fixed offsets, giving 0 outside.
 */
#include "core/byte_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::vector<uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0x80, 0x00, 0x00, 0x80};

TEST(ByteReader, ReadsLittleEndianValuesInOrder) {
    ByteReader in(kBytes);
    EXPECT_EQ(in.U8(), 0x01u);
    EXPECT_EQ(in.U16(), 0x0302u);
    EXPECT_EQ(in.U8(), 0x04u);
    // FE FF reads as 0xFFFE, which is -2 as a signed 16-bit value.
    EXPECT_EQ(in.I16(), -2);
    // Bytes 6 to 9 are 80 00 00 80; the last byte is the high one, so 0x80000080 has its top bit
    // set and reads as negative.
    EXPECT_EQ(in.I32(), static_cast<int32_t>(0x80000080u));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.Failed());
    ByteReader again(kBytes);
    EXPECT_EQ(again.U32(), 0x04030201u);
    EXPECT_EQ(again.U16(), 0xFFFEu);
}

// Every read that does not fit gives 0 or null, keeps the position and marks the reader.
TEST(ByteReader, ReadsPastTheEndFailWithoutMoving) {
    const struct {
        const char* name;
        size_t at;
        int width;  // 1, 2, 4 bytes, or 0 for Take(3)
    } cases[] = {{"u8 at end", 10, 1},
                 {"u16 across end", 9, 2},
                 {"u32 across end", 7, 4},
                 {"u32 at end", 10, 4},
                 {"take across end", 8, 0}};
    for (const auto& c : cases) {
        ByteReader in(kBytes);
        // Seeking to 10, the size, is allowed; only 11 and beyond fail.
        ASSERT_TRUE(in.Seek(c.at)) << c.name;
        uint32_t value = 1;
        if (c.width == 1) value = in.U8();
        if (c.width == 2) value = in.U16();
        if (c.width == 4) value = in.U32();
        if (c.width == 0) value = in.Take(3) == nullptr ? 0 : 1;
        EXPECT_EQ(value, 0u) << c.name;
        EXPECT_TRUE(in.Failed()) << c.name;
        EXPECT_EQ(in.Position(), c.at) << c.name;
    }
    ByteReader in(kBytes);
    EXPECT_FALSE(in.Seek(11));
    EXPECT_TRUE(in.Failed());
    // A null buffer gives an empty reader whatever size is passed; NextByte peeks -1 without
    // failing, and only the read marks it.
    ByteReader empty(nullptr, 5);
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_EQ(empty.NextByte(), -1);
    EXPECT_FALSE(empty.Failed());
    EXPECT_EQ(empty.U8(), 0u);
    EXPECT_TRUE(empty.Failed());
}

TEST(ByteReader, FixedOffsetsInsideAndOutside) {
    EXPECT_EQ(LeU16At(kBytes, 4), 0xFFFEu);
    EXPECT_EQ(LeU32At(kBytes, 6), 0x80000080u);
    EXPECT_EQ(LeU16At(kBytes, 9), 0u);
    EXPECT_EQ(LeU32At(kBytes, 100), 0u);
    ByteReader in(kBytes);
    EXPECT_EQ(in.TakeSpan(4).size(), 4u);
    EXPECT_TRUE(in.Skip(6));
    EXPECT_FALSE(in.Skip(1));
    EXPECT_TRUE(in.Skip(0));
}

}  // namespace
