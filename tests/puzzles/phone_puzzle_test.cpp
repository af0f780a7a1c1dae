// The telephone: the answer cut into its two numbers, the stage machine through typed digits and
// the hash key, the second variant's own number, keys that are inert once the screen is solved
// or skipped, and the skip sequence that leaves the screen open on the second number.
#include "puzzles/phone_puzzle.h"

#include <gtest/gtest.h>

#include <string>

#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"

namespace {

using puzzle_test::Char;
using puzzle_test::kEntertainment;
using puzzle_test::Steps;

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
