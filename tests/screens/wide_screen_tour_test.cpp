// The screen tour at 800 x 600: the sample run in the wide display mode, one walk through the
// screens whose places differ from those at 640 x 480. The keeper's replies above the caption
// band and the inventory of "Show her something"; a saved game loaded, the console, the
// configuration screen, the travel panel scrolled and its peek strip, the brain maze and the
// magnetic key with their score panels (the key's tip banner at the screen's foot), the movement
// panel, the inventory and its peek strip. Then the player's sample (tests/screens/player_tour.h)
// at 800 x 600, its outline fonts at that size: the keeper's replies and her answer captioned, the
// travel panel over the gatehouse, the archive's letter keypad and its clue read whole above the
// entry band a wrong word leaves.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "game/game_state.h"
#include "testkit/font_writer.h"
#include "testkit/puzzle_labels.h"
#include "testkit/sample_game.h"
#include "testkit/sample_story.h"
#include "testkit/save_game_writer.h"
#include "testkit/screen_text.h"
#include "tests/screens/player_tour.h"
#include "tests/screens/screen_tour.h"

namespace {

using screens::Caption;
using screens::Face;
using screens::Pointer;
using screens::Pressed;
using screens::Rect;
using screens::Released;
using screens::Step;

// The player's settings (the sample's defaults, 'settings') in the 800 x 600 display mode
// (VideoMode 8, as the display page stores it), written as the player's own. The machine has no
// 3-D hardware: of its rasterizers only the 3-D device's emulation (raster mode 0) runs at
// 800 x 600, the sample's software one at 640 x 480 only.
void WriteWideSettings(std::string settings, const std::filesystem::path& game) {
    for (const auto& [from, to] :
         {std::pair{"VideoMode=6", "VideoMode=8"}, {"RasterMode=3", "RasterMode=0"}}) {
        const size_t at = settings.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        settings.replace(at, std::string(from).size(), to);
    }
    std::ofstream(game / "Dak.ini", std::ios::binary) << settings;
}

class WideScreenTour : public screens::ScreenTour {
protected:
    void InTheWideMode() {
        WriteWideSettings(Get("Default.ini"), game_);
        screenWidth_ = 800;
    }

    // Reply row i of the keeper's menu, above the caption band's line at 500: a point on it, its
    // text.
    static int ReplyRowY(int i) { return screens::KeeperReplyY(i, true); }
    static Caption Reply(int i) { return screens::KeeperReply(i, true); }

    // The inventory open at the right edge (400 wide): slots 56 square, 70 apart across and 67
    // down from (448, 160); its four buttons.
    static Rect Slot(int column, int row) { return {448 + 70 * column, 160 + 67 * row, 56, 56}; }
    static Face Item(int item, int column, int row) {
        return screens::Item(item, Slot(column, row).x, Slot(column, row).y);
    }
    // The console open at the top (626 wide, at x 87): Configure as its button draws itself, and
    // the console with its nine buttons (the chat button stays hidden).
    static Face ConsoleConfigure() { return Released("config.gif", 87 + 223, 44); }
    static Step WithConsoleButtons(Step step) {
        const struct {
            const char* picture;
            int x, y;
        } buttons[] = {{"connew.gif", 59, 0},    {"conhint.gif", 198, 0},  {"conhelp.gif", 313, 0},
                       {"conexit.gif", 394, 0},  {"consave.gif", 65, 44},  {"concred.gif", 364, 44},
                       {"conload.gif", 101, 83}, {"conintro.gif", 352, 83}};
        for (const auto& b : buttons)
            step.Control(Released(b.picture, 87 + b.x, b.y));
        return step.Control(ConsoleConfigure());
    }
    // The configuration screen's tab n (0 Brightness ... 4 Drives), the 640 x 480 screen at
    // (80, 60): where a click goes, and its picture.
    static Rect Tab(int n) { return {265 + 90 * n, 146, 82, 40}; }
    static Face TabPicture(int n) { return screens::ConfigTab(n, false, 80, 60); }
    // The load dialog's Load, the dialog at (80, 60).
    static constexpr Rect kLoad{566, 120, 120, 30};

    // The travel panel open at the left edge (400 wide): main slot i (56 square, 67 apart from
    // (285, 160)), the scroll button below the slider and Go, as their buttons draw themselves.
    static Rect TravelSlot(int i) { return {285, 160 + 67 * i, 56, 56}; }
    // The destination's picture in main slot i (the box room's list scrolled: 13 and 16 come
    // third and fourth).
    static Face Destination(int id, int i) {
        return screens::Destination(id, TravelSlot(i).x, TravelSlot(i).y);
    }
    static Face TravelDown() { return Released("travdn.gif", 351, 483); }
    static Face TravelGo() { return screens::ClickedAt(Released("travgo.gif", 0, 506), 26, 50); }
    static Face TravelLock() {
        return screens::ClickedAt(Released("travlk.gif", 300, 565), 36, 18);
    }
    // The lock, pressed, in the travel panel's peek strip: its last 122 columns at the left edge.
    static Face TravelPeekLock() {
        return screens::ClickedAt(Pressed("travlk.gif", 300 - (400 - 122), 565), 36, 18);
    }

