// The brain maze's level maps: the input (after one byte that seeds the random numbers and picks
// a short or a whole map) is read as each of the three maps, every code read back, and the maze
// played: the player steered round the screen and in through whatever the map holds, enemies
// spawned, wandering, catching and chasing for a few hundred ticks. Every mover must stay where
// the maze rule lets it and the power within its range.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "puzzles/brain_maze.h"

namespace {

void Check(const BrainMaze& maze) {
    if (maze.power < 0 || maze.power > kBrainStartPower) std::abort();
    if (maze.active < 0 || maze.active > kBrainEnemySlots) std::abort();
    if (maze.trailWrite < 0 || maze.trailWrite >= kBrainTrailSize) std::abort();
    for (const BrainEnemy& e : maze.enemies) {
        if (!(e.flags & kEnemyActive)) continue;
        if (e.at.level < -1 || e.at.level >= kBrainLevels) std::abort();
        if (e.pathIndex < -1 || e.pathIndex >= kBrainPathSize) std::abort();
        if (e.readIndex < 0 || e.readIndex >= kBrainTrailSize) std::abort();
    }
    if (maze.player.level < -1 || maze.player.level >= kBrainLevels) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kBrainMapBuffer + 1) return 0;
    uint32_t state = data[0];
    BrainMaze maze([&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    });
    const std::span<const uint8_t> map(data + 1, size - 1);
    for (int level = 0; level < kBrainLevels; ++level)
        if (!maze.LoadLevel(level, map)) return 0;
    for (int y = -1; y <= kBrainHeight; y += 7)
        for (int x = -1; x <= kBrainWidth; x += 5)
            for (int level = -1; level < kBrainLevels; ++level) {
                const int code = maze.MazeCode(level, x, y);
                if (code < 0 || code > 7) std::abort();
                int l = level, c = code;
                (void)maze.CanMove(x, y, l, c);
                if (l < -1 || l >= kBrainLevels) std::abort();
            }
    const int targets[][2] = {{600, 30},  {30, 30},   {30, 240},  {120, 240}, {223, 183},
                              {320, 400}, {600, 400}, {100, 100}, {500, 300}, {223, 183}};
    int ticks = 0;
    for (const auto& t : targets) {
        (void)maze.MovePlayer(t[0], t[1], [&] {
            if (++ticks % 40 == 0) {
                maze.Tick();
                (void)maze.IntroTick((ticks / 40) % 2 == 0);
                maze.MoveEnemies();
                maze.CheckCatches();
                maze.ReleaseExpired();
                if (ticks % 400 == 0) maze.Drain();
                Check(maze);
            }
            return ticks < 20000;
        });
        maze.spawnCountdown = 1;
        maze.Tick();
        maze.MoveEnemies();
        maze.ReleaseExpired();
        Check(maze);
    }
    return 0;
}
