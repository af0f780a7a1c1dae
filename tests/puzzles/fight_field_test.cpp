// The fight game's figures and shots driven tick by tick with scripted or seeded random numbers
// over memory strips of known sizes: spawning, walking, shooting, hits, falls, the win and the
// loss.
#include "puzzles/fight_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/canvas16.h"

namespace {

// Width of one animation frame; a strip holds its row's column count of frames side by side, and
// frame 0 is its leftmost 40 columns.
constexpr int kFrameWidth = 40;
// Strip height by n % 4, the entry within a side's four strips; the tests read entry 0 as a
// standing figure's height and entry kFighterFallen as the fallen one's.
constexpr int kHeights[4] = {100, 70, 60, 20};
constexpr int kBlackRow = 50;     // black (value 0) across frame 0 of every strip
constexpr int kFrameOneRow = 10;  // black in the other frames only
constexpr uint16_t kOpaque = 0x7BEF;

// Eight strips: every pixel opaque but row kBlackRow of frame 0 and row kFrameOneRow of the
// frames after the first.
struct Strips {
    // The canvases are owned here and lent to the field as raw pointers; the fixture declares
    // strips before field, so the field is destroyed first.
    std::array<std::unique_ptr<Canvas16>, kFightStripCount> canvas;
    std::array<Canvas*, kFightStripCount> lent{};

    Strips() {
        for (int n = 0; n < kFightStripCount; ++n) {
            // Strips run four to a side: n / 4 picks the row of kFighterAnimRows and n % 4 the
            // entry, so strip 5 is row 1, entry 1, 70 pixels high.
            const int columns = kFighterAnimRows[n / 4][n % 4].columns;
            const int h = kHeights[n % 4];
            canvas[n] = std::make_unique<Canvas16>(columns * kFrameWidth, h);
            Canvas16& c = *canvas[n];
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<uint16_t*>(c.Row(y));
                for (int x = 0; x < c.width; ++x) {
                    const bool first = x < kFrameWidth;
                    // A pixel is black only on row 50 inside frame 0 or on row 10 outside it,
                    // which lets the hit cases tell the frame shown from frame 0.
                    row[x] =
                        (first && y == kBlackRow) || (!first && y == kFrameOneRow) ? 0 : kOpaque;
                }
            }
            lent[n] = canvas[n].get();
        }
    }
};

// The same number over and over.
FightField::Random Constant(int value) {
    // Every draw returns the same value, so each choice the field makes from a random number is
    // fixed by the test, such as 11 % 3 = 2.
    return [value] { return value; };
}

