/*
 * Checks a FLIC animation decoder against pictures whose palette indices the test already knows.
 * Testkit writers build animations from palette, BYTE_RUN, delta, copy and black chunks, and the
 * decoder draws them onto canvases of 8 to 32 bits. Each pixel is then compared with its index as
 * converted by the fixture's Expected, or with a pixel saved beforehand. NextFrame returns 1 for a
 * decoded frame and 0 when none could be decoded; other tests read the same bytes from a plain
 * file or a library member, seek, scale or clip. Tests with a background check how colour 0,
 * colour 1 and the edge bytes of literal runs turn into background, halved background or blended
 * pixels, and the last group feeds damaged headers, frames and chunks that decoding must stop
 * inside.
 */
#include "media/flic_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file_manager.h"
#include "flic_fixture.h"
#include "graphics/blend_tables.h"
#include "media/flic_lines.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"

namespace {

using namespace flictest;
using testkit::ByteRunPacket;
using testkit::DeltaLine;
using testkit::DeltaPacket;
using testkit::FlicChunk;
using testkit::FlicFrame;

// Every depth the decoder draws at; at 8 bits the target receives the indices themselves, at the
// others converted colours.
constexpr int kDepths[] = {8, 15, 16, 24, 32};
constexpr int W = 10, H = 6;

// Five frames: a BYTE_RUN picture, a word delta, a byte delta, FLI_COPY, BLACK.
struct Film {
    std::vector<std::vector<uint8_t>> pictures;  // the indices after each frame
    std::vector<uint8_t> bytes;
};

// Each picture is built from the one before so the delta frames have something to encode: p2
// changes six pixels of row 1, the last pixel of row 3 and a run of six on row 5, p3 adds a
// three-pixel literal on row 4, and p4 is a fresh image for the copy frame.
Film MakeFilm() {
    Film film;
    auto p1 = Image(W, H, 1);
    auto p2 = p1;
    for (int x = 2; x < 8; ++x)
        p2[1 * W + x] = static_cast<uint8_t>(100 + x);
    p2[3 * W + 9] = 77;  // the last pixel of an even-width line
    for (int x = 0; x < 6; ++x)
        p2[5 * W + x] = 55;  // a repeat
    auto p3 = p2;
    for (int x = 3; x < 6; ++x)
        p3[4 * W + x] = static_cast<uint8_t>(200 + x);  // an odd literal
    auto p4 = Image(W, H, 9);
    film.pictures = {p1, p2, p3, p4, p4};
    // Only the first frame carries a palette chunk; every later frame draws with those colours.
    std::vector<FlicFrame> frames = {
        {{testkit::FullPaletteChunk(TestPalette()), testkit::ByteRunImage(p1, W, H)}},
        {{testkit::DeltaImage(p1, p2, W, H)}},
        {{testkit::DeltaImage(p2, p3, W, H, true)}},
        {{testkit::CopyChunk(p4)}},
        {{testkit::BlackChunk()}},
    };
    // The ring frame written after the five is the first delta again; Seek counts it as a sixth
    // frame, as SeekBelowTheIndexRewindsAndDecodesForward shows, while FrameCount does not.
    film.bytes = testkit::WriteFlic(W, H, frames,
                                    {.type = 0xAF12,
                                     .speed = 70,
                                     .ringFrame = frames[1],
                                     .frameCountOverride = {},
                                     .frame1Override = {}});
    return film;
}

// Compares the W x H area at x0,y0 with the index picture converted to the canvas's depth; the
// ASSERT returns from the helper at the first mismatch and reports depth, frame and pixel.
void ExpectPicture(const Canvas& c, int32_t x0, int32_t y0, const std::vector<uint8_t>& picture,
                   int frame) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(At(c, x0 + x, y0 + y), Expected(c.bitsPerPixel, picture[y * W + x]))
                << "depth " << c.bitsPerPixel << " frame " << frame << " at " << x << "," << y;
}

TEST(FlicDecoder, DecodesEveryFrameAtEveryDepth) {
    const Film film = MakeFilm();
    // The film goes at 3,2 on a 20 x 12 canvas, so it covers columns 3 to 12 and rows 2 to 7.
    for (int bits : kDepths) {
        auto target = MakeCanvas(bits, 20, 12);
        FlicDecoder decoder(target.get(), film.bytes, 3, 2, 256);
        ASSERT_TRUE(decoder.IsValid());
        // FrameIndex counts the frames decoded so far, starting at 0 before the first NextFrame.
        EXPECT_EQ(decoder.FrameCount(), 5);
        EXPECT_EQ(decoder.FrameIndex(), 0);
        for (int f = 0; f < 5; ++f) {
            ASSERT_EQ(decoder.NextFrame(), 1);
            EXPECT_EQ(decoder.FrameIndex(), f + 1);
            ExpectPicture(*target, 3, 2, film.pictures[f], f + 1);
        }
        // Nothing outside the animation's rectangle was written.
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(At(*target, x, 0), 0u);
        for (int y = 0; y < 12; ++y)
            EXPECT_EQ(At(*target, 13, y), 0u);
    }
}

// The decoder's first virtual step takes an argument it ignores and decodes the next frame.
TEST(FlicDecoder, DecodeNextIgnoresItsArgumentAndDecodesTheNextFrame) {
    const Film film = MakeFilm();
    auto target = MakeCanvas(16, 20, 12);
    FlicDecoder decoder(target.get(), film.bytes, 3, 2, 256);
    ASSERT_TRUE(decoder.IsValid());
    for (int f = 0; f < 5; ++f) {
        // The argument runs through -3, 4, 11, 18 and 25 and changes nothing about which frame
        // comes next.
        ASSERT_EQ(decoder.DecodeNext(f * 7 - 3), 1);
        EXPECT_EQ(decoder.FrameIndex(), f + 1);
        ExpectPicture(*target, 3, 2, film.pictures[f], f + 1);
    }
}

