// The brain maze's rules: the map's bit packing, the maze rule, directions, the player's walk
// against walls, the trail ring, spawning, catching and the clock; then the screen run from its
// row: the pointer pulled back at a wall, the goal, the end at no power and the opening speech.
#include "puzzles/brain_maze.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>

#include "puzzle_fixture.h"
#include "puzzles/brain_puzzle.h"
#include "puzzles/puzzle_score_panel.h"
#include "puzzles/puzzle_sound.h"
#include "puzzles/special_screen_table.h"
#include "testkit/puzzle_data.h"
#include "windows/mouse_man.h"
#include "windows/timer_table.h"
#include "windows/win_man.h"

namespace {

using puzzle_test::Steps;

// A seeded generator of 0-32767, so a run can be replayed.
BrainMaze::Random Seeded(uint32_t seed) {
    // The lambda keeps its own copy of the seed as mutable state, so each call advances it and two
    // generators built from the same seed give the same sequence; the spawn, wander and intro
    // tests depend on that to get fixed positions and speeds.
    return [state = seed]() mutable {
        // Unsigned arithmetic wraps modulo 2^32, so the step never overflows; from seed 1 the
        // first state is 1103527590.
        state = state * 1103515245u + 12345u;
        // Keeps bits 16 to 30 of the state, so every result lies in 0 to 32767; for state
        // 1103527590, shifting right by 16 gives 16838, which the mask leaves unchanged.
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
}

// The span points into the string's own buffer, so it is valid only while s lives; Load passes it
// to LoadLevel while map is still in scope.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// All three levels from one code function of (level, x, y).
void Load(BrainMaze& maze, const std::function<int(int, int, int)>& code) {
    // One map is written per level, with the level bound into the pixel function, so a single code
    // function can give each level different codes.
    for (int level = 0; level < kBrainLevels; ++level) {
        const std::string map =
            testkit::WriteMazeMap([&code, level](int x, int y) { return code(level, x, y); });
        // ASSERT_TRUE in a void helper returns only from this helper on failure, so the calling
        // test goes on with just the levels loaded so far.
        ASSERT_TRUE(maze.LoadLevel(level, Bytes(map)));
    }
}

// Floor everywhere inside; the player inside on level 0.
void OpenFloor(BrainMaze& maze) {
    Load(maze, [](int, int, int) { return 1; });
    // BrainMover's fields, as used throughout these tests, are x, y, level and code; level -1 is
    // outside the maze.
    maze.player = BrainMover{100, 100, 0, 1};
}

TEST(BrainMazeTest, CodesArePackedThreeBitsAPixelAcrossByteBoundaries) {
    BrainMaze maze(Seeded(1));
    // Worked value: level 1, pixel (7, 1) gives (35 + 3 + 1) % 8 = 7. At three bits a pixel, x 2
    // covers bits 6 to 8 and x 5 covers bits 15 to 17, so both straddle a byte edge, while x 8
    // starts on one.
    Load(maze, [](int level, int x, int y) { return (x * 5 + y * 3 + level) % 8; });
    for (int y : {0, 1, 239, 479})
        for (int x : {0, 1, 2, 5, 6, 7, 8, 15, 631, 639})
            for (int level = 0; level < kBrainLevels; ++level)
                EXPECT_EQ(maze.MazeCode(level, x, y), (x * 5 + y * 3 + level) % 8)
                    << level << " " << x << "," << y;
    // Level -1, which is outside, reads its codes from level 0's map.
    EXPECT_EQ(maze.MazeCode(-1, 7, 0), maze.MazeCode(0, 7, 0));
    // Any coordinate off the 640 x 480 area reads as code 0 rather than failing.
    for (const auto& [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 480}})
        EXPECT_EQ(maze.MazeCode(0, x, y), 0);
}

TEST(BrainMazeTest, AShortMapLeavesZerosAndNoBytesFail) {
    BrainMaze maze(Seeded(1));
    const std::string ones = testkit::WriteMazeMap([](int, int) { return 7; });
    // Thirty bytes hold 240 bits, which is 80 pixels at three bits each, so only x 0 to 79 of row
    // 0 get code 7.
    EXPECT_TRUE(maze.LoadLevel(0, Bytes(ones).first(30)));
    EXPECT_EQ(maze.MazeCode(0, 79, 0), 7);
    EXPECT_EQ(maze.MazeCode(0, 80, 0), 0);
    EXPECT_EQ(maze.MazeCode(0, 639, 479), 0);
    // An empty byte span is refused.
    EXPECT_FALSE(maze.LoadLevel(1, {}));
    // Level 3 is refused even with a full map, since only levels 0 to kBrainLevels - 1 exist.
    EXPECT_FALSE(maze.LoadLevel(3, Bytes(ones)));
}

TEST(BrainMazeTest, TheMazeRule) {
    // Level 0 by x: 0 open/wall, 1 floor, 4 wall, 5 entrance, 6 down, 7 up; level 1 floor 2 with
    // stairs up at x 5; level 2 floor 3 with stairs down at x 4.
    BrainMaze maze(Seeded(1));
    // Only x varies the codes here; the tests call CanMove with y 10, and y is ignored.
    Load(maze, [](int level, int x, int) {
        if (level == 0) return x < 6 ? std::array{0, 1, 4, 5, 6, 7}[x] : 1;
        if (level == 1) return x == 5 ? 7 : 2;
        return x == 4 ? 6 : 3;
    });
    struct Case {
        int x;
        int level;
        int code;
        bool allowed;
        int levelAfter;
        int codeAfter;
    };
    // Each row gives the target x, the mover's level and code before the move, whether the move is
    // allowed, and the level and code it leaves. For example, {4, 0, 1}: code 6 at x 4 on level 0
    // moves the mover to level 1 and takes that level's code 2 at x 4.
    const Case cases[] = {
        {-1, 0, 1, true, -1, 1},                          // off the area: outside
        {0, -1, 0, true, -1, 0},                          // open ground
        {3, -1, 0, true, 0, 5},                           // the entrance
        {1, -1, 0, false, -1, 0},                         // floor from outside
        {4, -1, 0, false, -1, 0},                         // stairs from outside
        {0, 0, 1, false, 0, 1},                           // wall (0) inside
        {2, 0, 1, false, 0, 1},                           // wall (4)
        {2, 0, 5, true, -1, 4},                           // leaving from an entrance pixel
        {0, 0, 5, true, -1, 0},   {1, 0, 5, true, 0, 1},  // floor
        {3, 0, 1, true, 0, 5},                            // the entrance from inside
        {4, 0, 1, true, 1, 2},                            // down a level
        {5, 1, 2, true, 0, 7},                            // up a level
        {4, 2, 3, true, 2, 6},                            // no level below 2
        {5, 0, 1, true, -1, 7},                           // up from level 0
    };
    for (const Case& c : cases) {
        // CanMove updates level and code through references, so they are copied per case and each
        // case starts from its own inputs.
        int level = c.level;
        int code = c.code;
        EXPECT_EQ(maze.CanMove(c.x, 10, level, code), c.allowed) << c.x << " " << c.level;
        EXPECT_EQ(level, c.levelAfter) << c.x << " " << c.level;
        EXPECT_EQ(code, c.codeAfter) << c.x << " " << c.level;
    }
}

TEST(BrainMazeTest, DirectionsAndTheSideToTryFirst) {
    struct Case {
        int dx;
        int dy;
        int direction;
        int side;
    };
    // Each row is dx, dy, the expected direction and the expected side. Directions run clockwise
    // from 0 for straight up: 2 is right, 4 down, 6 left, odd values are diagonals. The side is
    // the sign of the off-axis part: (1, -4) gives 0 with side 1, and (-1, -4) gives 0 with side
    // -1. A zero vector gives direction 0 with side 1.
    const Case cases[] = {
        {0, -5, 0, 1},   {0, 0, 0, 1},   {0, 5, 4, 1},   {5, 0, 2, 1},  {-5, 0, 6, 1},
        {3, 3, 3, 1},    {-3, -3, 7, 1}, {3, -3, 1, 1},  {-3, 3, 5, 1}, {1, -4, 0, 1},
        {-1, -4, 0, -1}, {4, 1, 2, 1},   {4, -1, 2, -1}, {3, 2, 3, -1}, {2, 3, 3, 1},
        {-2, 3, 5, -1},  {-3, 2, 5, 1},  {-4, 1, 6, -1}, {1, 2, 4, -1}, {-1, 2, 4, 1},
    };
    for (const Case& c : cases) {
        int side = 0;
        EXPECT_EQ(BrainMaze::Direction8(c.dx, c.dy, &side), c.direction) << c.dx << "," << c.dy;
        EXPECT_EQ(side, c.side) << c.dx << "," << c.dy;
    }
}

TEST(BrainMazeTest, SectorsAndTheGoal) {
    // Column edges lie between x 209 and 210 and between 419 and 420. In the leftmost column, y
    // 319 and 320 fall in different sectors.
    EXPECT_EQ(BrainMaze::Sector(0, 0), 3);
    EXPECT_EQ(BrainMaze::Sector(209, 319), 2);
    EXPECT_EQ(BrainMaze::Sector(209, 320), 1);
    EXPECT_EQ(BrainMaze::Sector(210, 159), 4);
    EXPECT_EQ(BrainMaze::Sector(419, 240), 0);
    EXPECT_EQ(BrainMaze::Sector(420, 200), 6);
    EXPECT_EQ(BrainMaze::Sector(639, 479), 7);
    EXPECT_EQ(BrainMaze::Sector(500, 100), 5);
    // The goal includes (216, 176) and (230, 190), but not x 215 or y 191, so its left edge is at
    // x 216 and its bottom at y 190.
    EXPECT_TRUE(BrainMaze::InGoal(216, 176));
    EXPECT_TRUE(BrainMaze::InGoal(230, 190));
    EXPECT_FALSE(BrainMaze::InGoal(215, 180));
    EXPECT_FALSE(BrainMaze::InGoal(220, 191));
}

TEST(BrainMazeTest, ThePlayerCannotWalkThroughAWall) {
    BrainMaze maze(Seeded(1));
    // A one-pixel wall of code 4 at x 300 splits an otherwise all-floor map.
    Load(maze, [](int, int x, int) { return x == 300 ? 4 : 1; });
    maze.player = BrainMover{290, 200, 0, 1};
    int steps = 0;
    // The walk toward x 310 stops on x 299, the last floor pixel before the wall, and returns
    // false. The callback runs during the walk and counts its calls here.
    EXPECT_FALSE(maze.MovePlayer(310, 200, [&steps] { return ++steps > 0; }));
    EXPECT_EQ(maze.player.x, 299);
    EXPECT_GT(steps, 0);
    // A null callback is accepted, and an unblocked walk reaches its target and returns true.
    EXPECT_TRUE(maze.MovePlayer(280, 190, nullptr));
    EXPECT_EQ(maze.player.x, 280);
    EXPECT_EQ(maze.player.y, 190);
}

TEST(BrainMazeTest, TheTrailWrapsAndAChaserStopsWhenItsPointsAreOverwritten) {
    BrainMaze maze(Seeded(1));
    OpenFloor(maze);
    // Starting the write index at 1 makes the ring wrap onto index 0, the chaser's read index, on
    // exactly the kBrainTrailSize - 1th record.
    maze.trailWrite = 1;
    const int slot = maze.SpawnEnemy(1);
    ASSERT_GE(slot, 0);
    BrainEnemy& e = maze.enemies[slot];
    e.flags = kEnemyActive | kEnemyChasing;
    e.readIndex = 0;
    // The x value alternates between 100 and 101, so consecutive points differ.
    for (int i = 0; i < kBrainTrailSize - 2; ++i)
        maze.RecordTrail(100 + i % 2, 100);
    EXPECT_EQ(maze.trailWrite, kBrainTrailSize - 1);
    EXPECT_TRUE(e.flags & kEnemyChasing);
    maze.RecordTrail(100, 100);
    // The write has wrapped to 0 and overwritten the point the chaser was about to read, so the
    // chaser drops its chase.
    EXPECT_EQ(maze.trailWrite, 0);
    EXPECT_FALSE(e.flags & kEnemyChasing);

    // Outside twice in a row nothing is recorded.
    maze.player.level = -1;
    // The first record made outside still advances the write index from 0 to 1; a second one made
    // outside does not.
    maze.RecordTrail(5, 5);
    EXPECT_EQ(maze.trailWrite, 1);
    maze.RecordTrail(6, 5);
    EXPECT_EQ(maze.trailWrite, 1);
    EXPECT_EQ(maze.markCount, 0);
}

TEST(BrainMazeTest, AChaserFollowsTheTrailAndWaitsAtItsNewestPoint) {
    BrainMaze maze(Seeded(1));
    OpenFloor(maze);
    // Eleven points, one pixel apart, from x 50 to 60.
    for (int x = 50; x <= 60; ++x)
        maze.RecordTrail(x, 100);
    const int slot = maze.SpawnEnemy(1);
    BrainEnemy& e = maze.enemies[slot];
    e.at = BrainMover{50, 100, 0, 1};
    e.flags = kEnemyActive | kEnemyChasing;
    e.readIndex = 1;
    e.speed = 5;
    // With speed 5 and one-pixel spacing, one call advances five points along the trail: x 50 goes
    // to 55.
    maze.FollowTrail(e);
    EXPECT_EQ(e.at.x, 55);
    maze.FollowTrail(e);
    maze.FollowTrail(e);
    // The third call can only reach the newest point, so the chaser stops at x 60 with its read
    // index caught up to the write index, and it keeps chasing.
    EXPECT_EQ(e.at.x, 60);
    EXPECT_EQ(e.readIndex, maze.trailWrite);
    EXPECT_TRUE(e.flags & kEnemyChasing);
}

TEST(BrainMazeTest, FifteenActiveEnemiesAreTheMost) {
    BrainMaze maze(Seeded(7));
    OpenFloor(maze);
    // Slots fill in order from 0, one per call.
    for (int i = 0; i < kBrainEnemySlots; ++i)
        EXPECT_EQ(maze.SpawnEnemy(-1), i);
    // With every slot in use, a further spawn returns -1 and changes nothing.
    EXPECT_EQ(maze.SpawnEnemy(-1), -1);
    EXPECT_EQ(maze.active, kBrainEnemySlots);
    for (const BrainEnemy& e : maze.enemies) {
        EXPECT_GE(e.speed, 2);
        EXPECT_LE(e.speed, 5);
        EXPECT_EQ(e.life, 20000);
        EXPECT_EQ(e.flags, kEnemyActive | kEnemyNew);
    }
    maze.enemies[3].flags |= kEnemyExpiring;
    // ReleaseExpired returns how many slots it freed.
    EXPECT_EQ(maze.ReleaseExpired(), 1);
    // The freed slot 3 is the lowest free one and is reused. With seed 7 and argument 2, the new
    // enemy appears at x 127.
    EXPECT_EQ(maze.SpawnEnemy(2), 3);
    EXPECT_EQ(maze.enemies[3].at.x, 127);
}

TEST(BrainMazeTest, TwoCatchesAtOnceCostTwoAndACaughtFlagBlocksARepeat) {
    BrainMaze maze(Seeded(1));
    OpenFloor(maze);
    // A single trail point at the player's place, index 0, is what a catch makes the catcher read
    // from.
    maze.RecordTrail(100, 100);
    // Both enemies are within five pixels of the player at (100, 100); the third, at x 120, is
    // twenty away and is not caught.
    for (const auto& [x, y] : {std::pair{104, 100}, {100, 95}}) {
        BrainEnemy& e = maze.enemies[maze.SpawnEnemy(1)];
        e.at = BrainMover{x, y, 0, 1};
        e.flags = kEnemyActive;
        e.speed = 5;
    }
    BrainEnemy& far = maze.enemies[maze.SpawnEnemy(1)];
    far.at = BrainMover{120, 100, 0, 1};
    far.flags = kEnemyActive;
    maze.CheckCatches();
    // Each catcher costs one power, so two at once cost two.
    EXPECT_EQ(maze.power, kBrainStartPower - 2);
    EXPECT_TRUE(maze.enemies[0].flags & kEnemyChasing);
    EXPECT_EQ(maze.enemies[0].readIndex, 0);
    EXPECT_EQ(maze.enemies[0].pathIndex, 2);  // four steps: the first three kept
    EXPECT_FALSE(maze.enemies[2].flags & kEnemyChasing);
    // The flag set by the first catch stops these same two enemies from costing power again.
    maze.CheckCatches();
    EXPECT_EQ(maze.power, kBrainStartPower - 2);
    // Their next move brings them onto the player and clears the flags.
    maze.MoveEnemies();
    EXPECT_EQ(maze.enemies[0].at.x, 100);
    EXPECT_EQ(maze.enemies[1].at.y, 100);
    EXPECT_EQ(maze.power, kBrainStartPower - 2);
    // After the flags were cleared, the same two enemies catch again and cost two more.
    maze.CheckCatches();
    EXPECT_EQ(maze.power, kBrainStartPower - 4);
}

TEST(BrainMazeTest, ACatchNeedsAPathToThePlayersPixelOnHisLevel) {
    BrainMaze maze(Seeded(1));
    // The wall at x 102 lies between the player at 100 and the enemy at 105.
    Load(maze, [](int, int x, int) { return x == 102 ? 4 : 1; });
    maze.player = BrainMover{100, 100, 0, 1};
    BrainEnemy& behindWall = maze.enemies[maze.SpawnEnemy(1)];
    behindWall.at = BrainMover{105, 100, 0, 1};
    behindWall.flags = kEnemyActive;
    BrainEnemy& otherLevel = maze.enemies[maze.SpawnEnemy(1)];
    // This enemy is only two pixels away, but it is on level 1 while the player is on level 0.
    otherLevel.at = BrainMover{98, 100, 1, 1};
    otherLevel.flags = kEnemyActive;
    maze.CheckCatches();
    EXPECT_EQ(maze.power, kBrainStartPower);
    EXPECT_FALSE(behindWall.flags & kEnemyChasing);
    EXPECT_FALSE(otherLevel.flags & kEnemyChasing);
}

TEST(BrainMazeTest, SpawningWaitsWhileThePlayerIsOutsideThenBringsAChaserAndMore) {
    BrainMaze maze(Seeded(3));
    OpenFloor(maze);
    maze.player.level = -1;
    // While the player is outside, a countdown that runs out only restarts at 190 and spawns
    // nothing.
    maze.spawnCountdown = 1;
    maze.Tick();
    EXPECT_EQ(maze.spawnCountdown, 190);
    EXPECT_EQ(maze.active, 0);

    maze.player = BrainMover{200, 200, 0, 1};
    // Ten trail points inside the maze leave one mark pending for the next spawn.
    for (int x = 200; x < 210; ++x)
        maze.RecordTrail(x, 200);
    ASSERT_TRUE(maze.markPending);
    ASSERT_EQ(maze.markCount, 1);
    maze.spawnCountdown = 1;
    maze.Tick();
    EXPECT_FALSE(maze.markPending);
    const BrainEnemy& chaser = maze.enemies[0];
    EXPECT_TRUE(chaser.flags & kEnemyChasing);
    EXPECT_EQ(chaser.life, 30000);
    // The chaser starts at the oldest trail point, x 200, with read index 0, and gets a longer
    // life than an ordinary enemy's 20000.
    EXPECT_EQ(chaser.at.x, 200);
    EXPECT_EQ(chaser.readIndex, 0);
    EXPECT_EQ(maze.active, 1 + 3);  // the chaser, then one for each of 1 to 3
    EXPECT_EQ(maze.spawnCount, 4);
    EXPECT_EQ(maze.spawnCountdown, maze.spawnPeriod);
}

TEST(BrainMazeTest, TheIntroBringsThePairOnceThenOneEnemyEachTime) {
    BrainMaze maze(Seeded(5));
    OpenFloor(maze);
    // A countdown of 2 takes two calls: the first only counts down and returns false.
    maze.introCountdown = 2;
    EXPECT_FALSE(maze.IntroTick(true));
    EXPECT_TRUE(maze.IntroTick(true));
    // Three enemies appear, the two at x 117 and 472 among them, and the countdown restarts at
    // kBrainIntroTicks.
    EXPECT_EQ(maze.active, 3);
    EXPECT_EQ(maze.enemies[0].at.x, 117);
    EXPECT_EQ(maze.enemies[1].at.x, 472);
    EXPECT_EQ(maze.introCountdown, kBrainIntroTicks);
    maze.introCountdown = 1;
    // With false, the run-out countdown adds a single enemy and the call returns false.
    EXPECT_FALSE(maze.IntroTick(false));
    EXPECT_EQ(maze.active, 4);
}

TEST(BrainMazeTest, WanderersExpireOutsideTheMazeAndWhenTheirLifeRunsOut) {
    BrainMaze maze(Seeded(11));
    // The only floor is the 40 x 40 square from (100, 100) to (139, 139); walls fill everything
    // else.
    Load(maze,
         [](int, int x, int y) { return x >= 100 && x < 140 && y >= 100 && y < 140 ? 1 : 4; });
    maze.player = BrainMover{120, 120, 0, 1};
    const int slot = maze.SpawnEnemy(1);
    BrainEnemy& e = maze.enemies[slot];
    e.at = BrainMover{120, 120, 0, 1};
    e.flags = kEnemyActive;
    // A life of 104 lasts through one Tick but not through a second one.
    e.life = 104;
    // Fifty wandering steps never leave the floor square.
    for (int t = 0; t < 50; ++t) {
        maze.Wander(e);
        EXPECT_GE(e.at.x, 100);
        EXPECT_LT(e.at.x, 140);
        EXPECT_GE(e.at.y, 100);
        EXPECT_LT(e.at.y, 140);
    }
    EXPECT_FALSE(e.flags & kEnemyExpiring);
    maze.Tick();
    EXPECT_FALSE(e.flags & kEnemyExpiring);
    maze.Tick();
    EXPECT_TRUE(e.flags & kEnemyExpiring);
    // Releasing the expired enemy brings the active count back to 0.
    EXPECT_EQ(maze.ReleaseExpired(), 1);
    EXPECT_EQ(maze.active, 0);
}

class BrainScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    // Every scripted step ran: none was left behind by a screen that closed too early.
    void TearDown() override {
        // Each With step is taken off the queue as it runs, so a step still queued here means the
        // screen closed before reaching it.
        EXPECT_TRUE(Steps().empty());
        ScriptedPuzzleFixture::TearDown();
    }
    // Opens the maze through its special screen row, the same way the game does, and returns once
    // the dialog has ended.
    static void Launch() { SpecialScreenRows()[13].launcher(0, 0); }
    static void With(std::function<void(BrainPuzzle&)> step) { ScriptedPuzzleFixture::With(step); }
};