// A small linear congruential sequence of 15 bits.
FightField::Random Seeded(uint32_t seed) {
    // The 32-bit state wraps on overflow and yields bits 16 to 30: seed 1 becomes 1103527590,
    // whose draw is 1103527590 >> 16 = 16838; the same seed always gives the same sequence.
    return [state = seed]() mutable {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
}

// Records what the field asks of its view: counts of restores, erasures and game-over calls, and
// every dirty rect and effect number in order.
class RecordingView : public FightView {
public:
    int restores = 0;
    std::vector<Rect> dirty;
    std::vector<int> effects;
    int erases = 0;
    int overs = 0;

    void RestoreUnder(const Fighter&) override { ++restores; }
    void AddDirtyRect(const Rect& r) override { dirty.push_back(r); }
    void PlayEffect(int n) override { effects.push_back(n); }
    void EraseShots() override { ++erases; }
    void GameOver() override { ++overs; }
};

class FightFieldTest : public testing::Test {
protected:
    // Builds a fresh field over the shared strips and a zeroed view, then starts it; tests with
    // several cases call it once per case so nothing carries over.
    void Make(FightField::Random random) {
        view = RecordingView();
        field = std::make_unique<FightField>(std::move(random));
        field->SetStrips(strips.lent);
        field->SetView(&view);
        field->Start();
    }
    Fighter& Hero() { return *field->Hero(); }
    // An enemy on the field at x, its mind made up for a long while.
    Fighter& Enemy(int x) {
        // CreateFighter alone leaves the record off the list that ForEachFighter walks;
        // LinkFighter puts it on, as the recycling test's count of 8 shows.
        Fighter* f = field->CreateFighter(kEnemySide, kFighterStanding);
        EXPECT_NE(f, nullptr);
        field->LinkFighter(*f);
        f->x = x;
        f->countdown = 100000;
        return *f;
    }
    std::vector<Fighter*> Enemies() {
        std::vector<Fighter*> out;
        field->ForEachFighter([&](Fighter& f) {
            if (f.side == kEnemySide) out.push_back(&f);
        });
        return out;
    }
    int ShotsInUse() {
        int n = 0;
        for (const Shot& s : field->Shots())
            n += (s.flags & kShotInUse) ? 1 : 0;
        return n;
    }
    // Takes a figure straight from standing to fallen without the ticks of its fall.
    void Fell(Fighter& f) {
        field->KnockDown(f);
        field->FinishFall(f);
    }

    Strips strips;
    RecordingView view;
    std::unique_ptr<FightField> field;
};

TEST_F(FightFieldTest, TheFirstEnemyComesOnTheFirstTickAt600StandingOnTheFloor) {
    Make(Constant(11));
    EXPECT_EQ(Hero().x, 0);
    EXPECT_EQ(Hero().y, kFightFloor - kHeights[0]);
    EXPECT_EQ(Hero().ammunition, 400);
    EXPECT_EQ(Hero().strength, 50);
    field->Tick();
    ASSERT_EQ(Enemies().size(), 1u);
    const Fighter& e = *Enemies()[0];
    EXPECT_EQ(e.x, kEnemyStartX);
    EXPECT_EQ(e.y, kFightFloor - kHeights[0]);
    EXPECT_EQ(e.strength, 4);
    EXPECT_EQ(e.ammunition, 10000);
    EXPECT_EQ(e.frameRect, Rect(0, 0, kFrameWidth - 1, kHeights[0] - 1, 0));
    EXPECT_EQ(field->EnemiesUp(), 1);
    EXPECT_EQ(field->SpawnCountdown(), 60);  // 20 x (11 % 3) + 20
}

TEST_F(FightFieldTest, NoThirdEnemyAndNoneWhileAStandingOneIsInTheEdgeZone) {
    struct Case {
        std::vector<int> enemies;  // x of each enemy up
        bool fallen;               // the last one lies fallen
        bool spawns;
    };
    // A standing enemy at 561 or beyond blocks the spawn and one at 560 does not; two enemies up
    // block it wherever they stand; a fallen one at 600 does not block.
    const Case cases[] = {
        {{600}, false, false},      {{561}, false, false}, {{560}, false, true},
        {{300, 200}, false, false}, {{600}, true, true},
    };
    for (const Case& c : cases) {
        Make(Constant(11));
        field->SetSpawnCountdown(100000);
        for (int x : c.enemies)
            Enemy(x);
        if (c.fallen) Fell(*Enemies().back());
        const size_t before = Enemies().size();
        field->SpawnEnemy();
        EXPECT_EQ(Enemies().size(), before + (c.spawns ? 1 : 0)) << c.enemies[0];
    }
}

TEST_F(FightFieldTest, TheHeroWalksBetween0And540AndAnEnemyStopsAt0OrAtTheHero) {
    Make(Constant(11));
    // The long spawn countdown keeps enemies off the field, so only the hero walks.
    field->SetSpawnCountdown(100000);
    field->StartWalk(Hero(), 1);
    int last = -1;
    for (int t = 0; t < 200; ++t) {
        field->Tick();
        EXPECT_LE(Hero().x, kHeroMaxX);
        EXPECT_GE(Hero().x, last);
        last = Hero().x;
    }
    EXPECT_EQ(Hero().x, kHeroMaxX);
    field->StartWalk(Hero(), -1);
    for (int t = 0; t < 200; ++t)
        field->Tick();
    EXPECT_EQ(Hero().x, 0);

    // An enemy left of the hero walks on to 0; one right of him stops 15 pixels short of him.
    Make(Constant(11));
    field->SetSpawnCountdown(100000);
    // The hero is walked to his right end first, so an enemy at 100 lies left of him and nothing
    // blocks it.
    field->StartWalk(Hero(), 1);
    for (int t = 0; t < 200; ++t)
        field->Tick();
    Fighter& left = Enemy(100);
    field->StartWalk(left, -1);
    for (int t = 0; t < 200; ++t)
        field->Tick();
    EXPECT_EQ(left.x, 0);

    Make(Constant(11));
    field->SetSpawnCountdown(100000);
    Fighter& right = Enemy(300);
    field->StartWalk(right, -1);
    for (int t = 0; t < 300; ++t)
        field->Tick();
    // With the hero at 0 his right edge is 40, so the checks put the enemy's x between 44 and 54:
    // it stopped inside an 11-pixel band short of him.
    const int front = right.x - 15;
    EXPECT_LT(front, Hero().x + kFrameWidth);
    EXPECT_GE(front, Hero().x + kFrameWidth - 11);
    EXPECT_EQ(right.delay, 1);  // blocked, it tries again on every tick
}

TEST_F(FightFieldTest, AShotMovesFromTheTickAfterItWasFired40PixelsATickUntil719) {
    Make(Constant(11));
    field->SetSpawnCountdown(100000);
    field->Fire(Hero());
    EXPECT_EQ(Hero().ammunition, 399);
    const Shot& s = field->Shots()[0];
    // The shot starts 16 pixels past the hero's right edge: with the hero at 0, 0 + 39 + 16 = 55.
    const int start = Hero().x + kFrameWidth - 1 + 16;
    EXPECT_EQ(s.x, start);
    EXPECT_EQ(s.y, Hero().y + 9);
    std::vector<int> seen;
    // The loop ends once the slot is freed; only positions seen while the slot is in use are kept.
    for (int t = 0; t < 30 && (s.flags & kShotInUse); ++t) {
        field->Tick();
        if (s.flags & kShotInUse) seen.push_back(s.x);
    }
    ASSERT_FALSE(seen.empty());
    // The first tick leaves the shot where it was fired; from then on it gains 40 a tick, 55, 95,
    // 135 and so on, the last being the greatest such x not above kShotMaxX.
    EXPECT_EQ(seen[0], start);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], start + 40 * static_cast<int>(i));
    EXPECT_LE(seen.back(), kShotMaxX);
    EXPECT_GT(seen.back() + 40, kShotMaxX);
    EXPECT_EQ(view.effects, std::vector<int>{kHeroShotEffect});
}

