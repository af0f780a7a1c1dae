// Animated textures: the codec routines (code tables, unpacking, palette runs, block drawers),
// the .ATM reader and the player over a kit-written world, drawing into a memory texture that a
// fake rasterizer hands out; and the engine view's per-frame pass.
#include "engine/anim_texture.h"
#include "quiet_rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/rasterizer.h"
#include "engine/world.h"
#include "engine/world_view.h"
#include "testkit/atm_writer.h"
#include "tests/engine/world_fixture.h"

namespace {

using testkit::AtmCanonicalCode;
using testkit::AtmImageSymbols;
using testkit::AtmRawRun;

// ---- block drawers ------------------------------------------------------------------------

// An 8-bit target of 'width' x 'height' with rows 'pitch' apart and guard bytes after it.
struct Target8 {
    Target8(int32_t w, int32_t h, int32_t p, uint8_t fill = 0)
        : width(w), height(h), pitch(p), bytes(static_cast<size_t>(p) * h + 16, fill) {}
    BlockTarget View() {
        return {std::span(bytes.data(), static_cast<size_t>(pitch) * height), width, height, pitch};
    }
    uint8_t At(int x, int y) const { return bytes[static_cast<size_t>(y) * pitch + x]; }
    int32_t width, height, pitch;
    std::vector<uint8_t> bytes;
};

TEST(AnimCodecTest, FillCounts) {
    const struct {
        uint16_t symbol;
        int32_t count;
    } cases[] = {{0x0005, 1},   {0x3A05, 59},   {0x3B05, 128}, {0x3C00, 256},
                 {0x3D00, 512}, {0x3E00, 1024}, {0x3F00, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(FillCount(c.symbol), c.count) << std::hex << c.symbol;
}

TEST(AnimCodecTest, FillOf128And59Blocks) {
    // 16 blocks across, 8 block rows: 128 blocks.
    Target8 all(64, 32, 64);
    ASSERT_TRUE(DrawBlocks8(AtmImageSymbols().Raw(0x3B05).Bytes(), all.View()));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(all.At(x, y), 5) << x << "," << y;
    Target8 some(64, 32, 64);
    ASSERT_TRUE(DrawBlocks8(AtmImageSymbols().Raw(0x3A05).Skip(128 - 59).Bytes(), some.View()));
    // Block 58 is the 11th block of the fourth block row; block 59 the 12th.
    EXPECT_EQ(some.At(10 * 4 + 3, 3 * 4 + 3), 5);
    EXPECT_EQ(some.At(11 * 4, 3 * 4), 0);
    EXPECT_EQ(some.At(0, 28), 0);
}

TEST(AnimCodecTest, RunsContinueOnTheNextBlockRowAndAreClamped) {
    Target8 t(8, 8, 8);
    ASSERT_TRUE(DrawBlocks8(AtmImageSymbols().Skip(1).Fill(7, 2).Skip(1).Bytes(), t.View()));
    EXPECT_EQ(t.At(0, 0), 0);
    EXPECT_EQ(t.At(4, 0), 7);
    EXPECT_EQ(t.At(7, 3), 7);
    EXPECT_EQ(t.At(0, 4), 7);
    EXPECT_EQ(t.At(4, 4), 0);
    // A fill of 2048 blocks on four: the guard bytes after the image stay as they were.
    Target8 small(8, 8, 8, 0xEE);
    ASSERT_TRUE(DrawBlocks8(AtmImageSymbols().Raw(0x3F09).Bytes(), small.View()));
    EXPECT_EQ(small.At(7, 7), 9);
    for (size_t i = 64; i < small.bytes.size(); ++i)
        ASSERT_EQ(small.bytes[i], 0xEE);
}

TEST(AnimCodecTest, TwoColourBlock) {
    Target8 t(4, 4, 4);
    ASSERT_TRUE(DrawBlocks8(AtmImageSymbols().TwoColour({{0x0001, 7, 9}}).Bytes(), t.View()));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(t.At(x, y), x == 0 && y == 0 ? 9 : 7) << x << "," << y;
}

TEST(AnimCodecTest, MaskedLiteralOnTheDiagonalKeepsTheOtherPixels) {
    Target8 t(8, 4, 8, 0xEE);
    ASSERT_TRUE(DrawBlocks8(
        AtmImageSymbols().Literal({{0x8421, {11, 22, 33, 44}}}).Fill(6, 1).Bytes(), t.View()));
    EXPECT_EQ(t.At(0, 0), 11);
    EXPECT_EQ(t.At(1, 1), 22);
    EXPECT_EQ(t.At(2, 2), 33);
    EXPECT_EQ(t.At(3, 3), 44);
    EXPECT_EQ(t.At(1, 0), 0xEE);
    EXPECT_EQ(t.At(0, 3), 0xEE);
    EXPECT_EQ(t.At(4, 0), 6);
}

TEST(AnimCodecTest, OddLiteralCountSkipsOnePadByte) {
    Target8 t(8, 4, 8, 0xEE);
    ASSERT_TRUE(
        DrawBlocks8(AtmImageSymbols().Literal({{0x0007, {1, 2, 3}}}).Fill(6, 1).Bytes(), t.View()));
    EXPECT_EQ(t.At(0, 0), 1);
    EXPECT_EQ(t.At(1, 0), 2);
    EXPECT_EQ(t.At(2, 0), 3);
    EXPECT_EQ(t.At(3, 0), 0xEE);
    // The next symbol is read after the pad byte: the second block is filled.
    EXPECT_EQ(t.At(4, 0), 6);
    EXPECT_EQ(t.At(7, 3), 6);
}

TEST(AnimCodecTest, SixteenBitDrawingLooksColoursUp) {
    std::array<uint16_t, 256> palette{};
    for (int i = 0; i < 256; ++i)
        palette[static_cast<size_t>(i)] = static_cast<uint16_t>(0x1000 + i);
    // Rows of 20 bytes for an 8-pixel-wide image: the pitch, not the width, spaces them.
    std::vector<uint8_t> bytes(20 * 4, 0);
    const BlockTarget target{bytes, 8, 4, 20};
    ASSERT_TRUE(
        DrawBlocks16(AtmImageSymbols().TwoColour({{0x0001, 7, 9}}).Literal({{0x1000, {5}}}).Bytes(),
                     target, palette));
    auto at = [&](int x, int y) {
        uint16_t v;
        std::memcpy(&v, &bytes[static_cast<size_t>(y) * 20 + 2 * x], 2);
        return v;
    };
    EXPECT_EQ(at(0, 0), 0x1009);
    EXPECT_EQ(at(3, 3), 0x1007);
    EXPECT_EQ(at(0, 1), 0x1007);
    EXPECT_EQ(at(4, 3), 0x1005);
    EXPECT_EQ(at(5, 3), 0);
    EXPECT_EQ(at(4, 0), 0);
    // The padding between rows is left alone.
    for (int y = 0; y < 4; ++y)
        for (int b = 16; b < 20; ++b)
            EXPECT_EQ(bytes[static_cast<size_t>(y) * 20 + b], 0);
    // Rows of 12 bytes cannot hold 8 16-bit pixels.
    std::vector<uint8_t> narrow(12 * 4, 0);
    EXPECT_FALSE(
        DrawBlocks16(AtmImageSymbols().Fill(1, 2).Bytes(), BlockTarget{narrow, 8, 4, 12}, palette));
}

TEST(AnimCodecTest, ShortSymbolsAndSmallTargetsFail) {
    Target8 t(8, 8, 8);
    EXPECT_FALSE(DrawBlocks8(AtmImageSymbols().Fill(1, 3).Bytes(), t.View()));
    EXPECT_EQ(t.At(4, 4), 0);
    EXPECT_EQ(t.At(0, 4), 1);
    EXPECT_FALSE(DrawBlocks8(AtmImageSymbols().Raw(0x4000).Raw(1).Bytes(), t.View()));
    EXPECT_FALSE(DrawBlocks8(AtmImageSymbols().Literal({{0xFFFF, {1, 2}}}).Bytes(), t.View()));
    // A pitch below the width, or fewer bytes than the rows need.
    Target8 narrow(8, 8, 4);
    EXPECT_FALSE(DrawBlocks8(AtmImageSymbols().Fill(1, 4).Bytes(), narrow.View()));
    std::vector<uint8_t> few(8 * 7);
    EXPECT_FALSE(DrawBlocks8(AtmImageSymbols().Fill(1, 4).Bytes(), BlockTarget{few, 8, 8, 8}));
}

// ---- palette runs -------------------------------------------------------------------------

struct Runs {
    std::array<uint8_t, 768> rgb{};
    std::array<bool, 256> changed{};
    int Changed() const {
        int n = 0;
        for (bool c : changed)
            n += c ? 1 : 0;
        return n;
    }
};

TEST(AnimCodecTest, PaletteRunCountZeroIs256Entries) {
    Runs r;
    ASSERT_TRUE(ReadPaletteRuns(
        testkit::AtmPalettePart({{0, 0, std::vector<std::array<uint8_t, 3>>(256, {1, 2, 63})}}),
        r.rgb, r.changed));
    EXPECT_EQ(r.Changed(), 256);
    EXPECT_EQ(r.rgb[3 * 255], 4);
    EXPECT_EQ(r.rgb[3 * 255 + 1], 8);
    EXPECT_EQ(r.rgb[3 * 255 + 2], 252);
}

TEST(AnimCodecTest, PaletteRunSkipAndCount) {
    Runs r;
    ASSERT_TRUE(ReadPaletteRuns(testkit::AtmPalettePart({{10, 2, {{1, 1, 1}, {2, 2, 2}}}}), r.rgb,
                                r.changed));
    EXPECT_EQ(r.Changed(), 2);
    EXPECT_TRUE(r.changed[10]);
    EXPECT_TRUE(r.changed[11]);
    EXPECT_EQ(r.rgb[3 * 11], 8);
}

TEST(AnimCodecTest, PaletteRunsStayInsideTheTable) {
    Runs r;
    // Back before entry 0, then on to 120 + 127 = 247 with a run of 12 that passes 255, then a
    // run that starts past the end: its entries are read and dropped.
    std::vector<AtmRawRun> runs{{-20, 1, {{5, 5, 5}}},
                                {119, 1, {{6, 6, 6}}},
                                {126, 12, std::vector<std::array<uint8_t, 3>>(12, {7, 7, 7})},
                                {3, 2, {{8, 8, 8}, {9, 9, 9}}},
                                {-128, -1, {}}};
    ASSERT_TRUE(ReadPaletteRuns(testkit::AtmPalettePart(runs), r.rgb, r.changed));
    EXPECT_TRUE(r.changed[0]);
    EXPECT_EQ(r.rgb[0], 20);
    EXPECT_TRUE(r.changed[120]);
    EXPECT_TRUE(r.changed[247]);
    EXPECT_TRUE(r.changed[255]);
    EXPECT_EQ(r.rgb[3 * 255], 28);
    EXPECT_EQ(r.Changed(), 1 + 1 + 9);
    // Runs that promise more than the part holds.
    std::vector<uint8_t> part = testkit::AtmPalettePart({{0, 3, {{1, 1, 1}}}});
    EXPECT_FALSE(ReadPaletteRuns(part, r.rgb, r.changed));
}

// ---- code tables and unpacking ------------------------------------------------------------

std::vector<uint16_t> Unpacked(std::span<const uint8_t> coded, const AnimCodeTable& table,
                               size_t capacity, int64_t* bytes = nullptr) {
    std::vector<uint8_t> work(capacity);
    const int64_t n = UnpackSymbols(coded, table, work);
    if (bytes) *bytes = n;
    std::vector<uint16_t> out;
    for (int64_t i = 0; i + 1 < n; i += 2)
        out.push_back(static_cast<uint16_t>(work[static_cast<size_t>(i)] |
                                            (work[static_cast<size_t>(i) + 1] << 8)));
    return out;
}

TEST(AnimCodecTest, CanonicalTableOfSeveralLengths) {
    const AtmCanonicalCode code{2, {{0x6000}, {0x0105, 0x4000}, {}, {0x0001, 0x0302, 0xBEEF}}};
    AnimCodeTable table;
    ASSERT_TRUE(ReadCodeTable(testkit::AtmCodeTablePart(code), table));
    EXPECT_EQ(table.shortest, 2);
    EXPECT_EQ(table.longest, 5);
    EXPECT_EQ(table.lengths[3].first, 2);
    EXPECT_EQ(table.lengths[3].last, 3);
    EXPECT_EQ(table.lengths[4].last, table.lengths[4].first - 1);
    EXPECT_EQ(table.lengths[5].first, 16);
    const std::vector<uint16_t> message{0x0105, 0xBEEF, 0x6000, 0x0302, 0x4000, 0x0001, 0x0105,
                                        0x6000, 0x6000, 0xBEEF, 0x0302, 0x0105, 0x4000};
    const std::vector<uint8_t> coded = testkit::AtmEncode(code, message);
    const std::vector<uint16_t> out = Unpacked(coded, table, 256);
    ASSERT_GE(out.size(), message.size());
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + message.size()), message);
    // The bits after the message are zeros, code 00: the shortest length's symbol.
    EXPECT_EQ(out.back(), 0x6000);
}

TEST(AnimCodecTest, BadCodeTablesAreRefused) {
    AnimCodeTable table;
    const std::vector<std::vector<uint8_t>> bad{
        {},
        {3, 2},
        {0xFF, 4},           // a negative shortest length
        {30, 33},            // longer than 32 bits
        {4, 4, 2, 0, 1, 0},  // two symbols promised, one given
    };
    for (const std::vector<uint8_t>& part : bad)
        EXPECT_FALSE(ReadCodeTable(part, table));
    EXPECT_FALSE(table.present);
    const AtmCanonicalCode longest{32, {{7}}};
    EXPECT_TRUE(ReadCodeTable(testkit::AtmCodeTablePart(longest), table));
}

TEST(AnimCodecTest, CodeWithoutSymbolFails) {
    // Length 2 has one code, 00; 11 is no code of the table.
    AnimCodeTable table;
    ASSERT_TRUE(ReadCodeTable(testkit::AtmCodeTablePart({2, {{0x0101}}}), table));
    const std::vector<uint8_t> coded{0x00, 0x00, 0x00, 0xC0};
    int64_t bytes = 0;
    (void)Unpacked(coded, table, 64, &bytes);
    EXPECT_EQ(bytes, -1);
    std::vector<uint8_t> work(8);
    EXPECT_EQ(UnpackSymbols(coded, AnimCodeTable{}, work), -1);
}

TEST(AnimCodecTest, UnpackingStopsAtTheWorkAreaAndReadsZerosPastTheEnd) {
    // A zero-length code needs no bits at all: only the work area ends the unpacking.
    AnimCodeTable table;
    ASSERT_TRUE(ReadCodeTable(testkit::AtmCodeTablePart({0, {{0x0A0A}}}), table));
    int64_t bytes = 0;
    EXPECT_EQ(Unpacked({}, table, 11, &bytes).size(), 5u);
    EXPECT_EQ(bytes, 10);
    // Two coded bytes: the rest of their word reads as zeros, then one word past the end.
    AnimCodeTable fixed;
    ASSERT_TRUE(ReadCodeTable(testkit::AtmCodeTablePart({16, {{0x1111, 0x2222}}}), fixed));
    const std::vector<uint8_t> coded{0x00, 0x00};
    // The word is 0: codes 0, 0, then a word past the end: one more 0.
    EXPECT_EQ(Unpacked(coded, fixed, 64), (std::vector<uint16_t>{0x1111, 0x1111, 0x1111}));
}

// The table without its look-up: each code walked one length at a time.
AnimCodeTable WalkOnly(const AnimCodeTable& table) {
    AnimCodeTable walked = table;
    walked.fast.clear();
    walked.fastBits = 0;
    return walked;
}

// The look-up's unpacking against the walk one length at a time ('walked', WalkOnly(table),
// made once for many cuts): the same result, and the same bytes over the whole work area, those
// past the symbols left as they were.
::testing::AssertionResult UnpacksLikeTheWalk(std::span<const uint8_t> coded,
                                              const AnimCodeTable& table,
                                              const AnimCodeTable& walked, size_t workSize) {
    std::vector<uint8_t> want(workSize);
    for (size_t i = 0; i < want.size(); ++i)
        want[i] = static_cast<uint8_t>(0xA5 ^ i);
    std::vector<uint8_t> got = want;
    const int64_t wantBytes = UnpackSymbols(coded, walked, want);
    const int64_t gotBytes = UnpackSymbols(coded, table, got);
    if (gotBytes != wantBytes)
        return ::testing::AssertionFailure() << gotBytes << " bytes, the walk " << wantBytes;
    const auto differ = std::mismatch(got.begin(), got.end(), want.begin());
    if (differ.first != got.end())
        return ::testing::AssertionFailure() << "byte " << (differ.first - got.begin())
                                             << " differs (" << wantBytes << " unpacked)";
    return ::testing::AssertionSuccess();
}

// Random canonical codes of every length from 0 to 32 bits, nearly complete (so that random
// bits mostly decode), sometimes short of a code or with more codes than a length holds, over
// random coded bytes and messages and work areas of any size: the table's look-up gives the
// same result and bytes as the walk one length at a time.
TEST(AnimCodecTest, LookUpUnpackingMatchesTheLengthWalk) {
    std::mt19937 rng(8585);
    for (int round = 0; round < 3000; ++round) {
        AtmCanonicalCode code;
        code.shortest = static_cast<int>(rng() % 10);
        const int longest =
            std::min(32, code.shortest + static_cast<int>(rng() % 4 == 0 ? rng() % 3 : rng() % 24));
        int64_t free = int64_t{1} << code.shortest;
        for (int length = code.shortest; length <= longest; ++length) {
            int64_t count = free;
            if (length < longest) count = std::max<int64_t>(0, free - 1 - rng() % 2);
            if (rng() % 20 == 0) count = std::max<int64_t>(0, count - 1);  // a code without symbol
            if (rng() % 40 == 0) count += 1 + rng() % 3;                   // more than fit
            std::vector<uint16_t> symbols;
            for (int64_t i = 0; i < count; ++i)
                symbols.push_back(static_cast<uint16_t>(rng()));
            code.lengths.push_back(symbols);
            free = std::max<int64_t>(0, 2 * (free - count));
        }
        AnimCodeTable table;
        ASSERT_TRUE(ReadCodeTable(testkit::AtmCodeTablePart(code), table));
        std::vector<uint8_t> coded;
        if (rng() % 2) {
            coded.resize(rng() % 4 == 0 ? rng() % 600 : rng() % 80);
            for (auto& b : coded)
                b = static_cast<uint8_t>(rng());
        } else {
            std::vector<uint16_t> message;
            for (const auto& symbols : code.lengths)
                for (uint16_t symbol : symbols)
                    if (rng() % 3 == 0) message.push_back(symbol);
            std::shuffle(message.begin(), message.end(), rng);
            coded = testkit::AtmEncode(code, message);
            coded.resize(coded.size() - std::min<size_t>(coded.size(), rng() % 4));
        }
        const size_t workSize = rng() % 4 == 0 ? rng() % 3000 : rng() % 400;
        ASSERT_TRUE(UnpacksLikeTheWalk(coded, table, WalkOnly(table), workSize))
            << "round " << round;
    }
}

// Codes whose short codes fit two or three to a look-up, exactly up to its width or one bit
// short, with codes longer than the look-up among them (most of the codes, for some): every cut
// of a message and of random bytes, into every work area up to past the symbols, stops where
// the walk stops. So the last look-up's symbols run past the coded bytes or past the work area
// at every place.
TEST(AnimCodecTest, LookUpEntriesOfSeveralSymbolsStopWhereTheWalkDoes) {
    struct Case {
        int shortest, longest;
        // Codes at the shortest length, the others below the longest and the one before it.
        int64_t first, kept, beforeLongest;
    };
    // 3+3+5 and 3+4+4 fill 11 bits; 4+7 and 5+6 fill them with two; 1-bit codes fit three to an
    // entry with bits left; a longest of 8 makes the look-up narrower; keeping one or two codes
    // a length leaves most bit strings to the longest codes; and half of them 1 bit, half 16 or
    // 17 (whose last few cover a look-up's zeros after its symbols only just).
    const Case cases[] = {{3, 11, 64, 64, 64}, {3, 16, 64, 64, 64}, {4, 12, 64, 64, 64},
                          {5, 20, 64, 64, 64}, {1, 14, 64, 64, 64}, {2, 32, 64, 64, 64},
                          {3, 8, 64, 64, 64},  {6, 24, 64, 64, 64}, {2, 14, 1, 1, 1},
                          {3, 13, 2, 2, 2},    {1, 16, 1, 0, 0},    {1, 18, 1, 0, 65535},
                          {11, 17, 1025, 0, 0}};
    std::mt19937 rng(1130);
    for (const Case& c : cases) {
        // At most all codes but one below the longest length, which takes every code left: no
        // bit string lacks a symbol.
        AtmCanonicalCode code;
        code.shortest = c.shortest;
        int64_t free = int64_t{1} << c.shortest;
        uint16_t symbol = 0;
        for (int length = c.shortest; length <= c.longest; ++length) {
            const int64_t kept = length == c.shortest      ? c.first
                                 : length == c.longest - 1 ? c.beforeLongest
                                                           : c.kept;
            const int64_t count = length == c.longest ? free : std::min(free - 1, kept);
            std::vector<uint16_t> symbols;
            for (int64_t i = 0; i < count; ++i)
                symbols.push_back(symbol++);
            code.lengths.push_back(symbols);
            free = 2 * (free - count);
        }
        AnimCodeTable table;
        ASSERT_TRUE(ReadCodeTable(testkit::AtmCodeTablePart(code), table));
        ASSERT_TRUE(table.neverFails);
        const AnimCodeTable walked = WalkOnly(table);
        // Mostly the shortest codes, some of every length.
        std::vector<uint16_t> message;
        for (int i = 0; i < 90; ++i) {
            const size_t length = rng() % 4 == 0 ? rng() % code.lengths.size()
                                                 : rng() % std::min<size_t>(2, code.lengths.size());
            if (code.lengths[length].empty()) continue;
            message.push_back(code.lengths[length][rng() % code.lengths[length].size()]);
        }
        std::vector<uint8_t> noise(120);
        for (auto& b : noise)
            b = static_cast<uint8_t>(rng());
        for (const std::vector<uint8_t>& whole : {testkit::AtmEncode(code, message), noise}) {
            for (size_t cut = 0; cut <= whole.size(); ++cut) {
                const std::span<const uint8_t> coded(whole.data(), cut);
                for (size_t workSize = 0; workSize <= 2 * message.size() + 40; ++workSize)
                    ASSERT_TRUE(UnpacksLikeTheWalk(coded, table, walked, workSize))
                        << "code " << c.shortest << "-" << c.longest << "/" << c.first << "/"
                        << c.kept << "/" << c.beforeLongest << ", " << cut << " bytes, work "
                        << workSize;
            }
        }
        // Where the coded bytes end, many times over, into a work area they cannot fill.
        for (int again = 0; again < 40; ++again) {
            for (auto& b : noise)
                b = static_cast<uint8_t>(rng());
            for (size_t cut = 0; cut <= noise.size(); ++cut)
                ASSERT_TRUE(UnpacksLikeTheWalk(std::span(noise.data(), cut), table, walked, 2000))
                    << "code " << c.shortest << "-" << c.longest << "/" << c.first << "/" << c.kept
                    << "/" << c.beforeLongest << ", " << cut << " random bytes";
        }
    }
}

// ---- the player over a kit world ----------------------------------------------------------

// Hands out one memory texture under key 'key', with rows 'pitch' bytes apart.
class MemoryTextureRasterizer final : public QuietRasterizer {
public:
    void Size(int32_t rowBytes, int32_t rows) {
        pitch = rowBytes;
        memory.assign(static_cast<size_t>(rowBytes) * rows, 0xEE);
    }
    int32_t GetTextureBitDepth() override { return bits; }
    uint8_t* LockRegisteredTexture(int32_t k, int32_t* rowBytes) override {
        ++locks;
        if (failLock || k != key) return nullptr;
        *rowBytes = pitch;
        return memory.data();
    }
    int32_t UnlockRegisteredTexture(int32_t) override {
        ++unlocks;
        return 0;
    }
    int32_t ChangeTexturePalette(int32_t k, std::span<const uint8_t> entries) override {
        palettes.emplace_back(entries.begin(), entries.end());
        paletteKeys.push_back(k);
        return 0;
    }
    uint8_t At8(int x, int y) const { return memory[static_cast<size_t>(y) * pitch + x]; }
    uint16_t At16(int x, int y) const {
        uint16_t v;
        std::memcpy(&v, &memory[static_cast<size_t>(y) * pitch + 2 * x], 2);
        return v;
    }

