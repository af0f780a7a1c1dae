// The brick wall: the grid's statics from tables (all-or-nothing placing, balance, support, the
// top brick's rest), and the screen on the kit's bricks: a refused pick-up, the speech that
// explains the first unstable brick once, the hint on a loose brick and a scripted build.
#include "puzzles/brick_puzzle.h"

#include <gtest/gtest.h>

#include "platform/cursor.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/puzzle_sound.h"
#include "puzzles/special_screen_table.h"
#include "testkit/puzzle_data.h"

namespace {

using puzzle_test::Steps;

// ---- the grid ----

TEST(BrickGridTest, PlacingIsAllOrNothing) {
    BrickGrid grid;
    EXPECT_EQ(grid.Masks(), kBrickWalls);
    EXPECT_EQ(grid.At(2, 0), kBrickWall);
    EXPECT_EQ(grid.At(-1, 3), kBrickWall);  // outside counts as wall
    EXPECT_TRUE(grid.Place(3, 4, 0, 3, 1));
    EXPECT_EQ(grid.Mask(4), 0x87);
    // Overlapping the first brick in its last cell: nothing of the second is entered.
    const auto before = grid.Masks();
    EXPECT_FALSE(grid.Place(4, 3, 2, 1, 2));
    EXPECT_EQ(grid.Masks(), before);
    EXPECT_FALSE(grid.Contains(4));
    EXPECT_EQ(grid.At(3, 2), kBrickEmpty);
    EXPECT_FALSE(grid.Place(5, 4, 6, 2, 1));  // onto the wall at column 7
    EXPECT_FALSE(grid.Place(5, 0, 7, 2, 1));  // out of the grid
    EXPECT_TRUE(grid.Contains(3));
}

TEST(BrickGridTest, BalanceFollowsTheContactsTheNeighboursAndThePressedEnd) {
    struct Brick {
        int r, c, w, h;
    };
    struct Case {
        const char* what;
        std::vector<Brick> others;
        Brick tested;
        bool balanced;
    };
    const Case cases[] = {
        {"on the floor", {}, {4, 0, 3, 1}, true},
        {"nothing under", {}, {3, 1, 3, 1}, false},
        {"odd width, centre contact", {{4, 2, 1, 1}}, {3, 1, 3, 1}, true},
        {"odd width, left end only", {{4, 1, 1, 1}}, {3, 1, 3, 1}, false},
        {"odd width, both ends", {{4, 1, 1, 1}, {4, 3, 1, 1}}, {3, 1, 3, 1}, true},
        {"even width, any contact is central", {{4, 2, 1, 1}}, {3, 2, 2, 1}, true},
        {"one end, both neighbours taken",
         {{4, 1, 1, 1}, {3, 0, 1, 1}, {3, 4, 1, 1}},
         {3, 1, 3, 1},
         true},
        {"one end, one neighbour", {{4, 1, 1, 1}, {3, 0, 1, 1}}, {3, 1, 3, 1}, false},
        {"one end, pressed on it", {{4, 1, 1, 1}, {2, 1, 1, 1}}, {3, 1, 3, 1}, true},
        {"one end, pressed beside it", {{4, 1, 1, 1}, {2, 2, 1, 1}}, {3, 1, 3, 1}, true},
        {"one end, pressed at the far end", {{4, 1, 1, 1}, {2, 3, 1, 1}}, {3, 1, 3, 1}, false},
        {"right end, pressed", {{4, 3, 1, 1}, {2, 3, 1, 1}}, {3, 1, 3, 1}, true},
        // The row above the top row is all wall: a one-ended top brick is pressed down.
        {"top row, one end", {{1, 2, 1, 1}}, {0, 2, 3, 1}, true},
        {"top row over the doorway", {}, {0, 2, 3, 1}, false},
    };
    for (const Case& c : cases) {
        BrickGrid grid;
        int n = 0;
        for (const Brick& b : c.others)
            ASSERT_TRUE(grid.Place(n++, b.r, b.c, b.w, b.h)) << c.what;
        ASSERT_TRUE(grid.Place(n, c.tested.r, c.tested.c, c.tested.w, c.tested.h)) << c.what;
        EXPECT_EQ(grid.IsBalanced(c.tested.r, c.tested.c, c.tested.w), c.balanced) << c.what;
    }
}

TEST(BrickGridTest, SupportTheTopBrickAndTheFirstUnstable) {
    BrickGrid grid;
    EXPECT_TRUE(grid.IsSupported(3, 0, 2));  // reaches the floor
    EXPECT_FALSE(grid.IsSupported(1, 3, 1));
    EXPECT_TRUE(grid.IsSupported(1, 0, 1));  // the wall at (2, 0)
    EXPECT_FALSE(BrickTopHeld(grid));
    std::vector<BrickSize> sizes = {{1, 1, false, false}, {3, 1, true, false}, {1, 2, false, true}};
    ASSERT_TRUE(grid.Place(0, 0, 1, 1, 1));  // on nothing at (1, 1)
    EXPECT_TRUE(BrickTopHeld(grid));
    EXPECT_EQ(BrickFirstUnstable(grid, sizes.data(), 3), 0);
    ASSERT_TRUE(grid.Place(2, 1, 1, 1, 2));  // holds 0 up, with nothing at (3, 1)
    EXPECT_EQ(BrickFirstUnstable(grid, sizes.data(), 3), 2);
    ASSERT_TRUE(grid.Place(1, 3, 0, 3, 1));  // holds 2 up, with nothing under it
    EXPECT_EQ(BrickFirstUnstable(grid, sizes.data(), 3), 1);
}

TEST(BrickGridTest, TheFinishedShapeWithATippingTopBrickIsNotLevel) {
    auto build = [](bool doorwaySpan) {
        BrickGrid grid;
        int n = 0;
        // Rows 1 to 4 finished with single cells.
        for (int r = 1; r < kBrickRows; ++r)
            for (int c = 0; c < kBrickColumns; ++c)
                if (((kBrickFinished[r] >> c) & 1) && grid.At(r, c) == kBrickEmpty) {
                    EXPECT_TRUE(grid.Place(n++, r, c, 1, 1));
                }
        std::vector<BrickSize> sizes(static_cast<size_t>(n), BrickSize{});
        if (doorwaySpan) {
            grid.Place(n, 0, 0, 2, 1);
            grid.Place(n + 1, 0, 2, 3, 1);  // over the doorway: no contact at all
            grid.Place(n + 2, 0, 5, 1, 1);
        } else {
            grid.Place(n, 0, 0, 3, 1);
            grid.Place(n + 1, 0, 3, 3, 1);
            grid.Place(n + 2, 0, 6, 1, 1);  // the wall is there: refused, not needed
        }
        sizes.push_back({doorwaySpan ? 2 : 3, 1, true, false});
        sizes.push_back({3, 1, true, false});
        sizes.push_back({1, 1, false, false});
        EXPECT_EQ(grid.Masks(), kBrickFinished);
        return BrickTopRowBalanced(grid, sizes.data(), static_cast<int>(sizes.size()));
    };
    EXPECT_FALSE(build(true));
    EXPECT_TRUE(build(false));
}

// ---- the screen ----

// Speech that opens on channel 9 and plays for a number of state polls; counts the files.
class SpeakingPort : public PuzzleSoundPort {
public:
    bool Ready() override { return true; }
    int LoadSound(const SoundSource&) override { return 3; }
    int OpenNarration(int d, int k, std::string*) override {
        opened.push_back(100 * d + k);
        plat::RECT clip;
        plat::GetClipCursor(&clip);
        heldWhileOpening.push_back(clip.right - clip.left <= 1 && clip.bottom - clip.top <= 1);
        if (silent) return -1;
        polls = 2;
        return 9;
    }
    void Play(int) override {}
    int GetState(int channel) override {
        if (channel != 9) return kChannelFree;
        return polls-- > 0 ? kChannelPlaying : kChannelStopped;
    }
    void Free(int) override {}
    std::vector<int> opened;
    std::vector<bool> heldWhileOpening;  // the pointer held at one point as the speech opened
    bool silent = false;
    int polls = 0;
};

class Probe : public BrickPuzzle {
public:
    using BrickPuzzle::Init;
    void ShowUnstable(const JigsawPiece* brick, const Rect& rect) override {
        marked.push_back(brick != nullptr ? brick->index : -1);
        colours.push_back(OutlineColor());
        BrickPuzzle::ShowUnstable(brick, rect);
    }
    std::vector<int> marked;
    std::vector<uint32_t> colours;
};

class BrickScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    std::unique_ptr<Probe> Open() {
        auto dlg = ScreenFactory::Open<Probe>();
        EXPECT_NE(dlg, nullptr);
        if (dlg == nullptr) return dlg;
        EXPECT_TRUE(dlg->LoadTemplate());
        dlg->Init();
        return dlg;
    }
    // Moves brick i so its top-left lies at cell (row, column), released there.
    static void Lay(JigsawDlg& dlg, int i, int column, int row, int dx = 7, int dy = -5) {
        JigsawPiece& p = dlg.Piece(i);
        const int gx = dlg.Left() + p.rect.left + 10;
        const int gy = dlg.Top() + p.rect.top + 10;
        dlg.OnLBDown(gx, gy);
        ASSERT_EQ(dlg.Held(), &p) << i;
        const int x = kBrickGridLeft + kBrickCell * column + dx;
        const int y = kBrickGridTop + kBrickCell * row + dy;
        dlg.OnMouseMove(gx + x - p.rect.left, gy + y - p.rect.top);
        dlg.OnLBUp(dlg.LastPointer().x, dlg.LastPointer().y);
    }
    SpeakingPort port_;
    ScopedPuzzleSound installSound_{&port_};
};