TEST(FlicDecoder, PlainFileLibraryStreamAndMemoryDrawAlike) {
    const Film film = MakeFilm();
    // One drive holds the film twice: as a plain file, and as the second member of a library file
    // after a small first member.
    testkit::TempDrive drive('C');
    FileManager files(16);
    testkit::ScopedInstall<FileManager> install(pgFileManager, &files);
    drive.Put("ANIM.FLC", std::string(film.bytes.begin(), film.bytes.end()));
    ASSERT_TRUE(testkit::WriteLibraryFile(
        drive.Host("ANIMS.LS"), {{"FIRST.BIN", "0123456789"},
                                 {"ANIM.FLC", std::string(film.bytes.begin(), film.bytes.end())}}));
    {
        auto a = MakeCanvas(16, W + 1, H + 1), b = MakeCanvas(16, W + 1, H + 1);
        FlicDecoder plain("ANIM.FLC", a.get(), 0, 0, 256);
        FileEntry* library = files.Open("ANIMS.LS", 0);
        ASSERT_NE(library, nullptr);
        // The member is found by a lowercase name although it was stored in uppercase.
        const int32_t at = files.SeekMember(library, "anim.flc");
        ASSERT_GE(at, 0);
        // The shared file is left 55 bytes into the member when the streamed decoder is made, and
        // the member's length is passed to it explicitly.
        ASSERT_EQ(files.Seek(library, at + 55, 0), at + 55);
        FlicDecoder streamed(library, b.get(), 0, 0, 256, static_cast<int64_t>(film.bytes.size()));
        ASSERT_TRUE(plain.IsValid());
        ASSERT_TRUE(streamed.IsValid());
        for (int f = 0; f < 5; ++f) {
            ASSERT_EQ(plain.NextFrame(), 1);
            // Another reader moving the shared file position between frames changes nothing.
            files.Seek(library, 0, 0);
            ASSERT_EQ(streamed.NextFrame(), 1);
            ExpectPicture(*a, 0, 0, film.pictures[f], f + 1);
            ExpectPicture(*b, 0, 0, film.pictures[f], f + 1);
        }
        files.Close(library);
    }
    EXPECT_EQ(files.OpenCount(), 0);  // the plain file was closed by its decoder
}

TEST(FlicDecoder, MissingFileOrManagerLeavesItInvalid) {
    testkit::TempDrive drive('C');
    FileManager files(16);
    auto target = MakeCanvas(16, 8, 8);
    {
        testkit::ScopedInstall<FileManager> install(pgFileManager, &files);
        // A missing file leaves the decoder invalid, and both NextFrame and Seek then return 0.
        FlicDecoder missing("NONE.FLC", target.get(), 0, 0, 256);
        EXPECT_FALSE(missing.IsValid());
        EXPECT_EQ(missing.NextFrame(), 0);
        EXPECT_EQ(missing.Seek(0), 0);
    }
    // With no file manager installed the name cannot be opened at all.
    FlicDecoder noManager("NONE.FLC", target.get(), 0, 0, 256);
    EXPECT_FALSE(noManager.IsValid());
}

TEST(FlicDecoder, SeekBelowTheIndexRewindsAndDecodesForward) {
    const Film film = MakeFilm();
    auto target = MakeCanvas(32, W + 1, H + 1);
    FlicDecoder decoder(target.get(), film.bytes, 0, 0, 256);
    // Seeking forward from index 0 decodes frames 1 to 4 in order, leaving the copy frame's
    // picture.
    ASSERT_EQ(decoder.Seek(4), 1);
    ExpectPicture(*target, 0, 0, film.pictures[3], 4);
    ASSERT_EQ(decoder.Seek(2), 1);  // frame 1's full picture, then frame 2's delta
    EXPECT_EQ(decoder.FrameIndex(), 2);
    ExpectPicture(*target, 0, 0, film.pictures[1], 2);
    EXPECT_EQ(decoder.Seek(9), 0);  // five frames and the ring frame, then the end
    // Seek(0) succeeds and puts FrameIndex back at 0.
    EXPECT_EQ(decoder.Seek(0), 1);
    EXPECT_EQ(decoder.FrameIndex(), 0);
}

TEST(FlicDecoder, FirstFramePaletteComesFromTheConstructionPass) {
    auto target = MakeCanvas(16, 8, 8);
    // A 4 x 2 picture of indices 2 to 9, so index 9 lands at 3,1.
    const auto bytes = OneFrame(4, 2, testkit::ByteRunImage({2, 3, 4, 5, 6, 7, 8, 9}, 4, 2));
    FlicDecoder decoder(target.get(), bytes, 0, 0, 256);
    ASSERT_TRUE(decoder.IsValid());
    EXPECT_EQ(decoder.FrameIndex(), 0);
    // Before any NextFrame the palette already holds entry 9, because the construction pass read
    // the first frame's palette chunk.
    EXPECT_EQ(decoder.Palette()[3 * 9 + 0], Red(9));
    EXPECT_EQ(decoder.Palette()[3 * 9 + 2], Blue(9));
    ASSERT_EQ(decoder.NextFrame(), 1);
    EXPECT_EQ(At(*target, 3, 1), Expected(16, 9));
}