    int32_t bits = 8;
    int32_t key = 0;
    int32_t pitch = 0;
    bool failLock = false;
    int locks = 0, unlocks = 0;
    std::vector<uint8_t> memory;
    std::vector<std::vector<uint8_t>> palettes;
    std::vector<int32_t> paletteKeys;
};

class AnimTextureTest : public ::testing::Test {
protected:
    // The box room with one texture of 'side' showing animation 0 (the kit animation of
    // 'animSide', or 'atm' when given).
    void PutRoom(int side, int animSide, std::optional<testkit::AtmFile> atm = std::nullopt) {
        testkit::BoxRoomOptions options;
        options.textureSide = side;
        testkit::WorldFiles room = testkit::MakeBoxRoom(options);
        room.map->images[0].flags = kImageAnimated | kImageColourKeyed;
        room.map->images[0].animNumber = 0;
        if (!atm) {
            atm.emplace();
            atm->animations.push_back(testkit::KitAnimation(animSide, 100, 0));
        }
        room.atm = atm;
        enginetest::PutWorld(drive_, room, "", "ANIM");
    }
    std::unique_ptr<World> Load(uint32_t flags = 0, int32_t budget = 1 << 20) {
        return World::Load("ANIM", budget, flags, false);
    }

    testkit::TempDrive drive_;
    MemoryTextureRasterizer raster_;
};

TEST_F(AnimTextureTest, ReaderKeepsRecordsAndLinkAddsTheImageFlags) {
    PutRoom(16, 16);
    std::unique_ptr<World> world = Load();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->AnimTextureCount(), 1);
    EXPECT_EQ(world->GetAnimTexture(1), nullptr);
    EXPECT_EQ(world->GetAnimTexture(-1), nullptr);
    const AnimTexture& a = *world->GetAnimTexture(0);
    EXPECT_EQ(a.Flags(), kImageAnimated | kImageColourKeyed);
    EXPECT_FALSE(a.Draws16());
    EXPECT_EQ(a.PlayFlags(), kAnimLoop);
    EXPECT_EQ(a.GetFrame(), 0);
    EXPECT_EQ(a.FrameCount(), 3);
    EXPECT_EQ(a.GetFramePeriod(), 100);
    EXPECT_EQ(a.TextureNumber(), 0);
    EXPECT_EQ(a.Width(), 16);
    // 15/16-bit worlds draw their frames as 16-bit pixels.
    std::unique_ptr<World> high = Load(kTextureFormatRgb565);
    ASSERT_NE(high, nullptr);
    EXPECT_TRUE(high->GetAnimTexture(0)->Draws16());
}

