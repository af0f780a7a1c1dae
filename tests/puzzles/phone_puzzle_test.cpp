// The telephone: the answer cut into its two numbers, the stage machine through typed digits and
// the hash key, the second variant's own number, keys that are inert once the screen is solved
// or skipped, and the skip sequence that leaves the screen open on the second number.
#include "puzzles/phone_puzzle.h"

#include <gtest/gtest.h>

#include <string>

#include "game/game_host.h"
#include "piece_screen_helpers.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"

namespace {

using puzzle_test::Char;
using puzzle_test::kEntertainment;
using puzzle_test::Steps;
using puzzle_test::WaitRecordingHost;

constexpr int kRow = 12;
constexpr const char* kFirst = "20175553104";
constexpr const char* kSecond = "9085551234";

TEST(PhoneAnswerTest, TheAnswerIsCutAtItsFirstBlank) {
    struct Case {
        const char* answer;
        const char* first;
        const char* second;
    };
    const std::string late = std::string(40, '1') + " 22";
    const Case cases[] = {
        {"20175553104 9085551234", "20175553104", "9085551234"},
        {"123 45 6", "123", "45 6"},
        {"12345", "12345", "12345"},
        {"", "", ""},
        {late.c_str(), late.c_str(), late.c_str()},
    };
    for (const Case& c : cases) {
        const PhoneNumbers n = SplitPhoneAnswer(c.answer);
        EXPECT_EQ(n.first, c.first) << c.answer;
        EXPECT_EQ(n.second, c.second) << c.answer;
    }
}

class PhoneScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    static void With(std::function<void(PhonePuzzle&)> step) { ScriptedPuzzleFixture::With(step); }
    static void Type(const char* keys) {
        for (const char* k = keys; *k; ++k)
            Char(*k);
    }
    static void Launch(int variant = 0) { SpecialScreenRows()[kRow].launcher(variant, 0); }
};