// Frame 2 replaces colour 5; with keep-palette set the replacement is ignored.
TEST(FlicDecoder, LaterPaletteChunksAndKeepPalette) {
    const auto image = std::vector<uint8_t>(4, 5);
    std::vector<FlicFrame> frames = {
        {{testkit::FullPaletteChunk(TestPalette()), testkit::ByteRunImage(image, 2, 2)}},
        {{testkit::PaletteChunk({{5, {10, 20, 30}}}), testkit::CopyChunk(image)}},
    };
    const auto bytes = testkit::WriteFlic(2, 2, frames);
    // Each pass decodes both frames with Seek(2) and reads pixel 1,1, whose index is 5.
    for (bool keep : {false, true}) {
        auto target = MakeCanvas(32, 4, 4);
        FlicDecoder decoder(target.get(), bytes, 0, 0, 256);
        decoder.SetKeepPalette(keep);
        ASSERT_EQ(decoder.Seek(2), 1);
        // Without keep-palette, colour 5 becomes (10, 20, 30); with it, the first frame's colour 5
        // stays.
        EXPECT_EQ(At(*target, 1, 1), keep ? Expected(32, 5) : Encode(32, 10, 20, 30)) << keep;
    }
}

struct ConversionCase {
    int bits;
    bool sixBit;
    uint32_t expected;
};

TEST(FlicDecoder, PaletteConversionPerDepth) {
    // Components (200, 100, 40) in 8 bits, or (50, 25, 10) in 6 bits.
    const ConversionCase cases[] = {
        {15, false, (200u >> 3) << 10 | (100u >> 3) << 5 | (40u >> 3)},
        {15, true, (50u >> 1) << 10 | (25u >> 1) << 5 | (10u >> 1)},
        {16, false, (200u >> 3) << 11 | (100u >> 2) << 5 | (40u >> 3)},
        {16, true, (50u >> 1) << 11 | 25u << 5 | (10u >> 1)},
        {24, false, 0xC86428},
        {24, true, 0xC86428},
        {32, false, 0xC86428},
        {32, true, 0xC86428},
    };
    // At 15 bits each 8-bit component keeps its top five bits, or a 6-bit one drops its low bit;
    // at 16 bits green keeps six bits, so a 6-bit green of 25 goes in unchanged. At 24 and 32 bits
    // a 6-bit entry is widened first (50 x 4 = 200), so both inputs give 0xC86428.
    for (const ConversionCase& c : cases) {
        std::vector<uint8_t> triple =
            c.sixBit ? std::vector<uint8_t>{50, 25, 10} : std::vector<uint8_t>{200, 100, 40};
        // A one-pixel film whose palette sets only entry 7 and whose copy chunk draws index 7.
        const auto bytes = testkit::WriteFlic(
            1, 1, {{{testkit::PaletteChunk({{7, triple}}, c.sixBit), testkit::CopyChunk({7})}}});
        auto target = MakeCanvas(c.bits, 2, 2);
        FlicDecoder decoder(target.get(), bytes, 0, 0, 256);
        ASSERT_EQ(decoder.NextFrame(), 1);
        EXPECT_EQ(At(*target, 0, 0), c.expected) << c.bits << " " << c.sixBit;
        // Palette()[21] is entry 7's first component, since 3 x 7 = 21.
        EXPECT_EQ(decoder.Palette()[21], 200);  // widened to 8 bits either way
    }
    // The colour in the upper three bytes, and red and blue exchanged.
    const auto bytes = testkit::WriteFlic(
        1, 1, {{{testkit::PaletteChunk({{7, {200, 100, 40}}}), testkit::CopyChunk({7})}}});
    auto high = MakeCanvas(32, 2, 2);
    // highColorFlag moves the 24-bit colour into the upper three bytes, giving 0xC8642800.
    high->highColorFlag = 1;
    FlicDecoder a(high.get(), bytes, 0, 0, 256);
    ASSERT_EQ(a.NextFrame(), 1);
    EXPECT_EQ(At(*high, 0, 0), 0xC8642800u);
    auto swapped = MakeCanvas(24, 2, 2);
    // swapFlag exchanges red and blue, so the colour is 0x2864C8 and the stored palette follows
    // the same order.
    swapped->swapFlag = 1;
    FlicDecoder b(swapped.get(), bytes, 0, 0, 256);
    ASSERT_EQ(b.NextFrame(), 1);
    EXPECT_EQ(At(*swapped, 0, 0), 0x2864C8u);
    EXPECT_EQ(b.Palette()[21], 40);  // the kept palette in the canvas's order
}

TEST(FlicDecoder, HalveRoutinesPerDepth) {
    struct Case {
        int bits;
        int high;
        uint32_t in;
        uint32_t out;
    } cases[] = {
        {15, 0, 0x7FFF, 0x3DEF},       {16, 0, 0xFFFF, 0x7BEF},         {24, 0, 0xFFFFFF, 0x7F7F7F},
        {32, 0, 0xFFFFFFFF, 0x7F7F7F}, {32, 1, 0xFFFFFFFF, 0x7F7F7F00},
    };
    // Each case halves every colour field. 15-bit 0x7FFF has three fields of 31 that become 15,
    // giving 0x3DEF; 16-bit 0xFFFF becomes 15, 31 and 15, giving 0x7BEF. At 32 bits the top byte
    // is dropped, or the low byte when highColorFlag is set.
    for (const Case& c : cases) {
        auto canvas = MakeCanvas(c.bits, 1, 1);
        canvas->highColorFlag = c.high;
        uint32_t v = c.in;
        ASSERT_TRUE(flic::HalvePixel(*canvas, v));
        EXPECT_EQ(v, c.out) << c.bits;
    }
    auto eight = MakeCanvas(8, 1, 1);
    uint32_t v = 9;
    // An 8-bit canvas has no colour fields to halve, so HalvePixel reports false.
    EXPECT_FALSE(flic::HalvePixel(*eight, v));
}