TEST_F(AnimTextureTest, ClosingTheLibraryDrawsTheFirstFrameAndUploadsItsPalette) {
    PutRoom(16, 16);
    std::unique_ptr<World> world = Load();
    ASSERT_NE(world, nullptr);
    raster_.Size(20, 16);  // rows padded to 20 bytes
    world->CloseTextureLibrary(true, &raster_);
    const AnimTexture& a = *world->GetAnimTexture(0);
    EXPECT_EQ(a.GetFrame(), 1);
    EXPECT_EQ(raster_.locks, 1);
    EXPECT_EQ(raster_.unlocks, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(raster_.At8(x, y), x < 16 ? 1 : 0xEE) << x << "," << y;
    ASSERT_EQ(raster_.palettes.size(), 1u);
    EXPECT_EQ(raster_.paletteKeys[0], 0);
    ASSERT_EQ(raster_.palettes[0].size(), 1024u);
    // Entry 1 is (10, 20, 30) x 4 through the identity table; entry 5 was never set.
    EXPECT_EQ(raster_.palettes[0][4], 40);
    EXPECT_EQ(raster_.palettes[0][5], 80);
    EXPECT_EQ(raster_.palettes[0][6], 120);
    EXPECT_EQ(raster_.palettes[0][7], 0);
    EXPECT_EQ(raster_.palettes[0][20], 0);
    // Without the redraw nothing is locked.
    std::unique_ptr<World> quiet = Load();
    quiet->CloseTextureLibrary(false, &raster_);
    EXPECT_EQ(raster_.locks, 1);
}

TEST_F(AnimTextureTest, StepsDrawEachFrameAndWrapToTheFirst) {
    PutRoom(16, 16);
    std::unique_ptr<World> world = Load();
    raster_.Size(16, 16);
    world->CloseTextureLibrary(true, &raster_);
    AnimTexture& a = *world->GetAnimTexture(0);
    const BrightnessTable& table = world->GetGammaTable();
    EXPECT_EQ(a.Step(&raster_, table, 1), 1);
    EXPECT_EQ(raster_.At8(0, 0), 2);
    EXPECT_EQ(raster_.At8(3, 3), 2);
    EXPECT_EQ(raster_.At8(4, 0), 4);
    EXPECT_EQ(raster_.At8(5, 0), 3);
    EXPECT_EQ(raster_.At8(8, 0), 1);
    EXPECT_FALSE(a.IsDone());
    EXPECT_EQ(a.Step(&raster_, table, 1), 2);
    EXPECT_EQ(raster_.At8(0, 0), 4);
    EXPECT_EQ(raster_.At8(1, 0), 2);
    EXPECT_TRUE(a.IsDone());
    // The next step starts the stream again from its first frame.
    EXPECT_EQ(a.Step(&raster_, table, 1), 0);
    EXPECT_EQ(a.GetFrame(), 1);
    EXPECT_EQ(raster_.At8(0, 0), 1);
    EXPECT_EQ(raster_.At8(4, 0), 1);
    EXPECT_EQ(raster_.palettes.size(), 2u);
    // Several frames in one step, and n = 0 does nothing.
    EXPECT_EQ(a.Step(&raster_, table, 4), 1);
    EXPECT_EQ(a.GetFrame(), 2);
    const int locks = raster_.locks;
    EXPECT_EQ(a.Step(&raster_, table, 0), 0);
    EXPECT_EQ(raster_.locks, locks);
}

TEST_F(AnimTextureTest, SixteenBitWorldsDrawPackedColoursAndUploadNoPalette) {
    PutRoom(16, 16);
    for (const uint32_t format : {kTextureFormatRgb565, kTextureFormatRgb555}) {
        std::unique_ptr<World> world = Load(format);
        ASSERT_NE(world, nullptr);
        raster_.Size(32, 16);
        raster_.palettes.clear();
        world->CloseTextureLibrary(true, &raster_);
        const uint16_t expected =
            format == kTextureFormatRgb565 ? PackRgb565(40, 80, 120) : PackRgb555(40, 80, 120);
        EXPECT_EQ(raster_.At16(0, 0), expected);
        EXPECT_EQ(raster_.At16(15, 15), expected);
        EXPECT_TRUE(raster_.palettes.empty());
        EXPECT_EQ(world->GetAnimTexture(0)->Palette16()[1], expected);
    }
}

TEST_F(AnimTextureTest, BrightnessTableMapsTheFramePalette) {
    PutRoom(16, 16);
    std::unique_ptr<World> world = Load();
    world->SetGamma(0);
    raster_.Size(16, 16);
    world->CloseTextureLibrary(true, &raster_);
    const BrightnessTable& dark = GetBrightnessTable(0);
    ASSERT_EQ(raster_.palettes.size(), 1u);
    EXPECT_EQ(raster_.palettes[0][4], dark[40]);
    EXPECT_EQ(raster_.palettes[0][6], dark[120]);
    EXPECT_NE(dark[120], 120);
}

TEST_F(AnimTextureTest, FailedLockNarrowPitchAndSmallerTextureDoNotAdvance) {
    PutRoom(16, 16);
    std::unique_ptr<World> world = Load();
    raster_.Size(16, 16);
    world->CloseTextureLibrary(true, &raster_);
    AnimTexture& a = *world->GetAnimTexture(0);
    const BrightnessTable& table = world->GetGammaTable();
    raster_.failLock = true;
    EXPECT_EQ(a.Step(&raster_, table, 1), 0);
    EXPECT_EQ(a.GetFrame(), 1);
    EXPECT_EQ(a.Step(nullptr, table, 1), 0);
    raster_.failLock = false;
    // Rows shorter than the frame: the lock is given back and nothing drawn.
    raster_.Size(8, 16);
    const int unlocks = raster_.unlocks;
    EXPECT_EQ(a.Step(&raster_, table, 1), 0);
    EXPECT_EQ(a.GetFrame(), 1);
    EXPECT_EQ(raster_.unlocks, unlocks + 1);
    EXPECT_EQ(raster_.At8(0, 0), 0xEE);
}

TEST_F(AnimTextureTest, TextureLoadedSmallerThanTheFramesIsNotLocked) {
    // A 32-pixel animation on a 32-pixel texture that the budget shrinks to 16.
    PutRoom(32, 32);
    std::unique_ptr<World> world = Load(0, 1);
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(world->Library().ReducedTextures() ||
                world->Library().Textures()[0].chosenLevel > 0);
    raster_.Size(32, 32);
    world->CloseTextureLibrary(true, &raster_);
    EXPECT_EQ(raster_.locks, 0);
    EXPECT_EQ(world->GetAnimTexture(0)->GetFrame(), 0);
}

TEST_F(AnimTextureTest, OneFrameAnimationIsNeverStepped) {
    testkit::AtmFile atm;
    testkit::AtmAnimation a = testkit::KitAnimation(16, 100, 0);
    a.stream.frames.resize(1);
    atm.animations.push_back(a);
    PutRoom(16, 16, atm);
    std::unique_ptr<World> world = Load();
    raster_.Size(16, 16);
    world->CloseTextureLibrary(true, &raster_);
    EXPECT_EQ(raster_.locks, 0);
    EXPECT_EQ(world->GetAnimTexture(0)->Step(&raster_, world->GetGammaTable(), 1), 0);
    EXPECT_EQ(raster_.At8(0, 0), 0xEE);
}

TEST_F(AnimTextureTest, DamagedFilesLeaveTheWorldWithoutAnimations) {
    testkit::AtmFile atm;
    atm.animations.push_back(testkit::KitAnimation(16, 100, 0));
    const std::vector<uint8_t> good = testkit::WriteAtm(atm);
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 12));        // short header
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 64 + 400));  // cut record
    std::vector<uint8_t> count = good;
    count[4] = 0xFF;  // 255 records
    bad.push_back(count);
    std::vector<uint8_t> stream = good;
    stream[64 + 56 + 3] = 0x40;  // the stream far past the end
    bad.push_back(stream);
    std::vector<uint8_t> huge = good;
    const size_t at = good[64 + 56] | (good[64 + 57] << 8);
    huge[at + 5] = 0x40;  // width 16384
    bad.push_back(huge);
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_EQ(AnimTextureSet::Parse(bad[i], 0), nullptr) << i;
        PutRoom(16, 16);
        enginetest::PutFile(drive_, "ANIM.ATM", bad[i]);
        std::unique_ptr<World> world = Load();
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->AnimTextureCount(), 0);
    }
}

