#include "testkit/puzzle_labels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "graphics/gif_reader.h"
#include "puzzles/circuit_board.h"
#include "testkit/outline_font.h"
#include "testkit/puzzle_data.h"

namespace testkit {
namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb.at(static_cast<size_t>(y) * width + x); }
};

Picture Decode(const std::string& data) {
    GifReader reader;
    GifPicture picture;
    Picture out;
    if (!reader.DecodePicture(reinterpret_cast<const uint8_t*>(data.data()), data.size(), picture))
        return out;
    out.width = picture.width;
    out.height = picture.height;
    for (int i = 0; i < picture.width * picture.height; ++i) {
        const uint8_t v = picture.pixels[static_cast<size_t>(i)];
        out.rgb.push_back(uint32_t{picture.colorMap[3 * v]} << 16 |
                          uint32_t{picture.colorMap[3 * v + 1]} << 8 | picture.colorMap[3 * v + 2]);
    }
    return out;
}

std::map<std::string, std::string> ByName(const std::vector<LibraryMember>& members) {
    std::map<std::string, std::string> out;
    for (const LibraryMember& m : members)
        out[m.name] = m.data;
    return out;
}

// The pixels of a picture's frame (of 'frames' stacked) that differ from its face colour at the
// centre's left edge: the label's ink.
int InkPixels(const Picture& p, int frames, int frame) {
    const int h = p.height / frames, top = frame * h;
    const uint32_t face = p.At(4, top + h / 2);
    int ink = 0;
    for (int y = top + 3; y < top + h - 3; ++y)
        for (int x = 3; x < p.width - 3; ++x)
            ink += p.At(x, y) != face;
    return ink;
}

class PuzzleLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (OutlineFaceFile(OutlineFace::kSansBold).empty())
            GTEST_SKIP() << "built without FreeType or the DejaVu fonts";
    }
};

TEST_F(PuzzleLabelsTest, LetterAndDigitKeysCarryTheirSignsAtTheButtonsSize) {
    std::vector<LibraryMember> members = PuzzleLibraryMembers();
    const auto plain = ByName(members);
    ASSERT_TRUE(LabelPuzzlePictures(members));
    const auto labelled = ByName(members);
    struct Case {
        const char* name;
        int width, frameHeight;
    };
    for (const Case& c :
         {Case{"keyaz00.gif", 46, 46}, Case{"keyaz25.gif", 46, 46}, Case{"keyaz27.gif", 104, 47},
          Case{"keya07.gif", 24, 23}, Case{"keyw00.gif", 24, 23}, Case{"keyg05.gif", 28, 27}}) {
        SCOPED_TRACE(c.name);
        const Picture p = Decode(labelled.at(c.name));
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, 2 * c.frameHeight);
        EXPECT_GT(InkPixels(p, 2, 0), 8);
        EXPECT_GT(InkPixels(p, 2, 1), 8);
        EXPECT_EQ(InkPixels(Decode(plain.at(c.name)), 2, 0), 0);
    }
    // Each key its own sign.
    EXPECT_NE(Decode(labelled.at("keyaz00.gif")).rgb, Decode(labelled.at("keyaz01.gif")).rgb);
    EXPECT_NE(Decode(labelled.at("keya01.gif")).rgb, Decode(labelled.at("keya07.gif")).rgb);
    // The verse puzzle's labels name their passages.
    EXPECT_GT(InkPixels(Decode(labelled.at("bible00.gif")), 2, 0), 20);
    // What has no labelled form stays as it was.
    EXPECT_EQ(labelled.at("pass00.gif"), plain.at("pass00.gif"));
}

TEST_F(PuzzleLabelsTest, TheBoardsShowTheirWiringTracksAndSquares) {
    std::vector<LibraryMember> members = JigsawLibraryMembers();
    ASSERT_TRUE(LabelPuzzlePictures(members));
    const auto labelled = ByName(members);
    // The circuit: a trace along a fixed link (row 3 from column 0), none in the open middle.
    const Picture circuit = Decode(labelled.at("circuit.gif"));
    ASSERT_EQ(circuit.width, kPuzzleBackgroundWidth);
    const Point linked = CircuitCellPoint(3 * kCircuitSide + 1);
    const Point open = CircuitCellPoint(7 * kCircuitSide + 7);
    const uint32_t trace = circuit.At(linked.x + kCircuitPitch / 2, linked.y);
    EXPECT_NE(trace, circuit.At(open.x + kCircuitPitch / 2, open.y));
    EXPECT_NE(trace, circuit.At(linked.x + kCircuitPitch / 2, linked.y + 5));
    // The cell door: each track darker than the plate beside it.
    const Picture door = Decode(labelled.at("clever.gif"));
    for (int x : kCellDoorTrackX)
        EXPECT_NE(door.At(x, 200), door.At(x - 20, 200)) << x;
    // The eight-brick board: the long diagonal's squares differ from their neighbours.
    const Picture board = Decode(labelled.at("brick.gif"));
    EXPECT_NE(board.At(80 + 24, 90 + 24), board.At(80 + 48 + 24, 90 + 24));
    // The dominoes carry their pips: piece i has i + 3, so piece 8 more dark pixels than piece 0.
    auto dark = [](const Picture& p) {
        int n = 0;
        for (int y = 2; y < p.height - 2; ++y)
            for (int x = 2; x < p.width - 2; ++x)
                n += (p.At(x, y) & 0xFF) < 0x40;
        return n;
    };
    EXPECT_GT(dark(Decode(labelled.at("domino08.gif"))), dark(Decode(labelled.at("domino00.gif"))));
    EXPECT_GT(dark(Decode(labelled.at("domino00.gif"))), 0);
    // The cash machine's cards carry their names: dark ink on the light band.
    const Picture card = Decode(labelled.at("atm07.gif"));
    ASSERT_EQ(card.width, kAtmCardWidth);
    int ink = 0;
    for (int y = 31; y < 52; ++y)
        for (int x = 2; x < card.width - 2; ++x)
            ink += (card.At(x, y) & 0xFF) < 0x60;
    EXPECT_GT(ink, 20);
    // The name grille's chart has letters: more than two colours in a cell.
    const Picture chart = Decode(labelled.at("templ.gif"));
    std::map<uint32_t, int> colours;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            ++colours[chart.At(72 + x, 89 + y)];
    EXPECT_GT(colours.size(), 2u);
}

TEST_F(PuzzleLabelsTest, BriefcaseWheelsShowDigitsAndClocksTheirHours) {
    std::vector<LibraryMember> members = SpecialLibraryMembers();
    ASSERT_TRUE(LabelPuzzlePictures(members));
    const auto labelled = ByName(members);
    // The wheel at rest (its last frame) shows its digit: dark ink on a light face.
    const Picture four = Decode(labelled.at("brief04.gif"));
    const Picture five = Decode(labelled.at("brief05.gif"));
    ASSERT_EQ(four.height, 4 * 35);
    EXPECT_NE(four.rgb, five.rgb);
    EXPECT_GT(InkPixels(four, 4, 3), 20);
    // Face 3 of a clock sheet has its hour hand pointing right, face 0 (12) not.
    const Picture clocks = Decode(labelled.at("plate00.gif"));
    const int cy = kClockFaceSheetHeight / 2, cx = kClockFaceSheetWidth / 2;
    const uint32_t hand = clocks.At(3 * kClockFaceSheetWidth + cx + 20, cy);
    const uint32_t noHand = clocks.At(cx + 20, cy);
    EXPECT_NE(hand, noHand);
}

}  // namespace
}  // namespace testkit
