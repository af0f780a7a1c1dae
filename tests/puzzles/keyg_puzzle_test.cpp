// The alarm keypad: the code's selection rules, presses only, typed digits ignored, the alarm off
// when the eight positions hold the answer.
#include "puzzles/keyg_puzzle.h"

#include <gtest/gtest.h>

#include "core/file_manager.h"
#include "game/game_host.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"
#include "testkit/puzzle_data.h"
#include "testkit/temp_drive.h"

namespace {

using puzzle_test::Steps;

TEST(AlarmCodeTest, SelectionAndDigits) {
    struct Case {
        const char* steps;  // p<n>: select position n, d<n>: digit n
        const char* code;   // per position: digit, '.' empty, '*' selected
    };
    const Case cases[] = {
        {"d4", "........"},           {"p0d4", "4......."},
        {"p0d4d5", "5......."},  // the position stays selected
        {"p0d4p1", "4*......"},  // another selection leaves the digit
        {"p0d4p0", "*......."},  // reselecting erases
        {"p2p5", ".....*.."},    // an empty selection returns to empty
        {"p0d1p1d2p7d9", "12.....9"},
    };
    for (const Case& c : cases) {
        AlarmCode code;
        for (const char* s = c.steps; *s; s += 2) {
            if (s[0] == 'p') code.Select(s[1] - '0');
            if (s[0] == 'd') code.Digit(s[1] - '0');
        }
        std::string shown;
        for (uint8_t b : code.code)
            shown.push_back(b == kKeygEmpty      ? '.'
                            : b == kKeygSelected ? '*'
                                                 : static_cast<char>(b));
        EXPECT_EQ(shown, c.code) << c.steps;
    }
    AlarmCode code;
    const std::string answer = "31415926";
    for (int p = 0; p < 8; ++p) {
        code.Select(p);
        code.Digit(answer[p] - '0');
    }
    EXPECT_TRUE(code.Matches(answer));
    EXPECT_FALSE(code.Matches("31415927"));
}

class KeygScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    static void With(std::function<void(KeygPuzzle&)> step) { ScriptedPuzzleFixture::With(step); }
};

TEST_F(KeygScreenTest, PressesEnterTheCodeAndTheAlarmGoesOff) {
    puzzle_test::Char('3');  // typed digits enter nothing
    With([](KeygPuzzle& k) {
        EXPECT_EQ(k.Code().code[0], kKeygEmpty);
        auto press = [&k](int id, int code) { k.OnCommand(k.GetDlgItem(id), code); };
        press(kKeygDigitFirst + 3, 101);  // no position selected
        EXPECT_EQ(k.Code().selected, -1);
        const std::string answer = "31415926";
        for (int p = 0; p < 8; ++p) {
            press(kKeygPositionFirst + p, 101);
            press(kKeygDigitFirst + 9, 100);  // a click adds nothing
            press(kKeygDigitFirst + 9, 102);
            EXPECT_EQ(k.Code().code[p], kKeygSelected) << p;
            if (p == 0) {
                // The drawn box: a green outline under the position button.
                const Rect box = k.PositionBox(0);
                pgWinMan->Screen()->SetColor(0x00C000);
                EXPECT_EQ(pgWinMan->Screen()->GetPixel(box.left, box.top),
                          pgWinMan->Screen()->color);
            }
            press(kKeygDigitFirst + (answer[p] - '0'), 101);
        }
    });
    SpecialScreenRows()[3].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
}

struct PeekingHost : GameHost {
    void WaitWithMessages(int /*ms*/, int /*filter*/) override {
        if (onWait) onWait();
    }
    std::function<void()> onWait;
};

// "Alarm deactivated" is shown on the keypad with its code; the screen beneath comes back after.
TEST_F(KeygScreenTest, TheClosingMessageShowsOnTheBoard) {
    constexpr uint32_t kUnder = 0x123456;
    FillScreen(kUnder);
    const uint32_t under = Value(kUnder);
    const uint32_t green = Value(0x00C000);
    static Rect board, box;
    With([](KeygPuzzle& k) {
        board = k.WindowRect();
        box = k.PositionBox(0);
        const std::string answer = "31415926";
        for (int p = 0; p < 8; ++p) {
            k.OnCommand(k.GetDlgItem(kKeygPositionFirst + p), 101);
            k.OnCommand(k.GetDlgItem(kKeygDigitFirst + (answer[p] - '0')), 101);
        }
    });
    PeekingHost host;
    ScopedGameHost scoped(host);
    uint32_t boardPixel = under, boxPixel = under;
    host.onWait = [&] {
        boardPixel = Pixel(board.left + 20, board.top + 20);
        boxPixel = Pixel(box.left, box.top);
    };
    SpecialScreenRows()[3].launcher(0, 0);
    ASSERT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_NE(boardPixel, under);
    EXPECT_EQ(boxPixel, green);
    EXPECT_EQ(Pixel(board.left + 20, board.top + 20), under);
}

TEST_F(KeygScreenTest, ExitLeavesZero) {
    With([](KeygPuzzle& k) { k.OnCommand(k.GetDlgItem(kIdOK), 100); });
    SpecialScreenRows()[3].launcher(0, 0);
    EXPECT_EQ(Outcome(), 0);
}

}  // namespace
