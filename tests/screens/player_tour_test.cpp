// The tour of the player's sample (tests/screens/player_tour.h): the game as scripts/play lays it
// out, started as a player starts it, each screen dumped once it stands still (the speech's
// lengths are espeak-ng's, so the times a screen changes at are not the script's own).
#include "tests/screens/player_tour.h"
#include <gtest/gtest-spi.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/game_settings.h"
#include "game/game_state.h"
#include "testkit/config_data.h"
#include "testkit/library_writer.h"
#include "testkit/outline_font.h"
#include "testkit/sample_game.h"
#include "testkit/sample_story.h"
#include "testkit/save_game_writer.h"
#include "windows/string_ids.h"

namespace {

using screens::Caption;
using screens::DialogButton;
using screens::Face;
using screens::Pointer;
using screens::Rect;
using screens::Step;

class PlayerSampleTour : public screens::PlayerTour {
protected:
    // Dumps the screen at 'ms' once it stands still. The gatehouse's banner moves on and on:
    // where it shows, the screen never stands still and is dumped at its time (Shot).
    void StillShot(int ms, const Step& step) {
        WaitUntilStill(ms);
        Shot(ms, step);
    }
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
    // The console (the narrow one, at x 69, y 0, over a 640 x 480 screen): New Game.
    static screens::Face kNewGame() { return screens::Released("connew.gif", 69 + 51, 0); }
    // The keeper's reply rows at the lower right, 24 pixels apart in the sample's reply font.
    static int ReplyY(int row) { return screens::PlayerReplyY(row); }
    static Caption Reply(int row) { return screens::PlayerReply(row); }
    // The notebook's page (227 x 253) at the lower right: its first topic's line (the first words
    // of topic 2's text, written after three blanks), its Done tab.
    static constexpr Rect kFirstTopic{412 + 70, 226 + 48, 50, 14};
    static constexpr Rect kDoneTab{412 + 135, 226 + 2, 26, 14};
    static Caption FirstTopic(int words) {
        std::string line = "  ";
        const std::string topic = screens::ShippedText(10002);
        for (size_t at = 0; words-- > 0 && at != std::string::npos;) {
            const size_t end = topic.find(' ', at);
            line += " " + topic.substr(at, end == std::string::npos ? end : end - at);
            at = end == std::string::npos ? end : end + 1;
        }
        return screens::Handwritten({412 + 10, 226 + 20, 190, 50}, line, screens::kNotebookInk,
                                    {"NotebookPanel"});
    }
    static Caption DoneTab() {
        return screens::Handwritten({412 + 120, 226, 60, 20}, screens::ShippedText(kStrDone),
                                    screens::kNotebookLabelInk, {"NotebookPanel"});
    }
    // An item in an inventory slot when the panel is open: slots 56 square, 64 apart, the first
    // at (368, 128).
    static screens::Face Slot(int column, int row, int item) {
        return screens::Item(item, 368 + 64 * column, 128 + 64 * row);
    }
    // The gatehouse's chest from the first viewpoint, and its verb icons Look and Get.
    static constexpr Rect kChest{450, 318, 16, 16};
    static constexpr Rect kLook{411, 264, 24, 24};
    static constexpr Rect kGet{481, 264, 24, 24};
    // Look's picture, under the pointer, with its top-left, and Get's beside it, but for its lower
    // left corner, under Look's tip.
    static screens::Icon LookIcon() { return {"LOOK.FLC", 401, 261}; }
    static screens::Icon GetIcon() { return {"GET.FLC", 475, 257, {475, 257, 45, 34}}; }

