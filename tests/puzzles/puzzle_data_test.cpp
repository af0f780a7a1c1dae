// The puzzle kit's libraries: every table row's pictures load at their sizes, and the binary
// tables have the layouts the screens read.
#include "testkit/puzzle_data.h"

#include <gtest/gtest.h>

#include <map>

#include "core/file_manager.h"
#include "graphics/image_file.h"
#include "graphics/picture_decoder.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"

namespace {

// Maps each member's name to its bytes. A repeated name keeps the data of its last member.
std::map<std::string, std::string> ByName(const std::vector<testkit::LibraryMember>& members) {
    std::map<std::string, std::string> out;
    for (const auto& m : members)
        out[m.name] = m.data;
    return out;
}

// The drive, then the file manager, then its installation into pgFileManager, so the installation
// is undone first and the manager outlives it.
class PuzzleDataTest : public testing::Test {
protected:
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
};

TEST_F(PuzzleDataTest, TheLibrariesHoldThePicturesAtTheirSizes) {
    // The libraries are written to the temporary drive first, and each picture is then read back
    // through the installed file manager.
    ASSERT_TRUE(testkit::WritePuzzleLibraries(drive_.HostDir()));
    struct Case {
        const char* library;
        const char* member;
        int width, height;
    };
    const Case cases[] = {
        {"puzzle.ls", "keya.gif", 640, 480},
        {"puzzle.ls", "pass.gif", 640, 480},
        {"puzzle.ls", "pass02.gif", testkit::kPassPictureWidth, testkit::kPassPictureHeight},
        {"puzzle.ls", "keyg18.gif", 11, 22},
        {"puzzle.ls", "kp605.gif", 60, 180},
        {"special.ls", "brief09.gif", 39, 140},
        {"special.ls", "safe09.gif", 16, 640},
        {"special.ls", "brain00.gif", 49, 392},
        {"jigsaw.ls", "chess223.gif", 28, 40},
        {"jigsaw.ls", "atm15.gif", 12, 36},
        {"jigsaw.ls", "jig.gif", 640, 480},
    };
    for (const Case& c : cases) {
        ImageFile picture(c.library, c.member, kImageGif);
        ASSERT_TRUE(picture.HasPicture()) << c.member;
        EXPECT_EQ(picture.Decoded()->shownWidth, c.width) << c.member;
        EXPECT_EQ(picture.Decoded()->shownHeight, c.height) << c.member;
    }
}

TEST(PuzzleDataTablesTest, EveryPieceRowHasItsStartsAndTargets) {
    const auto jigsaw = ByName(testkit::JigsawLibraryMembers());
    const std::pair<const char*, int> rows[] = {
        {"jig", 20},   {"dominos", 9}, {"circuit", 6}, {"card", 7},   {"templ", 1},
        {"card2", 10}, {"brick", 8},   {"atm", 8},     {"magkey", 1}, {"cbrick", 13},
        {"clever", 3}, {"chess", 6},   {"chess2", 46}};
    for (const auto& [stem, pieces] : rows) {
        // A .set holds 6 bytes per piece, and byte 5 of each record is a z index.
        const std::string set = jigsaw.at(std::string(stem) + ".set");
        ASSERT_EQ(set.size(), static_cast<size_t>(6 * pieces)) << stem;
        std::vector<bool> seen(pieces);
        // seen.at fails the test on any index at or past the piece count. With n records each
        // marking one of n slots, all slots marked means the indices are a permutation.
        for (int i = 0; i < pieces; ++i)
            seen.at(static_cast<uint8_t>(set[6 * i + 5])) = true;
        for (int i = 0; i < pieces; ++i)
            EXPECT_TRUE(seen[i]) << stem << " z " << i;
        // A .end holds 4 bytes per target. Most rows need a target per piece up to 64, the cash
        // machine needs only its one slot, and no row may pass 256.
        const size_t ends = jigsaw.at(std::string(stem) + ".end").size();
        EXPECT_EQ(ends % 4, 0u) << stem;
        // The cash machine's cards share one target, the slot.
        const int least = std::string(stem) == "atm" ? 1 : std::min(pieces, 64);
        EXPECT_GE(ends / 4, static_cast<size_t>(least)) << stem;
        EXPECT_LE(ends / 4, 256u) << stem;
    }
    EXPECT_EQ(jigsaw.at("brick.end").size(), 64u * 4);  // the 64 squares of the board
}

TEST(PuzzleDataTablesTest, BinaryTablesFollowTheirLayouts) {
    const auto jigsaw = ByName(testkit::JigsawLibraryMembers());
    const std::string board = jigsaw.at("circuit.dat");
    // A 16 by 16 board stored row by row, so cell (row, column) is byte 16 * row + column.
    ASSERT_EQ(board.size(), 256u);
    for (int k : {3, 6, 9, 12}) {
        EXPECT_TRUE(board[16 * k + 15] & 0x10) << k;  // end cells of the row circuits
        EXPECT_TRUE(board[16 * 15 + k] & 0x10) << k;  // and of the column circuits
    }
    const std::string shapes = jigsaw.at("magkey.pat");
    ASSERT_LE(shapes.size(), 800u);
    const auto u16 = [](const std::string& s, size_t at) {
        return static_cast<int>(static_cast<uint8_t>(s[at]) |
                                (static_cast<uint8_t>(s[at + 1]) << 8));
    };
    // The shape file opens with a little-endian count of 24, followed by 24 little-endian offsets,
    // one to each shape's points.
    ASSERT_EQ(u16(shapes, 0), 24);
    for (int i = 0; i < 24; ++i) {
        const int at = u16(shapes, 2 + 2 * i);
        ASSERT_LT(at + 8, static_cast<int>(shapes.size()));
        EXPECT_EQ(static_cast<uint8_t>(shapes[at + 8]), 0xFF) << i;  // four points, then the end
    }
    const std::string moves = jigsaw.at("chess2.mov");
    ASSERT_LE(moves.size(), 300u);
    // The move table's first two-byte field (at offset 1) has bit 0 set, and its second (at offset
    // 3) is an offset to a byte holding 2.
    EXPECT_EQ(u16(moves, 1) & 1, 1);  // move 0 offered first
    EXPECT_EQ(moves[u16(moves, 3)], 2);

    const auto special = ByName(testkit::SpecialLibraryMembers());
    for (int level = 1; level <= 3; ++level) {
        const std::string map = special.at("brainlv" + std::to_string(level) + ".dat");
        // 640 by 480 pixels at 3 bits each: every 3 bytes hold the codes of 8 pixels, 640 * 480 *
        // 3 / 8 bytes in all.
        ASSERT_EQ(map.size(), 115200u);
        const auto code = [&](int x, int y) {
            // Because 640 is a multiple of 8, x % 8 is the pixel's place within its group. For
            // (65, 35), g is (22400 + 65) / 8 = 2808, so the code is read from bytes 8424 to 8426
            // at a shift of 3.
            const int g = (640 * y + x) / 8;
            const uint32_t v = static_cast<uint8_t>(map[3 * g]) |
                               (static_cast<uint8_t>(map[3 * g + 1]) << 8) |
                               (static_cast<uint32_t>(static_cast<uint8_t>(map[3 * g + 2])) << 16);
            return static_cast<int>((v >> (3 * (x % 8))) & 7);
        };
        EXPECT_EQ(code(0, 0), 0);
        EXPECT_EQ(code(600, 400), 0);
        EXPECT_EQ(code(65, 35), 4);
        EXPECT_EQ(code(320, 240), 1);
        // Only these two points differ between levels, and the rest of the map codes are the same
        // on all three.
        EXPECT_EQ(code(65, 230), level == 1 ? 5 : 7);
        EXPECT_EQ(code(550, 230), level < 3 ? 6 : 1);
    }
}

TEST(PuzzleDataTablesTest, StripCellsDifferAndAvoidTheKeyColour) {
    const testkit::IndexedImage strip = testkit::PuzzlePicture(10, 40, 40, 0xFC00FC);
    // Each pair of neighbouring cells on row 0 is checked against the other, and each cell's
    // colour from c = 0 to 38 is checked against the key colour.
    for (int c = 0; c + 1 < 40; ++c) {
        EXPECT_NE(testkit::PuzzleCellColor(0xFC00FC, c), testkit::kPuzzleKeyColor) << c;
        EXPECT_NE(strip.palette[strip.At(0, c)], strip.palette[strip.At(0, c + 1)]) << c;
    }
}

}  // namespace