TEST_F(AnimTextureTest, DamagedFramesStopTheAnimationCleanly) {
    testkit::AtmFile atm;
    atm.animations.push_back(testkit::KitAnimation(16, 100, 0));
    const std::vector<uint8_t> good = testkit::WriteAtm(atm);
    const size_t stream = good[64 + 56] | (good[64 + 57] << 8);
    const size_t frame0 = stream + 64;
    const struct {
        const char* what;
        size_t at;
        uint8_t value;
        bool cut;
    } cases[] = {
        {"code table size past the file", frame0 + 7, 0x7F, false},
        {"negative code table size", frame0 + 7, 0x80, false},
        {"longest code length 40", frame0 + 9, 40, false},
        {"file cut inside the first frame", frame0 + 20, 0, true},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.cut)
            bytes.resize(c.at);
        else
            bytes[c.at] = c.value;
        PutRoom(16, 16);
        enginetest::PutFile(drive_, "ANIM.ATM", bytes);
        std::unique_ptr<World> world = Load();
        ASSERT_NE(world, nullptr) << c.what;
        ASSERT_EQ(world->AnimTextureCount(), 1) << c.what;
        raster_.Size(16, 16);
        raster_.unlocks = 0;
        world->CloseTextureLibrary(true, &raster_);
        AnimTexture& a = *world->GetAnimTexture(0);
        EXPECT_EQ(a.GetFrame(), 0) << c.what;
        EXPECT_EQ(raster_.unlocks, 1) << c.what;
        // A damaged animation stays where it is.
        EXPECT_EQ(a.Step(&raster_, world->GetGammaTable(), 3), -1) << c.what;
        EXPECT_EQ(a.GetFrame(), 0) << c.what;
    }
}

