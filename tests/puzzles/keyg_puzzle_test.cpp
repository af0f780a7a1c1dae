// The alarm keypad: the code's selection rules, presses only, typed digits ignored, the alarm off
// when the eight positions hold the answer.
#include "puzzles/keyg_puzzle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/file_manager.h"
#include "game/game_host.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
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

// The position buttons, their boxes, the lamp, the message box and Exit have fixed places; the
// digit keys lie clear of all of them and of one another, so every press reaches the key drawn.
TEST_F(KeygScreenTest, TheDigitKeysLieClearOfEveryFixedControl) {
    With([](KeygPuzzle& k) {
        const auto at = [&k](int id) {
            Window* w = k.GetDlgItem(id);
            EXPECT_NE(w, nullptr) << id;
            if (w == nullptr) return Rect::Empty();
            const Rect r = w->WindowRect();
            return Rect(r.left - k.Left(), r.top - k.Top(), r.right - k.Left(), r.bottom - k.Top(),
                        0);
        };
        std::vector<std::pair<std::string, Rect>> fixed;
        const int lefts[4] = {301, 347, 394, 440};
        for (int p = 0; p < 8; ++p) {
            const Rect button = at(kKeygPositionFirst + p);
            EXPECT_EQ(button, Rect::FromSize(lefts[p % 4], p < 4 ? 196 : 275, 28, 27)) << p;
            const Rect box = k.PositionBox(p);
            fixed.emplace_back("position " + std::to_string(p), button);
            fixed.emplace_back("box " + std::to_string(p),
                               Rect(box.left - k.Left(), box.top - k.Top(), box.right - k.Left(),
                                    box.bottom - k.Top(), 0));
        }
        fixed.emplace_back("lamp", at(kPuzzleAnimControl));
        fixed.emplace_back("message", at(kPuzzleMessageControl));
        fixed.emplace_back("Exit", at(kIdOK));
        EXPECT_EQ(fixed[fixed.size() - 3].second, Rect::FromSize(133, 133, 11, 11));
        EXPECT_EQ(fixed[fixed.size() - 2].second, Rect::FromSize(327, 389, 145, 24));
        for (int d = 0; d < 10; ++d) {
            const Rect key = at(kKeygDigitFirst + d);
            EXPECT_EQ(key.Width(), 28) << d;
            for (const auto& [name, r] : fixed)
                EXPECT_TRUE(key.Intersect(r).IsEmpty()) << "digit " << d << " overlaps " << name;
            for (int e = d + 1; e < 10; ++e)
                EXPECT_TRUE(key.Intersect(at(kKeygDigitFirst + e)).IsEmpty())
                    << "digit " << d << " overlaps digit " << e;
        }
        k.OnCommand(k.GetDlgItem(kIdOK), 100);
    });
    SpecialScreenRows()[3].launcher(0, 0);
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
