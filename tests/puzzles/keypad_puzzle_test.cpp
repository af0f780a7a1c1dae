// The colour keypad: the kept run of keys as a table, the twentieth key dropped, presses decided
// by the keys' shapes rather than their pictures, typed keys that press nothing, the skip
// sequence, the unseen variants and the narration of the first visit only.
#include "puzzles/keypad_puzzle.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_puzzle_sound.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"

namespace {

using puzzle_test::Char;
using puzzle_test::FakeSound;
using puzzle_test::Steps;

constexpr int kRow = 22;
constexpr int kStateIndex = 20;

// Presses as the screen takes them: stored, tested, trimmed.
bool PressAll(ColourKeys& keys, const char* pressed) {
    bool opened = false;
    for (const char* p = pressed; *p; ++p) {
        keys.Press(*p - '0');
        opened = opened || keys.Opens();
        keys.TrimToAnswerPrefix();
    }
    return opened;
}

TEST(ColourKeysTest, TheLastKeysThatBeginTheAnswerAreKept) {
    struct Case {
        const char* answer;
        const char* pressed;
        const char* kept;
        bool opens;
    };
    const Case cases[] = {
        {"2504153", "250", "250", false},
        {"2504153", "252", "2", false},
        {"2504153", "2505", "", false},
        {"2504153", "2504153", "", true},
        {"2504153", "252504153", "", true},
        {"2504153", "1112504153", "", true},
        {"2504153", "25041525", "25", false},
        {"2504153", "2504135", "", false},
        {"0101234", "01010", "010", false},
        {"0101234", "010101234", "", true},
        {"", "012", "", false},
    };
    for (const Case& c : cases) {
        ColourKeys keys;
        keys.answer = c.answer;
        EXPECT_EQ(PressAll(keys, c.pressed), c.opens) << c.answer << " " << c.pressed;
        if (!c.opens) {
            EXPECT_EQ(keys.entered, c.kept) << c.answer << " " << c.pressed;
        }
    }
}

TEST(ColourKeysTest, TheTwentiethKeyIsDropped) {
    ColourKeys keys;
    keys.answer = std::string(25, '3');
    for (int i = 0; i < kColourKeysMaxStored; ++i)
        EXPECT_TRUE(keys.Press(3));
    EXPECT_FALSE(keys.Press(3));
    keys.TrimToAnswerPrefix();
    EXPECT_EQ(keys.entered, std::string(kColourKeysMaxStored, '3'));
}

class KeypadScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    static void With(std::function<void(KeypadPuzzle&)> step) { ScriptedPuzzleFixture::With(step); }
    static void Launch(int variant = kColourKeypadShownVariant) {
        SpecialScreenRows()[kRow].launcher(variant, 0);
    }
    // A point well inside key k's region, in screen coordinates.
    static void Click(KeypadPuzzle& pad, int k) {
        int x = 0, y = 0;
        for (int c = 0; c < 4; ++c) {
            x += kColourKeyCorners[k][2 * c];
            y += kColourKeyCorners[k][2 * c + 1];
        }
        pad.OnLBDown(pad.Left() + x / 4, pad.Top() + y / 4);
    }
    int Played(int channel) const {
        return static_cast<int>(std::count(sound_.played.begin(), sound_.played.end(), channel));
    }

    FakeSound sound_;
    ScopedPuzzleSound scopedSound_{&sound_};
};

TEST_F(KeypadScreenTest, ClickingTheAnswerOpensTheLock) {
    With([](KeypadPuzzle& pad) {
        for (const char* k = "32504153"; *k; ++k)
            Click(pad, *k - '0');
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
}

// Keys that cannot begin the answer are dropped as they are pressed, so the answer typed after
// them still opens the lock.
TEST_F(KeypadScreenTest, KeysThatCannotBeginTheAnswerAreDroppedAsTheyArePressed) {
    With([](KeypadPuzzle& pad) {
        // The answer is 2504153.
        Click(pad, 1);
        EXPECT_EQ(pad.Keys().entered, "");
        for (const char* k = "252"; *k; ++k)
            Click(pad, *k - '0');
        EXPECT_EQ(pad.Keys().entered, "2");
        for (const char* k = "504153"; *k; ++k)
            Click(pad, *k - '0');
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

TEST_F(KeypadScreenTest, TheShapeDecidesAPressNotThePicture) {
    With([this](KeypadPuzzle& pad) {
        const Window* red = pad.GetDlgItem(kColourKeyFirst);
        ASSERT_NE(red, nullptr);
        // On the red key's picture, in the hub between the keys.
        const int x = pad.Left() + 330, y = pad.Top() + 195;
        ASSERT_TRUE(x >= red->Left() && x <= red->Right() && y >= red->Top() && y <= red->Bottom());
        EXPECT_EQ(pad.KeyAt(330, 195), -1);
        pad.OnLBDown(x, y);
        EXPECT_TRUE(pad.Keys().entered.empty());
        EXPECT_EQ(Played(5), 0);
        // In the yellow key's corner, away from its picture.
        const Window* yellow = pad.GetDlgItem(kColourKeyFirst + 2);
        ASSERT_NE(yellow, nullptr);
        ASSERT_LT(pad.Left() + 160, yellow->Left());
        pad.OnLBDown(pad.Left() + 160, pad.Top() + 230);
        EXPECT_EQ(pad.Keys().entered, "2");
        EXPECT_EQ(Played(5), 1);
    });
    Char(27);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

TEST_F(KeypadScreenTest, TypedKeysPressNothingAndTheSkipSequenceEndsWithThree) {
    SetLevel(puzzle_test::kEntertainment);
    for (const char* k = "2504153"; *k; ++k)
        Char(*k);
    With([](KeypadPuzzle& pad) { EXPECT_TRUE(pad.Keys().entered.empty()); });
    for (const char* k = "839"; *k; ++k)
        Char(*k);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
}

TEST_F(KeypadScreenTest, TheFirstTwoVariantsAreNeverShown) {
    for (int variant : {0, 1, 7, -1}) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
        Char(27);
        Launch(variant);
        EXPECT_EQ(Outcome(), kPuzzleOpen) << variant;
        EXPECT_EQ(Steps().size(), 1u) << variant;  // no dialog ran
        Steps().clear();
    }
}

TEST_F(KeypadScreenTest, TheNarrationPlaysOnTheFirstVisitOnly) {
    Char(27);
    Launch();
    EXPECT_EQ(Played(sound_.narrationChannel), 1);
    EXPECT_EQ(gGameState.PuzzleState(kStateIndex, 0, nullptr)[kPuzzleOnceOffset] & 1, 1);
    Char(27);
    Launch();
    EXPECT_EQ(Played(sound_.narrationChannel), 1);
}

}  // namespace