// ---- timing and controls ------------------------------------------------------------------

TEST_F(AnimTextureTest, CountdownRunsByWholePeriods) {
    PutRoom(16, 16);
    std::unique_ptr<World> world = Load();
    AnimTexture& a = *world->GetAnimTexture(0);
    // The countdown starts at 0: the first pass steps at once.
    EXPECT_TRUE(a.CountDown(0));
    EXPECT_EQ(a.Countdown(), 100);
    EXPECT_FALSE(a.CountDown(99));
    EXPECT_TRUE(a.CountDown(1));
    EXPECT_EQ(a.Countdown(), 100);
    // 350 ms: three periods run out, counted at once.
    EXPECT_TRUE(a.CountDown(350));
    EXPECT_EQ(a.Countdown(), 50);
}

TEST_F(AnimTextureTest, PeriodOfZeroOrLessStepsEveryPass) {
    for (const int32_t period : {0, -40}) {
        testkit::AtmFile atm;
        atm.animations.push_back(testkit::KitAnimation(16, period, 0));
        PutRoom(16, 16, atm);
        std::unique_ptr<World> world = Load();
        AnimTexture& a = *world->GetAnimTexture(0);
        EXPECT_EQ(a.GetFramePeriod(), period);
        EXPECT_TRUE(a.CountDown(500));
        EXPECT_EQ(a.Countdown(), 1);
        EXPECT_TRUE(a.CountDown(1));
        EXPECT_EQ(a.Countdown(), 1);
    }
}