TEST(FlicDecoder, ByteRunRepeatOfColourZeroNeverChangesTheTarget) {
    for (bool withBackground : {false, true}) {
        auto target = MakeCanvas(16, 8, 4);
        auto background = MakeCanvas(16, 9, 5);
        FillDistinct(*target, 5);
        FillDistinct(*background, 900);
        // A copy of the whole 16-bit target, compared pixel by pixel after the frame.
        const auto before = *static_cast<Canvas16*>(target.get());
        // Both lines are a single repeat of six pixels of colour 0.
        const auto bytes =
            OneFrame(6, 2, testkit::ByteRunChunk({{{false, {}, 6, 0}}, {{false, {}, 6, 0}}}));
        FlicDecoder decoder(target.get(), bytes, 1, 1, 256);
        if (withBackground) decoder.SetBackground(background.get());
        ASSERT_EQ(decoder.NextFrame(), 1);
        // A repeat of colour 0 changes nothing, with a background or without one.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(At(*target, x, y), At(before, x, y));
    }
}

// The edge cases of literal runs over a background, BYTE_RUN and both delta forms.
TEST(FlicDecoder, LiteralEdgesOverABackground) {
    for (int bits : {15, 16, 24, 32}) {
        for (int form = 0; form < 3; ++form) {  // BYTE_RUN, DELTA_FLC, type 19
            auto target = MakeCanvas(bits, 12, 4);
            auto background = MakeCanvas(bits, 11, 3);
            FillDistinct(*target, 3);
            FillDistinct(*background, 400);
            // Line a starts with two zeros and ends on a nonzero byte, while line b starts with a
            // nonzero byte. In BYTE_RUN each is followed by four 9s to fill the width of 10.
            std::vector<uint8_t> a = {0, 0, 5, 6, 1, 1}, b = {1, 5, 0, 0, 1, 7};
            FlicChunk chunk;
            if (form == 0) {
                chunk = testkit::ByteRunChunk(
                    {{{true, a}, {true, {9, 9, 9, 9}}}, {{true, b}, {true, {9, 9, 9, 9}}}});
            } else {
                // The delta forms carry the same six bytes as one literal packet at column 0 of
                // each line; the flag selects the type 19 form.
                chunk = testkit::DeltaChunk(
                    {{0, {}, {DeltaPacket{0, false, a}}}, {0, {}, {DeltaPacket{0, false, b}}}},
                    form == 2);
            }
            const auto bytes = OneFrame(10, 2, chunk);
            // A copy of the target taken before decoding, because decoding overwrites the target
            // itself.
            const auto before = MakeCanvas(bits, 12, 4);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 12; ++x)
                    Put(*before, x, y, At(*target, x, y));
            // Drawn at 1,1, so animation pixel x,y lands at target x + 1, y + 1.
            FlicDecoder decoder(target.get(), bytes, 1, 1, 256);
            decoder.SetBackground(background.get());
            ASSERT_EQ(decoder.NextFrame(), 1);
            // For a leading colour-0 pixel the delta forms write the background pixel at the same
            // animation coordinate, while BYTE_RUN leaves the target's pixel as it was.
            const bool copies = form != 0;
            auto under = [&](int x, int y) { return At(*background, x, y); };
            auto kept = [&](int x, int y) { return At(*before, x + 1, y + 1); };
            auto zero = [&](int x, int y) { return copies ? under(x, y) : kept(x, y); };
            SCOPED_TRACE(testing::Message() << "bits " << bits << " form " << form);
            // 0, 0, 5, 6, 1, 1: leading zeros special, the last byte is not 0 so 1, 1 are colours.
            EXPECT_EQ(At(*target, 1, 1), zero(0, 0));
            EXPECT_EQ(At(*target, 2, 1), zero(1, 0));
            EXPECT_EQ(At(*target, 3, 1), Expected(bits, 5));
            EXPECT_EQ(At(*target, 4, 1), Expected(bits, 6));
            EXPECT_EQ(At(*target, 5, 1), Expected(bits, 1));
            EXPECT_EQ(At(*target, 6, 1), Expected(bits, 1));
            // 1, 5, 0, 0, 1, 7: the first byte is not 0; the last is not 0 either: all colours.
            EXPECT_EQ(At(*target, 1, 2), Expected(bits, 1));
            EXPECT_EQ(At(*target, 3, 2), Expected(bits, 0));
            EXPECT_EQ(At(*target, 6, 2), Expected(bits, 7));
        }
    }
}

