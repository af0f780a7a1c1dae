// The screen tour of the dialogs over the game: the hints, the help and its text list, the save
// and load dialogs with saved games listed, the configuration screen's pages, the console's Exit
// question, the "Going to" progress window while a room loads, the closing movie captioned and
// the final score; the stair's ladder question and the money question at its top.

#include <string>

#include "core/game_settings.h"
#include "game/game_state.h"
#include "testkit/sample_story.h"
#include "testkit/save_game_writer.h"
#include "tests/screens/screen_tour.h"
#include "windows/string_ids.h"

namespace {

using screens::Caption;
using screens::DialogButton;
using screens::Face;
using screens::Owner;
using screens::Pointer;
using screens::Rect;
using screens::Step;

class DialogTour : public screens::ScreenTour {
protected:
    // The hint screen (dialog 1032, 640 x 480): the row buttons of the list's first two rows
    // (pictures of graphics.ls), OK.
    static constexpr int kHintDialog = 1032;
    static Face HintRow(int row) { return screens::TemplatePicture(kHintDialog, 2201 + row); }
    static Owner HintRowButton(int row) { return {"Button", 2201 + row}; }
    // The help over the gatehouse: the contents' link "Moving about" (a row of the help's list,
    // a link's yellow), Close.
    static Caption MovingAboutLink() {
        return {{18, 229, 120, 16},   "Moving about", screens::kFocusedCaptionInk,
                screens::kDialogFont, false,          {"ListBox", 2050}};
    }
    static constexpr Rect kHelpClose{548, 350, 70, 20};
    // The save dialog (1001): its empty comment field and Save.
    static screens::Field SaveComment() { return {{102, 130, 451, 12}, {"Entry", 2007}}; }
    // The console over the game (the narrow one, at x 69, y 0): Configure and Exit, as their
    // buttons draw themselves.
    static screens::Face ConsoleConfigure() {
        return screens::Released("config.gif", 69 + 179, 36);
    }
    static screens::Face ConsoleExit() { return screens::Released("conexit.gif", 69 + 316, 0); }
    // The travel panel's second slot: the archive's picture.
    static screens::Face ArchiveSlot() {
        return screens::Destination(testkit::kStoryArchive, 215, 195);
    }
    // The gatehouse's stair (its middle step) and the Move icon its click offers above it: where
    // a click goes, and its picture (under the pointer) with its top-left.
    static constexpr Rect kStairStep{70, 310, 20, 20};
    static constexpr int kMiddleStep = testkit::kStoryStairObjects[1];
    static constexpr Rect kMoveIcon{68, 257, 24, 24};
    static screens::Icon MoveIcon() { return {"MOVE.FLC", 66, 251}; }
    // The Yes of a Yes/No box (template 4) and the OK of an OK box (template 2), where the tour's
    // pictures show them; Yes has the focus.
    static constexpr Rect kLadderYes{250, 264, 50, 18};
    static constexpr Rect kMoneyYes{250, 270, 50, 18};
    static constexpr Rect kFinalScoreOk{295, 283, 50, 18};
    static Caption Yes(const Rect& r) { return DialogButton(4, 6, r, screens::kFocusedCaptionInk); }
    // A box's message in its text area, below the caption line and above the buttons.
    static constexpr Rect kBoxText{108, 205, 424, 56};
    static Caption Message(const Rect& area, const std::string& text) {
        return {area, text, screens::kCaptionInk, screens::kDialogFont, false, {}};
    }
    static Caption ExitQuestion() {
        return Message(kBoxText, screens::ShippedText(kStrExitQuestion));
    }
    // The configuration screen's tab n (0 Brightness ... 4 Drives), not the page's: its picture.
    static Face Tab(int n) { return screens::ConfigTab(n, false); }

    // The player Ann Lee at 'level' is the last player, with one saved game (slot 1, at the
    // Gamer level, in the gatehouse).
    void PutPlayer(int level) { PutAnnLeeWithAGatehouseSave(level); }
    // Types 'text' from 'ms' on, a key every 100 ms, capitals with Shift.
    void Type(int ms, const std::string& text) {
        for (const char c : text) {
            if (c == ' ') {
                Key(ms, "SPACE");
            } else if (c >= 'A' && c <= 'Z') {
                Add(std::to_string(ms) + " keydown SHIFT\n");
                Key(ms + 5, std::string(1, c));
                Add(std::to_string(ms + 60) + " keyup SHIFT\n");
            } else {
                Key(ms, std::string(1, static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c)));
            }
            ms += 100;
        }
    }
    // Two clicks 80 ms apart, as a double click.
    void DoubleClick(int ms, int x, int y) {
        Move(ms, x, y);
        const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        for (int i = 0; i < 2; ++i)
            Add(std::to_string(ms + 40 + 80 * i) + " down left" + at +
                std::to_string(ms + 80 + 80 * i) + " up left" + at);
    }
    // The date and time the save dialog shows and stamps; with 'pause', a room's load holds its
    // progress window that long at each step.
    static std::vector<std::pair<std::string, std::string>> Environment(int pause = 0) {
        std::vector<std::pair<std::string, std::string>> environment = {
            {"WARDHALL_LOCAL_TIME", "2026-03-14 09:26:53"}};
        if (pause > 0) environment.emplace_back("WARDHALL_LOAD_PAUSE_MS", std::to_string(pause));
        return environment;
    }
};