TEST_F(BrainScreenTest, ThePointerIsPulledBackOntoTheMarkerAtAWall) {
    With([](BrainPuzzle& b) {
        // The screen opens with the marker outside, at x 600.
        EXPECT_EQ(b.Maze().player.x, 600);
        EXPECT_EQ(b.Maze().player.level, -1);
        // The sample maze's wall is at x 570-579; open ground outside it.
        b.OnMouseMove(b.Left() + 560, b.Top() + 400);
        EXPECT_EQ(b.Maze().player.x, 580);
        int x = 0, y = 0;
        // The system pointer is moved back onto the marker: dialog origin plus the marker's x and
        // y.
        pgWinMan->GetMouseMan()->GetMousePos(&x, &y);
        EXPECT_EQ(x, b.Left() + b.Maze().player.x);
        EXPECT_EQ(y, b.Top() + b.Maze().player.y);
        b.EndDialog(0);
    });
    Launch();
    EXPECT_EQ(Outcome(), 0);
}

// The pointer sprite drawn across the dialog's left or right edge is erased whole: the outer
// columns read as before it came.
TEST_F(BrainScreenTest, ThePointerLeavesNoTrailAtTheDialogsEdges) {
    With([](BrainPuzzle& b) {
        Canvas* screen = pgWinMan->Screen();
        // Reads rows 140 to 259 of the given columns, in dialog coordinates, as one vector so two
        // snapshots compare in a single check.
        auto band = [&](int left, int right) {
            std::vector<uint32_t> pixels;
            for (int y = 140; y < 260; ++y)
                for (int x = left; x <= right; ++x)
                    pixels.push_back(screen->GetPixel(b.Left() + x, b.Top() + y));
            return pixels;
        };
        const BrainMover home = b.Maze().player;
        const struct {
            int x, left, right;  // the pointer's place; the band of columns looked at
        } cases[] = {{6, 0, 60}, {633, 580, 639}};
        for (const auto& c : cases) {
            const std::vector<uint32_t> before = band(c.left, c.right);
            // Sets the marker six pixels from the left edge, then six pixels from the right,
            // outside the maze so that no code changes.
            b.Maze().player = BrainMover{c.x, 200, -1, home.code};
            b.DrawPlayer(true, true);
            b.FlushDirtyRects();
            EXPECT_NE(band(c.left, c.right), before) << c.x;  // the sprite was drawn there
            b.Maze().player = home;
            // Redrawing at the home place must restore the band under the old sprite; the flush
            // pushes the dirty rectangles to the screen before the band is read.
            b.DrawPlayer(true, true);
            b.FlushDirtyRects();
            EXPECT_EQ(band(c.left, c.right), before) << c.x;
        }
        b.EndDialog(0);
    });
    Launch();
}