TEST_F(PhoneScreenTest, BothNumbersDialledInTurnSolveTheScreenAndLeaveItOpen) {
    Type(std::string(kFirst).substr(0, 10).c_str());
    With([](PhonePuzzle& phone) {
        EXPECT_EQ(phone.Dialled(), std::string(kFirst).substr(0, 10));
        EXPECT_EQ(phone.Shown(), 10);
        EXPECT_EQ(phone.Stage(), 1);
    });
    Type("4");  // the eleventh digit dials
    With([](PhonePuzzle& phone) {
        EXPECT_EQ(phone.Stage(), 2);
        EXPECT_EQ(phone.StatusId(), 79);
        EXPECT_TRUE(phone.Dialled().empty());
        EXPECT_EQ(phone.Shown(), 0);
    });
    Type(kSecond);  // the tenth digit dials
    With([](PhonePuzzle& phone) {
        EXPECT_EQ(Outcome(), kPuzzleSolved);
        EXPECT_FALSE(phone.IsEnded());
        EXPECT_EQ(phone.StatusId(), 78);
        EXPECT_EQ(phone.MessageId(), 51);
        EXPECT_EQ(phone.Dialled(), kSecond);
        phone.OnCommand(phone.GetDlgItem(kPhoneDigitFirst + 5), 100);
        phone.OnCommand(phone.GetDlgItem(kPhoneClear), 100);
        EXPECT_EQ(phone.Dialled(), kSecond);  // the keys are inert now
        phone.OnCommand(phone.GetDlgItem(kIdOK), 100);
        EXPECT_TRUE(phone.IsEnded());
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(Steps().empty());
}

// The rows of the control that hold a pixel of the colour, counted in runs: one run a line.
int LinesOfColour(const Window& w, uint32_t rgb) {
    Canvas* screen = pgWinMan->Screen();
    const uint32_t saved = screen->color;
    screen->SetColor(rgb);
    const uint32_t value = screen->color;
    screen->color = saved;
    int lines = 0;
    bool inLine = false;
    for (int y = w.Top() - 20; y <= w.Bottom() + 20; ++y) {
        bool any = false;
        for (int x = w.Left(); x <= w.Right() && !any; ++x)
            any = screen->GetPixel(x, y) == value;
        if (any && !inLine) ++lines;
        inLine = any;
    }
    return lines;
}

// Every line of a message shows: the right second number's three lines, and the wrong one's
// "Incorrect sequence" with "Enter again." under it.
TEST_F(PhoneScreenTest, MessagesShowWhole) {
    auto dial = [](PhonePuzzle& phone, const char* number) {
        for (const char* k = number; *k; ++k)
            phone.OnCommand(phone.GetDlgItem(kPhoneDigitFirst + (*k - '0')), 100);
    };
    With([dial](PhonePuzzle& phone) {
        dial(phone, kFirst);
        int wrongLines = 0;
        WaitRecordingHost host;
        ScopedGameHost scoped(host);
        host.onWait = [&] {
            wrongLines = LinesOfColour(*phone.GetDlgItem(kPhoneMessage), 0xFF0000);
        };
        dial(phone, "1111111111");
        EXPECT_EQ(wrongLines, 3);
        dial(phone, kSecond);
        ASSERT_EQ(phone.MessageId(), 51);
        EXPECT_EQ(LinesOfColour(*phone.GetDlgItem(kPhoneMessage), 0x00C000), 3);
        phone.OnCommand(phone.GetDlgItem(kIdOK), 100);
    });
    Launch();
}

// The clue's status line replaces the backwards clue's whole: the rows from its top down to the
// digits display read the same as when the clue is the first status shown (through the skip
// sequence).
TEST_F(PhoneScreenTest, TheNewStatusLineLeavesNothingOfTheOld) {
    using Rows = std::vector<uint32_t>;
    static Rows dialled, skipped;
    auto grab = [](PhonePuzzle& phone, Rows* into) {
        const Window* status = phone.GetDlgItem(kPhoneStatus);
        const Window* digits = phone.GetDlgItem(kPhoneDigits);
        ASSERT_NE(status, nullptr);
        ASSERT_NE(digits, nullptr);
        into->clear();
        for (int y = status->Top(); y < digits->Top(); ++y)
            for (int x = status->Left(); x <= status->Right(); ++x)
                into->push_back(pgWinMan->Screen()->GetPixel(x, y));
    };
    Type(kFirst);
    Type(kSecond);
    With([grab](PhonePuzzle& phone) {
        ASSERT_EQ(phone.StatusId(), 78);
        grab(phone, &dialled);
        phone.OnCommand(phone.GetDlgItem(kIdOK), 100);
    });
    Launch();
    SetLevel(kEntertainment);
    Type("839");
    With([grab](PhonePuzzle& phone) {
        ASSERT_EQ(phone.StatusId(), 78);
        grab(phone, &skipped);
        phone.OnCommand(phone.GetDlgItem(kIdOK), 100);
    });
    Launch();
    EXPECT_EQ(dialled, skipped);
}

TEST_F(PhoneScreenTest, HashDialsEarlyAndAWrongFirstNumberClearsSilently) {
    Type("2017");
    With([](PhonePuzzle& phone) {
        phone.OnCommand(phone.GetDlgItem(kPhoneHash), 100);
        EXPECT_TRUE(phone.Dialled().empty());
        EXPECT_EQ(phone.Stage(), 1);
        EXPECT_EQ(phone.MessageId(), 0);
        EXPECT_EQ(phone.StatusId(), 0);
        for (const char* k = kFirst; *k; ++k)
            phone.OnCommand(phone.GetDlgItem(kPhoneDigitFirst + (*k - '0')), 100);
        EXPECT_EQ(phone.Stage(), 2);
        // The first number again: wrong in the second stage, dialled at its tenth digit.
        for (const char* k = kFirst; *k; ++k)
            phone.OnCommand(phone.GetDlgItem(kPhoneDigitFirst + (*k - '0')), 100);
        EXPECT_EQ(phone.Stage(), 2);
        EXPECT_EQ(phone.Dialled(), "4");
        EXPECT_EQ(phone.MessageId(), 0);  // the red message came and went
        EXPECT_EQ(Outcome(), kPuzzleOpen);
    });
    Char(27);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

TEST_F(PhoneScreenTest, TheSecondVariantRingsOnItsOwnNumber) {
    Type("12345678901");  // eleven wrong digits clear
    With([](PhonePuzzle& phone) {
        EXPECT_TRUE(phone.Dialled().empty());
        EXPECT_EQ(phone.RingNumber(), "314");
    });
    Type("314");
    Launch(1);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_FALSE(winMan_->UserExitKey());  // it closed itself on the third digit
}

TEST_F(PhoneScreenTest, TheSkipSequenceKeepsTheScreenOpenOnTheSecondNumber) {
    SetLevel(kEntertainment);
    Type("839");
    With([](PhonePuzzle& phone) {
        EXPECT_EQ(Outcome(), kPuzzleSkipped);
        EXPECT_FALSE(phone.IsEnded());
        EXPECT_EQ(phone.Dialled(), kSecond);
        EXPECT_EQ(phone.Shown(), 10);
        EXPECT_EQ(phone.StatusId(), 78);
        EXPECT_EQ(phone.MessageId(), 59);
    });
    Type("5");
    With([](PhonePuzzle& phone) { EXPECT_EQ(phone.Dialled(), kSecond); });
    Char(27);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
    EXPECT_TRUE(Steps().empty());
}

TEST_F(PhoneScreenTest, EscAndExitLeaveWithZero) {
    Type("20");
    Char(27);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    With([](PhonePuzzle& phone) { phone.OnCommand(phone.GetDlgItem(kIdOK), 100); });
    Launch(1);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

}  // namespace