    // The movement panel open at the bottom (357 wide, at x 221): its close button.
    static Face MoveClose() { return Released("vclose.gif", 221, 579, screens::kHoldButton); }

    // GINA's one saved game, at the Gamer level in the box room.
    void PutSave() {
        testkit::SaveGameContents save;
        save.name = "GINA";
        save.yearsSince1900 = 126;
        save.month = 4;
        save.day = 2;
        save.hour = 10;
        save.minute = 30;
        save.comment = "In the box room";
        save.room = testkit::kSampleBoxRoom;
        save.playLevel = 1;
        testkit::PutStateWord(save, kRoomOffset, testkit::kSampleBoxRoom);
        // The inventory room's items, carried: the newest first in the list.
        const int items = static_cast<int>(std::size(testkit::kSampleInventoryItems));
        testkit::PutStateWord(save, kItemListOffset + kListCount, static_cast<uint16_t>(items));
        for (int i = 0; i < items; ++i) {
            const int item = testkit::kSampleInventoryItems[i];
            testkit::PutStateWord(save, kItemListOffset + kStateListHead + 2 * i,
                                  static_cast<uint16_t>(item));
            testkit::PutStateByte(save, kItemStatesOffset + item, 1);
        }
        Put("games/GINA.001", testkit::SaveGameBytes(save));
    }

