/*
 * Plays a side-on shooting game in which a hero at the left faces enemies that enter from the
 * right. Each Tick erases the shots, spawns an enemy when a countdown runs out, lets enemies
 * choose to walk, crouch or fire, steps walking and falling figures through their frame tables,
 * and moves shots while testing them against figures' pixels. Fighters live in a fixed array and
 * are also chained in a list from oldest (tail_) to newest (head_), which CanStep and HitTest
 * walk. The view draws and restores the background. The game ends lost when the hero's fall ends
 * and won after enough enemies fall while the hero is far to the right.
 */
#include "puzzles/fight_field.h"

#include <algorithm>

#include "core/runtime_random.h"
#include "graphics/canvas.h"

// Hero rows use strips 0-3, enemy rows 4-7; every state starts on frame 0.
const FighterAnimRow kFighterAnimRows[2][4] = {
    {{0, 3, 0, 4, {0, 1, 2, 1}, 0},
     {1, 1, 0, 1, {0, 255, 255, 255}, 0},
     {2, 1, 0, 1, {0, 255, 255, 255}, 0},
     {3, 1, 0, 1, {0, 255, 255, 255}, 0}},
    {{4, 3, 0, 4, {0, 1, 2, 1}, 0},
     {5, 1, 0, 1, {0, 255, 255, 255}, 0},
     {6, 2, 0, 2, {0, 1, 255, 255}, 0},
     {7, 1, 0, 1, {0, 255, 255, 255}, 0}},
};

// Indexed by the sequence position being left.
const FighterStepRow kFighterWalkRows[2][4] = {
    {{2, 21, 13}, {2, 13, 7}, {2, 7, 10}, {2, 10, 14}},
    {{4, 10, 9}, {4, 9, 11}, {4, 11, 7}, {4, 7, 10}},
};

// Row 0 is applied by SetFighterState on entering the fall and row 1 by StepFighters at the next
// position. A fall ends by position 2 at the latest.
const FighterStepRow kFighterFallRows[2][2] = {
    {{3, 0, -27}, {3, 0, -27}},  // the hero's fall has one position; the second row is not read
    {{1, 0, -10}, {1, 0, -1}},
};

// Applied once, per side, when a fighter becomes fallen.
const FighterStepRow kFighterFallenRows[2] = {{1, 0, -77}, {1, 0, -19}};

// An empty generator is replaced by RuntimeRand.
FightField::FightField(Random random) : random_(random ? std::move(random) : Random(RuntimeRand)) {}

Canvas* FightField::StripOf(int side, int state) const {
    return strips_[kFighterAnimRows[side][state].strip];
}

// A countdown of 1 makes the first Tick spawn an enemy.
void FightField::Start() {
    hero_ = CreateFighter(kHeroSide, kFighterStanding);
    if (hero_ != nullptr) LinkFighter(*hero_);
    spawnCountdown_ = 1;
}

void FightField::Tick() {
    if (gameOver_ || hero_ == nullptr) return;
    // Shots are erased before anything puts the background back under a figure, so that a shot
    // drawn over a figure never leaves that figure's pixel behind.
    view_->EraseShots();
    // The spawn comes before the thinking, so a new enemy can act on the tick it appears.
    if (--spawnCountdown_ <= 0) SpawnEnemy();
    ThinkAll();
    StepFighters();
    MoveShots();
}

// ---- the tick ----

void FightField::SpawnEnemy() {
    // The next spawn comes after 20, 40 or 60 ticks, halved to 10, 20 or 30 once the hero reaches
    // x 320. The countdown restarts even when this spawn is refused.
    spawnCountdown_ = 20 * (Rand() % 3) + 20;
    if (hero_->x >= 320) spawnCountdown_ /= 2;
    if (enemiesUp_ >= kMaxEnemiesUp) return;
    bool edgeTaken = false;
    // No enemy appears while one that is not fallen reaches into the edge zone, which keeps the
    // entry clear.
    ForEachFighter([&](Fighter& f) {
        if (f.side == kEnemySide && f.state != kFighterFallen && f.x + f.Reach() >= kFightEdgeZone)
            edgeTaken = true;
    });
    if (edgeTaken) return;
    // fallCount_ grows by two per fallen enemy. With the hero standing at x 250 (250 / 80 = 3), a
    // new enemy crouches after one enemy has fallen (count 2) but not after two (count 4).
    const bool crouching = hero_->state == kFighterStanding && hero_->x / 80 > fallCount_;
    Fighter* f = CreateFighter(kEnemySide, crouching ? kFighterCrouching : kFighterStanding);
    if (f == nullptr) return;
    LinkFighter(*f);
    // Mode 2 is the crouching mode in EnemyThink, and the countdown of 10 delays the first new
    // choice.
    f->mode = crouching ? 2 : 0;
    f->countdown = 10;
}

