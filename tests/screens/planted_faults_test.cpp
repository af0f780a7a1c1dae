// The tour's checks against faults planted in the program's own drawing and making of controls:
// the walks run wardhall_planted (core/planted_faults.h), in which WARDHALL_PLANTED_FAULTS selects
// them, with the references taken as retaken (as though scripts/screens --update had written
// them from the faulty dumps). A check whose expectation comes from the paint under check (the
// windows' faces, the reference picture) cannot see such a fault; the typed checks must: each
// fault fails by the check that sees it, at the step that names the control, and nothing else
// fails. With WARDHALL_PLANTED_PROGRAM=wardhall the same walks run the shipped program, and then
// nothing may fail at all: the failures come from the faults, not from the walks.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testkit/build_paths.h"
#include "testkit/sample_story.h"
#include "testkit/sanitized_build.h"
#include "tests/screens/check_failures.h"
#include "tests/screens/player_tour.h"
#include "tests/screens/screen_tour.h"
#include "windows/string_ids.h"

namespace {

namespace fs = std::filesystem;
using screens::Caption;
using screens::DialogButton;
using screens::ExpectedFailure;
using screens::Rect;
using screens::Step;

template <class Tour>
class Planted : public Tour {
protected:
    void SetUp() override {
        // The planted program is built in the plain tree alone (CMakeLists.txt).
        if (testkit::SanitizedBuild())
            GTEST_SKIP() << "the planted program is walked in the plain build only";
        Tour::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        const char* other = std::getenv("WARDHALL_PLANTED_PROGRAM");
        shipped_ = other != nullptr && std::string(other) == "wardhall";
        this->program_ =
            fs::path(WARDHALL_BINARY_DIR) / (shipped_ ? "wardhall" : "wardhall_planted");
        ASSERT_TRUE(fs::exists(this->program_)) << this->program_ << " is not built";
        this->actualDir_ = this->dir_ / "planted";
        this->retaken_ = true;
    }
    // Walks with 'faults' planted; each expected failure must be reported once and nothing else
    // (with the shipped program: nothing at all).
    void WalkPlanted(const std::string& faults, const std::vector<std::string>& args, int end,
                     const std::vector<ExpectedFailure>& expected) {
        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &failures);
            this->Walk(args, end,
                       {{"WARDHALL_LOCAL_TIME", "2026-03-14 09:26:53"},
                        {"WARDHALL_PLANTED_FAULTS", faults}});
        }
        screens::ExpectFailures(failures, shipped_ ? std::vector<ExpectedFailure>{} : expected);
    }
    bool shipped_ = false;
};

class PlantedFaults : public Planted<screens::ScreenTour> {
protected:
    // The load dialog (1000) over the gatehouse, Ann Lee's one saved game selected: Delete Game,
    // which asks whether to delete it, and Delete Player.
    void UpToTheDeleteQuestion() {
        PutAnnLeeWithAGatehouseSave(0);
        Move(3200, 320, 300);
        Key(3500, "F3");
        Shot(4300, Step("load-dialog").Control(DialogButton(1000, 2004)));
        Click(4500, 546, 435);
        std::string question = screens::ShippedText(kStrDeleteGameQuestion);
        question.replace(question.find("%s"), 2, "Ann Lee.001");
        Shot(5300, Step("load-delete-game-question")
                       .Reads({{100, 190, 440, 80},
                               question,
                               screens::kCaptionInk,
                               screens::kDialogFont,
                               false,
                               {}})
                       .Control(DialogButton(1000, 2003)));
        Key(5500, "N");
        Key(6000, "ESCAPE");
    }
};

// Delete Game's own paint draws nothing, every push button's caption is drawn in its shadow's
// colour, the configuration screen's Keys tab is not drawn and no check box draws its square:
// Delete Game's caption is not read where the button stands (its window is there, and painted
// again it draws nothing again), Delete Player's is not read in white, the Keys tab is not its
// picture and the sound page's Mute box has no edges, clear and set.
TEST_F(PlantedFaults, ControlsWhosePaintDrawsNothingOrTheWrongColourFail) {
    UpToTheDeleteQuestion();
    Move(7000, 320, 0);
    Shot(8300, Step("console-gatehouse").Control(screens::Released("config.gif", 69 + 179, 36)));
    Click(8500, 318, 49);
    Shot(9500,
         Step("config-brightness").Control(screens::ConfigTab(1, false), screens::ConfigPage(0)));
    Click(10000, 315, 105);
    Shot(10800, Step("config-sound-mute").Control(screens::MasterMute(false)));
    Click(11000, 96, 402);
    Shot(11600, Step("config-sound-muted")
                    .Control(screens::MasterMute(true))
                    .Control(screens::ConfigTab(2, false), screens::ConfigPage(1)));
    Key(11800, "ESCAPE");
    WalkPlanted("undrawn-delete-game,caption-in-shadow-colour,undrawn-keys-tab,undrawn-check-boxes",
                {"/R7", "/I"}, 12500,
                {{"load-dialog", "does not show \"Delete &Game\""},
                 {"load-delete-game-question", "does not show \"&Delete Player\""},
                 {"config-sound-mute", "the check box at (89, 395) 15 x 15 has no black"},
                 {"config-sound-muted", "the check box at (89, 395) 15 x 15 has no black"},
                 {"config-sound-muted", "the control cfgtab.gif at (360, 86) is not drawn whole"}});
}

// Delete Game's template item skipped, so that no button is made: no window holds its place and
// no caption is read there, and its click asks no question. And the console's Configure never
// made: its face is there (the console's picture holds it), but a click on it reaches the
// console, not a button.
TEST_F(PlantedFaults, ButtonsNeverMadeFail) {
    UpToTheDeleteQuestion();
    Move(7000, 320, 0);
    Shot(8300, Step("console-gatehouse").Control(screens::Released("config.gif", 69 + 179, 36)));
    WalkPlanted(
        "uncreated-delete-game,uncreated-configure", {"/R7", "/I"}, 8500,
        {{"load-dialog", "no shown window Button 2004 holds the control"},
         {"load-dialog", "does not show \"Delete &Game\""},
         {"load-delete-game-question", "the box's text at"},
         {"console-gatehouse", "reaches ConsolePanel 0 (69, 0) 501 x 110, not ImageButton"}});
}

// The reply menu's second row not drawn (its box, bullet and text) in the keeper's scene: its
// reply is not read; the first row is.
TEST_F(PlantedFaults, AReplyRowNotDrawnFails) {
    Move(3000, 480, screens::KeeperReplyY(0));
    Shot(3200, Step("scene-reply-pointed")
                   .Control(screens::KeeperReply(0))
                   .Control(screens::KeeperReply(1)));
    WalkPlanted("undrawn-second-reply", {"/D", "/C1", "/I"}, 4000,
                {{"scene-reply-pointed",
                  "does not show \"Ask about something in the notebook\" in attitude.mfa"}});
}

class PlantedPlayerFaults : public Planted<screens::PlayerTour> {};

// The same in the player's sample, its replies in the outline font.
TEST_F(PlantedPlayerFaults, AReplyRowNotDrawnFails) {
    PutLastPlayer("Ann Lee", 1);
    Move(3000, 480, screens::PlayerReplyY(0));
    WaitUntilStill(3500);
    Shot(3500, Step("player-scene-replies")
                   .Control(screens::PlayerReply(0))
                   .Control(screens::PlayerReply(1)));
    WalkPlanted("undrawn-second-reply", {"/C1"}, 4500,
                {{"player-scene-replies",
                  "does not show \"Ask about something in the notebook\" in attitude.mfa"}});
}

}  // namespace