TEST(FlicDecoder, TrailingEdgeAndShadows) {
    for (int form = 0; form < 2; ++form) {  // BYTE_RUN, type 19
        auto target = MakeCanvas(16, 11, 3);
        auto background = MakeCanvas(16, 11, 3);
        FillDistinct(*target, 3);
        FillDistinct(*background, 400);
        // Pixels BYTE_RUN must leave alone: column 2 takes the first run's trailing 0, and column
        // 8 the second run's trailing 0.
        const uint32_t keptPixel = At(*target, 2, 0);
        const uint32_t keptLast = At(*target, 8, 0);
        FlicChunk chunk = form == 0
                              ? testkit::ByteRunChunk(
                                    {{{true, {1, 5, 0}}, {true, {0, 1, 1, 6, 1, 0}}, {true, {9}}}})
                              : testkit::DeltaChunk({{0,
                                                      {},
                                                      {DeltaPacket{0, false, {1, 5, 0, 0}},
                                                       DeltaPacket{0, false, {1, 1, 6, 1, 0, 0}}}}},
                                                    true);
        const auto bytes = OneFrame(10, 1, chunk);
        FlicDecoder decoder(target.get(), bytes, 0, 0, 256);
        decoder.SetBackground(background.get());
        ASSERT_EQ(decoder.NextFrame(), 1);
        SCOPED_TRACE(form);
        // A shadow is the background pixel with each colour field halved.
        auto shadow = [&](int x) { return Halved(16, At(*background, x, 0)); };
        // 1, 5, 0: the first byte is not 0, so 1 and 5 are colours; the trailing 0 is special.
        EXPECT_EQ(At(*target, 0, 0), Expected(16, 1));
        EXPECT_EQ(At(*target, 1, 0), Expected(16, 5));
        EXPECT_EQ(At(*target, 2, 0), form == 0 ? keptPixel : At(*background, 2, 0));
        if (form == 0) {
            // 0, 1, 1, 6, 1, 0 at column 3: 0 skipped, 1, 1 shadows, 6 a colour, 1 shadow, 0
            // skipped.
            EXPECT_EQ(At(*target, 4, 0), shadow(4));
            EXPECT_EQ(At(*target, 5, 0), shadow(5));
            EXPECT_EQ(At(*target, 6, 0), Expected(16, 6));
            EXPECT_EQ(At(*target, 7, 0), shadow(7));
            EXPECT_EQ(At(*target, 8, 0), keptLast);
            EXPECT_EQ(At(*target, 9, 0), Expected(16, 9));
        } else {
            // 1, 1, 6, 1, 0, 0 at column 4: leading 1, 1 are colours; trailing 1, 0, 0 special.
            EXPECT_EQ(At(*target, 3, 0), At(*background, 3, 0));
            EXPECT_EQ(At(*target, 4, 0), Expected(16, 1));
            EXPECT_EQ(At(*target, 5, 0), Expected(16, 1));
            EXPECT_EQ(At(*target, 6, 0), Expected(16, 6));
            EXPECT_EQ(At(*target, 7, 0), shadow(7));
            EXPECT_EQ(At(*target, 8, 0), At(*background, 8, 0));
            EXPECT_EQ(At(*target, 9, 0), At(*background, 9, 0));
        }
    }
}

TEST(FlicDecoder, DeltaRepeatsOfZeroAndOneOverABackground) {
    // One line of three repeat packets: the word 0,0 twice gives four pixels of 0, the word 1,1
    // once gives two pixels of 1, and the word 4,9 once gives 4 and 9, filling columns 0 to 7.
    const auto chunk =
        testkit::DeltaChunk({{0,
                              {},
                              {DeltaPacket{0, true, {}, 0, 0, 2}, DeltaPacket{0, true, {}, 1, 1, 1},
                               DeltaPacket{0, true, {}, 4, 9, 1}}}});
    for (bool withBackground : {false, true}) {
        auto target = MakeCanvas(24, 9, 3);
        auto background = MakeCanvas(24, 9, 3);
        FillDistinct(*target, 3);
        FillDistinct(*background, 400);
        const auto bytes = OneFrame(8, 1, chunk);
        FlicDecoder decoder(target.get(), bytes, 0, 0, 256);
        if (withBackground) decoder.SetBackground(background.get());
        ASSERT_EQ(decoder.NextFrame(), 1);
        // With a background, colour 0 shows the background and colour 1 the halved background;
        // without one, both are ordinary colours.
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(*target, x, 0), withBackground ? At(*background, x, 0) : Expected(24, 0));
        for (int x = 4; x < 6; ++x)
            EXPECT_EQ(At(*target, x, 0),
                      withBackground ? Halved(24, At(*background, x, 0)) : Expected(24, 1));
        // Indices 4 and 9 are never special, so they draw as colours in both passes.
        EXPECT_EQ(At(*target, 6, 0), Expected(24, 4));
        EXPECT_EQ(At(*target, 7, 0), Expected(24, 9));
    }
}

TEST(FlicDecoder, DeltaLineSkipsAndLastPixel) {
    auto target = MakeCanvas(16, 6, 6);
    // The first line entry skips two lines to row 2, carries a last-pixel byte of 40 for the odd
    // width of 5, and holds a packet that skips one column and writes 7, 8. The second entry skips
    // one line and has no packets.
    const auto chunk =
        testkit::DeltaChunk({{2, uint8_t{40}, {DeltaPacket{1, false, {7, 8}}}}, {1, {}, {}}});
    const auto bytes = OneFrame(5, 5, chunk);
    FlicDecoder decoder(target.get(), bytes, 0, 0, 256);
    ASSERT_EQ(decoder.NextFrame(), 1);
    EXPECT_EQ(At(*target, 1, 2), Expected(16, 7));
    EXPECT_EQ(At(*target, 2, 2), Expected(16, 8));
    EXPECT_EQ(At(*target, 4, 2), Expected(16, 40));
    // Column 3 lies between the packet and the last pixel, so it is never written.
    EXPECT_EQ(At(*target, 3, 2), 0u);
    // Row 0 lies in the skipped lines and row 3 receives nothing, so both stay 0.
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(At(*target, x, 0), 0u);
        EXPECT_EQ(At(*target, x, 3), 0u);
    }
}

