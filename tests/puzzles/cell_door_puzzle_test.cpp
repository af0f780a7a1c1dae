// The cell door lock: the track walk on synthetic masks (straight, slanting with side steps,
// leaving the track), the code of all 27 rest triples, the click only after a real pull, and the
// outcome of leaving, skipping and opening the lock by scripted pulls.
#include "puzzles/cell_door_puzzle.h"

#include <gtest/gtest.h>

#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/puzzle_sound.h"
#include "puzzles/special_screen_table.h"
#include "testkit/puzzle_data.h"

namespace {

using puzzle_test::Steps;

TEST(CellDoorTrackTest, AStraightTrackIsFollowedPixelByPixel) {
    auto track = [](Point q) { return q.x == 10 && q.y >= 0 && q.y <= 100; };
    const TrackWalk walk = WalkTrack(Point(20, 30), Point(-10, 0), Point(20, 35), track);
    EXPECT_TRUE(walk.complete);
    EXPECT_EQ(walk.accepted,
              (std::vector<Point>{{20, 31}, {20, 32}, {20, 33}, {20, 34}, {20, 35}}));
    // A slightly sideways pull stays on the line: the sideways candidate is refused and the
    // straight one taken.
    const TrackWalk slant = WalkTrack(Point(20, 30), Point(-10, 0), Point(22, 36), track);
    EXPECT_TRUE(slant.complete);
    ASSERT_FALSE(slant.accepted.empty());
    for (const Point& p : slant.accepted)
        EXPECT_EQ(p.x, 20);
    EXPECT_EQ(slant.accepted.back().y, 36);
    EXPECT_TRUE(WalkTrack(Point(5, 5), Point(0, 0), Point(5, 5), track).accepted.empty());
}

TEST(CellDoorTrackTest, ADiagonalTrackIsClimbedWithSideSteps) {
    // A staircase: (x, y) is on the track when x - y is 0 or 1.
    auto stairs = [](Point q) { return q.x - q.y == 0 || q.x - q.y == 1; };
    const TrackWalk walk = WalkTrack(Point(0, 0), Point(0, 0), Point(0, 6), stairs);
    // Straight down leaves the track; the primary side step (x + 1) is on it.
    ASSERT_TRUE(walk.complete);
    ASSERT_EQ(walk.accepted.size(), 6u);
    for (const Point& p : walk.accepted)
        EXPECT_TRUE(stairs(p)) << p.x << "," << p.y;
    EXPECT_EQ(walk.accepted[0], Point(1, 1));
    EXPECT_EQ(walk.accepted.back().y, 6);
    // Pulled the other way the alternative (x - 1) is needed.
    auto back = [](Point q) { return q.x + q.y == 0 || q.x + q.y == -1; };
    const TrackWalk left = WalkTrack(Point(0, 0), Point(0, 0), Point(0, 3), back);
    ASSERT_TRUE(left.complete);
    EXPECT_EQ(left.accepted[0], Point(-1, 1));
}

TEST(CellDoorTrackTest, LeavingTheTrackStopsAtItsLastPoint) {
    auto track = [](Point q) { return q.x == 0 && q.y >= 0 && q.y <= 4; };
    const TrackWalk walk = WalkTrack(Point(0, 2), Point(0, 0), Point(0, 9), track);
    EXPECT_FALSE(walk.complete);
    EXPECT_EQ(walk.accepted, (std::vector<Point>{{0, 3}, {0, 4}}));
    const TrackWalk sideways = WalkTrack(Point(0, 2), Point(0, 0), Point(8, 2), track);
    EXPECT_FALSE(sideways.complete);
    EXPECT_TRUE(sideways.accepted.empty());
}

TEST(CellDoorCodeTest, AllTwentySevenRestTriplesAndOffTargetHandles) {
    for (int t0 = 0; t0 < 3; ++t0) {
        for (int t1 = 3; t1 < 6; ++t1) {
            for (int t2 = 6; t2 < 9; ++t2) {
                const int expected =
                    t0 == 0 || t1 == 3 ? 0 : (t2 - 6) + (t0 == 2 ? 16 : 0) + 64 * (t1 - 3);
                EXPECT_EQ(CellDoorCode({t0, t1, t2}, {true, true, true}), expected)
                    << t0 << t1 << t2;
            }
        }
    }
    EXPECT_EQ(CellDoorCode({1, 4, 6}, {true, true, true}), 0x40);
    EXPECT_EQ(CellDoorCode({2, 5, 8}, {true, true, true}), 0x92);
    for (int off = 0; off < 3; ++off) {
        std::array<bool, 3> on = {true, true, true};
        on[static_cast<size_t>(off)] = false;
        EXPECT_EQ(CellDoorCode({2, 5, 8}, on), 0) << off;
    }
}

// Counts the sounds played.
class ClickPort : public PuzzleSoundPort {
public:
    bool Ready() override { return true; }
    int LoadSound(const SoundSource&) override { return 2; }
    int OpenNarration(int, int, std::string*) override { return -1; }
    void Play(int channel) override { played += channel == 2; }
    int GetState(int) override { return kChannelStopped; }
    void Free(int) override {}
    int played = 0;
};

class CellDoorScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    // Pulls handle h by (0, dy) from a grab point 20 pixels inside it and releases.
    static void Pull(CellDoorPuzzle& dlg, int h, int dy) {
        JigsawPiece& p = dlg.Piece(h);
        const int gx = dlg.Left() + p.rect.left + 20;
        const int gy = dlg.Top() + p.rect.top + 20;
        dlg.OnLBDown(gx, gy);
        ASSERT_EQ(dlg.Held(), &p) << h;
        dlg.OnMouseMove(gx, gy + dy);
        dlg.OnLBUp(dlg.LastPointer().x, dlg.LastPointer().y);
    }
    ClickPort port_;
    ScopedPuzzleSound installSound_{&port_};
};