TEST_F(AnimTextureTest, LoopsPlaysOncePausesAndSeeks) {
    PutRoom(16, 16);
    std::unique_ptr<World> world = Load();
    raster_.Size(16, 16);
    world->CloseTextureLibrary(true, &raster_);
    AnimTexture& a = *world->GetAnimTexture(0);
    const BrightnessTable& table = world->GetGammaTable();
    // Looping, one frame per 100 ms of virtual time.
    a.Advance(&raster_, table, 0);
    EXPECT_EQ(a.GetFrame(), 2);
    a.Advance(&raster_, table, 50);
    EXPECT_EQ(a.GetFrame(), 2);
    a.Advance(&raster_, table, 50);
    EXPECT_EQ(a.GetFrame(), 3);
    a.Advance(&raster_, table, 100);
    EXPECT_EQ(a.GetFrame(), 1);
    // Paused: time passes without frames.
    a.Pause();
    a.Advance(&raster_, table, 1000);
    EXPECT_EQ(a.GetFrame(), 1);
    a.Resume();
    EXPECT_EQ(a.Countdown(), 100);
    a.Advance(&raster_, table, 100);
    EXPECT_EQ(a.GetFrame(), 2);
    // Play once: mode 2 keeps the pause, the replay plays from the first frame to the last.
    a.Pause();
    a.SetMode(2);
    EXPECT_EQ(a.PlayFlags(), kAnimPaused | kAnimPlayOnce);
    a.Replay(&raster_, table);
    EXPECT_EQ(a.GetFrame(), 1);
    EXPECT_EQ(a.PlayFlags(), kAnimPlayOnce);
    a.Advance(&raster_, table, 100);
    a.Advance(&raster_, table, 100);
    EXPECT_EQ(a.GetFrame(), 3);
    EXPECT_TRUE(a.IsDone());
    EXPECT_EQ(a.PlayFlags(), kAnimPaused);
    a.Advance(&raster_, table, 1000);
    EXPECT_EQ(a.GetFrame(), 3);
    // Looping again.
    a.SetMode(1);
    EXPECT_EQ(a.PlayFlags(), kAnimPaused | kAnimLoop);
    a.Replay(&raster_, table);
    EXPECT_EQ(a.PlayFlags(), kAnimLoop);
    a.Restart(&raster_, table);
    EXPECT_EQ(a.GetFrame(), 1);
    // Seeking pauses; forward steps on, back starts from the first frame.
    a.Seek(&raster_, table, 3);
    EXPECT_TRUE(a.IsPaused());
    EXPECT_EQ(a.GetFrame(), 3);
    EXPECT_EQ(raster_.At8(0, 0), 4);
    a.Seek(&raster_, table, 2);
    EXPECT_EQ(a.GetFrame(), 2);
    EXPECT_EQ(raster_.At8(0, 0), 2);
    a.Seek(&raster_, table, 99);
    EXPECT_EQ(a.GetFrame(), 3);
}

TEST_F(AnimTextureTest, WorldViewStepsAnimationsOnItsPass) {
    PutRoom(16, 16);
    WorldView view;
    raster_.Size(16, 16);
    view.AttachRasterizer(&raster_, 0);
    ASSERT_EQ(view.LoadWorld("ANIM", 0, 3), 0);
    AnimTexture& a = *view.GetWorld()->GetAnimTexture(0);
    EXPECT_EQ(a.GetFrame(), 1);
    view.StepAnimTextures(0);
    EXPECT_EQ(a.GetFrame(), 2);
    view.StepAnimTextures(60);
    EXPECT_EQ(a.GetFrame(), 2);
    view.StepAnimTextures(40);
    EXPECT_EQ(a.GetFrame(), 3);
    a.Pause();
    view.StepAnimTextures(500);
    EXPECT_EQ(a.GetFrame(), 3);
    (void)view.UnloadWorld();
}

}  // namespace