// Only target height - y - 1 lines are drawn when the animation reaches the target's bottom.
TEST(FlicDecoder, TheTargetsLastRowStaysUntouched) {
    const auto picture = Image(4, 4, 3);
    for (int form = 0; form < 3; ++form) {
        FlicChunk chunk = form == 0 ? testkit::ByteRunImage(picture, 4, 4)
                          : form == 1
                              ? testkit::DeltaImage(std::vector<uint8_t>(16, 0), picture, 4, 4)
                              : testkit::CopyChunk(picture);
        auto target = MakeCanvas(8, 6, 8);
        const auto bytes = OneFrame(4, 4, chunk);
        // Target height 8 at y 5 gives 8 - 5 - 1 = 2 lines, rows 5 and 6, although the film has
        // four.
        FlicDecoder decoder(target.get(), bytes, 1, 5, 256);  // rows 5, 6, 7 of 8
        ASSERT_EQ(decoder.NextFrame(), 1);
        // picture[0] sits at 1,5, and picture[7] (row 1, column 3) at 4,6.
        EXPECT_EQ(At(*target, 1, 5), picture[0]) << form;
        EXPECT_EQ(At(*target, 4, 6), picture[7]) << form;
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(*target, x, 7), 0u) << form;
    }
    // Clear of the bottom every line is drawn.
    auto target = MakeCanvas(8, 6, 8);
    const auto bytes = OneFrame(4, 4, testkit::CopyChunk(picture));
    // At y 3 the four rows end at row 6, above the last row 7, so all four are drawn.
    FlicDecoder decoder(target.get(), bytes, 0, 3, 256);
    ASSERT_EQ(decoder.NextFrame(), 1);
    EXPECT_EQ(At(*target, 3, 6), picture[15]);
}

TEST(FlicDecoder, ClipsToTheTargetOnEverySide) {
    const auto picture = Image(6, 6, 4);
    for (int form = 0; form < 3; ++form) {
        FlicChunk chunk = form == 0 ? testkit::ByteRunImage(picture, 6, 6)
                          : form == 1
                              ? testkit::DeltaImage(std::vector<uint8_t>(36, 0), picture, 6, 6)
                              : testkit::CopyChunk(picture);
        const auto bytes = OneFrame(6, 6, chunk);
        // The origins push the film off the left and top, off the top and past the right edge, or
        // off the left.
        for (auto [x, y] : {std::pair{-3, -2}, std::pair{2, -4}, std::pair{-5, 1}}) {
            auto target = MakeCanvas(32, 4, 6);
            FlicDecoder decoder(target.get(), bytes, x, y, 256);
            ASSERT_EQ(decoder.NextFrame(), 1);
            // Row 5, the target's last row, is left out of the check; elsewhere a pixel holds the
            // film's pixel where the film covers it and 0 otherwise.
            for (int ty = 0; ty < 5; ++ty)
                for (int tx = 0; tx < 4; ++tx) {
                    const int sx = tx - x, sy = ty - y;
                    const bool inside = sx >= 0 && sx < 6 && sy >= 0 && sy < 6;
                    EXPECT_EQ(At(*target, tx, ty), inside ? Expected(32, picture[sy * 6 + sx]) : 0u)
                        << form << " " << x << "," << y;
                }
        }
    }
}

TEST(FlicDecoder, ScaledDrawing) {
    const auto picture = Image(4, 3, 8);
    const auto delta = testkit::DeltaImage(std::vector<uint8_t>(12, 0), picture, 4, 3);
    const auto brun = testkit::ByteRunImage(picture, 4, 3);
    // Doubled: each pixel 2 x 2, for both chunk kinds.
    for (const FlicChunk& chunk : {delta, brun}) {
        auto target = MakeCanvas(16, 10, 8);
        const auto bytes = OneFrame(4, 3, chunk);  // the decoder reads it in place
        // Scale 512 is twice the normal 256, so the 4 x 3 film becomes 8 x 6.
        FlicDecoder decoder(target.get(), bytes, 1, 1, 512);
        ASSERT_TRUE(decoder.IsValid());
        EXPECT_EQ(decoder.ScaledWidth(), 8);
        EXPECT_EQ(decoder.ScaledHeight(), 6);
        ASSERT_EQ(decoder.NextFrame(), 1);
        // Target pixel x,y shows film pixel x / 2, y / 2, giving one 2 x 2 block per film pixel.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(At(*target, 1 + x, 1 + y), Expected(16, picture[(y / 2) * 4 + x / 2]));
        // Column 9 and row 7 lie just past the doubled film.
        EXPECT_EQ(At(*target, 9, 1), 0u);
        EXPECT_EQ(At(*target, 1, 7), 0u);
    }
    // Halved: a delta shows every second pixel; BYTE_RUN is not drawn below scale 256.
    auto target = MakeCanvas(16, 4, 4);
    const auto deltaBytes = OneFrame(4, 3, delta);
    // Scale 128 halves the film, so width 4 becomes 2.
    FlicDecoder half(target.get(), deltaBytes, 0, 0, 128);
    EXPECT_EQ(half.ScaledWidth(), 2);
    ASSERT_EQ(half.NextFrame(), 1);
    // Target 1,0 shows film pixel 2,0, and target 0,1 shows film pixel 0,2, which is index 8 = 2 x
    // 4 + 0.
    EXPECT_EQ(At(*target, 1, 0), Expected(16, picture[2]));
    EXPECT_EQ(At(*target, 0, 1), Expected(16, picture[8]));
    auto untouched = MakeCanvas(16, 4, 4);
    const auto brunBytes = OneFrame(4, 3, brun);
    FlicDecoder small(untouched.get(), brunBytes, 0, 0, 128);
    ASSERT_EQ(small.NextFrame(), 1);
    // A BYTE_RUN frame below scale 256 still counts as decoded but draws nothing.
    EXPECT_EQ(At(*untouched, 0, 0), 0u);
}