TEST_F(BrickScreenTest, TheTopBrickIsFixedOnTopAndTheIntroIsSpokenOnce) {
    {
        auto dlg = Open();
        EXPECT_TRUE(dlg->Piece(kBrickTopBrick).flags & kPieceFixed);
        EXPECT_EQ(port_.opened, std::vector<int>({9607}));
        // A press on the top brick lifts nothing.
        const Rect& top = dlg->Piece(kBrickTopBrick).rect;
        dlg->OnLBDown(dlg->Left() + top.left + 5, dlg->Top() + top.top + 5);
        EXPECT_EQ(dlg->Held(), nullptr);
        dlg->SaveState();
    }
    port_.opened.clear();
    auto again = Open();
    EXPECT_TRUE(port_.opened.empty());
}

TEST_F(BrickScreenTest, AnUnstableDropIsExplainedOnceThenOnlyOutlined) {
    auto dlg = Open();
    port_.opened.clear();
    Lay(*dlg, 5, 2, 1);  // in the doorway with nothing under it
    ASSERT_TRUE(dlg->Grid().Contains(5));
    EXPECT_EQ(dlg->marked, std::vector<int>({5}));
    EXPECT_EQ(port_.opened, std::vector<int>({9626}));
    EXPECT_TRUE(dlg->onceFlags & 2);
    EXPECT_EQ(dlg->pendingOnceFlags, 0);
    Lay(*dlg, 5, 3, 1);
    EXPECT_EQ(dlg->marked, std::vector<int>({5, 5}));
    EXPECT_EQ(port_.opened, std::vector<int>({9626}));  // no second speech
}