    // The player Ann Lee at 'level' is the last player, with one saved game (slot 1, at the
    // Gamer level, in the gatehouse).
    void PutPlayer(int level) { PutAnnLeeWithAGatehouseSave(level); }
    // Two clicks 80 ms apart, as a double click.
    void DoubleClick(int ms, int x, int y) {
        Move(ms, x, y);
        const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        for (int i = 0; i < 2; ++i)
            Add(std::to_string(ms + 40 + 80 * i) + " down left" + at +
                std::to_string(ms + 80 + 80 * i) + " up left" + at);
    }
    // The date and time the save dialog shows and stamps; a room's load holds its progress
    // window a second at each step.
    static std::vector<std::pair<std::string, std::string>> Environment() {
        return {{"WARDHALL_LOCAL_TIME", "2026-03-14 09:26:53"}, {"WARDHALL_LOAD_PAUSE_MS", "1000"}};
    }
    // The console over the game: Configure and Exit.
    static screens::Face kConfigure() { return screens::Released("config.gif", 69 + 179, 36); }
    static screens::Face kExit() { return screens::Released("conexit.gif", 69 + 316, 0); }
    static screens::Face kLoadGame() { return screens::Released("conload.gif", 69 + 82, 67); }
    // The advanced page's way back to the display page.
    static constexpr Rect kBasic{400, 380, 200, 30};
    // A box's message, below its caption line and above its buttons.
    static Caption Message(const std::string& text) {
        return {{100, 190, 440, 80}, text, screens::kCaptionInk, screens::kDialogFont, false, {}};
    }
    // The gatehouse's stair (its middle step) and the Move icon its click offers above it: where
    // a click goes, and its picture (under the pointer) with its top-left.
    static constexpr Rect kStairStep{70, 310, 20, 20};
    static constexpr Rect kMoveIcon{68, 257, 24, 24};
    static screens::Icon MoveIcon() { return {"MOVE.FLC", 66, 251}; }
    // The Yes of the ladder and money questions (their boxes laid out in the sample's dialog
    // font), inside its frame.
    static constexpr Rect kLadderYes{254, 264, 52, 20};
    static constexpr Rect kMoneyYes{254, 269, 52, 20};
    // The travel panel's second slot: the archive's picture.
    static screens::Face ArchiveSlot() {
        return screens::Destination(testkit::kStoryArchive, 215, 195);
    }
    // The OK of the final score, inside its frame.
    static constexpr Rect kFinalScoreOk{293, 273, 52, 20};
    // The configuration screen's tab n (0 Brightness ... 4 Drives): where a click goes, and its
    // picture.
    static Rect Tab(int n) { return {185 + 90 * n, 86, 82, 40}; }
    // The logo's gold at full brightness, as the screen shows the movie's 6-bit colour.
    static uint32_t LogoGold() {
        const testkit::SmackerColor gold = testkit::kSampleLogoGold;
        return uint32_t{testkit::SmackerComponent(gold.red)} << 16 |
               uint32_t{testkit::SmackerComponent(gold.green)} << 8 |
               testkit::SmackerComponent(gold.blue);
    }
    // The brightness page's test box (its picture at (444, 199)): the keeper's head and
    // shoulders in their grey, black beside the head.
    static Step BrightnessTestBox(Step step) {
        constexpr int kLeft = 444, kTop = 199;
        const int headX = kLeft + testkit::kConfigTestHeadX;
        const int headY = kTop + testkit::kConfigTestHeadY;
        const int shouldersY = kTop + testkit::kConfigTestShouldersY;
        return step.Shows({headX - 4, headY - 4, 8, 8}, testkit::kConfigTestSilhouette)
            .Shows({headX - 40, shouldersY + 30, 8, 8}, testkit::kConfigTestSilhouette)
            .Shows({headX + 32, shouldersY + 30, 8, 8}, testkit::kConfigTestSilhouette)
            .Cleared({kLeft + 4, kTop + 4, 40, 40})
            .Cleared({kLeft + testkit::kConfigTestWidth - 44, kTop + 4, 40, 40});
    }
    static Face TabPicture(int n) { return screens::ConfigTab(n, false); }
};

// A new game from the console after the logo, as a player meets it: the keeper's scene, her
// answer captioned, the notebook, the letter shown from the inventory; the gatehouse, the chest's
// verb menu and its tip, the inventory and the travel panel.
TEST_F(PlayerSampleTour, ANewGameIntoTheGatehouse) {
    // The logo at its brightest, standing in the middle of the screen: nothing of it in the
    // screen's outer columns or in the bands above and below it, its gold in the middle.
    Shot(1600, Step("player-logo")
                   .FrameOnly()
                   .With(Pointer::None)
                   .Cleared({0, 0, 640, 108})
                   .Cleared({0, 372, 640, 108})
                   .Cleared({0, 0, 212, 480})
                   .Cleared({432, 0, 208, 480})
                   .Shows({212, 108, 220, 264}, LogoGold()));
    Move(3500, 300, 200);
    StillShot(4000, Step("player-console").Control(kNewGame()));
    Click(4500, 180, 19);
    Type(5000, "Ann");
    StillShot(5500, Step("player-new-game"));
    Key(6000, "RETURN");
    StillShot(6500, Step("player-play-level"));
    Key(7000, "RETURN");
    Move(7500, 480, ReplyY(0));
    StillShot(8000, Step("player-scene-replies").Control(Reply(0)));
    Click(8500, 480, ReplyY(0));
    StillShot(9500, Step("player-keeper-answers").Control(Reply(1)));
    // Her answer spoken out before the next reply.
    Click(16000, 480, ReplyY(1));
    StillShot(16500, Step("player-notebook").Control(FirstTopic(5)).Control(DoneTab()));
    Click(17000, kFirstTopic.x + 22, kFirstTopic.y + 7);
    StillShot(17600, Step("player-topic-answered").Control(DoneTab()));
    Click(23000, kDoneTab.x + 13, kDoneTab.y + 7);
    Move(23300, 480, ReplyY(2));
    StillShot(23600, Step("player-notebook-closed").Control(Reply(2)));
    Click(24000, 480, ReplyY(2));
    StillShot(24600, Step("player-scene-inventory").Target(Slot(0, 1, testkit::kStoryLetter)));
    Click(25000, 396, 156 + 64);
    Click(25400, 200, 150);
    Shot(27000, Step("player-gatehouse").Target(kChest, testkit::kStoryChestObject));
    Click(27500, kChest.x + 8, kChest.y + 8);
    Move(27800, kLook.x + 12, kLook.y + 12);
    Shot(28800, Step("player-verb-menu").Target(LookIcon()).Control(GetIcon()));
    Click(29000, kLook.x + 12, kLook.y + 12);
    Click(30500, kChest.x + 8, kChest.y + 8);
    Click(31500, kGet.x + 12, kGet.y + 12);
    Move(32500, 600, 240);
    Move(32550, 639, 240);
    Click(32600, 639, 240);
    Move(33000, 560, 330);
    Shot(33500, Step("player-inventory").Target(Slot(0, 0, testkit::kStoryLamp)));
    // Across the view to the left edge: the inventory slides away, the travel panel comes.
    Move(34000, 200, 300);
    Move(34500, 0, 240);
    Move(35500, 150, 120);
    Shot(36000, Step("player-travel"));
    // The panel left over the view; the stair's Move, its ladder question and at its top the
    // money question (a new player has no dollars).
    Move(36500, 450, 300);
    Click(38000, kStairStep.x + 10, kStairStep.y + 10);
    Move(38300, kMoveIcon.x + 12, kMoveIcon.y + 12);
    Shot(39300, Step("player-stair-verb-menu").Target(MoveIcon()));
    Click(39500, kMoveIcon.x + 12, kMoveIcon.y + 12);
    Shot(40500, Step("player-ladder-question")
                    .Control(DialogButton(4, 6, kLadderYes, screens::kFocusedCaptionInk))
                    .Reads(Message(screens::ShippedText(kStrLadderQuestion))));
    Click(40700, kLadderYes.x + kLadderYes.width / 2, kLadderYes.y + kLadderYes.height / 2);
    Shot(41700, Step("player-money-question")
                    .Control(DialogButton(4, 6, kMoneyYes, screens::kFocusedCaptionInk))
                    .Reads(Message(screens::MoneyQuestion(testkit::kStoryOilPrice))));
    Click(41900, kMoneyYes.x + kMoneyYes.width / 2, kMoneyYes.y + kMoneyYes.height / 2);
    Move(42100, 320, 200);
    Shot(43100, Step("player-stair-climbed"));
    Walk({}, 44000);
}

// The gatehouse as scripts/play /R7 starts it, a player with a saved game: the hints, the help,
// save and load, every page of the configuration screen, the Advanced page among them, the
// console's Exit declined; the stair's ladder and money questions; the archive reached by travel,
// its keypad answered, the closing movie and the final score.
TEST_F(PlayerSampleTour, TheGatehouseAsAPlayerStartsIt) {
    PutPlayer(0);
    Move(3200, 320, 300);
    Key(5000, "F4");
    StillShot(5800, Step("player-hints"));
    Click(6000, 43, 177);
    StillShot(6800, Step("player-hints-topic"));
    Click(7000, 43, 153);
    StillShot(7500, Step("player-hints-revealed"));
    Click(8000, 570, 453);
    Key(8500, "F1");
    Shot(9300, Step("player-help"));
    Click(9500, 60, 237);
    Shot(10300, Step("player-help-topic"));
    Click(10500, 582, 360);
    Key(11500, "F2");
    StillShot(12300, Step("player-save"));
    Click(12500, 300, 135);
    Type(12700, "By the door");
    Click(14100, 555, 55);
    Key(15000, "F3");
    StillShot(15800, Step("player-load"));
    Key(16000, "ESCAPE");
    Move(16500, 320, 0);
    Shot(17800, Step("player-console-gatehouse").Control(kConfigure()));
    Click(18000, 318, 49);
    StillShot(19000,
              BrightnessTestBox(
                  Step("player-config-brightness").Control(TabPicture(1), screens::ConfigPage(0))));
    Click(19500, 315, 105);
    StillShot(20300, Step("player-config-sound").Control(TabPicture(2), screens::ConfigPage(1)));
    Click(20500, 405, 105);
    StillShot(21300, Step("player-config-keys").Control(TabPicture(3), screens::ConfigPage(2)));
    Click(21500, 495, 105);
    StillShot(22300, Step("player-config-display").Control(TabPicture(4), screens::ConfigPage(3)));
    Click(22500, 510, 315);
    StillShot(23300, Step("player-config-advanced").Control(DialogButton(1047, 2777)));
    Click(23500, kBasic.x + 100, kBasic.y + 15);
    Click(24000, 585, 105);
    StillShot(24800, Step("player-config-drives"));
    Key(25000, "ESCAPE");
    Move(27000, 320, 0);
    Shot(28300, Step("player-console-exit").Control(kExit()));
    Click(28500, 451, 19);
    Shot(29300,
         Step("player-exit-question").Reads(Message(screens::ShippedText(kStrExitQuestion))));
    Key(29500, "N");
    Move(30500, 320, 300);
    Move(31000, 0, 240);
    Move(32000, 150, 120);
    Shot(38500, Step("player-travel-panel").Target(ArchiveSlot()));
    DoubleClick(39000, 242, 222);
    StillShot(39500, Step("player-going-to").With(Pointer::Other));
    // The progress window moves on a second at a time.
    WaitUntilStill(40000, 1500);
    Shot(40000, Step("player-archive-keypad"));
    Type(40500, "LANTERN");
    Key(41300, "RETURN");
    Key(43500, "ESCAPE");
    // The keeper's caption under the movie (the frame shown: the movie moves on between a dump
    // and its frame).
    Shot(46000, Step("player-movie-caption").FrameOnly());
    WaitUntilStill(49500, 1500);
    Shot(49500, Step("player-final-score")
                    .Control(DialogButton(2, 1, kFinalScoreOk, screens::kFocusedCaptionInk)));
    Click(50000, kFinalScoreOk.x + kFinalScoreOk.width / 2,
          kFinalScoreOk.y + kFinalScoreOk.height / 2);
    StillShot(53500, Step("player-game-ended"));
    Walk({"/R7"}, 55000, Environment());
}

// How a puzzle screen is left once pictured: the hidden skip sequence (which solves it at the
// Entertainment level), Esc, its Exit at the lower right; or not at all, the walk's last.
enum class Leave { Skip, Escape, Exit, Stay };

// The longest opening narration of a puzzle screen, spoken by espeak-ng, is shorter; it takes
// no input while it plays.
constexpr int kNarrationMs = 6000;

struct PuzzleScreen {
    Step step;
    Leave leave;
    // How long after the leaving the next screen is pictured: a solved screen may be held.
    int nextAfterMs = 1500;
    // The screen moves on by itself (a clock, a blinking lamp, a marker): dumped at its time,
    // not once it stands still.
    bool moving = false;
    // How long after it opens it is pictured: once its narration is over.
    int atMs = kNarrationMs;
    // Keys typed once the narration is over, before the picture.
    std::string typed{};
};

class PlayerPuzzleTour : public PlayerSampleTour {
protected:
    // Saved games of Ann Lee, an Entertainment player, one in each room of 'rooms', the first the
    // newest in the last slot: Load Game lists them in that order.
    void PutSavesIn(const std::vector<int>& rooms) {
        PutLastPlayer("Ann Lee", 0);
        for (size_t k = 0; k < rooms.size(); ++k) {
            testkit::SaveGameContents save;
            save.name = "Ann Lee";
            save.yearsSince1900 = 126;
            save.month = 3;
            save.day = static_cast<uint8_t>(20 - k);
            save.hour = 20;
            save.minute = 15;
            save.comment = "Room " + std::to_string(rooms[k]);
            save.room = static_cast<uint16_t>(rooms[k]);
            save.playLevel = 0;
            testkit::PutStateWord(save, kRoomOffset, rooms[k]);
            char name[32];
            std::snprintf(name, sizeof name, "games/ANN LEE.%03zu", rooms.size() - k);
            Put(name, testkit::SaveGameBytes(save));
        }
    }
    // F3 over the room's view, then the saved game of row 'row' loaded; the time after.
    int LoadRow(int ms, int row) {
        Move(ms, 320, 240);
        Key(ms + 200, "F3");
        Click(ms + 1200, 100, 258 + 16 * row);
        Click(ms + 1700, 545, 75);
        Move(ms + 1900, 620, 240);
        return ms + 2000;
    }
    // Each screen pictured once its opening narration is over (from 'ms' on) and left; the time
    // after the last.
    int Screens(int ms, const std::vector<PuzzleScreen>& screens) {
        for (const PuzzleScreen& screen : screens) {
            ms += screen.atMs;
            if (!screen.typed.empty()) ms = TypeKeys(ms, screen.typed, 300) + 300;
            if (screen.moving) {
                Shot(ms, screen.step);
            } else {
                StillShot(ms, screen.step);
            }
            ms += 500;
            switch (screen.leave) {
                case Leave::Skip:
                    ms = TypeKeys(ms, "839");
                    break;
                case Leave::Escape:
                    Key(ms, "ESCAPE");
                    break;
                case Leave::Exit:
                    Click(ms, 600, 465);
                    break;
                case Leave::Stay:
                    break;
            }
            Move(ms + 300, 620, 240);
            ms += screen.nextAfterMs;
        }
        return ms;
    }
};

// Room 23's piece puzzles, then the rooms of the cash machine, the brain maze, the fight game,
// the terminal and the chess problem, each loaded from a saved game.
TEST_F(PlayerPuzzleTour, ThePieceRoomAndTheSingleScreens) {
    PutSavesIn({11, 13, 18, 21, 24});
    int ms = Screens(0, {{Step("player-domino-square"), Leave::Skip, 7000},
                         {Step("player-passcard-ten"), Leave::Skip, 3500},
                         {Step("player-name-grille"), Leave::Skip, 3500},
                         {Step("player-eight-brick"), Leave::Skip},
                         {Step("player-chess-squares"), Leave::Skip}});
    ms = Screens(LoadRow(ms, 0), {{Step("player-cash-machine"), Leave::Skip}});
    ms = Screens(LoadRow(ms, 1),
                 {{Step("player-brain-maze").With(Pointer::None), Leave::Skip, 1500, true}});
    // The fight game's title while its tune plays, as a frame (the dump's keys would end it),
    // then its field.
    ms = Screens(
        LoadRow(ms, 2),
        {{Step("player-fight-title").With(Pointer::Other).FrameOnly(), Leave::Stay, 0, true, 500},
         {Step("player-fight-game").With(Pointer::Other), Leave::Escape, 1500, false, 500}});
    ms = Screens(LoadRow(ms, 3), {{Step("player-terminal"), Leave::Escape}});
    ms = Screens(LoadRow(ms, 4), {{Step("player-chess-problem"), Leave::Skip}});
    Walk({"/R23"}, ms + 1000);
}

// The verse puzzle's room, then the rooms of the number keypad, the alarm keypad, the pass
// picture, the jigsaw and the video phone, each loaded from a saved game.
TEST_F(PlayerPuzzleTour, TheVerseTheKeypadsThePicturesAndThePhone) {
    PutSavesIn({10, 12, 14, 15, 2});
    int ms = Screens(0, {{Step("player-verse"), Leave::Exit}});
    ms = Screens(LoadRow(ms, 0), {{Step("player-number-keypad"), Leave::Skip}});
    ms = Screens(LoadRow(ms, 1), {{Step("player-alarm-keypad"), Leave::Skip}});
    ms = Screens(LoadRow(ms, 2), {{Step("player-pass-picture"), Leave::Escape}});
    ms = Screens(LoadRow(ms, 3), {{Step("player-jigsaw"), Leave::Skip}});
    ms = Screens(LoadRow(ms, 4), {{Step("player-video-phone"), Leave::Stay, 1500, true}});
    Walk({"/R26"}, ms + 1000);
}

// The lock room's screens one after another, then the study's and the wall room's, each room
// loaded from a saved game.
TEST_F(PlayerPuzzleTour, TheLockRoomTheStudyAndTheWallRoom) {
    PutSavesIn({30, 16});
    int ms =
        Screens(0, {{Step("player-colour-keypad"), Leave::Exit},
                    {Step("player-letter-keypad"), Leave::Exit},
                    {Step("player-telephone"), Leave::Exit},
                    // Its short number's first digits: it looks as the first until dialled.
                    {Step("player-telephone-second"), Leave::Exit, 1500, false, kNarrationMs, "31"},
                    {Step("player-set-time-clocks"), Leave::Exit}});
    ms = Screens(LoadRow(ms, 0), {{Step("player-briefcase"), Leave::Skip},
                                  {Step("player-gears"), Leave::Skip},
                                  {Step("player-braille"), Leave::Escape},
                                  {Step("player-braille-second"), Leave::Skip},
                                  {Step("player-letter-grid"), Leave::Exit}});
    ms = Screens(LoadRow(ms, 1), {{Step("player-magnetic-key"), Leave::Exit, 1500, false, 9000},
                                  {Step("player-brick-wall"), Leave::Exit},
                                  {Step("player-cell-door"), Leave::Exit},
                                  {Step("player-circuit-board"), Leave::Exit}});
    Walk({"/R9"}, ms + 1000);
}

// A planted fault in the outline-font path: the dialog font's glyphs drawn 2 pixels right of
// where the font places them, as a label moved in the font or by the code that draws it. The
// hint screen, the walk's first picture in the fonts as laid out, then differs from its
// reference, and that is the walk's one failure.
TEST_F(PlayerSampleTour, ALabelMovedTwoPixelsFailsTheTour) {
    if (screens::UpdatingReferences())
        GTEST_SKIP() << "an update would take the planted picture for the reference";
    // The planted dump stays out of the tour's own screens-actual/.
    actualDir_ = dir_ / "planted";
    auto dialog = testkit::MakeOutlineFont(testkit::OutlineFace::kSans, {.pixelSize = 11});
    ASSERT_TRUE(dialog);
    for (testkit::AaGlyph& glyph : dialog->glyphs)
        for (std::vector<uint8_t>& row : glyph.rows)
            if (!row.empty()) row.insert(row.begin(), 2, 0);
    std::vector<testkit::LibraryMember> fonts = testkit::SampleOutlineFonts();
    ASSERT_FALSE(fonts.empty());
    int replaced = 0;
    for (testkit::LibraryMember& member : fonts)
        if (member.name == "bed12W.mfa") {
            const std::vector<uint8_t> bytes = testkit::WriteAaFont(*dialog);
            ASSERT_FALSE(bytes.empty());
            member.data.assign(bytes.begin(), bytes.end());
            ++replaced;
        }
    ASSERT_EQ(replaced, 1);
    ASSERT_TRUE(testkit::WriteLibraryFile((game_ / "fonts.ls").string(), fonts));

    PutPlayer(0);
    Move(3200, 320, 300);
    Key(5000, "F4");
    StillShot(5800, Step("player-hints"));
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        Walk({"/R7"}, 6500, Environment());
    }
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("step player-hints: "), std::string::npos) << message;
    EXPECT_NE(message.find(" pixels differ from "), std::string::npos) << message;
}