TEST_F(CellDoorScreenTest, HandlesStayOnTheirTracksAndClickOnlyAfterARealPull) {
    With<CellDoorPuzzle>([this](CellDoorPuzzle& dlg) {
        JigsawPiece& h0 = dlg.Piece(0);
        const int left = h0.rect.left;
        // Sideways: the track does not go there.
        dlg.OnLBDown(dlg.Left() + left + 20, dlg.Top() + h0.rect.top + 20);
        dlg.OnMouseMove(dlg.Left() + left + 60, dlg.Top() + h0.rect.top + 20);
        EXPECT_EQ(h0.rect.left, left);
        dlg.OnLBUp(dlg.LastPointer().x, dlg.LastPointer().y);
        // Past the track's end the handle stops at its last point.
        Pull(dlg, 0, -100);
        EXPECT_EQ(h0.rect.top + 8, testkit::kCellDoorTrackTop);
        EXPECT_EQ(h0.rect.left, left);
        // Down to the second rest, dropped 5 short: it snaps along the track.
        Pull(dlg, 0, testkit::kCellDoorRestTop[1] - h0.rect.top - 5);
        EXPECT_EQ(h0.rect.top, testkit::kCellDoorRestTop[1]);
        EXPECT_EQ(h0.targetIndex, 1);
        EXPECT_EQ(dlg.Combination(), 0);  // handle 1 still on its first rest
        EXPECT_EQ(port_.played, 0);
        Pull(dlg, 1, testkit::kCellDoorRestTop[2] - testkit::kCellDoorRestTop[0]);
        EXPECT_EQ(dlg.Combination(), 0x80);
        EXPECT_EQ(port_.played, 1);
        // A nudge of a few pixels that snaps back is no real pull: no click.
        Pull(dlg, 1, 4);
        EXPECT_FALSE(dlg.Moved());
        EXPECT_EQ(port_.played, 1);
        Pull(dlg, 2, testkit::kCellDoorRestTop[1] - testkit::kCellDoorRestTop[0]);
        EXPECT_EQ(port_.played, 2);
        EXPECT_FALSE(dlg.IsEnded());  // the lock never ends by itself
        dlg.OnCommand(dlg.GetDlgItem(kIdOK), 100);
    });
    SpecialScreenRows()[17].launcher(0, 0);
    EXPECT_EQ(Outcome(), 0x81);
    EXPECT_TRUE(Steps().empty());
}

TEST_F(CellDoorScreenTest, LeavingBetweenRestsGivesZeroAndSkippingKeepsThree) {
    With<CellDoorPuzzle>([](CellDoorPuzzle& dlg) {
        Pull(dlg, 0, 60);  // between two rests, out of the snap's reach
        EXPECT_EQ(dlg.Combination(), 0);
        dlg.OnCommand(dlg.GetDlgItem(kIdOK), 100);
    });
    SpecialScreenRows()[17].launcher(0, 0);
    EXPECT_EQ(Outcome(), 0);

    SetLevel(puzzle_test::kEntertainment);
    With<CellDoorPuzzle>([](CellDoorPuzzle& dlg) {
        // The first visit left handle 0 between rests.
        Pull(dlg, 0, testkit::kCellDoorRestTop[1] - dlg.Piece(0).rect.top);
        Pull(dlg, 1, testkit::kCellDoorRestTop[1] - dlg.Piece(1).rect.top);
        EXPECT_NE(dlg.Combination(), 0);
        for (char c : {'8', '3', '9'})
            dlg.OnChar(c);
    });
    SpecialScreenRows()[17].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
}

}  // namespace
