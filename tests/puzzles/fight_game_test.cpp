// The fight game run from its row of the special-screen table over the kit's "special.ls": the
// title, play and over phases with scripted input, the keys, the strength bar, the drawing of
// figures and shots, and the outcomes 0, 1, 3 and 5.
#include "puzzles/fight_game.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_puzzle_sound.h"
#include "graphics/canvas.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/special_screen_table.h"
#include "testkit/library_writer.h"
#include "testkit/puzzle_data.h"
#include "windows/dialog.h"
#include "windows/msg_box.h"

namespace {

using puzzle_test::kEntertainment;
using puzzle_test::kGamer;

// Packs a point the way mouse messages carry it, y in the high 16 bits and x in the low: At(300,
// 200) is 200 × 65536 + 300 = 13107500.
long At(int x, int y) {
    return static_cast<long>((y << 16) | (x & 0xFFFF));
}

class FightGameTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    // Every scripted step must have run by the end of a test; a step left over means the screen
    // closed before reaching it.
    void TearDown() override {
        EXPECT_TRUE(puzzle_test::Steps().empty());
        ScriptedPuzzleFixture::TearDown();
    }
    static void Launch() { SpecialScreenRows()[18].launcher(0, 0); }
    static void With(std::function<void(FightGame&)> step) { ScriptedPuzzleFixture::With(step); }
    // Queues the message as a step rather than sending it now, so it reaches the screen the next
    // Launch opens.
    static void Post(unsigned message, unsigned wParam, long lParam = 0) {
        puzzle_test::Steps().push_back(
            [=] { pgWinMan->DispatchMessageA(message, wParam, lParam); });
    }
    // Ends the title and leaves the spawn for later, so only the hero is on the field.
    static void Play(FightGame& g) {
        g.OnKeyDown(plat::VK_RETURN);
        ASSERT_FALSE(g.TitleShowing());
        g.Field().SetSpawnCountdown(100000);
    }
};

TEST_F(FightGameTest, OnTheTitleAnyKeyCharacterOrClickStartsPlayAndEscLeaves) {
    struct Case {
        unsigned message;
        unsigned wParam;
        bool onExit;  // the click lies on the Exit button
    };
    // Each key, character or click, including a click on the Exit button and a right click, only
    // ends the title; none closes the screen.
    const Case cases[] = {
        {plat::WM_KEYDOWN, 'A', false},  {plat::WM_KEYDOWN, plat::VK_F1, false},
        {plat::WM_CHAR, '8', false},     {plat::WM_LBUTTONDOWN, 0, false},
        {plat::WM_LBUTTONDOWN, 0, true}, {plat::WM_RBUTTONDOWN, 0, false},
    };
    for (const Case& c : cases) {
        With([c](FightGame& g) {
            EXPECT_TRUE(g.TitleShowing());
            // Points are given relative to the dialog's corner, so the test holds wherever it
            // opens.
            const int x = c.onExit ? g.Left() + 600 : g.Left() + 300;
            const int y = c.onExit ? g.Top() + 465 : g.Top() + 200;
            pgWinMan->DispatchMessageA(c.message, c.wParam, At(x, y));
            EXPECT_FALSE(g.TitleShowing()) << c.message << " " << c.wParam;
            EXPECT_FALSE(g.IsEnded());
            // The play field replaced the title.
            EXPECT_EQ(g.Work()->GetPixel(100, 100), g.Background()->GetPixel(100, 100));
            g.EndDialog(0);
        });
        Launch();
        EXPECT_EQ(Outcome(), 0);
    }
    // With no step queued but the Escape message, the title itself closes the screen with outcome
    // 0 for both message kinds.
    for (unsigned message : {plat::WM_KEYDOWN, plat::WM_CHAR}) {
        Post(message, plat::VK_ESCAPE);
        Launch();
        EXPECT_EQ(Outcome(), 0);
    }
}