// Files a player meets damaged, each told in a box naming the file and why, in one run started as
// scripts/play starts it: the last player's file a folder, at start-up, and the settings
// read-only when they are written next; a player's file that is a pipe and a damaged saved game,
// as Load Game opens; the jigsaw's picture library cut to nothing, when the saved game in its
// room is loaded.
TEST_F(PlayerSampleTour, FilesThatCannotBeReadOrSavedAreTold) {
    namespace fs = std::filesystem;
    std::string settings = Get("Default.ini");
    const size_t at = settings.find("LastPlayer=");
    ASSERT_NE(at, std::string::npos);
    settings.insert(at + 11, "Ann");
    Put("Dak.ini", std::vector<uint8_t>(settings.begin(), settings.end()));
    fs::create_directories(game_ / "players" / "Ann.PLR");
    testkit::PlayerFileContents bob;
    bob.name = "Bob";
    Put("players/Bob.plr", testkit::PlayerFileBytes(bob));
    ASSERT_EQ(::mkfifo((game_ / "players" / "Cy.plr").c_str(), 0600), 0);
    for (const auto& [file, room] :
         {std::pair{"games/Bob.001", 15}, std::pair{"games/Bob.002", 300}}) {
        testkit::SaveGameContents save;
        save.name = "Bob";
        save.yearsSince1900 = 126;
        save.month = 3;
        save.day = 14;
        save.hour = 9;
        save.minute = 30;
        save.comment = "By the jigsaw";
        save.room = static_cast<uint16_t>(room);
        testkit::PutStateWord(save, kRoomOffset, static_cast<uint16_t>(room));
        Put(file, testkit::SaveGameBytes(save));
    }
    fs::resize_file(game_ / "jigsaw.ls", 0);
    fs::permissions(game_ / "Dak.ini", fs::perms::owner_read);

    StillShot(4000, Step("player-fault-last-player"));
    Key(4500, "RETURN");
    StillShot(5500, Step("player-fault-not-saved"));
    Key(6000, "RETURN");
    Move(6500, 300, 200);
    StillShot(7500, Step("player-fault-console").Control(kLoadGame()));
    Click(8000, 220, 82);
    StillShot(9000, Step("player-fault-load-game"));
    Key(9500, "RETURN");
    Click(10000, 268, 97);
    StillShot(10500, Step("player-fault-players"));
    Click(11000, 100, 113);
    StillShot(11500, Step("player-fault-saves"));
    Key(12000, "RETURN");
    Click(12500, 545, 75);
    StillShot(16000, Step("player-fault-library"));
    Key(16500, "RETURN");
    StillShot(18000, Step("player-fault-library-told"));
    Walk({}, 19000);
    fs::permissions(game_ / "Dak.ini", fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