// The gatehouse entered directly (without the debug switch, as a player starts), the player at
// the Entertainment level: F4's hints, a topic picked and its offered hint revealed; F1's
// contents and a link followed; F2's save dialog over the saved game already there, a comment
// typed and saved; F3's load dialog listing both; the console's Configure and each page by its
// tab (not the display page's advanced page: in the tests' font its "Environmental Looping
// Sound" is drawn over the VR style's "Interlaced", docs/config_screen.md); the console's Exit
// declined; the travel panel's archive (its load held long enough to dump "Going to"); in the
// archive the keypad answered and the domino square left, and the closing movie with the
// keeper's caption.
TEST_F(DialogTour, TheGatehouseAtTheEntertainmentLevel) {
    PutPlayer(0);
    Move(3200, 320, 300);
    Key(5000, "F4");
    Shot(5800, Step("hints").Control(HintRow(1), HintRowButton(1)));
    Click(6000, 43, 177);
    Shot(6800, Step("hints-topic").Control(HintRow(0), HintRowButton(0)));
    Click(7000, 43, 153);
    Shot(7500, Step("hints-revealed").Control(DialogButton(kHintDialog, 1)));
    Click(8000, 570, 453);
    Key(8500, "F1");
    Shot(9300, Step("help").Control(MovingAboutLink()));
    Click(9500, 60, 237);
    Shot(10300, Step("help-topic").Control(DialogButton(1008, 2, kHelpClose)));
    Click(10500, 582, 360);
    Key(11500, "F2");
    Shot(12300, Step("save-dialog").Control(SaveComment()).Control(DialogButton(1001, 1)));
    Click(12500, 300, 135);
    Type(12700, "By the door");
    Click(14100, 555, 55);
    Key(15000, "F3");
    Shot(15800, Step("load-dialog"));
    Key(16000, "ESCAPE");
    Move(16500, 320, 0);
    Shot(17800, Step("console-gatehouse").Control(ConsoleConfigure()));
    Click(18000, 318, 49);
    Shot(19000, Step("config-brightness").Control(Tab(1), screens::ConfigPage(0)));
    Click(19500, 315, 105);
    Shot(20300, Step("config-sound").Control(Tab(2), screens::ConfigPage(1)));
    Click(20500, 405, 105);
    Shot(21300, Step("config-keys").Control(Tab(3), screens::ConfigPage(2)));
    Click(21500, 495, 105);
    Shot(22300, Step("config-display").Control(Tab(4), screens::ConfigPage(3)));
    Click(22500, 585, 105);
    Shot(23300, Step("config-drives"));
    Key(23500, "ESCAPE");
    Move(25500, 320, 0);
    Shot(26800, Step("console-before-exit").Control(ConsoleExit()));
    Click(27000, 451, 19);
    Shot(27800, Step("exit-question").Reads(ExitQuestion()));
    Key(28000, "N");
    Move(29000, 320, 300);
    Move(29500, 0, 240);
    Shot(31000, Step("travel-panel").Target(ArchiveSlot()));
    DoubleClick(31500, 242, 222);
    Shot(32000, Step("going-to-progress").With(Pointer::Other));
    Type(34000, "LANTERN");
    Key(34800, "RETURN");
    Key(37000, "ESCAPE");
    // The keeper's caption under the movie (the frame shown: the movie moves on between a dump
    // and its frame).
    Shot(39500, Step("movie-caption").FrameOnly());
    // After the movie the first title picture and the final score over it; OK ends the game.
    Shot(43000, Step("final-score")
                    .Control(DialogButton(2, 1, kFinalScoreOk, screens::kFocusedCaptionInk)));
    Click(43500, kFinalScoreOk.x + kFinalScoreOk.width / 2,
          kFinalScoreOk.y + kFinalScoreOk.height / 2);
    Shot(47000, Step("game-ended"));
    Walk({"/R7", "/I"}, 48000, Environment(1000));
}

// The gatehouse's stair: a click on a step offers Move, which asks whether to climb it (the
// ladder question); Yes climbs it, and at its top the lamp oil costs more than the player has:
// the money question offers score points for the dollars missing. Yes buys the oil, and the
// viewer stands on the stair's last step.
TEST_F(DialogTour, TheGatehouseStairsQuestions) {
    PutPlayer(0);
    Move(3200, 600, 200);
    Shot(4800, Step("gatehouse-at-rest").Target(kStairStep, kMiddleStep));
    Click(5000, kStairStep.x + 10, kStairStep.y + 10);
    Move(5300, kMoveIcon.x + 12, kMoveIcon.y + 12);
    Shot(6300, Step("stair-verb-menu").Target(MoveIcon()));
    Click(6500, kMoveIcon.x + 12, kMoveIcon.y + 12);
    Shot(7500, Step("ladder-question")
                   .Control(Yes(kLadderYes))
                   .Reads(Message(kBoxText, screens::ShippedText(kStrLadderQuestion))));
    Click(7700, kLadderYes.x + kLadderYes.width / 2, kLadderYes.y + kLadderYes.height / 2);
    Shot(8700, Step("money-question")
                   .Control(Yes(kMoneyYes))
                   .Reads(Message(kBoxText, screens::MoneyQuestion(testkit::kStoryOilPrice))));
    Click(8900, kMoneyYes.x + kMoneyYes.width / 2, kMoneyYes.y + kMoneyYes.height / 2);
    Move(9100, 600, 200);
    Shot(10100, Step("stair-climbed"));
    Walk({"/R7", "/I"}, 10500, Environment());
}

// The save dialog names the player's level: here the Gamer level.
TEST_F(DialogTour, TheSaveDialogAtTheGamerLevel) {
    PutPlayer(1);
    Move(3200, 320, 300);
    Key(3500, "F2");
    Shot(4300, Step("save-dialog-gamer"));
    Walk({"/R7", "/I"}, 5000, Environment());
}

}  // namespace
