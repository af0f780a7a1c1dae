// The name grille: the snap to the chart's grid and the answer table from tables, and the screen
// from its row of the special-screen table: names found by drags and turns, written once, kept
// between visits, the topics of names 5-7 at once, all ten solving, and the skip.
#include "puzzles/name_tag_puzzle.h"

#include <gtest/gtest.h>

#include "core/byte_reader.h"
#include "graphics/canvas.h"
#include "piece_screen_helpers.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/special_screen_table.h"

namespace {

using puzzle_test::ItemState;
using puzzle_test::kEntertainment;
using puzzle_test::TopicState;

// Puts answer i's cell on the chart: the chart origin plus one cell size per column and per row of
// the answer.
Point AnswerAt(int i) {
    const NameTagAnswer& a = kNameTagAnswers[static_cast<size_t>(i)];
    return Point(kNameTagChartX + kNameTagCell * a.column, kNameTagChartY + kNameTagCell * a.row);
}

TEST(NameTagModel, TheGrilleSnapsToTheChartGrid) {
    struct Case {
        Point in, out;
    };
    // The grid lines run at multiples of 18 across and at 17 past a multiple down, and each
    // coordinate goes to the nearer line, 8 past rounding back and 9 past rounding on. So (9, 26)
    // becomes (18, 35) and (152, 97) becomes (144, 89), while (0, 0) and (-5, 10) come back as
    // given.
    const Case cases[] = {
        {{0, 0}, {0, 0}},       {{8, 17}, {0, 17}},      {{9, 26}, {18, 35}},
        {{17, 25}, {18, 17}},   {{-5, 10}, {-5, 10}},    {{144, 89}, {144, 89}},
        {{152, 97}, {144, 89}}, {{153, 98}, {162, 107}}, {{36, 71}, {36, 71}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameTagSnap(c.in), c.out) << c.in.x << "," << c.in.y;
}

TEST(NameTagModel, AnswersNeedTheCellAndTheOrientation) {
    // With nothing found, each answer's own cell and orientation return its index. With its own
    // bit already set in the found mask, the same placement returns -1, so a name is never matched
    // twice.
    for (int i = 0; i < kNameTagCount; ++i) {
        const Point p = AnswerAt(i);
        EXPECT_EQ(NameTagMatch(p.x, p.y, kNameTagAnswers[static_cast<size_t>(i)].orientation, 0),
                  i);
        EXPECT_EQ(
            NameTagMatch(p.x, p.y, kNameTagAnswers[static_cast<size_t>(i)].orientation, 1u << i),
            -1)
            << i;
    }
    struct Case {
        int left, top, orientation, name;
    };
    // Cells off the chart's top or left edge can still be answers, and the row is computed with
    // integer division, so a top 9 pixels above a grid line still lands in the row below that
    // line.
    const Case cases[] = {
        {72, 71, 0, 0},                     // row -1
        {36, 197, 4, 7},                    // column -2
        {36, 197, 0, -1},                   // the same cell turned otherwise
        {72, 71, 2, -1},  {144, 80, 0, 1},  // (80 - 89) / 18 truncates to row 0
        {270, 71, 6, 2},  {126, 71, 4, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameTagMatch(c.left, c.top, c.orientation, 0), c.name)
            << c.left << "," << c.top << " o" << c.orientation;
}

class NameTagTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    static void With(std::function<void(NameTagPuzzle&)> step) {
        ScriptedPuzzleFixture::With(step);
    }
    // Row 8 of the special-screen table is this screen. Both launcher arguments are 0.
    static void Launch() { SpecialScreenRows()[8].launcher(0, 0); }
    // Lays the grille where name i shows, a few pixels off, turned as the answer wants.
    static void Find(NameTagPuzzle& d, int i) {
        const Point p = AnswerAt(i);
        const int want = kNameTagAnswers[static_cast<size_t>(i)].orientation;
        // Orientations run from 0 to 7 and go up by 2 per right turn. The & 7 wraps a negative
        // difference: from 6 to 2, (2 - 6) & 7 is 4, which is two turns.
        const int turns = ((want - d.Piece(0).orientation) & 7) / 2;
        // Dropping 4 pixels right and 3 up of the answer means the three checks below pass only if
        // the grille snapped back onto the cell.
        puzzle_test::DragPiece(d, 0, p.x + 4, p.y - 3, turns);
        EXPECT_EQ(d.Piece(0).rect.left, p.x) << i;
        EXPECT_EQ(d.Piece(0).rect.top, p.y) << i;
        EXPECT_EQ(d.Piece(0).orientation, want) << i;
    }
    // Some pixel of name i's line in the list is black.
    bool NameShown(int i) {
        const int y = kNameTagNameY + kNameTagNameOffsets[static_cast<size_t>(i)];
        // The name's line is searched in a box 14 pixels high and 60 wide, and any black pixel
        // counts as written.
        for (int yy = y; yy < y + 14; ++yy)
            for (int x = kNameTagNameX; x < kNameTagNameX + 60; ++x)
                if (Pixel(x, yy) == Value(0)) return true;
        return false;
    }
    uint32_t StoredMask() {
        // The found mask is a little-endian 32-bit value 4 bytes past the second once-record of
        // puzzle state 5, the same place the damaged-mask test writes it.
        return static_cast<uint32_t>(
            ReadLe32(gGameState.PuzzleState(5, 0, nullptr) + JigsawOnceOffset(1) + 4));
    }

    puzzle_test::WaitRecordingHost host_;
    // Declared after host_, so the recording host is built before it is installed and outlives the
    // installation.
    ScopedGameHost scopedHost_{host_};
};

TEST_F(NameTagTest, NamesFoundAreWrittenOnceKeptAndTheirTopicsAddedAtOnce) {
    SetLevel(kEntertainment);
    With([this](NameTagPuzzle& d) {
        EXPECT_FALSE(NameShown(5));
        Find(d, 5);
        EXPECT_EQ(d.Found(), 1u << 5);
        EXPECT_TRUE(NameShown(5));
        Find(d, 6);
        // The drop lands on name 5's answer again, but the found mask already has bit 5, so the
        // match returns -1 and nothing is added.
        Find(d, 5);  // again: nothing changes
        EXPECT_EQ(d.Found(), (1u << 5) | (1u << 6));
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    // Leaving unsolved still stores the mask and adds the topics of names 5 and 6 (47 and 46),
    // while 45 and 44 stay clear. No wait is recorded, because the done pause belongs to solving.
    EXPECT_EQ(StoredMask(), (1u << 5) | (1u << 6));
    EXPECT_EQ(TopicState(47) & kStateInList, kStateInList);
    EXPECT_EQ(TopicState(46) & kStateInList, kStateInList);
    EXPECT_EQ(TopicState(45), 0);
    EXPECT_EQ(TopicState(44), 0);
    EXPECT_TRUE(host_.waits.empty());

    With([this](NameTagPuzzle& d) {
        EXPECT_EQ(d.Found(), (1u << 5) | (1u << 6));
        EXPECT_TRUE(NameShown(6));  // written from the stored mask
        EXPECT_FALSE(NameShown(0));
        // The eight names not yet found; the screen must stay unended until the last of them.
        for (int i : {0, 1, 2, 3, 4, 7, 8, 9}) {
            EXPECT_FALSE(d.IsEnded()) << i;
            Find(d, i);
        }
        EXPECT_TRUE(d.IsEnded());
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(StoredMask(), kNameTagAllFound);
    EXPECT_EQ(ItemState(111) & kStateUsed, kStateUsed);
    EXPECT_EQ(ItemState(114) & kStateInList, kStateInList);
    for (int topic : {44, 45, 46, 47})
        EXPECT_EQ(TopicState(topic) & kStateInList, kStateInList) << topic;
    // Solving waits once, for kNameTagDoneMs with filter 1.
    EXPECT_EQ(host_.waits, (std::vector<std::pair<int, int>>{{kNameTagDoneMs, 1}}));

    // All found: solved as soon as the screen is built.
    gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    With([](NameTagPuzzle& d) {
        EXPECT_EQ(gGameState.GetByteVar(kPuzzleOutcomeVar), kPuzzleSolved);
        EXPECT_EQ(d.Found(), kNameTagAllFound);
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

TEST_F(NameTagTest, SkippingAddsTheFourTopicsButNoItems) {
    SetLevel(kEntertainment);
    puzzle_test::TypeSkip();
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
    for (int topic : {44, 45, 46, 47})
        EXPECT_EQ(TopicState(topic) & kStateInList, kStateInList) << topic;
    EXPECT_EQ(ItemState(111), 0);
    EXPECT_EQ(ItemState(114), 0);
    // Skipping adds no names to the stored mask but pauses exactly as solving does.
    EXPECT_EQ(StoredMask(), 0u);
    EXPECT_EQ(host_.waits, (std::vector<std::pair<int, int>>{{kNameTagDoneMs, 1}}));
}

TEST_F(NameTagTest, ADamagedMaskKeepsOnlyItsNames) {
    uint8_t* state = gGameState.PuzzleState(5, 0, nullptr);
    PutLe16(state + kJigsawCountOffset, 1);
    // One once-record holding bit 3 plus bits 12 to 31. Only bit 3 falls among the ten names, so
    // the screen finds one name and stays open.
    PutLe32(state + JigsawOnceOffset(1) + 4, static_cast<int32_t>(0xFFFFF000u | (1u << 3)));
    With([](NameTagPuzzle& d) {
        EXPECT_EQ(d.Found(), 1u << 3);
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

}  // namespace