TEST(FlicDecoder, BlendingMixesTheEdgeByteWithTheBackground) {
    auto target = MakeCanvas(32, 8, 2);
    auto background = MakeCanvas(32, 8, 2);
    Put(*background, 1, 0, 0x808080);
    Put(*background, 4, 0, 0);
    // One literal line. The leading 0 is skipped and the edge byte 4 at column 1 blends the next
    // colour. Colours 9 and 10 draw plainly, the edge byte 2 at column 4 blends the previous
    // colour, 10, at 2/8, and the trailing 0 is skipped.
    const auto bytes = OneFrame(6, 1, testkit::ByteRunChunk({{{true, {0, 4, 9, 10, 2, 0}}}}));
    FlicDecoder decoder(target.get(), bytes, 0, 0, 256);
    decoder.EnableBlending();
    // Enabling twice is accepted, and the shared blend tables report at least one user.
    decoder.EnableBlending();
    EXPECT_GE(BlendTableUsers(), 1);
    decoder.SetBackground(background.get());
    ASSERT_EQ(decoder.NextFrame(), 1);
    // Byte 4 at column 1: colour 9 at 4/8 over the background.
    const uint32_t c9 = Expected(32, 9);
    // Per 8-bit channel: c x w / 8 + b x (8 - w) / 8, so at w = 4 a background channel of 0x80
    // adds 0x40.
    auto mix = [](uint32_t c, uint32_t b, int w) {
        uint32_t out = 0;
        for (int s = 0; s < 24; s += 8)
            out |= (((c >> s & 255) * w / 8) + ((b >> s & 255) * (8 - w) / 8)) << s;
        return out;
    };
    EXPECT_EQ(At(*target, 1, 0), mix(c9, 0x808080, 4));
    EXPECT_EQ(At(*target, 2, 0), c9);
    EXPECT_EQ(At(*target, 3, 0), Expected(32, 10));
    EXPECT_EQ(At(*target, 4, 0), mix(Expected(32, 10), 0, 2));
}

// ---- damaged and hostile animations ---------------------------------------------------------

TEST(FlicDecoder, RefusesBadHeaders) {
    auto target = MakeCanvas(8, 4, 4);
    const auto good = OneFrame(2, 2, testkit::CopyChunk({2, 3, 4, 5}));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t scale;
    };
    // Copies the good file with one byte replaced.
    auto with = [&](size_t at, uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    // The cases overwrite byte 4 for the type, bytes 8-9 for the width and 10-11 for the height,
    // cut the header to 100 bytes, or pass an unusable scale.
    const Case cases[] = {
        {"FLI type", with(4, 0x11), 256},
        {"width 0",
         [&] {
             auto b = with(8, 0);
             b[9] = 0;
             return b;
         }(),
         256},
        {"height 0",
         [&] {
             auto b = with(10, 0);
             b[11] = 0;
             return b;
         }(),
         256},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 100), 256},
        {"scale 0", good, 0},
        {"scale too small", good, 100},
        {"negative scale", good, -256},
    };
    // Every case is refused at construction, and NextFrame then returns 0.
    for (const Case& c : cases) {
        FlicDecoder decoder(target.get(), c.bytes, 0, 0, c.scale);
        EXPECT_FALSE(decoder.IsValid()) << c.what;
        EXPECT_EQ(decoder.NextFrame(), 0) << c.what;
    }
}

TEST(FlicDecoder, BadMagicOrShortFrameCountsNoFrame) {
    const Film film = MakeFilm();
    // Frame 2 starts after the 128-byte file header and the first frame's bytes.
    const size_t frame2 =
        128 + testkit::WriteFlicFrame({{testkit::FullPaletteChunk(TestPalette()),
                                        testkit::ByteRunImage(film.pictures[0], W, H)}})
                  .size();
    auto badMagic = film.bytes;
    // The second frame's header gets a bad magic at its byte 4.
    badMagic[frame2 + 4] = 0;
    // Only 20 bytes of frame 2 remain.
    auto truncated = std::vector<uint8_t>(film.bytes.begin(), film.bytes.begin() + frame2 + 20);
    auto oversized = film.bytes;
    oversized[frame2 + 3] = 0x40;  // a frame of a gigabyte
    // In each file frame 1 decodes and frame 2 fails, and the index stays at 1 even after a Seek
    // past the damage.
    for (const auto* bytes : {&badMagic, &truncated, &oversized}) {
        auto target = MakeCanvas(8, W + 1, H + 1);
        FlicDecoder decoder(target.get(), *bytes, 0, 0, 256);
        ASSERT_TRUE(decoder.IsValid());
        EXPECT_EQ(decoder.NextFrame(), 1);
        EXPECT_EQ(decoder.NextFrame(), 0);
        EXPECT_EQ(decoder.FrameIndex(), 1);
        EXPECT_EQ(decoder.Seek(3), 0);
        EXPECT_EQ(decoder.FrameIndex(), 1);
    }
}

