// The rules of the brain maze without any drawing: three level maps of 3-bit codes, the player
// steered pixel by pixel with a trail behind him, enemies that spawn, wander, catch the player
// and chase him along his trail, and the power they and time take. The random numbers come from
// the caller (0 to 32767, as the C runtime's), so a seeded run can be replayed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

inline constexpr int kBrainWidth = 640;
inline constexpr int kBrainHeight = 480;
inline constexpr int kBrainLevels = 3;
inline constexpr size_t kBrainMapBytes = kBrainWidth * kBrainHeight / 8 * 3;  // 115,200
inline constexpr size_t kBrainMapBuffer = kBrainMapBytes + 4;  // a code is read as a 32-bit word
inline constexpr int kBrainTrailSize = 4000;
inline constexpr int kBrainEnemySlots = 15;
inline constexpr int kBrainPathSize = 12;
inline constexpr int kBrainMarks = 4;
inline constexpr int kBrainStartPower = 145;
inline constexpr int kBrainSpawnEntries = 44;  // entry 0 is filled at run time
inline constexpr int kBrainIntroTicks = 190;
inline constexpr int kBrainTickMs = 52;
inline constexpr int kBrainCatchReach = 8;

// Mover flags of an enemy.
inline constexpr uint8_t kEnemyActive = 0x01;
inline constexpr uint8_t kEnemyNew = 0x02;
inline constexpr uint8_t kEnemyExpiring = 0x04;
inline constexpr uint8_t kEnemyChasing = 0x08;

struct BrainMover {
    int x = 0;
    int y = 0;
    int level = -1;  // -1 outside, 0-2 inside
    int code = 0;    // of the last pixel
};

struct BrainPoint {
    int16_t x = 0;
    int16_t y = 0;
};

struct BrainSpawnPoint {
    int16_t x;
    int16_t y;
    int8_t direction;
};
extern const BrainSpawnPoint kBrainSpawnPoints[kBrainSpawnEntries];
// (dx, dy) of directions 0-7, clockwise from up.
extern const int kBrainDirections[8][2];
// The pixel of pointer frame n that lies on the player's position.
extern const int kBrainPointerHotSpots[8][2];

struct BrainEnemy {
    BrainMover at;
    int frame = 0;
    int speed = 2;
    int direction = 0;
    int life = 0;  // milliseconds
    int readIndex = 0;
    int pathIndex = -1;  // the next path point, counting down; -1 when used up
    std::array<BrainPoint, kBrainPathSize> path{};
    bool caught = false;
    uint8_t flags = 0;
};

struct BrainMark {
    int x = 0;
    int y = 0;
    int index = 0;
};

class BrainMaze {
public:
    using Random = std::function<int()>;

    explicit BrainMaze(Random random);

    // The map of level n (0-2) from a member's bytes: a shorter one leaves the rest zero (wall
    // inside, open ground outside); false when the level is out of range or there are no bytes.
    bool LoadLevel(int level, std::span<const uint8_t> bytes);

    // 0 outside the 640 x 480 area; level -1 reads map 0.
    int MazeCode(int level, int x, int y) const;
    // The maze rule for a step onto (x, y): true when allowed, with the mover's level and code
    // updated; a refused step changes nothing.
    bool CanMove(int x, int y, int& level, int& code) const;
    // The direction of the vector and the side to try first (+1 clockwise, -1 not).
    static int Direction8(int dx, int dy, int* side);
    static int Sector(int x, int y);
    static bool InGoal(int x, int y);

    // Steps the player towards the target a pixel at a time; 'step' runs after each step taken
    // and ends the walk by answering false. True when the target was reached.
    bool MovePlayer(int tx, int ty, const std::function<bool()>& step);
    void RecordTrail(int x, int y);
    void NoteTrailStart(int x, int y, int index);

    // A new enemy at the entry (-1: a random one of 1-43); its slot, or -1 when 15 are active.
    int SpawnEnemy(int entry);
    void MoveEnemies();
    void Wander(BrainEnemy& e);
    void FollowTrail(BrainEnemy& e);
    void TryCatch(BrainEnemy& e);
    void CheckCatches();
    // Frees the slots of expiring enemies (once they are erased); how many.
    int ReleaseExpired();

    // The game tick's animation and spawning; the intro countdown and MoveEnemies follow it.
    void Tick();
    // The intro countdown; at 0 spawns the first pair when 'first', then one more enemy. True
    // when the first pair came.
    bool IntroTick(bool first);
    // The 3-second drain: power - 1, not below 0.
    void Drain();

    bool PlayerInside() const { return player.level >= 0; }

    BrainMover player{600, 400, -1, 0};
    int power = kBrainStartPower;
    std::array<BrainPoint, kBrainTrailSize> trail{};
    int trailWrite = 0;
    int trailLevel = -1;
    int records = 0;
    std::array<BrainMark, kBrainMarks> marks{};
    int markCount = 0;
    int markCountdown = 1;
    bool markPending = false;
    std::array<BrainEnemy, kBrainEnemySlots> enemies{};
    int active = 0;
    int spawnCount = 3;
    int spawnPeriod = 1140;
    int spawnCountdown = 1140;
    int introCountdown = kBrainIntroTicks;
    BrainSpawnPoint entryZero{0, 0, 0};
    int markerFrame = 0;
    int coreFrame = 0;

private:
    bool Step(BrainMover& m, int x, int y) const;
    int Rand() { return random_ ? random_() & 0x7FFF : 0; }

    Random random_;
    std::array<std::unique_ptr<uint8_t[]>, kBrainLevels> maps_;
};
