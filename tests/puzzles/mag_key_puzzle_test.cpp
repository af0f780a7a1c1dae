// The magnetic key: the shape file's reader (counts bounded by the bytes, offsets and points
// checked), the pattern cycle on the narration timer's ticks, shape lines on the screen, the key
// solving only upright, and Exit needing the click notification.
#include "puzzles/mag_key_puzzle.h"

#include <gtest/gtest.h>

#include "platform/virtual_keys.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/special_screen_table.h"
#include "testkit/byte_writer.h"
#include "testkit/puzzle_data.h"

namespace {

using puzzle_test::Steps;

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(KeyShapesTest, ShapesAreClosedOutlinesAndOnlyNumbersBelowTheCountDraw) {
    KeyShapes shapes;
    const auto file = Bytes(testkit::WriteKeyShapes({{{1, 2}, {9, 2}, {9, 8}}, {{4, 4}}}));
    shapes.Load(file);
    ASSERT_EQ(shapes.Count(), 2);
    EXPECT_EQ(shapes.Outline(0), (std::vector<Point>{{1, 2}, {9, 2}, {9, 8}, {1, 2}}));
    EXPECT_EQ(shapes.Outline(1), (std::vector<Point>{{4, 4}, {4, 4}}));
    EXPECT_TRUE(shapes.Outline(2).empty());
    EXPECT_TRUE(shapes.Outline(-1).empty());
}

TEST(KeyShapesTest, DamagedFilesAreReadOnlyAsFarAsTheyHold) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int count;
        std::vector<std::vector<Point>> outlines;
    };
    const Case cases[] = {
        {"empty", {}, 0, {}},
        {"a count without offsets", {5, 0}, 0, {}},
        // Room for two offsets: the second is read from the shape's bytes and points outside.
        {"a count beyond the offsets", {9, 0, 4, 0, 1, 1, 0xFF}, 2, {{{1, 1}, {1, 1}}, {}}},
        {"a negative count", {0xFE, 0xFF, 4, 0}, 0, {}},
        {"an offset beyond the data", {1, 0, 0x40, 0x01}, 1, {{}}},
        {"a negative offset", {1, 0, 0xF0, 0xFF}, 1, {{}}},
        {"a shape cut off mid-point", {1, 0, 4, 0, 1, 1, 7, 7, 9}, 1, {{{1, 1}, {7, 7}, {1, 1}}}},
        {"no end byte", {1, 0, 4, 0, 1, 1, 7, 7}, 1, {{{1, 1}, {7, 7}, {1, 1}}}},
        {"an offset at the last byte", {1, 0, 4, 0, 3}, 1, {{}}},
    };
    for (const Case& c : cases) {
        KeyShapes shapes;
        shapes.Load(c.bytes);
        EXPECT_EQ(shapes.Count(), c.count) << c.what;
        for (size_t s = 0; s < c.outlines.size(); ++s)
            EXPECT_EQ(shapes.Outline(static_cast<int>(s)), c.outlines[s]) << c.what;
    }
    // Only the first 800 bytes are read: a shape starting beyond them draws nothing.
    std::vector<uint8_t> big(900, 0);
    big[0] = 2;
    big[2] = 6;  // shape 0 at 6
    big[4] = 0x52;
    big[5] = 0x03;  // shape 1 at 850
    big[6] = 3;
    big[7] = 4;
    big[8] = 0xFF;
    big[850] = 1;
    big[851] = 1;
    big[852] = 0xFF;
    KeyShapes shapes;
    shapes.Load(big);
    EXPECT_EQ(shapes.Count(), 2);
    EXPECT_EQ(shapes.Outline(0).size(), 2u);
    EXPECT_TRUE(shapes.Outline(1).empty());
}

TEST(KeyShapesTest, ThePatternsUseEachShapeOnce) {
    std::vector<int> seen(24, 0);
    for (const auto& p : kKeyPatternShapes)
        for (int8_t s : p)
            if (s >= 0) ++seen.at(static_cast<size_t>(s));
    for (int s = 0; s < 24; ++s)
        EXPECT_EQ(seen[s], 1) << s;
    EXPECT_EQ(kKeyPatternShapes[0][21], 6);
    EXPECT_EQ(kKeyPatternShapes[2][23], 23);
}

class Probe : public MagKeyPuzzle {
public:
    using MagKeyPuzzle::Init;
};

class MagKeyScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    std::unique_ptr<Probe> Open() {
        auto dlg = ScreenFactory::Open<Probe>();
        EXPECT_NE(dlg, nullptr);
        if (dlg == nullptr) return dlg;
        EXPECT_TRUE(dlg->LoadTemplate());
        dlg->Init();
        return dlg;
    }
};