TEST_F(FightGameTest, TheEndOfTheTitleTuneStartsPlayAndWithoutATuneTheTitleWaits) {
    With([](FightGame& g) {
        g.OnTimer(kFightTitleTimer);
        EXPECT_TRUE(g.TitleShowing());  // no tune here: nothing ends the title by itself
        g.EndDialog(0);
    });
    Launch();

    puzzle_test::FakeSound sound;
    sound.pollsToStop = 2;
    ScopedPuzzleSound installed(&sound);
    With([&sound](FightGame& g) {
        // Opening the title narration marks its channel, 10 in the fake, in the screen's channel
        // mask.
        EXPECT_NE(g.ChannelMask() & (1u << sound.narrationChannel), 0u);
        // The fake channel reports its end on the third look.
        for (int look = 0; look < 2; ++look) {
            g.OnTimer(kFightTitleTimer);
            EXPECT_TRUE(g.TitleShowing());
        }
        g.OnTimer(kFightTitleTimer);
        EXPECT_FALSE(g.TitleShowing());
        EXPECT_EQ(sound.freedAll, 1);
        // The hero's shot plays effect 1 on the channel the sound manager gives.
        g.OnKeyDown(plat::VK_SPACE);
        // Channel 5 is the fake's only entry in nextChannels, so the effect's load must have
        // returned it.
        EXPECT_EQ(sound.played.back(), 5);
        EXPECT_NE(g.ChannelMask() & (1u << 5), 0u);
        g.EndDialog(0);
    });
    Launch();
    EXPECT_EQ(Outcome(), 0);
    // Closing frees the channels the screen started, the tune's and the effect's.
    EXPECT_NE(std::find(sound.freed.begin(), sound.freed.end(), 5), sound.freed.end());
    EXPECT_NE(std::find(sound.freed.begin(), sound.freed.end(), sound.narrationChannel),
              sound.freed.end());
}

TEST_F(FightGameTest, KeysSteerTheHeroAndBoundKeysCountOnlyWhenNotListed) {
    // The player's Up is W, EyeLevel E, Dn Space (listed: Space still fires).
    uint8_t keys[kKeyBindingBytes] = {};
    keys[2] = 'W';
    keys[3] = 'E';
    keys[4] = plat::VK_SPACE;
    gGameState.SetKeyBindings(keys);
    With([](FightGame& g) {
        Play(g);
        Fighter& hero = *g.Field().Hero();
        EXPECT_EQ(pgWinMan->InFocus(), &g);
        // Sent through the window manager, Space reaches the focused game and fires even though
        // the player bound it to Dn.
        pgWinMan->DispatchMessageA(plat::WM_KEYDOWN, plat::VK_SPACE, 0);
        EXPECT_EQ(hero.ammunition, 399);
        EXPECT_EQ(hero.state, kFighterStanding);
        g.OnKeyDown(plat::VK_RIGHT);
        EXPECT_TRUE(hero.flags & kFighterWalking);
        EXPECT_EQ(hero.direction, 1);
        g.OnKeyUp(plat::VK_RIGHT);
        EXPECT_FALSE(hero.flags & kFighterWalking);
        g.OnKeyDown(plat::VK_LEFT);
        EXPECT_EQ(hero.direction, -1);
        // Down crouches and cancels the walk that Left began.
        g.OnKeyDown(plat::VK_DOWN);
        EXPECT_EQ(hero.state, kFighterCrouching);
        EXPECT_FALSE(hero.flags & kFighterWalking);
        g.OnKeyDown(plat::VK_UP);
        EXPECT_EQ(hero.state, kFighterStanding);
        // A right click crouches like Down.
        g.OnRBDown(0, 0);
        EXPECT_EQ(hero.state, kFighterCrouching);
        // W, bound to Up, stands the hero as Up does.
        g.OnKeyDown('W');
        EXPECT_EQ(hero.state, kFighterStanding);
        // E and the unbound Q leave the standing hero as he is, and none of these letters fires.
        g.OnKeyDown('E');
        EXPECT_EQ(hero.state, kFighterStanding);
        g.OnKeyDown('Q');
        EXPECT_EQ(hero.state, kFighterStanding);
        EXPECT_EQ(hero.ammunition, 399);
        g.EndDialog(0);
    });
    Launch();
}