void FightField::ThinkAll() {
    if (enemiesUp_ < 1) return;
    ForEachFighter([this](Fighter& f) {
        if (f.side == kEnemySide) EnemyThink(f);
    });
}

void FightField::EnemyThink(Fighter& f) {
    if (f.state == kFighterFallen) {
        // Fallen time grows every tick, and CreateFighter reuses the fallen enemy with the largest
        // value.
        ++f.fallenTime;
        return;
    }
    if (f.state == kFighterFalling) return;
    if (f.countdown == 0) {
        // Modes 0 and 1 walk left for 1, 21, 41 or 61 ticks; mode 2 crouches for 10 to 19 ticks.
        f.mode = Rand() % 3;
        if (f.mode < 2) {
            StartWalk(f, -1);  // enemies only ever walk left
            f.countdown = (Rand() & 3) * 20 + 1;
        } else {
            Crouch(f);
            f.countdown = Rand() % 10 + 10;
        }
    }
    --f.countdown;
    const Fighter& hero = *hero_;
    // A strong hero past x 200 draws fire every tick, though Fire itself may still refuse.
    if (hero.x > 200 && hero.strength > hero.maximumStrength / 2) {
        Fire(f);
    } else if (f.mode < 2) {
        // The hero's x only rises to 540 (and falls below 0 only once the game is lost), so
        // the divisor stays positive; the guard keeps it so.
        const int d = std::max(1, (hero.state == kFighterStanding ? 12 : 20) - hero.x / 80);
        if (Rand() % d < 3) Fire(f);
    } else if (Rand() % 3 == 0) {
        Fire(f);
    }
}

void FightField::StepFighters() {
    ForEachFighter([this](Fighter& f) {
        if (f.state == kFighterStanding && (f.flags & kFighterWalking)) {
            if (f.delay > 1) {
                --f.delay;
                return;
            }
            // A blocked fighter keeps walking and tries again on the next tick.
            if (!CanStep(f)) {
                f.delay = 1;
                return;
            }
            // The position indexes the walk row of the step being left, so its offsets and delay
            // belong to the frame now shown.
            const int position = std::clamp(f.position, 0, 3);
            const FighterStepRow& row = kFighterWalkRows[f.side][position];
            // The background under the old frame goes back before the figure moves.
            view_->RestoreUnder(f);
            int next = position + f.direction;
            // The position wraps: with four positions, 3 + 1 gives 0 and 0 - 1 gives 3.
            if (next < 0) next = f.sequenceLength - 1;
            if (next >= f.sequenceLength) next = 0;
            f.position = next;
            f.frame = f.sequence[next];
            f.x += f.direction > 0 ? row.forward : -row.backward;
            if (f.x < 0) f.x = 0;
            if (f.side == kHeroSide && f.x > kHeroMaxX) f.x = kHeroMaxX;
            f.delay = row.delay;
        } else if (f.state == kFighterFalling) {
            if (--f.delay > 0) return;
            ++f.position;
            if (f.position >= f.sequenceLength || f.position >= 2) {
                FinishFall(f);
                return;
            }
            view_->RestoreUnder(f);
            const FighterStepRow& row = kFighterFallRows[f.side][f.position];
            f.frame = f.sequence[f.position];
            f.x += row.forward;
            f.delay = row.delay;
        }
    });
}

void FightField::MoveShots() {
    for (Shot& s : shots_) {
        if (!(s.flags & kShotInUse)) continue;
        if (s.flags & kShotFiredThisTick) {
            // A shot first moves on the tick after it was fired.
            s.flags &= static_cast<uint8_t>(~kShotFiredThisTick);
            continue;
        }
        const int next = s.x + kShotStep * s.direction;
        // The test covers the whole span from the old x to the new one, so a step of kShotStep
        // pixels cannot pass through a thin figure unseen.
        if (next < 0 || next > kShotMaxX || HitTest(s.x, s.y, next)) {
            s.flags = 0;
            continue;
        }
        s.x = static_cast<int16_t>(next);
    }
}

// ---- figures ----

