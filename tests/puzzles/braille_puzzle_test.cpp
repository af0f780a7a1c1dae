// The braille puzzle: the typing and cursor rules, both variants solved and skipped, the revisit
// that closes at once, the closing narration heard once, and the letters kept between visits.
#include "puzzles/braille_puzzle.h"

#include <gtest/gtest.h>

#include <string>

#include "game/game_host.h"
#include "platform/virtual_keys.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"

namespace {

using puzzle_test::Char;
using puzzle_test::Steps;

TEST(BrailleLettersTest, TypingAndCursor) {
    struct Case {
        const char* typed;  // '<' and '>': the arrows
        const char* letters;
        int cursor;
    };
    const Case cases[] = {
        {"light", "LIGHT", 0},   // stored in capitals; the cursor wraps after the fifth
        {"a1 b", "A1 B ", 4},    // digits and the blank are letters too
        {"a.,!-b", "AB   ", 2},  // other characters are ignored
        {"abcdefg", "FGCDE", 2}, {"<x", "    X", 0},  // left from the first cell goes to the last
        {"x>>>>y", "Y    ", 1},  {">>>>>z", "Z    ", 1},
    };
    for (const Case& c : cases) {
        BrailleLetters letters;
        for (const char* s = c.typed; *s; ++s) {
            if (*s == '<')
                letters.Left();
            else if (*s == '>')
                letters.Right();
            else
                letters.Type(*s);
        }
        EXPECT_STREQ(letters.letters, c.letters) << c.typed;
        EXPECT_EQ(letters.cursor, c.cursor) << c.typed;
    }
    BrailleLetters letters;
    EXPECT_FALSE(letters.Type('?'));
    for (char ch : std::string("light"))
        letters.Type(ch);
    EXPECT_TRUE(letters.Matches("LIGHT"));
    EXPECT_FALSE(letters.Matches("LIGHTS"));
}

struct WaitHost : GameHost {
    void WaitWithMessages(int ms, int /*filter*/) override {
        waited += ms;
        if (onWait) onWait();
    }
    int waited = 0;
    std::function<void()> onWait;
};

class BrailleScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    void SetUp() override {
        ScriptedPuzzleFixture::SetUp();
        SetLevel(puzzle_test::kEntertainment);
        gGameState.SetWord(kScoreOffset, 0);
    }
    static void With(std::function<void(BraillePuzzle&)> step) {
        ScriptedPuzzleFixture::With(step);
    }
    static int16_t Score() { return static_cast<int16_t>(gGameState.Word(kScoreOffset)); }
    static int Topic() { return gGameState.Byte(kTopicStatesOffset + kBrailleTopic); }
    static const uint8_t* State() {
        int size = 0;
        return gGameState.PuzzleState(17, 0, &size);
    }
    static void Type(const char* text) {
        for (const char* s = text; *s; ++s)
            Char(*s);
    }
    void Open(int variant) { SpecialScreenRows()[5].launcher(variant, 0); }

    WaitHost host_;
    ScopedGameHost scopedHost_{host_};
};

TEST_F(BrailleScreenTest, SolvedPaysOnceAddsTheTopicAndClosesAtOnceLater) {
    With([](BraillePuzzle& b) { EXPECT_EQ(b.Variant(), 0); });
    Type("lIgHt");
    Open(0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(Score(), 30 + 2);
    EXPECT_EQ(Topic(), 1);
    EXPECT_TRUE(gGameState.IsPuzzleSolved(4));
    EXPECT_TRUE(gGameState.IsPuzzleSolved(5));     // row 4 solved marks row 5 too
    EXPECT_EQ(State()[kPuzzleOnceOffset] & 2, 2);  // the closing narration was heard
    EXPECT_EQ(host_.waited, 0);

    // Both variants now close at once, with no new points and a two-second wait.
    for (int variant : {0, 1}) {
        Steps().clear();
        gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
        Open(variant);
        EXPECT_EQ(Outcome(), kPuzzleSolved) << variant;
        EXPECT_TRUE(Steps().empty());
        EXPECT_EQ(Score(), 32);
    }
    EXPECT_EQ(host_.waited, 2 * 2000);
}

// The closing pause of a solved visit shows the board with its bars; the screen beneath comes
// back after it.
TEST_F(BrailleScreenTest, TheClosingPauseShowsTheBoard) {
    Type("light");
    Open(0);
    ASSERT_EQ(Outcome(), kPuzzleSolved);
    constexpr uint32_t kUnder = 0x123456;
    FillScreen(kUnder);
    const uint32_t under = Value(kUnder);
    Rect board;
    uint32_t during = under;
    host_.onWait = [&] {
        Window* w = pgWinMan->Root()->FirstChild();
        while (w != nullptr && w->Type() != kTypeDialog)
            w = w->NextSibling();
        ASSERT_NE(w, nullptr);
        board = w->WindowRect();
        during = Pixel(board.left + 20, board.top + 20);
    };
    Steps().clear();
    Open(0);
    ASSERT_EQ(host_.waited, 2000);
    EXPECT_NE(during, under);
    EXPECT_EQ(Pixel(board.left + 20, board.top + 20), under);
}

TEST_F(BrailleScreenTest, SolvingTheSecondVariantLeavesTheFirstBit) {
    Type("light");
    Open(7);  // any value other than 0 is the second variant
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(Score(), 10);
    EXPECT_FALSE(gGameState.IsPuzzleSolved(4));
    EXPECT_TRUE(gGameState.IsPuzzleSolved(5));
    Steps().clear();
    Open(0);  // either bit counts as solved
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(Score(), 10);
}

TEST_F(BrailleScreenTest, LettersPersistAndArrowsMoveTheCursor) {
    Type("li");
    puzzle_test::KeyDown(plat::VK_LEFT);
    Type("x");
    With([](BraillePuzzle& b) {
        EXPECT_STREQ(b.Letters().letters, "LX");  // a fresh buffer gives empty cells
        b.OnCommand(b.GetDlgItem(kIdOK), 100);
    });
    Open(0);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    EXPECT_EQ(Topic(), 0);
    With([](BraillePuzzle& b) {
        EXPECT_EQ(b.Letters().letters[0], 'L');
        EXPECT_EQ(b.Letters().letters[1], 'X');
        EXPECT_EQ(b.Letters().cursor, 0);
        // A click in the fourth cell makes it current.
        Window* cell = b.GetDlgItem(kBrailleCellFirst + 3);
        b.OnLBDown(cell->Left() + 5, cell->Top() + 5);
        EXPECT_EQ(b.Letters().cursor, 3);
        b.OnCommand(b.GetDlgItem(kIdOK), 100);
    });
    Open(1);  // the variants share the state
}

// A solution from the game messages replaces each letter that differs from its text.
TEST_F(BrailleScreenTest, ASolutionMessageReplacesTheLettersThatDiffer) {
    Type("ax");
    With([](BraillePuzzle& b) {
        const uint8_t solution[] = {'A', 'B', ' ', 'D', 0, 1, 0, 0, 0};
        b.HandleNetMessage(36908, solution, sizeof solution);
        EXPECT_STREQ(b.Letters().letters, "AB D");
        b.OnCommand(b.GetDlgItem(kIdOK), 100);
    });
    Open(0);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

TEST_F(BrailleScreenTest, SkipShowsTheAnswerWithoutPoints) {
    Type("839");
    Open(0);
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
    EXPECT_EQ(Score(), 0);
    EXPECT_EQ(Topic(), 1);
    EXPECT_FALSE(gGameState.IsPuzzleSolved(4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(State() + kPuzzleScreenDataOffset), 5),
              "LIGHT");
}

}  // namespace