TEST_F(FightGameTest, F4OpensTheHintScreenAndDoesNothingElseWhateverIsBound) {
    uint8_t keys[kKeyBindingBytes] = {};
    keys[4] = plat::VK_F4;
    gGameState.SetKeyBindings(keys);
    SetLevel(kEntertainment);
    With([](FightGame& g) {
        Play(g);
        Fighter& hero = *g.Field().Hero();
        // The hint screen's question box is answered by the next step.
        puzzle_test::Steps().push_front([&g] {
            Window* w = pgWinMan->FocusCapture();
            ASSERT_NE(w, nullptr);
            ASSERT_NE(w, &g);                           // something opened over the game
            static_cast<MsgBox*>(w)->EndDialog(kIdOK);  // the hints-are-off box
        });
        // F4 is bound to Dn here, yet the hero neither crouches nor fires, and focus returns to
        // the game.
        g.OnKeyDown(plat::VK_F4);
        EXPECT_EQ(hero.state, kFighterStanding);
        EXPECT_EQ(hero.ammunition, 400);
        EXPECT_EQ(pgWinMan->FocusCapture(), &g);
        g.EndDialog(0);
    });
    Launch();
}

TEST_F(FightGameTest, TheStrengthBarEndsByItsFormulaAndOnlyShrinks) {
    With([](FightGame& g) {
        Play(g);
        Fighter& hero = *g.Field().Hero();
        const int sx = g.StrengthX();
        EXPECT_EQ(g.BarEnd(), 639);
        Canvas* work = g.Work();
        // Read while the bar is full, so column 639 holds the bar's colour.
        const uint32_t red = work->GetPixel(639, kFightStrengthY);
        for (int strength : {49, 30, 1, 0, -3}) {
            hero.strength = strength;
            g.DrawStrength(true);
            const int value = strength < 0 ? 0 : strength;
            // The bar runs from sx to (640 - sx) × strength / 50 + sx - 1, with strength below 0
            // taken as 0: full strength reaches 639, and strength 0 gives sx - 1, an empty bar.
            const int end = (640 - sx) * value / 50 + sx - 1;
            EXPECT_EQ(g.BarEnd(), end) << strength;
            // The pixel just past the end is no longer bar-coloured, and the one before it still
            // is when the bar is at least two pixels long.
            EXPECT_NE(work->GetPixel(end + 1, kFightStrengthY + 5), red);
            if (end - 1 >= sx) {
                EXPECT_EQ(work->GetPixel(end - 1, kFightStrengthY + 5), red);
            }
            // The screen shows the same.
            EXPECT_EQ(pgWinMan->Screen()->GetPixel(g.Left() + end + 1, g.Top() + kFightStrengthY),
                      work->GetPixel(end + 1, kFightStrengthY));
        }
        const int end = g.BarEnd();
        // Raising strength back to 50 leaves the end where the lowest value put it.
        hero.strength = 50;
        g.DrawStrength(true);
        EXPECT_EQ(g.BarEnd(), end);
        g.EndDialog(0);
    });
    Launch();
}

