// The circuit board screen: the clock's seconds on opening, the alarm's ticks, a board closed on
// opening, a route vanishing as its piece is lifted, a drop that closes both circuits, the clock
// running out, the saved seconds, and the alarm's stages and hand-back to the script countdown.
#include "puzzles/circuit_puzzle.h"

#include <gtest/gtest.h>

#include "piece_screen_helpers.h"
#include "platform/virtual_keys.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_clock.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/special_screen_table.h"
#include "testkit/library_writer.h"
#include "testkit/puzzle_data.h"

namespace {

using puzzle_test::Steps;

// The cases pin the opening seconds. Outside the alarm, 300 less the used seconds, or 120 in the
// gamer mode, never below 1 (119 or 500 used gives 1). A negative used time counts as none. At
// alarm stage 9 and above the clock starts at 1 second. The tick conversions round down both ways:
// 300 tenths times 100 / 55 gives 545 ticks, and 545 times 55 / 100 gives 299 tenths.
TEST(CircuitClockTest, OpeningSecondsFollowTheModeStageAndUsedTime) {
    struct Case {
        bool alarm;
        int stage, countdown;
        bool gamer;
        int elapsed, seconds;
    };
    const Case cases[] = {
        {false, 0, 0, false, 0, 300},   {false, 0, 0, true, 0, 120},
        {false, 0, 0, false, 45, 255},  {false, 0, 0, true, 119, 1},
        {false, 0, 0, true, 500, 1},    {false, 0, 0, true, -7, 120},  // a damaged save
        {true, 0, 3000, true, 50, 570}, {true, 3, 1200, false, 0, 300},
        {true, 9, 0, false, 0, 1},      {true, 10, 3000, false, 0, 1},
        {true, 12, 3000, true, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CircuitClockSeconds(c.alarm, c.stage, c.countdown, c.gamer, c.elapsed), c.seconds)
            << c.alarm << " " << c.stage << " " << c.countdown << " " << c.elapsed;
    EXPECT_EQ(CircuitTicksFromTenths(300), 545);
    EXPECT_EQ(CircuitTicksFromTenths(0), 0);
    EXPECT_EQ(CircuitTenthsFromTicks(545), 299);
    EXPECT_EQ(CircuitTenthsFromTicks(0), 0);
    EXPECT_EQ(CircuitTenthsFromTicks(-3), 0);
}

// Makes the protected Init callable, so a test can open the screen and step its handlers directly
// instead of through the special-screen launcher.
class Probe : public CircuitPuzzle {
public:
    using CircuitPuzzle::Init;
};

// Row-major cell index on the board, kCircuitSide cells to a row.
constexpr int Cell(int column, int row) {
    return row * kCircuitSide + column;
}
// A piece's top-left corner inside cell (column, row).
testkit::PiecePlacement OnCell(int column, int row, uint8_t orientation) {
    // The board's top-left cell starts at (159, 86) and cells are 21 pixels apart; the extra 2
    // puts the corner inside the cell. Cell (7, 3) gives (308, 151).
    return {static_cast<int16_t>(159 + 21 * column + 2), static_cast<int16_t>(86 + 21 * row + 2),
            orientation, 0};
}
testkit::PiecePlacement OffBoard(int k) {
    // Parks piece k in a column at x 520, 60 pixels below the previous one, upright.
    return {static_cast<int16_t>(520), static_cast<int16_t>(60 + 60 * k), 0, 0};
}

class CircuitScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    // A board with circuit A along row 3 and circuit B down column 3, each missing one link:
    // (7, 3) to (8, 3) and (3, 7) to (3, 8). Straight piece 4 upright bridges A's gap, straight
    // piece 5 turned a quarter B's.
    void WriteBoard(bool bridgeA, bool bridgeB) {
        // One byte of link flags per cell, written as the library's board member.
        std::string board(kCircuitCells, '\0');
        // ORs bits into a cell, so cell (3, 3), which both circuits cross, keeps the links of
        // both.
        auto set = [&board](int cell, uint16_t bits) {
            board[static_cast<size_t>(cell)] =
                static_cast<char>(static_cast<uint8_t>(board[static_cast<size_t>(cell)]) | bits);
        };
        // Links each cell k to k + 1 along row 3 and down column 3. Skipping k = 7 leaves the
        // single gap in each circuit.
        for (int k = 0; k < 15; ++k) {
            if (k != 7) {
                set(Cell(k, 3), kCircuitRight);
                set(Cell(k + 1, 3), kCircuitLeft);
                set(Cell(3, k), kCircuitDown);
                set(Cell(3, k + 1), kCircuitUp);
            }
        }
        set(Cell(15, 3), kCircuitEnd);
        set(Cell(3, 15), kCircuitEnd);
        // Every piece starts parked off the board unless a bridge moves it.
        std::vector<testkit::PiecePlacement> starts = {OffBoard(0), OffBoard(1), OffBoard(2),
                                                       OffBoard(3), OffBoard(4), OffBoard(5)};
        // Gives each piece its own stacking value, equal to its index.
        for (int i = 0; i < 6; ++i)
            starts[i].z = static_cast<uint8_t>(i);
        // The last field keeps piece 4's stacking value, so bridging changes only its place and
        // turn.
        if (bridgeA) starts[4] = {OnCell(7, 3, 0).left, OnCell(7, 3, 0).top, 0, 4};
        if (bridgeB) starts[5] = {OnCell(3, 7, 2).left, OnCell(3, 7, 2).top, 2, 5};
        // Replaces the kit's board and piece-start members, then rewrites the library the screen
        // loads from.
        std::vector<testkit::LibraryMember> members = testkit::JigsawLibraryMembers();
        for (testkit::LibraryMember& m : members) {
            if (m.name == "circuit.dat") m.data = board;
            if (m.name == "circuit.set") m.data = testkit::WritePieceStarts(starts);
        }
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.HostDir() + "/jigsaw.ls", members));
    }
    // Returns null after a failed expectation when the screen cannot be created, so callers must
    // not go on with it.
    std::unique_ptr<Probe> Open() {
        auto dlg = ScreenFactory::Open<Probe>();
        EXPECT_NE(dlg, nullptr);
        if (dlg == nullptr) return dlg;
        EXPECT_TRUE(dlg->LoadTemplate());
        dlg->Init();
        return dlg;
    }
    // Reads the screen pixel at a cell's drawing point, which is relative to the dialog's corner.
    uint32_t CellPixel(const CircuitPuzzle& dlg, int column, int row) {
        const Point p = CircuitCellPoint(Cell(column, row));
        return Pixel(dlg.Left() + p.x, dlg.Top() + p.y);
    }
};