TEST_F(FightFieldTest, EnemyShotsPassThroughEnemiesAndBlackPixelsOfFrameZeroLetShotsThrough) {
    Make(Constant(11));
    Fighter& near = Enemy(300);
    Fighter& far = Enemy(400);
    const int body = near.y + 30;
    struct Case {
        int x0, row, x1;
        Fighter* struck;
        int frame;  // shown on both enemies
    };
    const Case cases[] = {
        {450, body, 410, nullptr, 0},                 // leftward over an enemy: through
        {390, body, 430, &far, 0},                    // rightward: struck
        {250, body, 290, nullptr, 0},                 // short of the enemy
        {250, body, 310, &near, 0},                   // the first figure on the way
        {250, near.y + kBlackRow, 310, nullptr, 2},   // frame 0's black row, frame 2 shown
        {250, near.y + kFrameOneRow, 310, &near, 2},  // black only in the frame shown: struck
        {250, near.y - 1, 310, nullptr, 0},           // above the figure
    };
    for (const Case& c : cases) {
        // Both enemies get the case's frame and their strength back, since each hit takes one off.
        near.frame = far.frame = c.frame;
        near.strength = far.strength = 4;
        // HitTest follows a shot along one row from x0 to x1 and reports whether it struck a
        // figure.
        EXPECT_EQ(field->HitTest(c.x0, c.row, c.x1), c.struck != nullptr) << c.x0 << " " << c.row;
        if (c.struck != nullptr) {
            EXPECT_EQ(c.struck->strength, 3);
        }
    }
    // The enemy's shot does strike the hero.
    EXPECT_TRUE(field->HitTest(60, Hero().y + 20, 20));
    EXPECT_EQ(Hero().strength, 49);
}

TEST_F(FightFieldTest, TheFourthHitFellsAnEnemyAndAFallenOneStillStopsShots) {
    Make(Constant(11));
    Fighter& e = Enemy(300);
    for (int hit = 0; hit < 4; ++hit)
        EXPECT_TRUE(field->HitTest(250, e.y + 30, 310));
    EXPECT_EQ(e.state, kFighterFalling);
    // StepFighters advances the fall; at most five steps are allowed before it must lie fallen.
    for (int t = 0; t < 5 && e.state == kFighterFalling; ++t)
        field->StepFighters();
    EXPECT_EQ(e.state, kFighterFallen);
    // Falling moved the figure left: 300 - 10 - 1 - 19 = 270.
    EXPECT_EQ(e.x, 300 - 10 - 1 - 19);
    EXPECT_EQ(field->EnemiesUp(), 0);
    EXPECT_EQ(field->FallCount(), 2);  // two for every fall
    // A shot across the fallen figure still reports a strike but does not change its state.
    EXPECT_TRUE(field->HitTest(e.x - 10, e.y + 5, e.x + 5));
    EXPECT_EQ(e.state, kFighterFallen);
}