TEST_F(FightGameTest, ATickDrawsTheFiguresAndTheShotsOntoTheScreen) {
    With([](FightGame& g) {
        // Return ends the title without Play, so the spawn is not held off and the first tick
        // brings an enemy; Space fires before that tick.
        g.OnKeyDown(plat::VK_RETURN);
        g.OnKeyDown(plat::VK_SPACE);
        g.OnTimer(kFightTickTimer);
        FightField& field = g.Field();
        ASSERT_EQ(field.EnemiesUp(), 1);
        Canvas* screen = pgWinMan->Screen();
        Canvas* work = g.Work();
        const Fighter& hero = *field.Hero();
        // The hero's chest band (black), and a body pixel of his colour, are on the screen.
        const int cx = hero.x + testkit::kFighterStripSizes[0][0].width / 2;
        const uint32_t band = work->GetPixel(cx, hero.y + testkit::kFighterChestBand);
        const uint32_t body = work->GetPixel(cx, hero.y + 15);
        EXPECT_EQ(band, 0u);
        EXPECT_NE(body, g.Background()->GetPixel(cx, hero.y + 15));
        EXPECT_EQ(screen->GetPixel(g.Left() + cx, g.Top() + hero.y + 15), body);
        // The hero's shot is drawn white where it was fired, and moves on the next tick.
        const Shot& shot = field.Shots()[0];
        ASSERT_TRUE(shot.flags & kShotDrawn);
        const uint32_t white = screen->GetPixel(g.Left() + shot.x, g.Top() + shot.y);
        EXPECT_EQ(work->GetPixel(shot.x, shot.y), white);
        // The drawn shot differs from the pixel it saved from under itself.
        EXPECT_NE(white, shot.savedPixel);
        const int x = shot.x;
        g.OnTimer(kFightTickTimer);
        EXPECT_EQ(shot.x, x + 40);
        // After the move the old spot shows the background again, unless the shot did not move.
        EXPECT_EQ(work->GetPixel(x, shot.y),
                  shot.x == x ? white : g.Background()->GetPixel(x, shot.y));
        EXPECT_EQ(screen->GetPixel(g.Left() + x, g.Top() + shot.y), work->GetPixel(x, shot.y));
        // The tick drains the dirty list.
        EXPECT_EQ(g.DirtyCount(), 0);
        g.EndDialog(0);
    });
    Launch();
}

TEST_F(FightGameTest, AFullDirtyListMergesTheRestSoNothingIsLeftOff) {
    With([](FightGame& g) {
        Play(g);
        // Twelve separate rects, 20 pixels square and 50 apart, fill the list to kFightDirtyRects.
        for (int n = 0; n < 12; ++n)
            g.AddDirtyRect(Rect::FromSize(50 * n, 10, 20, 20));
        ASSERT_EQ(g.DirtyCount(), kFightDirtyRects);
        // Merging must lose none: each added rect lies wholly inside some entry.
        for (int n = 0; n < 12; ++n) {
            const Rect r = Rect::FromSize(50 * n, 10, 20, 20);
            bool covered = false;
            for (int i = 0; i < g.DirtyCount(); ++i) {
                const Rect& d = g.DirtyRect(i);
                covered = covered || (d.left <= r.left && d.top <= r.top && d.right >= r.right &&
                                      d.bottom >= r.bottom);
            }
            EXPECT_TRUE(covered) << n;
        }
        g.EndDialog(0);
    });
    Launch();
}

TEST_F(FightGameTest, TheHerosFallLosesWithOutcome5AndGameOverFreezesTheTick) {
    With([](FightGame& g) {
        Play(g);
        FightField& field = g.Field();
        Fighter& hero = *field.Hero();
        // A shot is fired first so the end of the game has a shot in flight to clear.
        g.OnKeyDown(plat::VK_SPACE);
        field.KnockDown(hero);
        for (int t = 0; t < 5 && !field.IsOver(); ++t)
            g.OnTimer(kFightTickTimer);
        ASSERT_TRUE(field.IsOver());
        // The lost outcome is written while the screen is still open.
        EXPECT_EQ(Outcome(), kPuzzleLost);
        for (const Shot& s : field.Shots())
            EXPECT_EQ(s.flags, 0);
        // The box is on the screen and stays; the tick moves nothing any more.
        Canvas* screen = pgWinMan->Screen();
        // A pixel inside the game-over box: the work canvas and the screen agree on it, and it
        // differs from the background.
        const uint32_t box = screen->GetPixel(g.Left() + 320, g.Top() + 147);
        EXPECT_EQ(box, g.Work()->GetPixel(320, 147));
        EXPECT_NE(box, g.Background()->GetPixel(320, 147));
        const int spawn = field.SpawnCountdown();
        const int x = hero.x;
        // Once over, a tick, Space and a click on the field change nothing and do not close the
        // screen.
        g.OnTimer(kFightTickTimer);
        g.OnKeyDown(plat::VK_SPACE);
        g.OnLBDown(g.Left() + 300, g.Top() + 200);
        EXPECT_EQ(field.SpawnCountdown(), spawn);
        EXPECT_EQ(hero.x, x);
        EXPECT_EQ(hero.ammunition, 399);
        EXPECT_FALSE(g.IsEnded());
    });
    // Escape, queued after the step, closes the screen and the lost outcome stays.
    puzzle_test::KeyDown(plat::VK_ESCAPE);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleLost);
}