Fighter* FightField::CreateFighter(int side, int state) {
    Fighter* chosen = nullptr;
    Fighter* oldest = nullptr;
    for (Fighter& f : fighters_) {
        // A free slot is preferred; otherwise the longest-fallen enemy's slot is reused, and
        // nullptr comes back when no slot is free or fallen.
        if (f.flags == 0) {
            chosen = &f;
            break;
        }
        if (f.state == kFighterFallen && f.fallenTime > 0 &&
            (oldest == nullptr || f.fallenTime > oldest->fallenTime))
            oldest = &f;
    }
    if (chosen == nullptr) {
        if (oldest == nullptr) return nullptr;
        chosen = oldest;
        UnlinkFighter(*chosen);
        view_->RestoreUnder(*chosen);
        // The recycled figure's area is marked for redrawing: Reach() + 1 wide and as tall as its
        // frame.
        view_->AddDirtyRect(Rect::FromSize(chosen->x, chosen->y, chosen->Reach() + 1,
                                           chosen->frameRect.bottom - chosen->frameRect.top + 1));
    }
    *chosen = Fighter{};
    chosen->flags = kFighterInUse | kFighterNotDrawn;
    chosen->side = side;
    SetFighterState(*chosen, state);
    if (side == kHeroSide) {
        chosen->strength = chosen->maximumStrength = 50;
        chosen->ammunition = 400;
        chosen->x = 0;
    } else {
        chosen->strength = chosen->maximumStrength = 4;
        chosen->ammunition = 10000;
        chosen->x = kEnemyStartX;
        // Only enemies are counted; FinishFall takes one off again.
        ++enemiesUp_;
    }
    return chosen;
}

void FightField::LinkFighter(Fighter& f) {
    // New fighters go in at head_, so walking from tail_ along newer visits the oldest first.
    f.newer = nullptr;
    f.older = head_;
    if (head_ != nullptr) head_->newer = &f;
    head_ = &f;
    if (tail_ == nullptr) tail_ = &f;
}

void FightField::UnlinkFighter(Fighter& f) {
    // head_ or tail_ moves only when the fighter is at that end of the list.
    if (f.newer != nullptr)
        f.newer->older = f.older;
    else if (head_ == &f)
        head_ = f.older;
    if (f.older != nullptr)
        f.older->newer = f.newer;
    else if (tail_ == &f)
        tail_ = f.newer;
    f.newer = f.older = nullptr;
}

void FightField::SetFighterState(Fighter& f, int state) {
    const FighterAnimRow& row = kFighterAnimRows[f.side][state];
    f.state = state;
    f.strip = StripOf(f.side, state);
    f.frame = row.firstFrame;
    f.sequenceLength = row.sequenceLength;
    // The whole sequence is copied and the position reset, so a state change always restarts its
    // animation.
    std::copy(std::begin(row.sequence), std::end(row.sequence), std::begin(f.sequence));
    f.spare = row.spare;
    f.position = 0;
    if (state == kFighterFalling) {
        f.x += kFighterFallRows[f.side][0].forward;
        f.delay = kFighterFallRows[f.side][0].delay;
    } else if (state == kFighterFallen) {
        f.x += kFighterFallenRows[f.side].forward;
        f.delay = kFighterFallenRows[f.side].delay;
        if (f.side == kEnemySide) ++fallCount_;
    }
    const int width = f.strip != nullptr ? f.strip->width : 0;
    const int height = f.strip != nullptr ? f.strip->height : 0;
    // A frame is one column of the strip: a strip 120 wide with 3 columns gives a frame right edge
    // of 39. The y value puts the frame's bottom on the floor line.
    f.frameRect = Rect(0, 0, width / row.columns - 1, height - 1, 0);
    f.y = kFightFloor - height;
}

void FightField::StartWalk(Fighter& f, int direction) {
    // A crouching fighter stands up first and takes the delay of the standing frame's walk row; a
    // standing one steps on the next tick. Falling and fallen fighters do not start walking.
    if (f.state == kFighterCrouching) {
        StandUp(f);
        f.delay = kFighterWalkRows[f.side][std::clamp(f.frame, 0, 3)].delay;
    } else if (f.state == kFighterStanding) {
        f.delay = 1;
    } else {
        return;
    }
    f.direction = direction;
    f.flags |= kFighterWalking;
}

void FightField::Crouch(Fighter& f) {
    if (f.state != kFighterStanding) return;
    // The old frame's background goes back before the state change, since the new strip can differ
    // in size.
    view_->RestoreUnder(f);
    f.flags &= ~kFighterWalking;
    SetFighterState(f, kFighterCrouching);
}

void FightField::StandUp(Fighter& f) {
    if (f.state != kFighterCrouching) return;
    view_->RestoreUnder(f);
    SetFighterState(f, kFighterStanding);
}

void FightField::KnockDown(Fighter& f) {
    // Repeated hits on a figure that is already going down do not restart its fall.
    if (f.state == kFighterFalling || f.state == kFighterFallen) return;
    view_->RestoreUnder(f);
    f.flags &= ~kFighterWalking;
    SetFighterState(f, kFighterFalling);
}

