// The figures and shots of the fight game without any drawing: the hero and the enemies that
// come on at the right, walk, crouch, fall and fire, the shots that fly 40 pixels a tick and the
// pixel hit test against each figure's strip. The random numbers come from the caller (0 to
// 32767, as the run-time library's), and everything the screen must draw or play goes to a view,
// so a seeded run can be replayed tick by tick.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "graphics/rect.h"

class Canvas;

inline constexpr int kFighterCount = 10;
inline constexpr int kShotCount = 30;
inline constexpr int kFightStripCount = 8;  // hero states 0-3, then enemy states 0-3
inline constexpr int kFightFloor = 293;     // a figure's y is this minus its strip's height
inline constexpr int kHeroMaxX = 540;
inline constexpr int kEnemyStartX = 600;
inline constexpr int kFightEdgeZone = 600;
inline constexpr int kShotStep = 40;
inline constexpr int kShotMaxX = 719;
inline constexpr int kFarFallX = 440;
inline constexpr int kFarFallsToWin = 5;
inline constexpr int kMaxEnemiesUp = 2;

inline constexpr int kHeroSide = 0;
inline constexpr int kEnemySide = 1;

inline constexpr int kFighterStanding = 0;  // also walking, with the walking bit
inline constexpr int kFighterCrouching = 1;
inline constexpr int kFighterFalling = 2;
inline constexpr int kFighterFallen = 3;

inline constexpr int32_t kFighterInUse = 1;
inline constexpr int32_t kFighterWalking = 2;
inline constexpr int32_t kFighterNotDrawn = 4;

inline constexpr uint8_t kShotInUse = 1;
inline constexpr uint8_t kShotFiredThisTick = 4;
inline constexpr uint8_t kShotDrawn = 8;

// The effects a shot plays.
inline constexpr int kEnemyShotEffect = 0;
inline constexpr int kHeroShotEffect = 1;

// What PuzzleOutcome becomes when the game ends.
inline constexpr uint8_t kFightWon = 1;
inline constexpr uint8_t kFightLost = 5;

struct Fighter {
    int32_t side = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t state = 0;
    int32_t ammunition = 0;
    int32_t maximumStrength = 0;
    int32_t strength = 0;
    int32_t frame = 0;
    Canvas* strip = nullptr;  // not owned
    Rect lastDrawn;
    Rect frameRect;
    int32_t sequenceLength = 0;
    int32_t delay = 0;
    int32_t position = 0;
    uint8_t sequence[4] = {};
    uint8_t spare = 0;
    int32_t mode = 0;
    int32_t countdown = 0;
    int32_t direction = 0;
    int32_t flags = 0;
    int32_t fallenTime = 0;
    Fighter* newer = nullptr;
    Fighter* older = nullptr;

    // Width of one frame less one: the distance from the left edge to the right edge.
    int32_t Reach() const { return frameRect.right - frameRect.left; }
};

struct Shot {
    int16_t x = 0;
    int16_t y = 0;
    int8_t direction = 0;
    uint8_t flags = 0;
    uint32_t savedPixel = 0;  // the work canvas's pixel under the drawn shot
};

// One row per side and state: the strip (index into the eight), its columns, the first frame and
// the sequence of frames the positions show (255 past the length).
struct FighterAnimRow {
    uint8_t strip;
    uint8_t columns;
    uint8_t firstFrame;
    uint8_t sequenceLength;
    uint8_t sequence[4];
    uint8_t spare;
};

// Delay, backward step and forward step (for the falls only the delay and the third value, an x
// offset, count).
struct FighterStepRow {
    int32_t delay;
    int32_t backward;
    int32_t forward;
};

extern const FighterAnimRow kFighterAnimRows[2][4];
extern const FighterStepRow kFighterWalkRows[2][4];
extern const FighterStepRow kFighterFallRows[2][2];
extern const FighterStepRow kFighterFallenRows[2];