TEST_F(FightGameTest, TheFifthFarFallWinsWithOutcome1) {
    With([](FightGame& g) {
        Play(g);
        FightField& field = g.Field();
        // At 500 the hero stands beyond the far-fall line, so each enemy's fall counts toward the
        // win.
        field.Hero()->x = 500;
        for (int n = 0; n < kFarFallsToWin; ++n) {
            Fighter* e = field.CreateFighter(kEnemySide, kFighterStanding);
            ASSERT_NE(e, nullptr);
            field.LinkFighter(*e);
            field.KnockDown(*e);
            // Ticks finish each fall; up to three are allowed per enemy.
            for (int t = 0; t < 3 && e->state == kFighterFalling; ++t)
                g.OnTimer(kFightTickTimer);
        }
        EXPECT_TRUE(field.IsOver());
    });
    // The Escape character, 27, closes the won game, and the solved outcome stays.
    puzzle_test::Char(27);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

TEST_F(FightGameTest, TheSkipSequenceEndsPlayWith3ButNotAtTheGamerLevel) {
    for (int level : {kEntertainment, kGamer}) {
        SetLevel(level);
        // The outcome is preset to 7 so that 0 afterwards shows it was written.
        gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
        With([](FightGame& g) { Play(g); });
        // Typing 8, 3, 9 ends play at the Entertainment level; at the Gamer level it does nothing
        // and Escape must close the screen.
        for (const char c : {'8', '3', '9'})
            puzzle_test::Char(c);
        if (level == kGamer) puzzle_test::KeyDown(plat::VK_ESCAPE);
        Launch();
        EXPECT_EQ(Outcome(), level == kEntertainment ? kPuzzleSkipped : 0) << level;
    }
}

TEST_F(FightGameTest, TheExitButtonLeavesWith0AndAClickOnTheFieldFires) {
    With([](FightGame& g) {
        Play(g);
        // A click on the field fires one shot and leaves the screen open.
        pgWinMan->DispatchMessageA(plat::WM_LBUTTONDOWN, 0, At(g.Left() + 300, g.Top() + 200));
        pgWinMan->DispatchMessageA(plat::WM_LBUTTONUP, 0, At(g.Left() + 300, g.Top() + 200));
        EXPECT_EQ(g.Field().Hero()->ammunition, 399);
        EXPECT_FALSE(g.IsEnded());
    });
    With([](FightGame& g) {
        // The next step clicks the Exit button: no shot is fired and the screen ends, giving
        // outcome 0.
        pgWinMan->DispatchMessageA(plat::WM_LBUTTONDOWN, 0, At(g.Left() + 600, g.Top() + 465));
        pgWinMan->DispatchMessageA(plat::WM_LBUTTONUP, 0, At(g.Left() + 600, g.Top() + 465));
        EXPECT_EQ(g.Field().Hero()->ammunition, 399);
        EXPECT_TRUE(g.IsEnded());
    });
    Launch();
    EXPECT_EQ(Outcome(), 0);
}

TEST_F(FightGameTest, AMissingStripKeepsTheGameShutWithOutcome0) {
    std::vector<testkit::LibraryMember> members = testkit::SpecialLibraryMembers();
    // The library is rewritten without one strip the game needs, so opening the screen fails and
    // launching leaves outcome 0.
    std::erase_if(members, [](const testkit::LibraryMember& m) { return m.name == "mean05.gif"; });
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.HostDir() + "/special.ls", members));
    EXPECT_EQ(ScreenFactory::Open<FightGame>(), nullptr);
    Launch();
    EXPECT_EQ(Outcome(), 0);
}

}  // namespace
