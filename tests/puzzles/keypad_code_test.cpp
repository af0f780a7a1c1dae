// The number keypad: the code test of both variants, the display's limit, keys and buttons
// alike, the skip sequence through typed digits, the display cleared after a wrong code.
#include "puzzles/keypad_code_puzzle.h"

#include <gtest/gtest.h>

#include "core/file_manager.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"
#include "testkit/puzzle_data.h"
#include "testkit/temp_drive.h"

namespace {

using puzzle_test::Char;
using puzzle_test::kEntertainment;
using puzzle_test::Steps;

// Variant 0 opens only on the exact ten digits, so a digit short, a digit over or the digits
// reversed all fail. Variant 1 opens on "274" and on its two rotations "742" and "427", but a
// fourth digit, a missing digit or a wrong last digit fails. Variant 2 refuses even the exact
// answer.
TEST(KeypadCodeTest, CodeTestOfBothVariants) {
    struct Case {
        int variant;
        const char* answer;
        const char* typed;
        bool opens;
    };
    const Case cases[] = {
        {0, "4719302658", "4719302658", true},
        {0, "4719302658", "471930265", false},
        {0, "4719302658", "47193026581", false},
        {0, "4719302658", "8562039174", false},
        {1, "274", "274", true},
        {1, "274", "742", true},
        {1, "274", "427", true},
        {1, "274", "2744", false},
        {1, "274", "27", false},
        {1, "274", "271", false},
        {2, "274", "274", false},
    };
    for (const Case& c : cases) {
        KeypadCode code;
        code.variant = c.variant;
        code.answer = c.answer;
        for (const char* p = c.typed; *p; ++p)
            code.Press(*p - '0');
        EXPECT_EQ(code.CheckCode(), c.opens) << c.variant << " " << c.typed;
    }
}

// Ten presses fill the display and match. The eleventh Press returns false, yet it still lands in
// entered (size 11) while shown stays 10, so CheckCode now fails. Ten more presses would make 21,
// so the size check shows that presses beyond kKeypadMaxStored are dropped. Clear resets both the
// stored digits and the shown count.
TEST(KeypadCodeTest, AnEleventhDigitIsStoredButNotShownAndTheTwentiethIsDropped) {
    KeypadCode code;
    code.answer = "0123456789";
    for (int d = 0; d < 10; ++d)
        EXPECT_TRUE(code.Press(d));
    EXPECT_TRUE(code.CheckCode());
    EXPECT_FALSE(code.Press(0));
    EXPECT_EQ(code.entered.size(), 11u);
    EXPECT_EQ(code.shown, 10);
    EXPECT_FALSE(code.CheckCode());
    for (int i = 0; i < 10; ++i)
        code.Press(1);
    EXPECT_EQ(code.entered.size(), static_cast<size_t>(kKeypadMaxStored));
    code.Clear();
    EXPECT_TRUE(code.entered.empty());
    EXPECT_EQ(code.shown, 0);
}

// Type and With only queue scripted input and steps. Nothing runs until Launch starts the row 0
// screen with the given variant, and the queue is then consumed in the order it was built.
class KeypadCodeScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    static void Type(const char* keys) {
        for (const char* k = keys; *k; ++k)
            Char(*k);
    }
    static void With(std::function<void(KeypadCodePuzzle&)> step) {
        ScriptedPuzzleFixture::With(step);
    }
    static void Launch(int variant) { SpecialScreenRows()[0].launcher(variant, 0); }
};

// The queued step runs after the ten typed digits, so it sees them stored. Only the following '\r'
// submits them. An empty Steps() afterwards shows that every queued item was used up.
TEST_F(KeypadCodeScreenTest, TypedDigitsAndTheEnterKeyOpenTheLock) {
    Type("4719302658");
    With([](KeypadCodePuzzle& k) { EXPECT_EQ(k.Code().entered, "4719302658"); });
    Char('\r');
    Launch(0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
}

// Notification 100 on a digit or control button acts like a typed key. "2744" is wrong for variant
// 1 because of its extra digit, so Enter empties the code and blacks the display; the pixel row at
// Top()+3 is checked across the whole display. The later typed "274\r" then solves variant 1.
TEST_F(KeypadCodeScreenTest, ButtonsClickLikeKeysAndAWrongCodeClearsTheDisplay) {
    With([](KeypadCodePuzzle& k) {
        for (int d : {7, 4, 2})
            k.OnCommand(k.GetDlgItem(kKeypadDigitFirst + d), 100);
        EXPECT_EQ(k.Code().entered, "742");
        k.OnCommand(k.GetDlgItem(kKeypadClear), 100);
        EXPECT_TRUE(k.Code().entered.empty());
        for (int d : {2, 7, 4, 4})
            k.OnCommand(k.GetDlgItem(kKeypadDigitFirst + d), 100);
        k.OnCommand(k.GetDlgItem(kKeypadEnter), 100);
        EXPECT_TRUE(k.Code().entered.empty());
        EXPECT_EQ(k.Code().shown, 0);
        const Window* display = k.GetDlgItem(kPuzzleMessageControl);
        ASSERT_NE(display, nullptr);
        for (int x = display->Left(); x <= display->Right(); ++x)
            EXPECT_EQ(pgWinMan->Screen()->GetPixel(x, display->Top() + 3), 0u) << x;
    });
    Type("274\r");
    Launch(1);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

// At the entertainment level, "839" ends the screen as skipped. The outcome variable is then set
// to 7, so reading 0 afterwards proves that Esc wrote 0 and did not just leave the old value. The
// "12" typed before Esc does not change that.
TEST_F(KeypadCodeScreenTest, TheSkipSequenceEndsWithThreeAndEscWithZero) {
    SetLevel(kEntertainment);
    Type("839");
    Launch(0);
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
    gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    Type("12");
    Char(27);
    Launch(0);
    EXPECT_EQ(Outcome(), 0);
}

}  // namespace
