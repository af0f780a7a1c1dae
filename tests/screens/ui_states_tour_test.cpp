// The screen tour of the states a player meets after a screen's first picture, outside the
// puzzles: the movement panel; the travel panel's tips, scrolling, sub-destinations, lock and
// expand, and Go outside a forced choice; the operator's four and five replies and her
// notebook's second page; the progress window part of the way; the inventory's tips and
// scrolling; the load dialog sorted by each header, scrolled and asking before it deletes; a
// loaded game's achieved hints and the hint pages; help's back, forward, search and history; the
// save dialog's long comment and overwrite question; new game with earlier players; the keys
// page with a key captured and a conflict; the DVD drive page.

#include "game/game_state.h"
#include "testkit/exchange_sample.h"
#include "testkit/sample_game.h"
#include "testkit/sample_story.h"
#include "testkit/save_game_writer.h"
#include "tests/screens/hint_marks.h"
#include "tests/screens/screen_tour.h"
#include "windows/string_ids.h"

namespace {

using screens::Caption;
using screens::DialogButton;
using screens::Face;
using screens::Owner;
using screens::Pointer;
using screens::Pressed;
using screens::Rect;
using screens::Released;
using screens::Step;

class UiStatesTour : public screens::ScreenTour {
protected:
    // Types 'text' from 'ms' on, a key every 'gap' ms, capitals with Shift; returns the time
    // after the last.
    int Type(int ms, const std::string& text, int gap = 100) {
        for (const char c : text) {
            if (c == ' ') {
                Key(ms, "SPACE");
            } else if (c >= 'A' && c <= 'Z') {
                Add(std::to_string(ms) + " keydown SHIFT\n");
                Key(ms + 5, std::string(1, c));
                Add(std::to_string(ms + gap * 3 / 5) + " keyup SHIFT\n");
            } else {
                Key(ms, std::string(1, static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c)));
            }
            ms += gap;
        }
        return ms;
    }
    // A box's message, below its caption line and above its buttons.
    static Caption Message(const std::string& text) {
        return {{100, 190, 440, 80}, text, screens::kCaptionInk, screens::kDialogFont, false, {}};
    }
    static std::string Formatted(int id, const std::string& name) {
        std::string text = screens::ShippedText(id);
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, name);
        return text;
    }
    static void Centre(const Rect& r, int& x, int& y) {
        x = r.x + r.width / 2;
        y = r.y + r.height / 2;
    }
    void ClickOn(int ms, const Rect& r) {
        int x = 0, y = 0;
        Centre(r, x, y);
        Click(ms, x, y);
    }
    void ClickOn(int ms, const Face& face, int dx, int dy) { Click(ms, face.x + dx, face.y + dy); }
    // The left button pressed at (x, y) and let go 'heldMs' later.
    void Hold(int ms, int x, int y, int heldMs) {
        Move(ms, x, y);
        const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        Add(std::to_string(ms + 50) + " down left" + at + std::to_string(ms + 50 + heldMs) +
            " up left" + at);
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

// ---- the box room's panels and the exchange ----------------------------------------------------

class ExchangeTour : public UiStatesTour {
protected:
    // The movement panel (289 x 84) open at the foot of a 640 x 480 screen: forward and close,
    // released.
    static constexpr int kMoveLeft = (640 - 289) / 2;
    static constexpr int kMoveTop = 480 - 84;
    static Face Forward() {
        return Released("vmovefo.gif", kMoveLeft + 141, kMoveTop, screens::kHoldButton);
    }
    static Face MoveClose() {
        return Released("vclose.gif", kMoveLeft, kMoveTop + 58, screens::kHoldButton);
    }
    // The travel panel open at the left edge (321 wide): its buttons, and in its peek strip (its
    // last 110 columns) the expand button and the lock, pressed.
    static Face TravelDown() { return Released("travdn.gif", 285, 397); }
    static Face TravelLock() { return Released("travlk.gif", 255, 444); }
    static Face TravelLockPressed() { return Pressed("travlk.gif", 255, 444); }
    static Face TravelGo() { return screens::ClickedAt(Released("travgo.gif", 0, 401), 20, 39); }
    static Face PeekExpand() { return Released("travex.gif", 285 - (321 - 110), 449); }
    // Main strip slot n (0-4), taking in a little of the face around it.
    static Rect StripSlot(int n) { return {213, 130 + 63 * n, 60, 60}; }
    // The destination's picture in main strip slot n (the exchange's at the strip's end).
    static Face Destination(int id, int n) { return screens::Destination(id, 215, 132 + 63 * n); }
    // The reply menu's rows: the menu's top (its window moves up, and stays up, when a longer
    // menu would reach the caption band), the row's rectangle inside its bevel.
    static int LineHeight() {
        const int font = testkit::SampleInterfaceFontHeight();
        return font + 2 * (font / 8);
    }
    static int MenuTop(int rows, int top) {
        const int bottom = top + rows * LineHeight() + 2 * 5 - 1;
        return bottom >= 420 ? top - (bottom - 420 + 4) : top;
    }
    static int HomeTop() { return 480 - (5 * LineHeight() + 2 * 5); }
    // The operator's menus' left edges: her four replies', the five of putting through.
    static constexpr int kFourLeft = 319;
    static constexpr int kFiveLeft = 351;
    static Rect Row(int top, int i) { return {400, top + 5 + i * LineHeight() + 3, 200, 10}; }
    // Reply row i of the menu at 'top' (its box's left at 'left', as wide as its longest reply
    // needs): its text, white in the reply menu's font.
    static Caption Reply(int top, int left, int i, const char* text) {
        return {{left + 5, top + 5 + i * LineHeight() - 2, 634 - left, LineHeight() + 4},
                text,
                screens::kCaptionInk,
                screens::kReplyFont,
                false,
                {"ResponseMenu"}};
    }
    // The notebook's page (227 x 253) at the lower right: its Next label's corner, its Done tab,
    // each written in red in the handwriting.
    static constexpr int kPageLeft = 639 - 227;
    static constexpr int kPageTop = 479 - 253;
    static constexpr Rect kNext{kPageLeft + 170, kPageTop + 222, 40, 16};
    static constexpr Rect kDoneTab{kPageLeft + 135, kPageTop + 2, 26, 14};
    static Caption Next() {
        return screens::Handwritten({kPageLeft + 140, kPageTop + 214, 86, 40},
                                    screens::ShippedText(kStrNext), screens::kNotebookLabelInk,
                                    {"NotebookPanel"});
    }
    static Caption DoneTab() {
        return screens::Handwritten({kPageLeft + 120, kPageTop, 60, 20},
                                    screens::ShippedText(kStrDone), screens::kNotebookLabelInk,
                                    {"NotebookPanel"});
    }
    // The inventory panel open at x 320: its down button; slot (column, row).
    static Face InventoryDown() { return Released("invdn.gif", 329, 397); }
    static Rect Slot(int column, int row) { return {368 + 64 * column, 128 + 64 * row, 56, 56}; }
    // The item's picture in slot (column, row). Each token is put first: the last is at the top.
    static constexpr int kSecondToken = testkit::kSampleFirstToken + testkit::kSampleTokenCount - 2;
    static Face Item(int item, int column, int row) {
        const Rect r = Slot(column, row);
        return screens::Item(item, r.x, r.y);
    }
};

// The box room (room 1): the movement panel at the foot of the screen; the travel panel at the
// left edge, a tip, the strip scrolled to its end, the phone room picked with the switchboard
// below it, the lock and the expand button; Go to the phone room's operator (scene 19), her four
// replies, her notebook's two pages and her five; the switchboard (room 3), its world's load held
// at each step so that the progress window is dumped half way; its 24 tokens in the inventory,
// a tip and the panel scrolled.
TEST_F(ExchangeTour, TheBoxRoomsPanelsAndTheExchange) {
    Move(3000, 320, 240);
    Move(3300, 320, 479);
    Move(4300, 270, 455);
    Shot(4500, Step("move-panel-open").Control(Forward()).Control(MoveClose()));
    Hold(4700, Forward().x + 3, Forward().y + 3, 1000);
    Move(5900, 270, 455);
    Shot(6100, Step("move-panel-forward").Control(MoveClose()));
    ClickOn(6300, MoveClose(), 27, 8);
    Move(6600, 320, 240);
    Move(6900, 0, 240);
    Move(7900, 150, 120);
    int x = 0, y = 0;
    Centre(StripSlot(1), x, y);
    Move(8200, x, y);
    Shot(8700, Step("travel-tip").Control(TravelDown()));
    ClickOn(9000, TravelDown(), 13, 33);
    Move(9200, 150, 120);
    Shot(9700, Step("travel-scrolled").Control(TravelDown()));
    for (int i = 0; i < 4; ++i)
        ClickOn(10000 + 300 * i, TravelDown(), 13, 33);
    Move(11300, 150, 120);
    Shot(11800, Step("travel-strip-end")
                    .Target(Destination(testkit::kSampleExchangeDestination, 4))
                    .Control(TravelLock()));
    ClickOn(12000, StripSlot(4));
    Shot(12600, Step("travel-sub-destinations").Control(TravelLock()));
    ClickOn(12800, TravelLock(), 12, 22);
    Move(13100, 500, 240);
    Move(13200, 600, 120);
    Move(14600, 90, 300);
    Shot(14800, Step("travel-peek-scrolled")
                    .Control(PeekExpand())
                    .Control(Pressed("travlk.gif", 255 - (321 - 110), 444)));
    ClickOn(15000, PeekExpand(), 13, 18);
    Move(15700, 150, 120);
    Shot(16200, Step("travel-expanded").Control(TravelLockPressed()).Control(TravelGo()));
    ClickOn(16400, TravelLock(), 12, 22);
    ClickFace(16800, TravelGo());
    // The operator: her four replies, moved up clear of the caption band.
    const int four = MenuTop(4, HomeTop());
    Move(17800, 480, 250);
    const auto& replies = testkit::kSampleOperatorReplies;
    Shot(18300, Step("operator-four-replies")
                    .Control(Reply(four, kFourLeft, 1, replies[1]))
                    .Control(Reply(four, kFourLeft, 2, replies[2])));
    ClickOn(18500, Row(four, 2));
    Shot(19500, Step("operator-notebook").Control(Next()).Control(DoneTab()));
    ClickOn(19700, kNext);
    Shot(20500, Step("operator-notebook-next-page").Control(DoneTab()));
    ClickOn(20700, kDoneTab);
    Move(21000, 480, 250);
    Shot(21500, Step("operator-four-replies").Control(Reply(four, kFourLeft, 1, replies[1])));
    ClickOn(21700, Row(four, 1));
    const int five = MenuTop(5, four);
    Move(22500, 480, 250);
    Shot(23000, Step("operator-five-replies")
                    .Control(Reply(five, kFiveLeft, 2, testkit::kSampleOperatorPutThrough[2])));
    ClickOn(23200, Row(five, 2));
    // The switchboard's world loads: half way after the first five of its ten textures.
    Shot(23900, Step("switchboard-progress").With(Pointer::Other));
    Move(24900, 600, 240);
    Move(24950, 639, 240);
    Move(25900, 600, 460);
    Shot(26400,
         Step("switchboard-tokens").Control(InventoryDown()).Target(Item(kSecondToken, 0, 1)));
    Centre(Slot(0, 1), x, y);
    Move(26600, x, y);
    Shot(27100, Step("inventory-tip").Control(InventoryDown()));
    ClickOn(27300, InventoryDown(), 12, 36);
    Move(27500, 600, 460);
    Shot(28000, Step("inventory-scrolled"));
    Walk({"/R1", "/I"}, 28500, Environment(400));
}

// ---- the gatehouse's dialogs -------------------------------------------------------------------

class GatehouseDialogsTour : public UiStatesTour {
protected:
    // The load dialog (1000): its column headers (the labels over the hidden statics whose
    // rectangles take the clicks), the list's scroll arrow, the buttons.
    static constexpr int kLoadDialog = 1000;
    static constexpr Rect kSlotHeader{30, 230, 25, 18};
    static constexpr Rect kDateHeader{63, 230, 62, 18};
    static constexpr Rect kLocationHeader{190, 230, 180, 18};
    static constexpr Rect kCommentHeader{375, 230, 213, 18};
    // A header's label, as the template names it, white.
    static Caption Header(int x) {
        const screens::TemplateItem label = screens::TemplateControlAt(kLoadDialog, x, 230);
        return {{label.x, label.y, label.width, label.height},
                label.text,
                screens::kCaptionInk,
                screens::kDialogFont,
                false,
                {"StaticText", 65535}};
    }
    static constexpr Rect kListDown{603, 354, 14, 12};
    static screens::Sign ListDown() { return screens::DownArrow(608, 358, {"VScroll"}); }
    static constexpr Rect kDeleteGame{486, 420, 120, 30};
    static constexpr Rect kDeletePlayer{300, 87, 120, 30};
    static constexpr Rect kPlayerArrow{262, 92, 14, 14};
    static screens::Sign PlayerArrow() {
        return screens::DropDownArrow(267, 95, {"ComboBox", 2001});
    }
    static constexpr Rect kLoad{486, 60, 120, 30};
    static Rect ListRow(int i) { return {60, 251 + 17 * i, 200, 15}; }
    // The saved games' list row i: the words of it the test knows, in the list's blue.
    static Caption ListRowText(int i, const std::string& words) {
        return {{26, 251 + 17 * i, 576, 17}, words, kListInk,
                screens::kDialogFont,        false, {"ListBox", 2002}};
    }
    static constexpr uint32_t kListInk = 0x0094FF;
    // The players' drop-down list below the box, and its row i's name, in blue.
    static Rect PlayerRow(int i) { return {40, 112 + 17 * i, 150, 14}; }
    static Caption PlayerRowText(int i, const std::string& name) {
        return {{32, 111 + 17 * i, 230, 17}, name,  kListInk,
                screens::kDialogFont,        false, {"ListBox"}};
    }
    // The hint screen (1032): row r's button, the page arrows, OK; an achieved row's marker and
    // text.
    static constexpr int kHintDialog = 1032;
    static Rect HintRow(int r) { return {34, 144 + 24 * r, 18, 18}; }
    static Face HintRowButton(int r) { return screens::TemplatePicture(kHintDialog, 2201 + r); }
    static Owner HintRowOwner(int r) { return {"Button", 2201 + r}; }
    static constexpr Rect kPageDown{614, 397, 20, 37};
    static constexpr Rect kPageUp{614, 125, 20, 37};
    static constexpr Rect kHintOk{520, 438, 100, 30};
    // The help (1008): the contents' link "Moving about", in a link's yellow, and the buttons.
    static constexpr Rect kMovingAboutLink{20, 231, 90, 12};
    static Caption MovingAboutLink() {
        return {{18, 229, 120, 16},   "Moving about", screens::kFocusedCaptionInk,
                screens::kDialogFont, false,          {"ListBox", 2050}};
    }
    static Rect HelpButton(int n) { return {20 + 88 * n, 350, 70, 20}; }  // Contents ... Close
    static Caption HelpButtonText(int n) {
        constexpr int kIds[7] = {2056, 2057, 2058, 2059, 2060, 2097, 2};
        return DialogButton(1008, kIds[n], HelpButton(n));
    }
    // The save dialog: Save.
    static constexpr Rect kSaveButton{508, 42, 96, 28};
    // The console over the game: Configure, as its button draws itself.
    static Face Configure() { return Released("config.gif", 69 + 179, 36); }
    // The configuration screen's tab n (its picture) and the keys page's Forward field, which
    // names the Up arrow key (8000 + its code).
    static Rect Tab(int n) { return {185 + 90 * n, 86, 82, 40}; }
    static Face TabPicture(int n) { return screens::ConfigTab(n, false); }
    static constexpr Rect kForwardField{223, 147, 99, 24};
    static Caption ForwardField() {
        return {{225, 149, 95, 20},
                screens::ShippedText(8038),
                screens::kCaptionInk,
                screens::kDialogFont,
                false,
                {"StaticText", 2075}};
    }

    // Ann Lee's saved game: slot, date (month 0-11), time, room (or scene), comment, score.
    void PutSave(int slot, int month, int day, int hour, int minute, int room, int scene,
                 const std::string& comment, int score, bool chestDone = false) {
        testkit::SaveGameContents save;
        save.name = "Ann Lee";
        save.yearsSince1900 = 126;
        save.month = static_cast<uint8_t>(month);
        save.day = static_cast<uint8_t>(day);
        save.hour = static_cast<uint8_t>(hour);
        save.minute = static_cast<uint8_t>(minute);
        save.comment = comment;
        save.room = static_cast<uint16_t>(room);
        save.scene = static_cast<uint16_t>(scene);
        save.sceneActive = scene != 0 ? 1 : 0;
        save.score = static_cast<int16_t>(score);
        testkit::PutStateWord(save, kRoomOffset, static_cast<uint16_t>(room));
        testkit::PutStateWord(save, kScoreOffset, static_cast<uint16_t>(score));
        if (chestDone) {
            // The chest looked into, the lamp taken, the door opened: three steps of hint topic
            // 0 achieved; both of the gatehouse's hint topics open.
            for (int event : {testkit::kStoryChestLookedEvent, testkit::kStoryLampTakenEvent,
                              testkit::kStoryDoorOpenedEvent})
                testkit::PutStateByte(save, kEventFlagsOffset + event, 1);
            for (int topic : testkit::kStoryHintTopics)
                testkit::PutStateByte(save, kHintStatesOffset + topic, 1);
        }
        char file[32];
        std::snprintf(file, sizeof file, "games/ANN LEE.%03d", slot);
        Put(file, testkit::SaveGameBytes(save));
    }
};

// The gatehouse entered directly, Ann Lee at the Entertainment level with eleven saved games and
// two earlier players: the load dialog sorted by each header, scrolled, and its questions before
// a game or a player is deleted; reopened, it sorts by number again; the saved game "Chest open"
// loaded, whose achieved hints the hint screen shows, a hint revealed and the pages turned; the
// help's back, forward, search and history; the save dialog with a long comment, over the game
// loaded (the overwrite question); the configuration screen of a game whose movies are on DVD,
// its keys page and its drive page.
TEST_F(GatehouseDialogsTour, LoadHintsHelpSaveAndConfiguration) {
    PutLastPlayer("Ann Lee", 0);
    PutPlayer("Bob Hart", 1);
    PutPlayer("Cy Moss", 0);
    // The game's movies are on DVD.
    std::string defaults = Get("Default.ini");
    defaults.replace(defaults.find("VIDTYPE=1"), 9, "VIDTYPE=0");
    Put("Default.ini", std::vector<uint8_t>(defaults.begin(), defaults.end()));
    PutSave(1, 2, 9, 20, 15, testkit::kStoryGatehouse, 0, "By the gate", 7);
    PutSave(2, 2, 9, 21, 40, testkit::kStoryArchive, 0, "The keypad", 12);
    PutSave(3, 2, 10, 8, 5, 0, testkit::kStoryScene, "Before the letter", 0);
    PutSave(4, 2, 10, 10, 40, testkit::kSampleBoxRoom, 0, "Box room", 3);
    PutSave(5, 2, 10, 10, 59, testkit::kSampleStudyRoom, 0, "Study wheels set", 20);
    PutSave(6, 1, 28, 23, 1, testkit::kSampleLockRoom, 0, "Lock room", 15);
    PutSave(7, 2, 11, 7, 30, testkit::kStoryGatehouse, 0, "Chest open", 57, true);
    PutSave(8, 2, 12, 19, 0, testkit::kSampleWallRoom, 0, "Wall room", 25);
    PutSave(9, 0, 3, 12, 0, testkit::kSampleInventoryRoom, 0, "Store room", 1);
    PutSave(10, 2, 13, 6, 45, testkit::kSamplePhoneRoom, 0, "At the phone", 30);
    PutSave(11, 2, 13, 9, 10, testkit::kStoryGatehouse, 0, "Door open", 60);
    Move(3200, 320, 300);
    Key(3500, "F3");
    Shot(4300, Step("load-many-saves")
                   .Control(Header(kSlotHeader.x))
                   .Control(Header(83))
                   .Control(Header(kLocationHeader.x))
                   .Control(Header(kCommentHeader.x)));
    ClickOn(4500, kSlotHeader);
    Shot(5100, Step("load-sorted-by-slot").Control(Header(83)));
    ClickOn(5300, kDateHeader);
    Shot(5900, Step("load-sorted-by-date").Control(Header(kLocationHeader.x)));
    ClickOn(6100, kLocationHeader);
    Shot(6700, Step("load-sorted-by-location").Control(Header(kCommentHeader.x)));
    ClickOn(6900, kCommentHeader);
    Shot(7500, Step("load-sorted-by-comment").Control(ListDown()));
    for (int i = 0; i < 4; ++i)
        ClickOn(7700 + 200 * i, kListDown);
    Shot(8900, Step("load-scrolled").Control(DialogButton(kLoadDialog, 2004)));
    ClickOn(9100, kDeleteGame);
    Shot(9900, Step("load-delete-game-question")
                   .Control(DialogButton(kLoadDialog, 2003))
                   .Reads(Message(Formatted(kStrDeleteGameQuestion, "Ann Lee.011"))));
    Key(10100, "N");
    ClickOn(10500, kDeletePlayer);
    Shot(11300, Step("load-current-player-kept").Control(PlayerArrow()));
    Key(11500, "RETURN");
    ClickOn(11900, kPlayerArrow);
    Shot(12500, Step("load-players").Control(PlayerRowText(1, "Bob Hart")));
    ClickOn(12700, PlayerRow(1));
    Shot(13500, Step("load-other-player").Control(DialogButton(kLoadDialog, 2003)));
    ClickOn(13700, kDeletePlayer);
    Shot(14500, Step("load-delete-player-question")
                    .Reads(Message(screens::ShippedText(kStrDeletePlayerQuestion))));
    Key(14700, "N");
    // Left and opened again: sorted by number, in the direction of the comment column.
    Key(15300, "ESCAPE");
    Key(16000, "F3");
    Shot(16800,
         Step("load-reopened")
             .Control(ListRowText(
                 6, "007 " + screens::ShippedText(5000 + testkit::kStoryGatehouse) + " Chest open"))
             .Control(DialogButton(kLoadDialog, 1)));
    ClickOn(17000, ListRow(6));
    ClickOn(17400, kLoad);
    Key(19000, "F4");
    Shot(19800, Step("hints-after-loading").Control(HintRowButton(0), HintRowOwner(0)));
    ClickOn(20000, HintRow(0));
    // Steps 0, 1 and 3 achieved, in green with their markers; step 2 offered behind its button.
    Shot(20800, screens::AchievedHints(Step("hints-achieved"), {0, 2, 9})
                    .Control(HintRowButton(4), HintRowOwner(4))
                    .Control(screens::TemplatePicture(kHintDialog, 2214), Owner{"Button", 2214}));
    ClickOn(21000, HintRow(4));
    Shot(21800, screens::AchievedHints(Step("hints-revealed-among-achieved"), {0, 2, 9})
                    .Shows(screens::HintTextRow(4), screens::kRevealedHintColour)
                    .Control(screens::TemplatePicture(kHintDialog, 2214), Owner{"Button", 2214}));
    ClickOn(22000, kPageDown);
    Shot(22800, Step("hints-second-page")
                    .Control(screens::TemplatePicture(kHintDialog, 2213), Owner{"Button", 2213}));
    ClickOn(23000, kPageUp);
    Shot(23800, screens::AchievedHints(Step("hints-first-page-again"), {0, 2, 9})
                    .Shows(screens::HintTextRow(4), screens::kRevealedHintColour)
                    .Control(DialogButton(kHintDialog, 1)));
    ClickOn(24000, kHintOk);
    Key(24600, "F1");
    Shot(25400,
         Step("help-over-loaded-game").Control(MovingAboutLink()).Control(HelpButtonText(3)));
    ClickOn(25600, kMovingAboutLink);
    ClickOn(26400, HelpButton(3));
    Shot(27200, Step("help-back").Control(HelpButtonText(4)));
    ClickOn(27400, HelpButton(4));
    Shot(28200, Step("help-forward").Control(HelpButtonText(1)));
    ClickOn(28400, HelpButton(1));
    Shot(29200, Step("help-search"));
    Type(29400, "st");
    Shot(30000, Step("help-search-typed"));
    Key(30200, "RETURN");
    Shot(31000, Step("help-search-found").Control(HelpButtonText(2)));
    ClickOn(31200, HelpButton(2));
    Shot(32000, Step("help-history"));
    Key(32200, "ESCAPE");
    Key(32700, "ESCAPE");
    // F2; C goes to the comment, which takes more than its box shows; Tab to the slot.
    Key(33500, "F2");
    Key(34300, "C");
    const int typed =
        Type(34500, "Before the archive with the lantern lit and the door open wide at last", 40);
    Key(typed + 200, "TAB");
    Key(typed + 400, "7");
    Shot(typed + 800, Step("save-long-comment").Control(DialogButton(1001, 1)));
    ClickOn(typed + 1000, kSaveButton);
    Shot(typed + 1800, Step("save-overwrite-question")
                           .Reads(Message(Formatted(kStrOverwriteQuestion, "Ann Lee.007"))));
    Key(typed + 2000, "N");
    Key(typed + 2400, "ESCAPE");
    // The console's Configure: the keys page, a field selected to capture a key, a key that
    // another binding has, the warning when the page is left so, the key bound again; the drive
    // page of a game whose movies are on DVD.
    int t = typed + 3000;
    Move(t, 320, 300);
    Move(t + 300, 320, 0);
    Shot(t + 1600, Step("console-over-loaded-game").Control(Configure()));
    ClickOn(t + 1800, Configure(), 70, 13);
    Shot(t + 2800, Step("config-brightness-dvd").Control(TabPicture(2), screens::ConfigPage(0)));
    ClickOn(t + 3000, Tab(2));
    Shot(t + 3800, Step("config-keys").Control(ForwardField()));
    ClickOn(t + 4000, kForwardField);
    Shot(t + 4600, Step("config-keys-capturing"));
    Key(t + 4800, "DOWN");
    Shot(t + 5400, Step("config-keys-conflict").Control(TabPicture(3), screens::ConfigPage(2)));
    ClickOn(t + 5600, Tab(3));
    Shot(t + 6400, Step("config-keys-conflict-warning")
                       .Reads(Message(screens::ShippedText(kStrConflictText))));
    Key(t + 6600, "RETURN");
    Key(t + 7000, "UP");
    Shot(t + 7600, Step("config-keys-rebound").Control(TabPicture(4), screens::ConfigPage(2)));
    ClickOn(t + 7800, Tab(4));
    // The sound page by its tab: the master volume's Mute box, which has the focus, set.
    Shot(t + 8600, Step("config-dvd-drive").Control(TabPicture(1), Owner{"DriveSelectDlg", 1055}));
    ClickOn(t + 8800, Tab(1));
    Shot(t + 9600, Step("config-sound-mute").Control(screens::MasterMute(false)));
    Click(t + 9800, 96, 402);
    Shot(t + 10400, Step("config-sound-muted").Control(screens::MasterMute(true)));
    Key(t + 10600, "ESCAPE");
    Walk({"/R7", "/I"}, t + 11300, Environment());
}

// ---- a new game over the title -----------------------------------------------------------------

class NewGameTour : public UiStatesTour {
protected:
    // The console over the title: New Game, as its button draws itself.
    static Face NewGame() { return Released("connew.gif", 69 + 51, 0); }
    // The new game dialog (1002): the earlier players' rows (a name in the list's blue), Delete.
    static Rect PlayerRow(int i) { return {128, 233 + 17 * i, 120, 14}; }
    static Caption PlayerRowText(int i, const std::string& name) {
        return {{127, 231 + 17 * i, 238, 17}, name,  0x0094FF,
                screens::kDialogFont,         false, {"ListBox", 2001}};
    }
    static constexpr Rect kDelete{395, 230, 108, 26};
};

// The console over the title, Ann Lee the last player and two earlier ones: New Game lists
// them, one is picked, and Delete asks before it deletes the player with the saved games.
TEST_F(NewGameTour, EarlierPlayersAndTheDeleteQuestion) {
    PutLastPlayer("Ann Lee", 0);
    PutPlayer("Bob Hart", 1);
    PutPlayer("Cy Moss", 0);
    Move(3500, 300, 200);
    Shot(4000, Step("console-over-title").Control(NewGame()));
    ClickOn(4500, NewGame(), 60, 19);
    Shot(5300, Step("new-game-earlier-players").Control(PlayerRowText(2, "Cy Moss")));
    ClickOn(5500, PlayerRow(2));
    Shot(6100,
         Step("new-game-player-picked").Control(DialogButton(1002, 2003, {400, 230, 110, 24})));
    ClickOn(6300, kDelete);
    Shot(7100, Step("new-game-delete-question")
                   .Reads(Message(screens::ShippedText(kStrDeletePlayerQuestion))));
    Key(7300, "Y");
    Shot(8100, Step("new-game-player-deleted"));
    Walk({"/D"}, 9000);
}

}  // namespace
