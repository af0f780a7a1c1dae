// The briefcase lock: the wheels' group machine, and the screen solved by scripted wheel clicks,
// skipped, and opened without its clip; the items change after the case opens.
#include "puzzles/briefcase_puzzle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"
#include "testkit/library_writer.h"
#include "testkit/puzzle_data.h"

namespace {

using puzzle_test::Steps;

constexpr const char* kAnswer = "271828182";  // string 520 of the program's resources

TEST(BriefcaseWheelsTest, GroupsResetAndRollOver) {
    struct Case {
        const char* steps;  // digits: clicks on that wheel; 'r': Reset
        const char* digits;
        int groupStart;
        const char* last;  // the last step's result: '-' none, 'n' next group, 'o' opened
    };
    const Case cases[] = {
        {"0", "100000000", 0, "-"},
        {"0000000000", "000000000", 0, "-"},  // '9' rolls over to '0'
        {"0011111112", "271000000", 3, "n"},
        {"0011111112r", "000000000", 0, "-"},  // Reset after a group: all back to 0
        {"r", "000000000", 0, "-"},            // Reset at 000 changes nothing
        {"0r", "000000000", 0, "-"},
        {"0011111112"
         "0000000011"
         "22222222",
         "271828000", 6, "n"},
        {"0011111112"
         "0000000011"
         "22222222"
         "0"
         "11111111"
         "22",
         "271828182", 6, "o"},
    };
    for (const Case& c : cases) {
        BriefcaseWheels wheels;
        BriefcaseWheels::Turn last = BriefcaseWheels::Turn::kNone;
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'r') {
                wheels.Reset();
                last = BriefcaseWheels::Turn::kNone;
            } else {
                last = wheels.Advance(*s - '0', kAnswer);
            }
        }
        EXPECT_STREQ(wheels.digits, c.digits) << c.steps;
        EXPECT_EQ(wheels.groupStart, c.groupStart) << c.steps;
        const char shown = last == BriefcaseWheels::Turn::kNone        ? '-'
                           : last == BriefcaseWheels::Turn::kNextGroup ? 'n'
                                                                       : 'o';
        EXPECT_EQ(shown, c.last[0]) << c.steps;
    }
    BriefcaseWheels wheels;
    EXPECT_FALSE(wheels.Reset());
    wheels.Advance(2, kAnswer);
    EXPECT_TRUE(wheels.Reset());
    EXPECT_EQ(wheels.Advance(0, "27"), BriefcaseWheels::Turn::kNone);  // a short answer
}

class BriefcaseScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    void SetUp() override {
        ScriptedPuzzleFixture::SetUp();
        gGameState.SetWord(kScoreOffset, 0);
        SetLevel(puzzle_test::kEntertainment);
        open_ = nullptr;
        steps_ = 0;
        WinMan::SetPumpFunctions(ClipPump, nullptr);
    }
    // The clip timer while the case opens, one tick per pass of the pump; the scripted steps
    // otherwise.
    static int ClipPump() {
        if (open_ != nullptr && open_->Opening() && !open_->IsEnded()) {
            if (steps_ == 0) {
                board_ = open_->WindowRect();
                boardDuring_ = pgWinMan->Screen()->GetPixel(board_.left + 20, board_.top + 20);
            }
            ++steps_;
            open_->OnTimer(0);
            return 1;
        }
        return puzzle_test::PumpOneStep();
    }
    static int16_t Score() { return static_cast<int16_t>(gGameState.Word(kScoreOffset)); }
    static int Item(int n) { return gGameState.Byte(kItemStatesOffset + n); }

    // Clicks on the wheels (as their roll ends) until the combination is set.
    static void SetCombination() {
        open_ = nullptr;  // the case of an earlier visit is gone
        ScriptedPuzzleFixture::With<BriefcasePuzzle>([](BriefcasePuzzle& b) {
            open_ = &b;
            for (int group = 0; group < 3; ++group)
                for (int w = 0; w < 3; ++w) {
                    const int clicks = kAnswer[3 * group + w] - '0';
                    for (int n = 0; n < clicks; ++n)
                        b.OnCommand(b.GetDlgItem(kBriefcaseWheelFirst + w), 100);
                    if (group == 2 && w == 2) continue;
                    if (w == 2) {
                        EXPECT_EQ(b.Wheels().groupStart, 3 * (group + 1));
                    }
                }
        });
    }

    static inline BriefcasePuzzle* open_ = nullptr;
    static inline int steps_ = 0;
    static inline Rect board_;
    static inline uint32_t boardDuring_ = 0;
};

