// The opcodes that talk to the player: replies and their kinds, the ladder and money questions,
// the travel panel opened for a choice, waits, title pictures, the final score and the end.
#include "interface/script_questions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_services.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "interface/game_screen.h"
#include "interface/inventory_panel.h"
#include "interface/response_menu.h"
#include "interface/travel_panel.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"
#include "testkit/program_strings.h"
#include "testkit/recording_panels.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "windows/resource32.h"

namespace {

// Records the title picture numbers and mouse-look arguments the opcodes ask for, instead of
// drawing anything.
class TitleScreen : public testkit::RecordingGameScreen {
public:
    void ShowTitlePicture(int n) override { titles.push_back(n); }
    void EndMouseLook(int reenable) override { mouseLookEnds.push_back(reenable); }
    std::vector<int> titles;
    std::vector<int> mouseLookEnds;
};

// Stores each wait as "ms/filter" text and returns at once, so WAIT neither blocks nor pumps
// messages.
class WaitingHost : public AppGameHost {
public:
    void WaitWithMessages(int ms, int filter) override {
        waits.push_back(std::to_string(ms) + "/" + std::to_string(filter));
    }
    std::vector<std::string> waits;
};

// Members are built in declaration order. headless_ is taken from the backend that backend_ has
// just installed, and the VM is installed last, so it is uninstalled first. ResetGame clears the
// shared game state, including the money, score and level bytes the cases below set.
class ScriptQuestionsTest : public testing::Test {
protected:
    ScriptQuestionsTest()
        : backend_(std::make_unique<plat::HeadlessBackend>()),
          headless_(static_cast<plat::HeadlessBackend*>(&plat::GetBackend())) {
        gGameState.ResetGame();
    }
    // The expected box texts depend on the program's own strings, so nothing runs if they failed
    // to load.
    void SetUp() override { ASSERT_TRUE(strings_.Ok()); }

    // Runs entry 0; true when it reached the "yes" branch.
    bool Runs(const std::string& code) {
        // The tail added to the code sets byte variable 60 to 0 when execution falls through, or
        // to 1 at the label yes. It is preset to 7, so a run that stops early (a CHOICE4 waiting
        // for the player) leaves it at 7 and also returns false.
        const ScriptAssembly a =
            AssembleScript("entry 0\n" + code + "\nSETB 60 0\nSTOP\nyes: SETB 60 1\nSTOP\n");
        EXPECT_TRUE(a.ok) << a.error;
        EXPECT_EQ(vm_.LoadProgramBytes(a.program.data(), a.program.size()), 1);
        gGameState.SetByteVar(60, 7);
        EXPECT_EQ(vm_.GotoEntry(0, 1), 1);
        vm_.Run();
        return gGameState.GetByteVar(60) == 1;
    }
    // Read as signed 16-bit values, so money below zero shows as negative.
    int16_t Money() const { return static_cast<int16_t>(gGameState.Word(kMoneyOffset)); }
    int16_t Score() const { return static_cast<int16_t>(gGameState.Word(kScoreOffset)); }
    // The whole history for the test, so each case reads the newest entry with back().
    std::vector<plat::MessageBoxLog::Shown> Boxes() const {
        return headless_->MessageBoxes().History();
    }

    plat::ScopedBackend backend_;
    plat::HeadlessBackend* headless_;
    ScopedGameServices services_;
    WaitingHost host_;
    ScopedGameHost installHost_{host_};
    testkit::ScopedProgramStrings strings_;  // the boxes' texts as the program ships them
    TitleScreen screen_;
    testkit::ScopedScriptScreen scripts_{screen_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
};

// A caret followed by a digit sets that digit as the kind, and the digit and one following space
// are removed: "^1 Ask about the key" becomes kind 1. A caret with no digit stays as text with
// kind 0. The choice stops the run to wait for the player.
TEST_F(ScriptQuestionsTest, ReplyKinds) {
    Runs(R"(CHOICE4 "^1 Ask about the key" "Leave" "^2Offer" "^")");
    ResponseMenu* menu = screen_.GetResponseMenu();
    ASSERT_EQ(menu->ReplyCount(), 4);
    EXPECT_EQ(menu->Reply(0), "Ask about the key");
    EXPECT_EQ(menu->Kind(0), 1);
    EXPECT_EQ(menu->Reply(1), "Leave");
    EXPECT_EQ(menu->Kind(1), 0);
    EXPECT_EQ(menu->Reply(2), "Offer");
    EXPECT_EQ(menu->Kind(2), 2);
    EXPECT_EQ(menu->Reply(3), "^");
    EXPECT_EQ(menu->Kind(3), 0);
    EXPECT_EQ(vm_.stopFlag, 1);
}

TEST_F(ScriptQuestionsTest, TheLadderAsksYesOrNo) {
    headless_->MessageBoxes().QueueAnswer(plat::IDYES);
    // Yes jumps to the label and no falls through. Each question ends mouse look with argument 1.
    EXPECT_TRUE(Runs("LADDER yes"));
    headless_->MessageBoxes().QueueAnswer(plat::IDNO);
    EXPECT_FALSE(Runs("LADDER yes"));
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].request.text, "Do you want to climb this ladder?");
    EXPECT_EQ(boxes[0].request.caption, " ");
    EXPECT_EQ(boxes[0].request.flags, plat::MB_YESNO);
    EXPECT_EQ(screen_.mouseLookEnds, (std::vector<int>{1, 1}));
}