// At the Gamer level the maze's score panel, drawn into the maze's background on a 640 x 480
// screen, keeps its black box, its frame and its labels after its once-a-second redraw, not the
// values alone.
TEST_F(BrainScreenTest, TheScorePanelKeepsItsBoxAndLabels) {
    SetLevel(puzzle_test::kGamer);
    With([](BrainPuzzle& b) {
        PuzzleScorePanel* panel = b.Panel();
        ASSERT_NE(panel, nullptr);
        Canvas* screen = pgWinMan->Screen();
        // Turns an RGB into the pixel value the canvas stores, by setting the colour and reading
        // it back; the old colour is put back so later drawing does not change.
        auto value = [screen](uint32_t rgb) {
            const uint32_t saved = screen->color;
            screen->SetColor(rgb);
            const uint32_t v = screen->color;
            screen->color = saved;
            return v;
        };
        b.OnTimer(kPuzzleNarrationTimer);  // the panel's second
        const Rect r = panel->PanelRect();
        // The pixel ten rows down the panel's left edge must be in the frame colour after the
        // redraw.
        EXPECT_EQ(screen->GetPixel(r.left, r.top + 10), value(0x0094FC));
        int labelPixels = 0;  // in the label column
        // Counts label-coloured pixels in the label column, three pixels in from the frame and
        // eight short of the column's width.
        for (int y = r.top + 3; y < r.bottom - 3; ++y)
            for (int x = r.left + 3; x < r.left + panel->LabelWidth() - 8; ++x)
                labelPixels += screen->GetPixel(x, y) == value(0x00C000);
        EXPECT_GT(labelPixels, 0);
        b.EndDialog(0);
    });
    Launch();
}