TEST(FlicDecoder, DamagedChunksStayInsideTheirBytes) {
    auto target = MakeCanvas(16, 6, 6);
    // A chunk that claims more than its frame, a palette packet past entry 255, a literal past
    // the line's width, a column skip past it, a short FLI_COPY.
    FlicChunk bigChunk = testkit::CopyChunk({2, 3, 4, 5});
    // The copy chunk's size is then raised far past the end of its frame.
    auto bytes = OneFrame(2, 2, bigChunk);
    bytes[128 + 16 + 778 + 1] = 0xFF;  // the copy chunk's size, after the 778-byte palette chunk
    FlicDecoder a(target.get(), bytes, 0, 0, 256);
    EXPECT_EQ(a.NextFrame(), 1);  // the frame counts; its chunks stop at the damage

    // Two hundred palette triples written from entry 200, although only entries 200 to 255 exist.
    std::vector<uint8_t> many(3 * 200);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<uint8_t>(i);
    const auto palette = testkit::WriteFlic(
        1, 1,
        {{{testkit::PaletteChunk({{200, many}, {100, {1, 2, 3}}}), testkit::CopyChunk({255})}}});
    FlicDecoder b(target.get(), palette, 0, 0, 256);
    ASSERT_EQ(b.NextFrame(), 1);
    // Entry 255 holds triple 55 (200 + 55 = 255): writing stopped at the last entry, and nothing
    // later replaced it.
    EXPECT_EQ(b.Palette()[3 * 255], many[3 * 55]);
    EXPECT_EQ(At(*target, 0, 0), Encode(16, many[165], many[166], many[167]));

    auto wide = MakeCanvas(16, 12, 4);
    const auto overshoot = OneFrame(
        4, 2,
        testkit::DeltaChunk(
            {{0, {}, {DeltaPacket{2, false, {9, 9, 9, 9, 9, 9}}, DeltaPacket{250, false, {8, 8}}}},
             {0, {}, {DeltaPacket{0, true, {}, 7, 7, 100}}}}));
    FlicDecoder c(wide.get(), overshoot, 0, 0, 256);
    ASSERT_EQ(c.NextFrame(), 1);
    EXPECT_EQ(At(*wide, 3, 0), Expected(16, 9));
    // The canvas is 12 wide, so column 4 would show any overshoot that was not cut.
    EXPECT_EQ(At(*wide, 4, 0), 0u);
    EXPECT_EQ(At(*wide, 3, 1), Expected(16, 7));
    EXPECT_EQ(At(*wide, 4, 1), 0u);

    auto copyTarget = MakeCanvas(16, 6, 6);
    // A 4 x 4 copy needs 16 bytes but gets only 6, so only the first line is drawn.
    const auto shortCopy = OneFrame(4, 4, testkit::CopyChunk({2, 3, 4, 5, 6, 7}));
    FlicDecoder d(copyTarget.get(), shortCopy, 0, 0, 256);
    ASSERT_EQ(d.NextFrame(), 1);
    EXPECT_EQ(At(*copyTarget, 3, 0), Expected(16, 5));
    EXPECT_EQ(At(*copyTarget, 0, 1), 0u);  // the second line is not in the chunk
}

TEST(FlicDecoder, AHugeAnimationWithoutTargetFailsCleanly) {
    auto bytes = OneFrame(2, 2, testkit::CopyChunk({2, 3, 4, 5}));
    bytes[8] = bytes[9] = bytes[10] = bytes[11] = 0xFF;  // 65535 x 65535
    // With no target given and these dimensions, the decoder is invalid.
    FlicDecoder decoder(nullptr, bytes, 0, 0, 256);
    EXPECT_FALSE(decoder.IsValid());
    // With a target of its own it is valid, and draws what its chunks hold.
    auto target = MakeCanvas(8, 4, 4);
    FlicDecoder given(target.get(), bytes, 0, 0, 256);
    EXPECT_TRUE(given.IsValid());
    EXPECT_EQ(given.NextFrame(), 1);
}

TEST(FlicDecoder, OwnTargetWhenNoneIsGiven) {
    const Film film = MakeFilm();
    // With no target given, the decoder makes an 8-bit one of the film's width.
    FlicDecoder decoder(nullptr, film.bytes, 0, 0, 256);
    ASSERT_TRUE(decoder.IsValid());
    ASSERT_NE(decoder.Target(), nullptr);
    EXPECT_EQ(decoder.Target()->bitsPerPixel, 8);
    EXPECT_EQ(decoder.Target()->width, W);
    ASSERT_EQ(decoder.NextFrame(), 1);
    // Its last row is the target's last row, so it stays untouched.
    for (int y = 0; y < H - 1; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(At(*decoder.Target(), x, y), film.pictures[0][y * W + x]);
}

TEST(FlicDecoder, LeavesTheTargetsDrawingStateAsItFoundIt) {
    const Film film = MakeFilm();
    auto target = MakeCanvas(16, 12, 8);
    auto pattern = MakeCanvas(16, 2, 2);
    // Xor ink, a pattern and doubled scales are set first. The frame is still drawn in plain ink
    // at one to one, and afterwards each of these settings is as it was set.
    target->SetInk(InkXor, -1);
    target->SetPattern(pattern.get());
    target->SetScales(kFixOne * 2, kFixOne * 2);
    const uint16_t key = target->inkKey;
    const int32_t stepWhole = target->xStepWhole, stepFraction = target->xStepFraction;
    FlicDecoder decoder(target.get(), film.bytes, 0, 0, 256);
    ASSERT_EQ(decoder.NextFrame(), 1);
    ExpectPicture(*target, 0, 0, film.pictures[0], 1);  // plain ink whatever the canvas had
    EXPECT_EQ(target->inkKey, key);
    EXPECT_EQ(target->sourceCanvas, pattern.get());
    EXPECT_EQ(target->xStepWhole, stepWhole);
    EXPECT_EQ(target->xStepFraction, stepFraction);
}

}  // namespace