TEST_F(FightFieldTest, EnemiesFireByTheHerosPlaceAndStrength) {
    struct Case {
        int heroX, strength, heroState, mode, random;
        bool fires;
    };
    const Case cases[] = {
        {201, 26, kFighterStanding, 0, 5, true},  // past 200 and strong: every tick
        {201, 26, kFighterStanding, 2, 4, true},
        {200, 50, kFighterStanding, 0, 5, false},   // d = 12 - 2 = 10: 5 % 10 >= 3
        {200, 50, kFighterStanding, 0, 12, true},   // 12 % 10 < 3
        {201, 25, kFighterStanding, 0, 5, false},   // no longer strong enough
        {201, 25, kFighterCrouching, 0, 20, true},  // d = 20 - 2 = 18: 20 % 18 < 3
        {201, 25, kFighterCrouching, 0, 12, false},
        {0, 50, kFighterStanding, 2, 3, true},  // crouching enemy: rand % 3 == 0
        {0, 50, kFighterStanding, 2, 4, false},
    };
    for (const Case& c : cases) {
        Make(Constant(c.random));
        Fighter& e = Enemy(400);
        e.mode = c.mode;
        // One think lowers a countdown of 5 to 4 whether or not the enemy fires.
        e.countdown = 5;
        if (c.heroState == kFighterCrouching) field->Crouch(Hero());
        Hero().x = c.heroX;
        Hero().strength = c.strength;
        field->EnemyThink(e);
        EXPECT_EQ(ShotsInUse(), c.fires ? 1 : 0) << c.heroX << " " << c.strength << " " << c.mode;
        EXPECT_EQ(e.countdown, 4);
    }
}

TEST_F(FightFieldTest, TheWinNeedsFiveFallsWhileTheHeroIsBeyond440AndNotFalling) {
    struct Case {
        int heroX;
        bool heroFalling;
        bool won;
    };
    for (const Case& c :
         {Case{441, false, true}, Case{440, false, false}, Case{441, true, false}}) {
        Make(Constant(11));
        // The hero is knocked down but never ticked, so he is still falling when the enemies fall.
        if (c.heroFalling) field->KnockDown(Hero());
        Hero().x = c.heroX;
        for (int n = 0; n < kFarFallsToWin; ++n) {
            EXPECT_FALSE(field->IsOver());
            Fell(Enemy(500));
        }
        // Only falls while the hero stands beyond kFarFallX count as far falls, yet every fall
        // adds two to FallCount: five falls give 10.
        EXPECT_EQ(field->FarFalls(), c.heroX > kFarFallX ? 5 : 0);
        EXPECT_EQ(field->FallCount(), 10);
        EXPECT_EQ(field->IsOver(), c.won) << c.heroX;
        EXPECT_EQ(field->Outcome(), c.won ? kFightWon : 0);
    }
    // The hero's own fall loses.
    Make(Constant(11));
    // The hero is knocked down with no enemies: stepping finishes his fall, which ends the game as
    // lost and calls the view's GameOver once.
    field->KnockDown(Hero());
    for (int t = 0; t < 5 && !field->IsOver(); ++t)
        field->StepFighters();
    EXPECT_EQ(Hero().state, kFighterFallen);
    EXPECT_EQ(field->Outcome(), kFightLost);
    EXPECT_EQ(view.overs, 1);
}

TEST_F(FightFieldTest, ANewEnemyCrouchesWhileTheHerosEightiesExceedTheFallCount) {
    struct Case {
        int heroX;
        int falls;
        bool heroCrouching;
        bool crouches;
    };
    // The cases fit heroX / 80 above the fall count: 160 / 80 = 2 > 0 crouches, 159 / 80 = 1 is
    // not above 1, 240 / 80 = 3 is; a crouching hero prevents it.
    const Case cases[] = {
        {160, 0, false, true}, {159, 1, false, false}, {240, 1, false, true},
        {79, 0, false, false}, {160, 0, true, false},
    };
    for (const Case& c : cases) {
        Make(Constant(11));
        for (int n = 0; n < c.falls; ++n)
            Fell(Enemy(400));
        Hero().x = c.heroX;
        if (c.heroCrouching) field->Crouch(Hero());
        field->SpawnEnemy();
        const std::vector<Fighter*> enemies = Enemies();
        // Fallen enemies stay on the list, so there are falls + 1 enemies and the new one is last.
        ASSERT_EQ(enemies.size(), static_cast<size_t>(c.falls + 1));
        const Fighter& e = *enemies.back();
        EXPECT_EQ(e.state, c.crouches ? kFighterCrouching : kFighterStanding) << c.heroX;
        EXPECT_EQ(e.mode, c.crouches ? 2 : 0);
        EXPECT_EQ(e.countdown, 10);
    }
}

