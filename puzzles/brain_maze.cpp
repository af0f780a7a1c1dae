/*
 * A maze of three-bit cell codes on stacked levels is walked pixel by pixel by a player and by
 * enemies. Each level's map packs eight cells into three bytes, and CanMove turns a cell's code
 * into pass, block, or a change of level, with level -1 meaning outside. MovePlayer steps toward a
 * target and feeds each position to a trail ring buffer, where marks note points for later
 * chasers. Tick ages enemies and spawns them, MoveEnemies moves them by wandering or by following
 * the trail, and each catch drains one point of power. Levels not yet loaded read as code 0
 * everywhere.
 */
#include "puzzles/brain_maze.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/debug_log.h"

namespace {

// These count trail records, not ticks, between two marks while the player is on level 0.
constexpr int kMarkTicks = 100;
// Lives are in milliseconds and lose kBrainTickMs per Tick: 20000 is 20 seconds.
constexpr int kStartLife = 20000;
constexpr int kChaserLife = 30000;
// These are ticks before the spawn check repeats while the player is outside.
constexpr int kOutsideDelay = 190;

// Sign returns -1, 0 or 1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

// clang-format off
const BrainSpawnPoint kBrainSpawnPoints[kBrainSpawnEntries] = {
    {0, 0, 0},
    {117, 58, 2}, {127, 56, 3}, {163, 53, 2}, {162, 40, 3}, {190, 24, 3}, {207, 28, 3},
    {223, 23, 4}, {229, 23, 4}, {240, 26, 4}, {259, 27, 3}, {296, 31, 4},
    {306, 36, 5}, {326, 41, 5}, {335, 36, 4}, {383, 54, 5}, {408, 53, 5}, {424, 71, 5},
    {472, 94, 4}, {503, 108, 5}, {544, 166, 6}, {555, 183, 6}, {580, 351, 6},
    {535, 416, 0}, {535, 416, 7}, {461, 438, 0}, {450, 419, 1}, {450, 419, 0}, {431, 431, 1},
    {353, 436, 1}, {352, 435, 2}, {335, 429, 6}, {267, 403, 2}, {243, 400, 1},
    {136, 337, 2}, {86, 311, 3}, {116, 303, 7}, {55, 244, 3}, {54, 245, 2}, {51, 183, 1},
    {55, 147, 2}, {57, 118, 3}, {83, 100, 3}, {94, 82, 2},
};
// clang-format on

const int kBrainDirections[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                    {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};

const int kBrainPointerHotSpots[8][2] = {{16, 0},  {40, 1}, {48, 16}, {47, 40},
                                         {31, 48}, {1, 40}, {0, 16},  {7, 1}};

// The first spawn wave comes after a full spawnPeriod.
BrainMaze::BrainMaze(Random random) : random_(std::move(random)) {
    spawnCountdown = spawnPeriod;
}

bool BrainMaze::LoadLevel(int level, std::span<const uint8_t> bytes) {
    // An out-of-range level or empty bytes leave the old map in place.
    if (level < 0 || level >= kBrainLevels || bytes.empty()) return false;
    // A short member leaves zeros, never what the buffer held before.
    maps_[level] = std::make_unique<uint8_t[]>(kBrainMapBuffer);
    std::memcpy(maps_[level].get(), bytes.data(), std::min(bytes.size(), kBrainMapBytes));
    if (bytes.size() < kBrainMapBytes)
        DebugPrint(1, "BrainMaze: level %d has %zu of %zu bytes\n", level, bytes.size(),
                   kBrainMapBytes);
    return true;
}

// Cell n = y * width + x sits in group n / 8 at bit 3 * (n % 8). With x 10 and y 0, the group is
// 1, read from bytes 3 to 5, and the shift is 6. The level is clamped, so level -1 reads level 0's
// map.
int BrainMaze::MazeCode(int level, int x, int y) const {
    if (x < 0 || y < 0 || x >= kBrainWidth || y >= kBrainHeight) return 0;
    const uint8_t* map = maps_[level < 0 ? 0 : std::min(level, kBrainLevels - 1)].get();
    if (map == nullptr) return 0;
    const size_t group = (static_cast<size_t>(y) * kBrainWidth + x) / 8;
    const uint8_t* p = map + 3 * group;
    const uint32_t value = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    return static_cast<int>((value >> (3 * (x % 8))) & 7);
}

// Off the map is always passable and sets level -1. Outside, code 0 passes and code 5 enters level
// 0. Inside, codes 0 and 4 pass only when coming from code 5 and lead outside, while codes 1, 2, 3
// and 5 pass. Code 6 climbs and code 7 descends one level, capped at the top, and the code is then
// re-read on the new level.
bool BrainMaze::CanMove(int x, int y, int& level, int& code) const {
    if (x < 0 || y < 0 || x >= kBrainWidth || y >= kBrainHeight) {
        level = -1;
        return true;
    }
    const int c = MazeCode(level, x, y);
    if (level == -1) {
        if (c == 0) {
            code = 0;
            return true;
        }
        if (c == 5) {
            level = 0;
            code = 5;
            return true;
        }
        return false;
    }
    switch (c) {
        case 0:
        case 4:
            if (code != 5) return false;
            level = -1;
            code = c;
            return true;
        case 1:
        case 2:
        case 3:
        case 5:
            code = c;
            return true;
        case 6:
            if (level < kBrainLevels - 1) ++level;
            break;
        default:  // 7
            if (level >= 0) --level;
            break;
    }
    code = MazeCode(level, x, y);
    return true;
}

// Direction 0 is up and the numbers go clockwise. A leg at least twice the other gives a straight
// direction. For dx 3 and dy -1, u / 2 = 1 >= v gives 2 (right), and the cross product -1 sets
// side -1, so MovePlayer tries direction 1 (up-right) before 3.
int BrainMaze::Direction8(int dx, int dy, int* side) {
    int direction;
    int s = 1;
    if (dx == 0) {
        direction = dy <= 0 ? 0 : 4;
    } else if (dy == 0) {
        direction = dx <= 0 ? 6 : 2;
    } else {
        const int u = std::abs(dx);
        const int v = std::abs(dy);
        if (v / 2 >= u) {
            direction = dy < 0 ? 0 : 4;
        } else if (u / 2 >= v) {
            direction = dx > 0 ? 2 : 6;
        } else if (dx > 0) {
            direction = dy < 0 ? 1 : 3;
        } else {
            direction = dy > 0 ? 5 : 7;
        }
        const int cross = kBrainDirections[direction][0] * dy - kBrainDirections[direction][1] * dx;
        s = (u == v || cross > 0) ? 1 : -1;
    }
    if (side != nullptr) *side = s;
    return direction;
}

// Columns split at x 210 and 420, rows at y 160, 240 and 320. Point (300, 200) is column 1 and row
// 1, which gives sector 4.
int BrainMaze::Sector(int x, int y) {
    static constexpr int kSectors[3][4] = {{3, 2, 2, 1}, {4, 4, 0, 0}, {5, 6, 6, 7}};
    const int column = x < 210 ? 0 : x < 420 ? 1 : 2;
    const int row = y < 160 ? 0 : y < 240 ? 1 : y < 320 ? 2 : 3;
    return kSectors[column][row];
}

bool BrainMaze::InGoal(int x, int y) {
    // The goal is a 15 by 15 square, edges included.
    return x >= 216 && x <= 230 && y >= 176 && y <= 190;
}

// The move is tried on copies, so a blocked step leaves the mover untouched.
bool BrainMaze::Step(BrainMover& m, int x, int y) const {
    int level = m.level;
    int code = m.code;
    if (!CanMove(x, y, level, code)) return false;
    m = BrainMover{x, y, level, code};
    return true;
}

// ---- the player ----

bool BrainMaze::MovePlayer(int tx, int ty, const std::function<bool()>& step) {
    // There is one pass per pixel of the larger leg. Each pass tries the direct step, then its two
    // neighbours on the preferred side first, then the two a quarter turn off. A pass with all
    // five blocked is lost, and a callback returning false stops at once.
    const int passes = std::max(std::abs(tx - player.x), std::abs(ty - player.y));
    for (int pass = 0; pass < passes; ++pass) {
        const int dx = tx - player.x;
        const int dy = ty - player.y;
        if (dx == 0 && dy == 0) break;
        int side = 1;
        const int direction = Direction8(dx, dy, &side);
        int tries[5] = {direction, direction + side, direction - side, direction + 2 * side,
                        direction - 2 * side};
        for (int t : tries) {
            t &= 7;
            if (!Step(player, player.x + kBrainDirections[t][0], player.y + kBrainDirections[t][1]))
                continue;
            RecordTrail(player.x, player.y);
            if (step && !step()) return player.x == tx && player.y == ty;
            break;
        }
    }
    return player.x == tx && player.y == ty;
}

void BrainMaze::RecordTrail(int x, int y) {
    NoteTrailStart(x, y, trailWrite);
    // Outside, after the mark bookkeeping, nothing is recorded once the trail's last point is
    // outside too.
    if (player.level == -1 && trailLevel == -1) return;
    trailLevel = player.level;
    trail[trailWrite] = BrainPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    trailWrite = (trailWrite + 1) % kBrainTrailSize;
    // A chaser whose read point the writer has just reached would read overwritten points next, so
    // it stops chasing.
    for (BrainEnemy& e : enemies)
        if ((e.flags & kEnemyChasing) && e.readIndex == trailWrite) e.flags &= ~kEnemyChasing;
    // Catches are checked on every eighth record, and only for enemies already settled.
    if (++records % 8 != 0) return;
    for (BrainEnemy& e : enemies)
        if ((e.flags & kEnemyActive) && !(e.flags & kEnemyNew)) TryCatch(e);
}

// Leaving the maze clears the marks and sets the countdown to 1, so the first level-0 record
// afterwards marks at once. A full list drops its oldest mark. The index stored is the trail slot
// about to be written.
void BrainMaze::NoteTrailStart(int x, int y, int index) {
    if (player.level == -1) {
        markCount = 0;
        markPending = false;
        markCountdown = 1;
        return;
    }
    --markCountdown;
    if (player.level != 0 || (markPending && markCountdown > 0)) return;
    if (markCount == kBrainMarks) {
        std::copy(marks.begin() + 1, marks.end(), marks.begin());
        --markCount;
    }
    marks[markCount++] = BrainMark{x, y, index};
    markPending = true;
    markCountdown = kMarkTicks;
}

// ---- enemies ----

int BrainMaze::SpawnEnemy(int entry) {
    // The first inactive slot is reset. An out-of-range entry picks a random entry from 1 on,
    // entry 0 uses entryZero, and speed falls from 2 to 5.
    if (active >= kBrainEnemySlots) return -1;
    int slot = 0;
    while (slot < kBrainEnemySlots && (enemies[slot].flags & kEnemyActive))
        ++slot;
    if (slot == kBrainEnemySlots) return -1;
    BrainEnemy& e = enemies[slot];
    e = BrainEnemy{};
    if (entry < 0 || entry >= kBrainSpawnEntries) entry = 1 + Rand() % (kBrainSpawnEntries - 1);
    const BrainSpawnPoint& p = entry == 0 ? entryZero : kBrainSpawnPoints[entry];
    e.at = BrainMover{p.x, p.y, 0, 0};
    e.direction = p.direction & 7;
    e.speed = 2 + Rand() % 4;
    e.life = kStartLife;
    e.flags = kEnemyActive | kEnemyNew;
    ++active;
    return slot;
}

void BrainMaze::Wander(BrainEnemy& e) {
    // Each of speed steps tries straight ahead, then turns of 1, 2 and 3 with a random side first,
    // then reverse. Reverse is skipped when Rand() % 16 <= 4, which is 5 chances in 16. A stuck
    // enemy or one that reaches outside is set to expire.
    for (int s = 0; s < e.speed; ++s) {
        bool moved = false;
        for (int j = 0; j <= 4 && !moved; ++j) {
            if (j == 4 && Rand() % 16 <= 4) continue;
            const int first = j >= 1 && j <= 3 && (Rand() & 1) ? -1 : 1;
            for (int sign : {first, -first}) {
                const int d = (e.direction + sign * j) & 7;
                if (Step(e.at, e.at.x + kBrainDirections[d][0], e.at.y + kBrainDirections[d][1])) {
                    e.direction = d;
                    moved = true;
                    break;
                }
                if (j == 0 || j == 4) break;
            }
        }
        if (!moved || e.at.level == -1) {
            e.flags |= kEnemyExpiring;
            return;
        }
    }
}

void BrainMaze::FollowTrail(BrainEnemy& e) {
    // Each step takes the stored path, read downward, before any trail point. A blocked or outside
    // target ends the chase and leaves the enemy where it was.
    for (int s = 0; s < e.speed; ++s) {
        BrainPoint target;
        if (e.pathIndex >= 0) {
            target = e.path[e.pathIndex--];
        } else {
            if (e.readIndex == trailWrite) return;  // waits at the newest point
            target = trail[e.readIndex];
            e.readIndex = (e.readIndex + 1) % kBrainTrailSize;
        }
        BrainMover next = e.at;
        if (!Step(next, target.x, target.y) || next.level == -1) {
            e.flags &= ~kEnemyChasing;
            return;
        }
        e.at = next;
    }
}

// Only an enemy within kBrainCatchReach on both axes may catch. It walks greedily, diagonally
// first and then along either axis, for at most kBrainPathSize steps, and must end on the player's
// pixel and level. It then follows the newest trail point, and its life rises to at least 20
// seconds.
void BrainMaze::TryCatch(BrainEnemy& e) {
    if (std::abs(e.at.x - player.x) > kBrainCatchReach ||
        std::abs(e.at.y - player.y) > kBrainCatchReach)
        return;
    BrainMover m = e.at;
    std::array<BrainPoint, kBrainPathSize> steps{};
    int count = 0;
    while (count < kBrainPathSize) {
        const int sx = Sign(player.x - m.x);
        const int sy = Sign(player.y - m.y);
        if (sx == 0 && sy == 0) break;
        if (!Step(m, m.x + sx, m.y + sy) && !(sx != 0 && Step(m, m.x + sx, m.y)) &&
            !(sy != 0 && Step(m, m.x, m.y + sy)))
            break;
        steps[count++] = BrainPoint{static_cast<int16_t>(m.x), static_cast<int16_t>(m.y)};
    }
    if (m.x != player.x || m.y != player.y || m.level != player.level) return;
    // The path is read counting down: the first step is stored last; the last step (the
    // player's own pixel) is left to the trail.
    const int kept = std::max(count - 1, 0);
    for (int i = 0; i < kept; ++i)
        e.path[i] = steps[kept - 1 - i];
    e.pathIndex = kept - 1;
    e.flags |= kEnemyChasing;
    e.readIndex = (trailWrite + kBrainTrailSize - 1) % kBrainTrailSize;
    e.life = std::max(e.life, kStartLife);
    // caught limits the drain to one point per enemy until MoveEnemies clears it.
    if (e.caught) return;
    power = std::max(power - 1, 0);
    e.caught = true;
}

void BrainMaze::CheckCatches() {
    if (!PlayerInside()) return;
    for (BrainEnemy& e : enemies)
        if (e.flags & kEnemyActive) TryCatch(e);
}

void BrainMaze::MoveEnemies() {
    for (BrainEnemy& e : enemies) {
        if (!(e.flags & kEnemyActive)) continue;
        // A fresh enemy first takes the level and code of its spawn cell without moving.
        if (e.flags & kEnemyNew) {
            int level = e.at.level;
            int code = e.at.code;
            if (CanMove(e.at.x, e.at.y, level, code)) {
                e.at.level = level;
                e.at.code = code;
            }
            e.flags &= ~kEnemyNew;
        } else if (e.flags & kEnemyChasing) {
            FollowTrail(e);
        } else {
            Wander(e);
        }
        if (PlayerInside()) TryCatch(e);
        e.caught = false;
    }
}

int BrainMaze::ReleaseExpired() {
    // Expiring enemies free their slot; the count freed is returned.
    int freed = 0;
    for (BrainEnemy& e : enemies) {
        if ((e.flags & kEnemyActive) && (e.flags & kEnemyExpiring)) {
            e.flags = 0;
            --active;
            ++freed;
        }
    }
    return freed;
}

// ---- the clock ----

void BrainMaze::Tick() {
    // Marker and core frames cycle through 7; enemy frames cycle through 10.
    markerFrame = (markerFrame + 1) % 7;
    coreFrame = (coreFrame + 1) % 7;
    for (BrainEnemy& e : enemies) {
        if (!(e.flags & kEnemyActive)) continue;
        e.frame = (e.frame + 1) % 10;
        e.life -= kBrainTickMs;
        if (e.life <= 0) e.flags |= kEnemyExpiring;
    }
    // While the player is outside, spawning is retried after 190 ticks. Inside, a pending mark
    // first spawns a chaser at the oldest mark's trail index with 30 seconds of life. The loop
    // then tops up to spawnCount + 1 enemies: with 2 active and spawnCount 3, two more spawn.
    if (--spawnCountdown <= 0) {
        if (!PlayerInside()) {
            spawnCountdown = kOutsideDelay;
        } else {
            if (markPending && markCount > 0) {
                entryZero = BrainSpawnPoint{static_cast<int16_t>(marks[0].x),
                                            static_cast<int16_t>(marks[0].y), 0};
                const int slot = SpawnEnemy(0);
                if (slot >= 0) {
                    BrainEnemy& e = enemies[slot];
                    e.flags |= kEnemyChasing;
                    e.life = kChaserLife;
                    e.readIndex = marks[0].index;
                    e.pathIndex = -1;
                }
                markPending = false;
            }
            const int from = active;
            for (int n = from; n <= spawnCount; ++n)
                SpawnEnemy(-1);
            spawnCount = std::min(spawnCount + 1, kBrainEnemySlots);
            spawnCountdown = spawnPeriod;
        }
    }
}

bool BrainMaze::IntroTick(bool first) {
    // Returns true only on the expiry where first is set. That expiry adds entries 1 and 18 before
    // the random spawn.
    if (--introCountdown > 0) return false;
    if (first) {
        SpawnEnemy(1);
        SpawnEnemy(18);
    }
    SpawnEnemy(-1);
    introCountdown = kBrainIntroTicks;
    return first;
}

void BrainMaze::Drain() {
    // Power never drops below 0.
    power = std::max(power - 1, 0);
}