TEST_F(BrainScreenTest, TheGoalOnAnyLevelSolvesAndNoPowerEndsUnsolved) {
    for (int level = 0; level < kBrainLevels; ++level) {
        With([level](BrainPuzzle& b) {
            // (223, 183) lies inside the goal box from x 216 to y 190, and the same place is used
            // on each level.
            b.Maze().player = BrainMover{223, 183, level, 1};
            b.DrawPlayer(true, true);
            EXPECT_TRUE(b.IsEnded());
        });
        Launch();
        EXPECT_EQ(Outcome(), kPuzzleSolved) << level;
        EXPECT_TRUE(Steps().empty());
        // Sets the outcome variable to a value other than solved, so the next run's outcome is its
        // own.
        gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    }
    With([](BrainPuzzle& b) {
        b.Maze().power = 1;
        // One drain tick takes power from 1 to 0, which ends the maze, and the outcome stays 0,
        // unsolved.
        b.OnTimer(kBrainDrainTimer);
        EXPECT_EQ(b.Maze().power, 0);
        EXPECT_TRUE(b.IsEnded());
    });
    Launch();
    EXPECT_EQ(Outcome(), 0);
}

// A missing opening speech raises its error box as the speech opens; the maze waits behind it:
// neither its tick nor its drain runs yet.
class MazeTimersAtTheSpeech : public PuzzleSoundPort {
public:
    bool Ready() override { return true; }
    // Reacts only to the opening speech's id pair. It counts the maze's tick and drain timers
    // already registered on a dialog at that moment; returning -1 makes the speech fail to open.
    int OpenNarration(int d, int k, std::string*) override {
        if (d == 73 && k == 36) {
            const TimerTable* timers = pgWinMan->GetTimerTable();
            for (int i = 0; i < TimerTable::kSlots; ++i) {
                const TimerTable::Slot& s = timers->GetSlot(i);
                if (s.window != nullptr && s.window->Type() == kTypeDialog &&
                    (s.id == kBrainTickTimer || s.id == kBrainDrainTimer))
                    ++running;
            }
            ++opened;
        }
        return -1;
    }
    int opened = 0;
    int running = 0;
};