TEST_F(FightFieldTest, WithEveryShotSlotBusyNoAmmunitionIsSpentButTheEffectPlays) {
    Make(Constant(11));
    for (int n = 0; n < kShotCount; ++n)
        ASSERT_EQ(field->AddShot(100, 100, 1), 1);
    EXPECT_EQ(field->AddShot(100, 100, 1), 0);
    // Firing with no free slot spends no ammunition, but the shot's sound still plays, for the
    // hero and then for an enemy.
    field->Fire(Hero());
    EXPECT_EQ(Hero().ammunition, 400);
    EXPECT_EQ(view.effects, std::vector<int>{kHeroShotEffect});
    Fighter& e = Enemy(400);
    field->Fire(e);
    EXPECT_EQ(e.ammunition, 10000);
    EXPECT_EQ(view.effects, (std::vector<int>{kHeroShotEffect, kEnemyShotEffect}));
}

TEST_F(FightFieldTest, AFullTableRecyclesTheLongestFallenRecord) {
    struct Case {
        std::vector<int> fallenTimes;  // of enemies 1-9, -1 for one standing
        int recycled;                  // record index, -1 for none
    };
    const Case cases[] = {
        {{-1, -1, -1, -1, -1, -1, -1, -1, -1}, -1},
        {{-1, 0, -1, -1, -1, -1, -1, -1, -1}, -1},  // fallen but not yet for a tick
        {{-1, 3, -1, 7, -1, 7, -1, -1, 2}, 4},      // the longest; a tie keeps the first
    };
    for (const Case& c : cases) {
        Make(Constant(11));
        // In the third case the fourth entry, time 7, is enemy 4 and record 4; enemy 6 ties at 7
        // but comes later, and a time of 0 is not yet long enough to recycle.
        for (int t : c.fallenTimes) {
            Fighter& e = Enemy(400);
            if (t >= 0) {
                Fell(e);
                e.fallenTime = t;
            }
        }
        // Only the dirty rect from the recycling is wanted, so the ones left by the falls are
        // dropped.
        view.dirty.clear();
        Fighter* made = field->CreateFighter(kEnemySide, kFighterStanding);
        if (c.recycled < 0) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_EQ(made, &field->Fighters()[c.recycled]);
        EXPECT_EQ(made->state, kFighterStanding);
        EXPECT_EQ(made->fallenTime, 0);
        EXPECT_EQ(made->flags, kFighterInUse | kFighterNotDrawn);
        ASSERT_EQ(view.dirty.size(), 1u);
        // The old fallen figure's place goes to the screen, and it is off the drawing list.
        EXPECT_EQ(view.dirty[0].Width(), kFrameWidth);
        EXPECT_EQ(view.dirty[0].Height(), kHeights[kFighterFallen]);
        // Eight enemies remain listed: the recycled figure left the list and the new record was
        // not linked.
        EXPECT_EQ(Enemies().size(), 8u);
    }
}

TEST_F(FightFieldTest, ASeededGameEndsTheSameWayEveryTimeAndByItsRules) {
    struct Result {
        int ticks;
        uint8_t outcome;
    };
    // One game: a fresh field on the seed, the hero walking right and firing before every tick,
    // for at most 20000 ticks.
    auto play = [this](uint32_t seed) {
        Make(Seeded(seed));
        field->StartWalk(Hero(), 1);
        int t = 0;
        for (; t < 20000 && !field->IsOver(); ++t) {
            field->Fire(Hero());
            field->Tick();
        }
        return Result{t, field->Outcome()};
    };
    for (uint32_t seed : {1u, 7u, 42u}) {
        const Result first = play(seed);
        ASSERT_TRUE(field->IsOver()) << seed;
        if (first.outcome == kFightWon) {
            EXPECT_GE(field->FarFalls(), kFarFallsToWin);
            EXPECT_NE(Hero().state, kFighterFalling);
        } else {
            EXPECT_EQ(first.outcome, kFightLost);
            EXPECT_EQ(Hero().state, kFighterFallen);
        }
        EXPECT_EQ(ShotsInUse(), 0);
        // Replaying the seed on a new field must give the same length and outcome.
        const Result again = play(seed);
        EXPECT_EQ(again.ticks, first.ticks);
        EXPECT_EQ(again.outcome, first.outcome);
        // Over: the tick moves nothing.
        const int spawn = field->SpawnCountdown();
        field->Tick();
        EXPECT_EQ(field->SpawnCountdown(), spawn);
    }
}

}  // namespace