TEST_F(ScriptQuestionsTest, TheMoneyQuestion) {
    struct Case {
        int level;
        int answer;
        int16_t money, score;
        bool jumps;
        const char* points;
    };
    // Money is 120 against a price of 700. A yes adds 1000 dollars (120 becomes 1120) and takes
    // 1000 points at level 0 or 2000 at level 1 from the 3000 score. A no changes neither and does
    // not jump.
    for (const Case& c : {Case{0, plat::IDYES, 1120, -1000 + 3000, true, "1000"},
                          Case{1, plat::IDYES, 1120, -2000 + 3000, true, "2000"},
                          Case{0, plat::IDNO, 120, 3000, false, "1000"}}) {
        gGameState.SetByte(kPlayLevelOffset, static_cast<uint8_t>(c.level));
        gGameState.SetWord(kMoneyOffset, 120);
        gGameState.SetWord(kScoreOffset, 3000);
        headless_->MessageBoxes().QueueAnswer(c.answer);
        EXPECT_EQ(Runs("MONEYQ 700 yes"), c.jumps) << c.level;
        EXPECT_EQ(Money(), c.money);
        EXPECT_EQ(Score(), c.score);
        const std::string text = Boxes().back().request.text;
        EXPECT_EQ(text, std::string("You do not have enough money to do that.  Would you like to "
                                    "convert ") +
                            c.points + " points from your score into 1000 dollars?");
        EXPECT_EQ(Boxes().back().request.caption, " ");
    }
    const size_t boxes = Boxes().size();
    gGameState.SetWord(kMoneyOffset, 700);
    // Money equal to the price shows no box and takes the jump.
    EXPECT_TRUE(Runs("MONEYQ 700 yes"));  // enough: no box
    EXPECT_EQ(Boxes().size(), boxes);
}

TEST_F(ScriptQuestionsTest, MoneyQuestionTexts) {
    // Each star, with the three template characters after it, becomes the number left-aligned and
    // padded with spaces. A longer number is written in full and pushes the rest along. A field
    // may run past the template's end, and a star inside an earlier field is overwritten, so "**"
    // gives only the first number.
    EXPECT_EQ(FillMoneyQuestion("a * b * c", 7, 500), "a 7   500 ");  // a field is 4 places
    EXPECT_EQ(FillMoneyQuestion("a *    b *    c", 12000, 6000), "a 12000 b 6000 c");
    EXPECT_EQ(FillMoneyQuestion("no fields", 1, 2), "no fields");
    EXPECT_EQ(FillMoneyQuestion("end *", 1, 2), "end 1   ");
    EXPECT_EQ(FillMoneyQuestion("**", 1, 2), "1   ");
}

TEST_F(ScriptQuestionsTest, MoneyStaysWithinItsField) {
    headless_->MessageBoxes().QueueAnswer(plat::IDYES);
    // Starting at -32000, a yes with a price of 32767 leaves exactly 32767 and takes the jump.
    gGameState.SetWord(kMoneyOffset, static_cast<uint16_t>(-32000));
    EXPECT_TRUE(Runs("MONEYQ 32767 yes"));
    EXPECT_EQ(Money(), 32767);
}

TEST_F(ScriptQuestionsTest, TheTravelPanelForAChoice) {
    // While a position is pending, the opcode stops the run without opening the panel, so the SETB
    // after it never runs.
    vm_.pendingPositionFlag = 1;
    Runs("TRAVEL_PANEL\nSETB 61 1");
    EXPECT_EQ(gGameState.GetByteVar(61), 0);
    EXPECT_EQ(vm_.stopFlag, 1);
    EXPECT_EQ(screen_.GetTravelPanel()->openedByScript, 0);

    vm_.pendingPositionFlag = 0;
    // The panel is hidden first, so that its being shown and open afterwards comes from the
    // opcode.
    screen_.GetTravelPanel()->HideAndDisable(0);
    Runs("TRAVEL_PANEL\nSETB 61 1");
    EXPECT_EQ(gGameState.GetByteVar(61), 0);
    EXPECT_EQ(vm_.pendingPositionFlag, 1);
    EXPECT_EQ(screen_.GetTravelPanel()->openedByScript, 1);
    EXPECT_EQ(screen_.GetTravelPanel()->State(), SlidePanel::kOpen);
    EXPECT_FALSE(screen_.GetTravelPanel()->Hidden());
    EXPECT_TRUE(screen_.GetInventoryPanel()->Enabled());
    EXPECT_EQ(screen_.mouseLookEnds, std::vector<int>{0});
}

TEST_F(ScriptQuestionsTest, WaitsTitlesAndTravel) {
    // WAIT 25 is asked of the host as 2500 milliseconds with filter 3. TITLE shows picture 3.
    // Variable 60 at 0 shows that TRAVEL_RUN let the run reach the tail.
    Runs("WAIT 25\nTITLE 3\nTRAVEL_RUN 2");
    EXPECT_EQ(host_.waits, std::vector<std::string>{"2500/3"});
    EXPECT_EQ(screen_.titles, std::vector<int>{3});
    EXPECT_EQ(gGameState.GetByteVar(60), 0);  // the run went on
}

TEST_F(ScriptQuestionsTest, TheFinalScore) {
    // Level 0 is named Entertainment with 1500 possible points; level 1 is named Gamer with 4000.
    for (int level : {0, 1}) {
        gGameState.SetByte(kPlayLevelOffset, static_cast<uint8_t>(level));
        gGameState.SetWord(kScoreOffset, 1234);
        Runs("FINAL_SCORE");
        const auto shown = Boxes().back().request;
        EXPECT_EQ(shown.caption, "Congratulations!");
        EXPECT_EQ(shown.flags, plat::MB_OK);
        EXPECT_EQ(shown.text,
                  std::string("You have successfully completed Dak Corvax: Wardhall on the ") +
                      (level ? "Gamer" : "Entertainment") +
                      " level.  Your final score is 1234 out of a possible " +
                      (level ? "4000" : "1500") + " points.");
    }
}

}  // namespace