    static Face InventoryLock() { return Released("invlock.gif", 446, 554); }
    // The lock, pressed, in the inventory's peek strip: its first 109 columns at the right edge.
    static Face InventoryPeekLock() { return Pressed("invlock.gif", 800 - 109 + 46, 554); }
    static Step WithInventoryButtons(Step step) {
        return step.Control(Released("invup.gif", 403, 155))
            .Control(Released("invdn.gif", 404, 489))
            .Control(InventoryLock())
            .Control(Released("invexp.gif", 404, 564));
    }
};

// The keeper's scene to the gatehouse, GINA's saved game loaded there, then the box room's
// panels and the puzzle screens that travel reaches from it.
TEST_F(WideScreenTour, TheSampleAtEightHundredBySixHundred) {
    PutLastPlayer("GINA", 1);
    InTheWideMode();
    PutSave();
    // The keeper's scene: the replies, her answer, the inventory of "Show her something".
    Move(3000, 700, ReplyRowY(0));
    Shot(3200, Step("wide-scene-replies").Control(Reply(0)).Control(Reply(2)));
    Click(3500, 700, ReplyRowY(0));
    Shot(4500, Step("wide-scene-keeper-answers").Control(Reply(2)));
    Click(5000, 700, ReplyRowY(2));
    Shot(5600, WithInventoryButtons(
                   Step("wide-scene-inventory").Target(Item(testkit::kStoryLetter, 0, 1))));
    // The letter shown: the gatehouse, where F3 loads the saved game in the box room.
    Click(6000, Slot(0, 1).x + 28, Slot(0, 1).y + 28);
    Click(6400, 250, 200);
    Move(7500, 700, 200);
    Key(8500, "F3");
    Shot(9300, Step("wide-load-dialog").Control(screens::DialogButton(1000, 1, 80, 60)));
    Click(9500, kLoad.x + 60, kLoad.y + 15);
    // The console at the top edge, its Configure: the configuration screen and its display page.
    Move(11500, 400, 300);
    Move(11600, 400, 0);
    Shot(12900, WithConsoleButtons(Step("wide-console")));
    Click(13100, ConsoleConfigure().x + 80, ConsoleConfigure().y + 18);
    Shot(14100, Step("wide-config").Control(TabPicture(3), screens::ConfigPage(0)));
    Click(14400, Tab(3).x + 40, Tab(3).y + 19);
    Shot(15200, Step("wide-config-display"));
    Key(15500, "ESCAPE");
    // The travel panel at the left edge, scrolled on by one, destination 13 picked: the brain
    // maze, left with Esc.
    Move(16500, 400, 300);
    Move(16600, 0, 300);
    Move(17900, 150, 120);
    Shot(18200, Step("wide-travel-open").Control(TravelDown()));
    Click(18500, TravelDown().x + 24, TravelDown().y + 60);
    Shot(19100, Step("wide-travel-scrolled").Target(Destination(13, 2)));
    Click(19500, TravelSlot(2).x + 28, TravelSlot(2).y + 28);
    Shot(20100, Step("wide-travel-picked").Control(TravelGo()));
    ClickFace(20500, TravelGo());
    Shot(24000, Step("wide-brain-maze-gamer").With(Pointer::None));
    Key(24500, "ESCAPE");
    // The movement panel at the bottom edge, closed by its button.
    Move(25500, 400, 300);
    Move(25600, 400, 599);
    Move(26900, 260, 560);
    Shot(27100, Step("wide-move-panel").Control(MoveClose()));
    Click(27400, MoveClose().x + 30, MoveClose().y + 10);
    // Travel again, to destination 16: the magnetic key, then the brick wall, the cell door and
    // the circuit board, each left with Esc.
    Move(28000, 0, 300);
    Move(29300, 150, 120);
    Shot(29600, Step("wide-travel-scrolled").Target(Destination(16, 3)).Control(TravelGo()));
    Click(30000, TravelSlot(3).x + 28, TravelSlot(3).y + 28);
    ClickFace(30500, TravelGo());
    Shot(35000, Step("wide-magnetic-key-gamer"));
    for (int ms = 35500; ms < 42000; ms += 2000)
        Key(ms, "ESCAPE");
    // The travel panel's lock and its peek strip; the inventory at the right edge, its lock and
    // its peek strip.
    Move(43000, 0, 300);
    Move(44300, 150, 120);
    Shot(44500, Step("wide-travel-scrolled").Control(TravelLock()));
    ClickFace(44800, TravelLock());
    Move(45200, 600, 300);
    Shot(46700, Step("wide-travel-peek").Control(TravelPeekLock()));
    Move(47000, 799, 300);
    Move(48300, 600, 400);
    Shot(48500, WithInventoryButtons(Step("wide-inventory-open")));
    Click(48800, InventoryLock().x + 18, InventoryLock().y + 28);
    Move(49200, 200, 300);
    Shot(50700, Step("wide-inventory-peek").Control(InventoryPeekLock()));
    Walk({"/D", "/C1", "/I"}, 51500);
}

// ---------------------------------------------------------------------------------------------
// The player's sample at 800 x 600: its outline fonts at that size. Ann Lee, a Gamer, in scene 1:
// the keeper's replies and her answer captioned; the letter shown, the gatehouse's travel panel
// with the score; the archive's letter keypad, a wrong word entered.

class WidePlayerTour : public screens::PlayerTour {
protected:
    void InTheWideMode() {
        WriteWideSettings(Get("Default.ini"), game_);
        screenWidth_ = 800;
    }
    // Dumps the screen at 'ms' once it stands still.
    void StillShot(int ms, const Step& step) {
        WaitUntilStill(ms);
        Shot(ms, step);
    }
    // The keeper's reply rows at the lower right, 24 pixels apart in the sample's reply font.
    static int ReplyY(int row) { return screens::PlayerReplyY(row, true); }
    static Caption Reply(int row) { return screens::PlayerReply(row, true); }
    // The inventory's slot of the letter, and the travel panel's second slot, the archive.
    static constexpr Rect kLetterSlot{448, 227, 56, 56};
    static constexpr Rect kArchiveSlot{285, 227, 56, 56};
    // Go at the travel panel's lower left.
    static constexpr Rect kGo{0, 506, 60, 60};
};

TEST_F(WidePlayerTour, ThePlayersSampleAtEightHundredBySixHundred) {
    PutLastPlayer("Ann Lee", 1);
    InTheWideMode();
    Move(3000, 600, ReplyY(0));
    StillShot(3500, Step("player-wide-scene-replies").Control(Reply(0)));
    Click(4000, 600, ReplyY(0));
    StillShot(5000, Step("player-wide-keeper-answers").Control(Reply(2)));
    // Her answer spoken out, "Show her something": the letter shown.
    Click(12000, 600, ReplyY(2));
    Click(13000, kLetterSlot.x + 28, kLetterSlot.y + 28);
    Click(13400, 250, 200);
    // The travel panel at the left edge over the gatehouse, whose banner moves on and on: the
    // frames shown are pictured.
    Move(15000, 400, 300);
    Move(15500, 0, 300);
    Move(16500, 150, 120);
    Shot(17500, Step("player-wide-travel").FrameOnly());
    Click(18000, kArchiveSlot.x + 28, kArchiveSlot.y + 28);
    Shot(18800, Step("player-wide-travel-picked").FrameOnly());
    Click(19000, kGo.x + 26, kGo.y + 50);
    WaitUntilStill(20500, 1500);
    Shot(20500, Step("player-wide-archive-keypad"));
    // A wrong word leaves the screen's black entry band under the clue.
    Key(TypeKeys(21000, "LAMP"), "RETURN");
    StillShot(22000, Step("player-wide-archive-keypad-retry"));
    Walk({"/C1"}, 23000);
    // Both lines of the clue are read whole above it, in the font they were written in.
    const std::optional<testkit::AaFontGlyphs> font = testkit::LetterKeypadClueFont();
    ASSERT_TRUE(font.has_value());
    const std::vector<uint8_t> fontBytes = testkit::WriteAaFont(*font);
    testkit::ScreenText clue(std::string(fontBytes.begin(), fontBytes.end()));
    ASSERT_TRUE(clue.Loaded());
    const std::string retry = Get("SCRN0003.TGA");
    for (const char* line : testkit::kLetterKeypadClue)
        EXPECT_TRUE(clue.Shows(retry, line)) << line;
}

}  // namespace