TEST_F(CircuitScreenTest, OpeningWithBothCircuitsClosedEndsSolved) {
    WriteBoard(true, true);
    // Row 6 of the special-screen table launches this screen; a board already closed ends it
    // before any input.
    SpecialScreenRows()[6].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

TEST_F(CircuitScreenTest, TheUnusedPiecesAreParkedAndAClosedRouteIsDrawn) {
    WriteBoard(true, false);
    auto dlg = Open();
    // A left edge of 1000 or more marks a parked piece, as with pieces 0 and 3 here.
    EXPECT_GE(dlg->Piece(0).rect.left, 1000);
    EXPECT_GE(dlg->Piece(3).rect.left, 1000);
    EXPECT_LT(dlg->Piece(4).rect.left, 1000);
    EXPECT_EQ(dlg->Count(), 1);
    EXPECT_EQ(dlg->ShownCount(), 1);
    // Circuit A's route along row 3 is 16 cells, one per column.
    EXPECT_EQ(dlg->Route(0).length, 16);
    EXPECT_EQ(dlg->Route(1).length, kCircuitNoRoute);
    EXPECT_EQ(CellPixel(*dlg, 1, 3), Value(kCircuitRouteColor));
    // Cell (3, 1) lies on circuit B, which is still open, so it is not drawn.
    EXPECT_NE(CellPixel(*dlg, 3, 1), Value(kCircuitRouteColor));
    EXPECT_FALSE(dlg->IsEnded());
}

TEST_F(CircuitScreenTest, LiftingAPieceRemovesTheRouteThroughIt) {
    WriteBoard(true, false);
    auto dlg = Open();
    ASSERT_EQ(CellPixel(*dlg, 1, 3), Value(kCircuitRouteColor));
    JigsawPiece& piece = dlg->Piece(4);
    // Picks the piece up 10 pixels inside its corner; the trace then runs without it, so circuit A
    // opens.
    dlg->OnLBDown(dlg->Left() + piece.rect.left + 10, dlg->Top() + piece.rect.top + 10);
    ASSERT_EQ(dlg->Held(), &piece);
    EXPECT_EQ(dlg->Count(), 0);
    EXPECT_EQ(dlg->ShownCount(), 0);
    EXPECT_EQ(piece.rect.left, OnCell(7, 3, 0).left);  // put back after the trace without it
    EXPECT_NE(CellPixel(*dlg, 1, 3), Value(kCircuitRouteColor));
    // Dropped back on its place, the route returns.
    dlg->OnLBUp(dlg->LastPointer().x, dlg->LastPointer().y);
    EXPECT_EQ(dlg->Count(), 1);
    EXPECT_EQ(CellPixel(*dlg, 1, 3), Value(kCircuitRouteColor));
    EXPECT_FALSE(dlg->IsEnded());
}

TEST_F(CircuitScreenTest, ADropThatClosesBothCircuitsSolves) {
    SetLevel(puzzle_test::kEntertainment);
    WriteBoard(true, false);
    With<CircuitPuzzle>([](CircuitPuzzle& dlg) {
        JigsawPiece& piece = dlg.Piece(5);
        dlg.OnLBDown(dlg.Left() + piece.rect.left + 10, dlg.Top() + piece.rect.top + 10);
        ASSERT_EQ(dlg.Held(), &piece);
        // One right-arrow turn while held takes the piece to orientation 2, the vertical one that
        // bridges circuit B.
        dlg.OnKeyDown(plat::VK_RIGHT);
        ASSERT_EQ(piece.orientation, 2);
        // Upright it would lie across the column: no link down.
        const testkit::PiecePlacement at = OnCell(3, 7, 2);
        // Moves the pointer by the distance from the piece's corner to the target corner, so the
        // piece lands exactly on cell (3, 7).
        dlg.OnMouseMove(dlg.LastPointer().x + at.left - piece.rect.left,
                        dlg.LastPointer().y + at.top - piece.rect.top);
        ASSERT_EQ(piece.rect.left, at.left);
        dlg.OnLBUp(dlg.LastPointer().x, dlg.LastPointer().y);
        EXPECT_EQ(dlg.Count(), 2);
        EXPECT_TRUE(dlg.IsEnded());
    });
    SpecialScreenRows()[6].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
}

// "Circuit completed" flashes over the board as it is: both routes drawn. The screen beneath
// comes back after the flash.
TEST_F(CircuitScreenTest, TheFlashShowsTheSolvedBoard) {
    SetLevel(puzzle_test::kEntertainment);
    WriteBoard(true, false);
    // A known colour under the dialog shows whether the screen beneath is put back after the
    // flash.
    FillScreen(0x123456);
    const uint32_t under = Value(0x123456);
    const uint32_t route = Value(kCircuitRouteColor);
    // Static, so the captureless step can record the dialog's corner for pixel reads after the
    // dialog is gone.
    static Point corner;
    With<CircuitPuzzle>([](CircuitPuzzle& dlg) {
        corner = Point{dlg.Left(), dlg.Top()};
        JigsawPiece& piece = dlg.Piece(5);
        dlg.OnLBDown(dlg.Left() + piece.rect.left + 10, dlg.Top() + piece.rect.top + 10);
        dlg.OnKeyDown(plat::VK_RIGHT);
        const testkit::PiecePlacement at = OnCell(3, 7, 2);
        dlg.OnMouseMove(dlg.LastPointer().x + at.left - piece.rect.left,
                        dlg.LastPointer().y + at.top - piece.rect.top);
        dlg.OnLBUp(dlg.LastPointer().x, dlg.LastPointer().y);
        ASSERT_TRUE(dlg.IsEnded());
    });
    puzzle_test::WaitRecordingHost host;
    ScopedGameHost scoped(host);
    auto cellPixel = [this](int column, int row) {
        const Point p = CircuitCellPoint(Cell(column, row));
        return Pixel(corner.x + p.x, corner.y + p.y);
    };
    // Stays -1 until the first 500 wait. It then holds how many of the two test cells, one on each
    // circuit, show the route colour.
    int routeCells = -1;
    host.onWait = [&] {  // the flash's first wait
        if (routeCells < 0 && host.waits.back().first == 500)
            routeCells = (cellPixel(1, 3) == route) + (cellPixel(3, 1) == route);
    };
    SpecialScreenRows()[6].launcher(0, 0);
    ASSERT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(routeCells, 2);
    // After the launcher returns, cell (1, 3) shows the fill colour again.
    EXPECT_EQ(cellPixel(1, 3), under);
}

TEST_F(CircuitScreenTest, TheClockRunningOutEndsUnsolvedAndTheUsedSecondsAreKept) {
    WriteBoard(false, false);
    With<CircuitPuzzle>([](CircuitPuzzle& dlg) {
        ASSERT_EQ(dlg.Clock()->secondsLeft, 120);
        // Each clock tick adds a used second; the screen ends only when the last second runs out.
        dlg.Clock()->OnTimer(0);
        EXPECT_EQ(dlg.Elapsed(), 1);
        EXPECT_FALSE(dlg.IsEnded());
        dlg.Clock()->secondsLeft = 1;
        dlg.Clock()->OnTimer(0);
        EXPECT_TRUE(dlg.IsEnded());
    });
    SpecialScreenRows()[6].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    // Reopened, the 2 used seconds are read back, leaving 120 - 2 = 118.
    auto dlg = Open();
    EXPECT_EQ(dlg->Elapsed(), 2);
    EXPECT_EQ(dlg->Clock()->secondsLeft, 118);
}

TEST_F(CircuitScreenTest, TheAlarmStartsAtOneSecondOnceItsStagesAreOver) {
    WriteBoard(false, false);
    // With the alarm on and its stage at 10, the clock starts at 1 second, as in the clock table.
    gGameState.SetByteVar(kCircuitAlarmVar, 1);
    gGameState.SetByteVar(kCircuitStageVar, 10);
    auto dlg = Open();
    EXPECT_EQ(dlg->Clock()->secondsLeft, 1);
}

TEST_F(CircuitScreenTest, AlarmStagesAdvanceAndTheRestGoesBackToTheCountdown) {
    WriteBoard(false, false);
    gGameState.SetByteVar(kCircuitAlarmVar, 1);
    gGameState.SetByteVar(kCircuitStageVar, 2);
    ASSERT_FALSE(gGameState.TimerActive(kCircuitAlarmTimer));
    puzzle_test::NarrationRecorder sound;
    // Channel 5 is the recorder's channel; clearing removes speech made while opening.
    sound.channel = 5;
    ScopedPuzzleSound scopedSound(&sound);
    auto dlg = Open();
    sound.speeches.clear();
    // No countdown running: the first tick starts the next stage.
    EXPECT_EQ(dlg->Ticks(), 0);
    // With no ticks left, this tick moves the stage from 2 to 3, refills the ticks and queues
    // speech 49 to follow the stage's own speech 41.
    dlg->OnTimer(kCircuitAlarmTick);
    EXPECT_EQ(gGameState.GetByteVar(kCircuitStageVar), 3);
    EXPECT_EQ(dlg->Ticks(), kCircuitStageTicks);
    EXPECT_EQ(dlg->FollowUp(), 49);
    // The follow-up waits for the stage's speech to end, then plays on the next tick.
    dlg->OnTimer(kCircuitAlarmTick);
    EXPECT_EQ(dlg->FollowUp(), 49);
    dlg->OnTimer(kJigsawNarrationTimer);  // the speech has ended; this timer does not count
    dlg->OnTimer(kCircuitAlarmTick);
    EXPECT_EQ(dlg->FollowUp(), -1);
    EXPECT_EQ(sound.speeches, (std::vector<std::pair<int, int>>{{62, 41}, {62, 49}}));
    // The stage's first tick refilled the ticks; each of the two later alarm ticks took one away.
    EXPECT_EQ(dlg->Ticks(), kCircuitStageTicks - 2);
    EXPECT_FALSE(dlg->IsEnded());
    // Closing hands the remaining ticks to the alarm timer as tenths: ticks times 55 / 100.
    dlg.reset();
    EXPECT_TRUE(gGameState.TimerActive(kCircuitAlarmTimer));
    EXPECT_EQ(gGameState.TimerRemaining(kCircuitAlarmTimer), (kCircuitStageTicks - 2) * 55 / 100);
    // Reopened, the ticks come from the countdown; the last stage ends the screen.
    gGameState.SetByteVar(kCircuitStageVar, 9);
    dlg = Open();
    EXPECT_EQ(dlg->Ticks(), CircuitTicksFromTenths((kCircuitStageTicks - 2) * 55 / 100));
    while (!dlg->IsEnded() && dlg->Ticks() > 0)
        dlg->OnTimer(kCircuitAlarmTick);
    EXPECT_EQ(gGameState.GetByteVar(kCircuitStageVar), 10);
    EXPECT_TRUE(dlg->IsEnded());
}

TEST_F(CircuitScreenTest, OutsideTheAlarmModeTheCountdownIsLeftAlone) {
    WriteBoard(false, false);
    auto dlg = Open();
    // Without the alarm variable the tick neither advances the stage nor starts the timer when the
    // screen closes.
    dlg->OnTimer(kCircuitAlarmTick);
    EXPECT_EQ(gGameState.GetByteVar(kCircuitStageVar), 0);
    dlg.reset();
    EXPECT_FALSE(gGameState.TimerActive(kCircuitAlarmTimer));
}

}  // namespace