// A missing speech file raises its error box as the speech opens: the pointer is free then, so
// the box's OK can be clicked, and the speech counts as said, so the box comes once.
TEST_F(BrickScreenTest, AMissingSpeechNeitherHangsNorHoldsThePointerAndCountsAsSaid) {
    auto dlg = Open();
    port_.silent = true;
    port_.opened.clear();
    port_.heldWhileOpening.clear();
    Lay(*dlg, 5, 2, 1);
    EXPECT_EQ(dlg->marked, std::vector<int>({5}));
    EXPECT_EQ(port_.heldWhileOpening, std::vector<bool>({false}));
    EXPECT_TRUE(dlg->onceFlags & 2);
    EXPECT_EQ(dlg->pendingOnceFlags, 0);
    Lay(*dlg, 5, 3, 1);
    EXPECT_EQ(dlg->marked, std::vector<int>({5, 5}));
    EXPECT_EQ(port_.opened, std::vector<int>({9626}));
}

TEST_F(BrickScreenTest, ABrickHoldingAnotherCannotBeLifted) {
    auto dlg = Open();
    ASSERT_TRUE(dlg->Grid().Contains(3));
    const Rect& under = dlg->Piece(0).rect;
    dlg->OnLBDown(dlg->Left() + under.left + 5, dlg->Top() + under.top + 5);
    EXPECT_EQ(dlg->Held(), nullptr);
    EXPECT_EQ(dlg->marked, std::vector<int>({3}));  // the one that would fall
    // The upper one comes off.
    const Rect& upper = dlg->Piece(3).rect;
    dlg->OnLBDown(dlg->Left() + upper.left + 5, dlg->Top() + upper.top + 5);
    EXPECT_EQ(dlg->Held(), &dlg->Piece(3));
}

TEST_F(BrickScreenTest, ALooseBrickWhereTheWallNeedsOneIsHintedInBlue) {
    auto dlg = Open();
    Lay(*dlg, 5, 1, 2);
    Lay(*dlg, 6, 5, 2);
    dlg->marked.clear();
    // Brick 11 over its gap but bound to a target out of reach: not in the grid.
    JigsawPiece& loose = dlg->Piece(11);
    loose.rect = MoveRect(loose.rect, 230 - loose.rect.left, 350 - loose.rect.top);
    loose.targetX = 500;
    EXPECT_EQ(dlg->IsSolved(), 0);
    EXPECT_FALSE(dlg->Grid().Contains(11));
    EXPECT_EQ(dlg->marked, std::vector<int>({11}));
    EXPECT_EQ(dlg->colours, std::vector<uint32_t>({0x0094FC}));
    EXPECT_EQ(dlg->OutlineColor(), 0xFF0000u);
    // With a hole elsewhere there is no hint.
    Lay(*dlg, 6, 3, 1);
    dlg->marked.clear();
    EXPECT_EQ(dlg->IsSolved(), 0);
    EXPECT_TRUE(dlg->marked.empty());
}

TEST_F(BrickScreenTest, AScriptedBuildSolvesTheWallFromTheTable) {
    const auto bricks = testkit::BrickWallBricks();
    With<BrickPuzzle>([&bricks](BrickPuzzle& dlg) {
        for (int i : {11, 5})
            Lay(dlg, i, bricks[i].column, bricks[i].row);
        EXPECT_FALSE(dlg.IsEnded());
        Lay(dlg, 6, bricks[6].column, bricks[6].row);
        EXPECT_TRUE(dlg.IsEnded());
        EXPECT_EQ(dlg.Stack().back(), kBrickTopBrick);
    });
    SpecialScreenRows()[16].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
    EXPECT_TRUE(gGameState.IsPuzzleSolved(kJigsawSolvedBase + BrickPuzzle::kRow));
}

}  // namespace