// What the figures ask of the screen. Every call has a do-nothing default, so a simulation runs
// without one.
class FightView {
public:
    virtual ~FightView() = default;
    // Puts the background back under the figure's frame at its place.
    virtual void RestoreUnder(const Fighter&) {}
    virtual void AddDirtyRect(const Rect&) {}
    virtual void PlayEffect(int) {}
    // Puts back the pixels under the drawn shots.
    virtual void EraseShots() {}
    // The game has just been decided: Outcome() is 1 or 5.
    virtual void GameOver() {}
};

class FightField {
public:
    using Random = std::function<int()>;

    // random: 0-32767 per call; none gives the run-time library's sequence.
    explicit FightField(Random random = {});
    FightField(const FightField&) = delete;
    FightField& operator=(const FightField&) = delete;

    void SetView(FightView* view) { view_ = view != nullptr ? view : &noView_; }
    // The eight strips (lent). A state whose strip is missing cannot be shown: the screen refuses
    // to open without all eight.
    void SetStrips(const std::array<Canvas*, kFightStripCount>& strips) { strips_ = strips; }

    // The hero at the left; the first enemy comes on the first tick.
    void Start();
    // One tick of play: the spawn countdown, the enemies' thinking, the figure step, the shots.
    // Nothing once the game is over.
    void Tick();

    // ---- the operations of a tick, in its order ----
    void SpawnEnemy();
    void ThinkAll();
    void EnemyThink(Fighter& f);
    void StepFighters();
    void MoveShots();

    // ---- figures ----
    Fighter* CreateFighter(int side, int state);
    void LinkFighter(Fighter& f);
    void UnlinkFighter(Fighter& f);
    void SetFighterState(Fighter& f, int state);
    void StartWalk(Fighter& f, int direction);
    void Crouch(Fighter& f);
    void StandUp(Fighter& f);
    void KnockDown(Fighter& f);
    void FinishFall(Fighter& f);
    bool CanStep(const Fighter& f) const;

    // ---- shots ----
    void Fire(Fighter& f);
    // 1 when a slot was free.
    int AddShot(int x, int y, int direction);
    // Whether a shot from x0 to x1 on row y strikes a figure; the first one struck loses a unit
    // of strength and falls when it has none left.
    bool HitTest(int x0, int y, int x1);

    // Drawing-list order: the oldest first.
    template <typename F>
    void ForEachFighter(F&& visit) {
        for (Fighter* f = tail_; f != nullptr; f = f->newer)
            visit(*f);
    }

    Fighter* Hero() { return hero_; }
    std::array<Fighter, kFighterCount>& Fighters() { return fighters_; }
    std::array<Shot, kShotCount>& Shots() { return shots_; }
    int EnemiesUp() const { return enemiesUp_; }
    int FallCount() const { return fallCount_; }
    int FarFalls() const { return farFalls_; }
    int SpawnCountdown() const { return spawnCountdown_; }
    void SetSpawnCountdown(int ticks) { spawnCountdown_ = ticks; }
    bool IsOver() const { return gameOver_; }
    uint8_t Outcome() const { return outcome_; }
    // Ends the game with the outcome: the shots are erased and their slots emptied.
    void EndGame(uint8_t outcome);

private:
    int Rand() { return random_ ? random_() & 0x7FFF : 0; }
    Canvas* StripOf(int side, int state) const;

    Random random_;
    FightView noView_;
    FightView* view_ = &noView_;
    std::array<Canvas*, kFightStripCount> strips_{};
    std::array<Fighter, kFighterCount> fighters_{};
    std::array<Shot, kShotCount> shots_{};
    Fighter* hero_ = nullptr;
    Fighter* head_ = nullptr;  // the newest
    Fighter* tail_ = nullptr;  // the oldest
    int enemiesUp_ = 0;
    int fallCount_ = 0;
    int farFalls_ = 0;
    int spawnCountdown_ = 0;
    bool gameOver_ = false;
    uint8_t outcome_ = 0;
};