// The intro speech opens from the maze's tick; a missing one raises its error box there, whose
// loop runs the timers: the maze holds still behind it.
class TicksAtTheIntroSpeech : public PuzzleSoundPort {
public:
    bool Ready() override { return true; }
    int OpenNarration(int d, int k, std::string*) override {
        // Reacts only to the intro speech and only once a maze is attached. It fires 60 ticks and
        // one drain while the speech is open, then records whether power, the enemy count and the
        // intro countdown all stayed the same.
        if (d == 73 && k == 37 && maze != nullptr) {
            const BrainMaze& m = maze->Maze();
            const int power = m.power, active = m.active, countdown = m.introCountdown;
            for (int n = 0; n < 60; ++n)
                maze->OnTimer(kBrainTickTimer);
            maze->OnTimer(kBrainDrainTimer);
            still = m.power == power && m.active == active && m.introCountdown == countdown;
            ++opened;
        }
        return -1;
    }
    BrainPuzzle* maze = nullptr;
    int opened = 0;
    bool still = false;
};

TEST_F(BrainScreenTest, TheMazeHoldsStillBehindAMissingIntroSpeech) {
    // Static so the capture-free With lambda can reach it; the assignment clears any counts left
    // from an earlier run in the same process.
    static TicksAtTheIntroSpeech port;
    port = TicksAtTheIntroSpeech{};
    ScopedPuzzleSound install(&port);
    With([](BrainPuzzle& b) {
        port.maze = &b;
        b.Maze().introCountdown = 1;
        // A countdown of 1 makes this tick open the intro speech, which runs the port's check
        // inside the tick.
        b.OnTimer(kBrainTickTimer);
        EXPECT_EQ(port.opened, 1);
        EXPECT_TRUE(port.still);
        b.EndDialog(0);
    });
    Launch();
}

TEST_F(BrainScreenTest, TheMazeWaitsBehindAMissingOpeningSpeech) {
    MazeTimersAtTheSpeech port;
    ScopedPuzzleSound install(&port);
    With([](BrainPuzzle& b) { b.EndDialog(0); });
    Launch();
    EXPECT_EQ(port.opened, 1);
    // No tick or drain timer was running when the opening speech opened.
    EXPECT_EQ(port.running, 0);
}

TEST_F(BrainScreenTest, AMissingOpeningSpeechHoldsNeitherTheIntroNorTheDrain) {
    With([](BrainPuzzle& b) {
        // No speech files here: nothing pending, so the clock runs.
        EXPECT_EQ(b.pendingOnceFlags & 1, 0);
        const int power = b.Maze().power;
        b.OnTimer(kBrainDrainTimer);
        EXPECT_EQ(b.Maze().power, power - 1);
        b.Maze().introCountdown = 1;
        b.OnTimer(kBrainTickTimer);
        // The intro countdown ran out on this tick and brought its first three enemies.
        EXPECT_EQ(b.Maze().active, 3);
        b.EndDialog(0);
    });
    Launch();
}

}  // namespace