TEST_F(BriefcaseScreenTest, SolvedOpensTheCaseChangesTheItemsAndPaysOnce) {
    SetCombination();
    SpecialScreenRows()[4].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(steps_, 6);  // the lock clip's six frames, then the loop ended
    EXPECT_EQ(Item(kBriefcaseUsedItem), 2);
    EXPECT_EQ(Item(kBriefcaseGainedItem), 1);
    EXPECT_EQ(Score(), 15);
    // A second visit starts at 000 in the first group and pays nothing more.
    Steps().clear();
    SetCombination();
    SpecialScreenRows()[4].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(Score(), 15);
}

// The lid opens on the board, not on the screen beneath, and leaves no frame behind.
TEST_F(BriefcaseScreenTest, TheCaseOpensOnTheBoardAndLeavesNothingBehind) {
    constexpr uint32_t kUnder = 0x123456;
    FillScreen(kUnder);
    const uint32_t under = Value(kUnder);
    SetCombination();
    SpecialScreenRows()[4].launcher(0, 0);
    ASSERT_EQ(Outcome(), kPuzzleSolved);
    ASSERT_EQ(steps_, 6);
    EXPECT_NE(boardDuring_, under);
    int left = 0;  // pixels of anything but the screen beneath
    for (int y = 0; y < Screen()->height; ++y)
        for (int x = 0; x < Screen()->width; ++x)
            left += Pixel(x, y) != under;
    EXPECT_EQ(left, 0);
}

TEST_F(BriefcaseScreenTest, WrongGroupStaysAndResetReturnsToTheFirst) {
    ScriptedPuzzleFixture::With<BriefcasePuzzle>([](BriefcasePuzzle& b) {
        auto click = [&b](int id) { b.OnCommand(b.GetDlgItem(id), 100); };
        click(kBriefcaseWheelFirst);
        b.OnCommand(b.GetDlgItem(kBriefcaseWheelFirst + 1), 102);  // not a click
        EXPECT_STREQ(b.Wheels().digits, "100000000");
        click(kBriefcaseReset);
        EXPECT_STREQ(b.Wheels().digits, "000000000");
        EXPECT_EQ(b.Wheels().groupStart, 0);
        b.OnCommand(b.GetDlgItem(kIdOK), 100);
    });
    SpecialScreenRows()[4].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    EXPECT_EQ(Item(kBriefcaseUsedItem), 0);
    EXPECT_EQ(Item(kBriefcaseGainedItem), 0);
}

// A solution from the game messages sets the wheels its digits name; other characters leave
// their wheel, and the wheels after the text's end stay.
TEST_F(BriefcaseScreenTest, ASolutionMessageSetsTheWheelsItsDigitsName) {
    ScriptedPuzzleFixture::With<BriefcasePuzzle>([](BriefcasePuzzle& b) {
        const uint8_t solution[] = {'1', 'x', '3', '4', '5', '6', 0, 0, 0, 0, 0};
        b.HandleNetMessage(36908, solution, sizeof solution);
        EXPECT_STREQ(b.Wheels().digits, "103456000");
        b.OnCommand(b.GetDlgItem(kIdOK), 100);
    });
    SpecialScreenRows()[4].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

TEST_F(BriefcaseScreenTest, SkipOpensTheCaseWithoutPoints) {
    ScriptedPuzzleFixture::With<BriefcasePuzzle>([](BriefcasePuzzle& b) { open_ = &b; });
    for (const char ch : {'8', '3', '9'})
        puzzle_test::Char(ch);
    SpecialScreenRows()[4].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
    EXPECT_EQ(steps_, 6);
    EXPECT_EQ(Item(kBriefcaseUsedItem), 2);
    EXPECT_EQ(Item(kBriefcaseGainedItem), 1);
    EXPECT_EQ(Score(), 0);
}

TEST_F(BriefcaseScreenTest, WithoutTheLockClipTheItemsAreStillGiven) {
    std::vector<testkit::LibraryMember> members = testkit::SpecialLibraryMembers();
    members.erase(
        std::remove_if(members.begin(), members.end(),
                       [](const testkit::LibraryMember& m) { return m.name == "briefloc.flc"; }),
        members.end());
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.HostDir() + "/special.ls", members));
    SetCombination();
    SpecialScreenRows()[4].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(steps_, 0);
    EXPECT_EQ(Item(kBriefcaseUsedItem), 2);
    EXPECT_EQ(Item(kBriefcaseGainedItem), 1);
    EXPECT_EQ(Score(), 15);
}

}  // namespace