void FightField::FinishFall(Fighter& f) {
    if (f.state != kFighterFalling) return;
    view_->RestoreUnder(f);
    SetFighterState(f, kFighterFallen);
    if (f.side == kHeroSide) {
        EndGame(kFightLost);
        return;
    }
    --enemiesUp_;
    ++fallCount_;  // with the one SetFighterState counted: two for every enemy that falls
    // Only falls while the hero is beyond kFarFallX count toward the win, and not while the hero
    // is falling or fallen.
    if (hero_->x > kFarFallX) {
        ++farFalls_;
        if (farFalls_ >= kFarFallsToWin && hero_->state != kFighterFalling &&
            hero_->state != kFighterFallen)
            EndGame(kFightWon);
    }
}

bool FightField::CanStep(const Fighter& f) const {
    if (f.direction < 0 && f.x <= 0) return false;
    if (f.side == kHeroSide && f.direction > 0 && f.x >= kHeroMaxX) return false;
    // The probe point lies 16 pixels past a fighter's reach when it moves right, or 15 pixels
    // before it when it moves left. For a fighter at x 300 moving left the probe is 285, which a
    // figure at 260 with a reach of 30 (covering 260 to 290) blocks.
    const int front = f.direction > 0 ? f.x + f.Reach() + 16 : f.x - 15;
    for (const Fighter* o = tail_; o != nullptr; o = o->newer) {
        // Falling and fallen figures never block a step.
        if (o == &f || o->state == kFighterFalling || o->state == kFighterFallen) continue;
        if (o->x <= front && front < o->x + o->Reach() + 1) return false;
    }
    return true;
}

// ---- shots ----

void FightField::Fire(Fighter& f) {
    // Nobody fires once the hero is down, nor while falling or out of ammunition.
    if (hero_ == nullptr || hero_->state == kFighterFallen || f.ammunition <= 0) return;
    if (f.state != kFighterStanding && f.state != kFighterCrouching) return;
    const bool hero = f.side == kHeroSide;
    const int x = hero ? f.x + f.Reach() + 16 : f.x - 15;
    // Shots leave from the same probe point that CanStep uses; an enemy's shot starts two pixels
    // lower when it crouches.
    const int y = hero ? f.y + 9 : f.y + (f.state == kFighterCrouching ? 22 : 20);
    if (AddShot(x, y, hero ? 1 : -1)) --f.ammunition;
    // The sound plays also when every slot was busy.
    view_->PlayEffect(hero ? kHeroShotEffect : kEnemyShotEffect);
}

int FightField::AddShot(int x, int y, int direction) {
    for (Shot& s : shots_) {
        if (s.flags != 0) continue;
        s.x = static_cast<int16_t>(x);
        s.y = static_cast<int16_t>(y);
        s.direction = static_cast<int8_t>(direction);
        // The new shot is marked so that MoveShots leaves it in place on this tick.
        s.flags = kShotInUse | kShotFiredThisTick;
        return 1;
    }
    return 0;
}

bool FightField::HitTest(int x0, int y, int x1) {
    const bool leftward = x1 < x0;
    const int low = std::min(x0, x1);
    const int high = std::max(x0, x1);
    for (Fighter* f = tail_; f != nullptr; f = f->newer) {
        // Leftward shots come from enemies, since only the hero fires right, and only heroes stop
        // them.
        if (leftward && f->side == kEnemySide) continue;  // enemies' shots pass through enemies
        if (f->strip == nullptr) continue;
        const int r = y - f->y;
        // Rows outside the figure's frame cannot hit it.
        if (r < f->frameRect.top || r > f->frameRect.bottom) continue;
        bool hit = false;
        for (int x = low; x <= high && !hit; ++x) {
            const int c = x - f->x;
            // Frame 0 of the strip is tested whatever frame is shown; only pixels of the strip's
            // own key value (0) let a shot through.
            hit = c >= f->frameRect.left && c <= f->frameRect.right &&
                  f->strip->IsPixelKey(c, r) == 0;
        }
        if (!hit) continue;
        // Figures are tested oldest first, and the first one hit absorbs the shot. Strength
        // reaching 0 knocks the figure down.
        if (--f->strength == 0) KnockDown(*f);
        return true;
    }
    return false;
}

void FightField::EndGame(uint8_t outcome) {
    gameOver_ = true;
    outcome_ = outcome;
    // The drawn shots are erased before their slots are cleared, so none is left on the screen.
    view_->EraseShots();
    for (Shot& s : shots_)
        s = Shot{};
    view_->GameOver();
}