TEST_F(MagKeyScreenTest, APatternShowsForOneTickThenFiveBlankInTurn) {
    auto dlg = Open();
    EXPECT_EQ(dlg->Shapes().Count(), 24);
    EXPECT_EQ(dlg->CurrentPattern(), -1);
    EXPECT_EQ(dlg->Countdown(), 5);
    std::string seen;
    for (int tick = 0; tick < 20; ++tick) {
        dlg->OnTimer(kJigsawNarrationTimer);
        dlg->OnTimer(kJigsawFirstTickTimer);  // other timers do not count
        seen += dlg->CurrentPattern() < 0 ? '.' : static_cast<char>('0' + dlg->CurrentPattern());
    }
    EXPECT_EQ(seen, "....0.....1.....2...");
}

TEST_F(MagKeyScreenTest, ShapeLinesAppearInThePatternAreaAndTheKeyStaysAbove) {
    auto dlg = Open();
    JigsawPiece& key = dlg->Piece(0);
    // The key over cell 0, where pattern 0 draws shape 0 (a square from (10, 10) to (50, 50)).
    key.rect = MoveRect(key.rect, 132 + 20 - key.rect.left, 0 + 20 - key.rect.top);
    dlg->RedrawPieces(&key);
    dlg->SaveUnder(key.rect);
    for (int tick = 0; tick < 5; ++tick)
        dlg->OnTimer(kJigsawNarrationTimer);
    ASSERT_EQ(dlg->CurrentPattern(), 0);
    const int x = dlg->Left(), y = dlg->Top();
    EXPECT_EQ(Pixel(x + 132 + 12, y + 10), Value(kKeyShapeColor));  // the top line
    EXPECT_EQ(Pixel(x + 132 + 10, y + 16), Value(kKeyShapeColor));  // the left line
    EXPECT_NE(Pixel(x + 132 + 30, y + 50), Value(kKeyShapeColor));  // under the key
    EXPECT_NE(Pixel(x + 132 + 30, y + 30), Value(kKeyShapeColor));  // inside: not filled
    // Lifting the key keeps the pattern under it.
    dlg->OnLBDown(x + key.rect.left + 5, y + key.rect.top + 5);
    ASSERT_EQ(dlg->Held(), &key);
    dlg->OnMouseMove(x + 400, y + 300);
    EXPECT_EQ(Pixel(x + 132 + 30, y + 50), Value(kKeyShapeColor));
}

TEST_F(MagKeyScreenTest, OnlyTheUprightKeyOnItsPlaceSolves) {
    With<MagKeyPuzzle>([](MagKeyPuzzle& dlg) {
        JigsawPiece& key = dlg.Piece(0);
        const Point t = dlg.Targets()[0];
        auto lay = [&](bool turn) {  // 2 pixels right of and above the place
            const int gx = dlg.Left() + key.rect.left + 10, gy = dlg.Top() + key.rect.top + 10;
            dlg.OnLBDown(gx, gy);
            ASSERT_EQ(dlg.Held(), &key);
            if (turn) dlg.OnKeyDown(plat::VK_RIGHT);
            dlg.OnMouseMove(dlg.LastPointer().x + t.x + 2 - key.rect.left,
                            dlg.LastPointer().y + t.y - 2 - key.rect.top);
            dlg.OnLBUp(dlg.LastPointer().x, dlg.LastPointer().y);
        };
        lay(true);
        EXPECT_EQ(key.orientation, 2);
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(key.rect.left, t.x + 2);  // a turned key does not snap
        // Turned upright where it lies, 2 pixels off: it snaps and solves.
        dlg.OnLBDown(dlg.Left() + key.rect.left + 10, dlg.Top() + key.rect.top + 10);
        dlg.OnKeyDown(plat::VK_LEFT);
        dlg.OnLBUp(dlg.LastPointer().x, dlg.LastPointer().y);
        EXPECT_EQ(key.rect.left, t.x);
        EXPECT_TRUE(dlg.IsEnded());
    });
    SpecialScreenRows()[15].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
}

TEST_F(MagKeyScreenTest, ExitEndsOnlyOnTheClick) {
    With<MagKeyPuzzle>([](MagKeyPuzzle& dlg) {
        dlg.OnCommand(dlg.GetDlgItem(kIdOK), 101);
        EXPECT_FALSE(dlg.IsEnded());
        dlg.OnCommand(dlg.GetDlgItem(kIdOK), 100);
        EXPECT_TRUE(dlg.IsEnded());
    });
    SpecialScreenRows()[15].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

}  // namespace
