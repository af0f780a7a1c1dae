// The load and save game dialogs over a memory screen with the program's own templates and
// strings, on a temporary drive with players/ and games/ trees whose files the kit's writers
// make: the rows of the saved-game list and their sorting, details, deletion and the proposed
// numbers; loading a game into its room or scene; saving under a slot, and what is on disk after.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "core/game_settings.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "menus/load_game_dlg.h"
#include "menus/save_game_dlg.h"
#include "menus/saved_game_list.h"
#include "platform/local_time.h"
#include "testkit/save_game_writer.h"
#include "windows/button.h"
#include "windows/combo_box.h"
#include "windows/entry.h"
#include "windows/list_box.h"
#include "windows/msg_box.h"

// After the window system it drives.
#include "menu_fixture.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the game host so tests can check what a load asked for. Each room or scene entry
// is recorded as text, for example "room 9 0" or "scene 12 5". Every reset of play state is
// counted, and every help topic is recorded. Each entry and help call returns 1.
class RecordingHost : public GameHost {
public:
    int EnterCharacterScene(int scene, int entry) override {
        places.push_back("scene " + std::to_string(scene) + " " + std::to_string(entry));
        return 1;
    }
    int LoadRoom(int room, int viewpoint) override {
        places.push_back("room " + std::to_string(room) + " " + std::to_string(viewpoint));
        return 1;
    }
    void ResetPlayState() override { ++resets; }
    int ShowHelpTopic(Window*, int topic) override {
        topics.push_back(topic);
        return 1;
    }

    std::vector<std::string> places;
    int resets = 0;
    std::vector<int> topics;
};

// A fixed clock for the save dialog's date and time: 16 December 2026, 14:07:30. The written-save
// test expects this to show as "12/16/26" and "2:07 PM", and to be stored as year 126, month 11,
// day 16, hour 14, minute 7, second 30.
plat::SYSTEMTIME Now() {
    plat::SYSTEMTIME t;
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 16;
    t.wHour = 14;
    t.wMinute = 7;
    t.wSecond = 30;
    return t;
}

// A saved game's time as the tests give it. The year counts from 1900, so 126 is 2026. The month
// is passed through unchanged into SaveGameContents, which stores it zero-based: 11 is December.
struct Stamp {
    uint16_t year;
    uint8_t month, day, hour, minute;
};

class SavedGamesTest : public menu_test::PlayerDirectoryTest {
protected:
    // The list's sort column and directions are globals that outlive a test, so each test starts
    // from the same state. Column 1 (the number) is sorted, columns 1 and 2 start descending, and
    // the rest start ascending. Ann (level 0) and Bob (level 1) are on the drive before any dialog
    // opens.
    void SetUp() override {
        PlayerDirectoryTest::SetUp();
        gnSaveSortColumn = 1;
        const uint8_t directions[6] = {1, 1, 0, 0, 0, 0};
        std::copy(std::begin(directions), std::end(directions), gSaveSortDescending);
        PutPlayer("Ann", 0);
        PutPlayer("Bob", 1);
    }

    // Player variable 3 is set to 33 in every player file written here. The load test later finds
    // that byte in the game state, which shows the player record came from this file.
    void PutPlayer(const std::string& name, uint8_t level) {
        testkit::PlayerFileContents spec;
        spec.name = name;
        spec.playLevel = level;
        spec.playerVars[3] = 33;
        const auto bytes = testkit::PlayerFileBytes(spec);
        drive_.Put("players/" + name + ".plr", std::string(bytes.begin(), bytes.end()));
    }
    // Only the name, stamp and comment are set here. Tests change the score, level or state bytes
    // on the returned copy before writing it.
    static testkit::SaveGameContents Spec(const std::string& name, Stamp when,
                                          const std::string& comment = "") {
        testkit::SaveGameContents spec;
        spec.name = name;
        spec.yearsSince1900 = when.year;
        spec.month = when.month;
        spec.day = when.day;
        spec.hour = when.hour;
        spec.minute = when.minute;
        spec.comment = comment;
        return spec;
    }
    void PutSave(const std::string& file, const testkit::SaveGameContents& spec) {
        const auto bytes = testkit::SaveGameBytes(spec);
        drive_.Put("games/" + file, std::string(bytes.begin(), bytes.end()));
    }
    // Each stamped save belongs to Ann, so it shows up while Ann is the player the load dialog
    // opens on.
    void PutStamped(const std::string& file, Stamp when, const std::string& comment = "") {
        PutSave(file, Spec("Ann", when, comment));
    }

    // The window holding the focus capture is taken to be the dialog or message box currently in
    // front.
    static Dialog* Front() { return static_cast<Dialog*>(pgWinMan->FocusCapture()); }
    static ListBox* ListOf(Dialog* d) {
        return static_cast<ListBox*>(d->GetDlgItem(kSavedGameListId));
    }
    // The numbers of the rows, top to bottom.
    static std::vector<std::string> Numbers(Dialog* d) {
        std::vector<std::string> numbers;
        ListBox* list = ListOf(d);
        for (int i = 0; i < list->GetCount(); ++i)
            numbers.emplace_back(list->ItemText(i) + kItemNumber, 3);
        return numbers;
    }
    static std::string TextOf(Dialog* d, int id) {
        Window* w = d->GetDlgItem(id);
        return w != nullptr && w->GetText() != nullptr ? w->GetText() : "";
    }
    static void Press(Dialog* d, int id) { d->OnCommand(d->GetDlgItem(id), Button::kClicked); }
    // Clicks the middle of a column's header.
    template <typename Dlg>
    static void ClickHeader(Dlg* d, int column) {
        const Rect r = d->List().Column(column - 1).hit;
        d->OnLBUp((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Answers the message box in front with 'button', noting its text.
    static void Answer(int button, std::string* text = nullptr) {
        // The lambda copies the pointer 'text', so the string it points to must outlive the
        // dialog's run. Every test passes a local declared before Run. The step returns false
        // while no live message box is in front, so it waits for the box rather than answering the
        // dialog under it.
        menu_test::Steps().push_back([=] {
            Window* front = pgWinMan->FocusCapture();
            if (front == nullptr || front->Type() != kTypeMsgBox) return false;
            auto* box = static_cast<Dialog*>(front);
            // A box answered already is still in front until its loop ends.
            if (box->IsEnded()) return false;
            Window* message = box->GetDlgItem(kIdStatic);
            if (text != nullptr)
                *text =
                    message != nullptr && message->GetText() != nullptr ? message->GetText() : "";
            box->EndDialog(button);
            return true;
        });
    }
    // The step is bound to a dialog template id, and it receives whichever dialog is in front when
    // it runs. Steps are queued in the order the dialogs and boxes are expected to appear.
    static void On(int id, std::function<void(Dialog*)> step) {
        StepOn(id, [step] { step(Front()); });
    }

    // recording_ is declared before host_, so host_ is destroyed first and never outlives the host
    // it installs.
    RecordingHost recording_;
    ScopedGameHost host_{recording_};
    // While the fixture lives, local time reads as Now(), so dates and times shown or written by
    // the dialogs are fixed.
    plat::ScopedLocalTime time_{Now()};
};

// ---- rows and numbers --------------------------------------------------------------------------

TEST(NextFreeNumberTest, OneAboveTheHighestOrTheLowestGap) {
    // Each case marks the numbers in 'used' as taken and checks the proposal. Normally the
    // proposal is one above the highest taken number: {3} gives 4, not the gap at 0. When 999 is
    // taken there is nothing above it, so the lowest gap is used: {999} gives 0, and 0 through 16
    // plus 999 gives 17.
    struct Case {
        std::vector<int> used;
        int expected;
    };
    std::vector<int> upTo16;
    for (int n = 0; n <= 16; ++n)
        upTo16.push_back(n);
    upTo16.push_back(999);
    std::vector<int> all;
    for (int n = 0; n <= 999; ++n)
        all.push_back(n);
    const Case cases[] = {
        {{}, 0}, {{0, 1, 2, 3, 4}, 5}, {upTo16, 17}, {{3}, 4}, {{998}, 999}, {{999}, 0}, {all, 999},
    };
    // Every number 0 to 999 taken still yields 999.
    for (const Case& c : cases) {
        gUsedSaveNumbers.reset();
        for (const int n : c.used)
            gUsedSaveNumbers.set(static_cast<size_t>(n));
        EXPECT_EQ(SavedGameList::NextFreeNumber(), c.expected) << c.used.size() << " used";
    }
    // The set of used numbers is global, so it is cleared to keep these marks out of later tests.
    gUsedSaveNumbers.reset();
}

// Each field of the header is set to a distinct value so its place in the row can be checked. The
// month is stored zero-based, so 11 shows as "12/31/97". Hour 22 shows as "10:40 PM". byteVar2 of
// 3 gives "Day 3". Scene 7 with a scene active gives "Talking to " followed by string 6007.
TEST_F(SavedGamesTest, RowHoldsEachFieldAtItsPlace) {
    SaveGameHeader header;
    header.yearsSince1900 = 97;
    header.month = 11;
    header.day = 31;
    header.hour = 22;
    header.minute = 40;
    header.second = 5;
    header.playLevel = 1;
    header.score = 42;
    header.byteVar2 = 3;
    header.sceneActive = 1;
    header.scene = 7;
    header.comment = "At the gate";
    const SavedGameItem item = SavedGameItem::Make(header, "Ann.007");
    const std::string row(item.text);
    // The row ends right after the comment: "At the gate" is 11 characters long.
    ASSERT_EQ(row.size(), static_cast<size_t>(kItemComment) + 11);
    EXPECT_EQ(row.substr(0, 10), std::string(10, ' '));
    // Each sort-key byte is its field plus 32, so 97 becomes 129 and month 11 becomes 43. Within
    // one fixed width, these bytes order rows by date and time.
    const uint8_t key[6] = {97 + 32, 11 + 32, 31 + 32, 22 + 32, 40 + 32, 5 + 32};
    EXPECT_EQ(row.substr(kItemSortKey, 6), std::string(key, key + 6));
    EXPECT_EQ(row.substr(kItemDate, 9), "12/31/97 ");
    EXPECT_EQ(row.substr(kItemTime, 9), "10:40 PM ");
    EXPECT_EQ(row.substr(kItemLevel, 30), "Gamer" + std::string(25, ' '));
    EXPECT_EQ(row.substr(kItemScore, 7), "42     ");
    EXPECT_EQ(row.substr(kItemDay, 13), "Day 3" + std::string(8, ' '));
    const std::string talking = std::string("Talking to ") + pgRes->GetString(6007);
    EXPECT_EQ(row.substr(kItemLocation, talking.size()), talking);
    EXPECT_EQ(row.substr(kItemNumber, 4), "007 ");
    EXPECT_EQ(row.substr(kItemComment), "At the gate");

    // SplitItemFields puts a terminator at the end of each field, dropping the padding. After that
    // each field reads as its own string, for example "007" at kItemNumber.
    char fields[kSavedGameItemSize];
    std::memcpy(fields, item.text, sizeof fields);
    SplitItemFields(fields);
    EXPECT_STREQ(fields + kItemDate, "12/31/97");
    EXPECT_STREQ(fields + kItemNumber, "007");
    EXPECT_STREQ(fields + kItemComment, "At the gate");
}

// Each field is pushed past its range to show the row keeps its fixed size. A 400-character
// comment is cut to the 143 characters left at the row's end. Year 224 plus 32 would wrap to a
// zero key byte in eight bits, which would end the row early. The test expects some non-zero byte
// there instead.
TEST_F(SavedGamesTest, OverlongAndMissingFieldsStayInsideTheRow) {
    SaveGameHeader header;
    header.comment = std::string(400, 'c');  // longer than any file holds
    header.playLevel = 9;                    // no string 7009
    header.month = 250;                      // a damaged date
    header.yearsSince1900 = 224;             // its key byte would be 0
    header.score = -32768;
    const SavedGameItem item = SavedGameItem::Make(header, "x");
    const std::string row(item.text);
    EXPECT_EQ(row.size(), static_cast<size_t>(kSavedGameItemSize - 1));
    EXPECT_EQ(row.substr(kItemComment), std::string(143, 'c'));
    // Level 9 has no name, so its field is all blanks.
    EXPECT_EQ(row.substr(kItemLevel, 30), std::string(30, ' '));
    EXPECT_NE(row[kItemSortKey], '\0');
    EXPECT_EQ(row[kItemTime - 1], ' ');  // the date was cut to its field
    EXPECT_EQ(row[kItemDay - 1], ' ');
}

// The details show a saved game's score whole, down to the lowest a 16-bit score holds.
TEST_F(SavedGamesTest, EveryScoreIsShownWhole) {
    // -10000 and -32768 are six characters wide, one more than -9999. These cases check that wider
    // scores are not cut short.
    const std::pair<int16_t, std::string> cases[] = {
        {42, "42"},         {-9999, "-9999"}, {-10000, "-10000"},
        {-32768, "-32768"}, {32767, "32767"}, {0, "0"},
    };
    for (const auto& [score, shown] : cases) {
        // The games folder is emptied each round, so the one save written is the only row and its
        // details are the ones shown.
        for (const auto& entry : fs::directory_iterator(drive_.Host("games")))
            fs::remove(entry.path());
        testkit::SaveGameContents spec = Spec("Ann", {126, 11, 16, 9, 0});
        spec.score = score;
        PutSave("Ann.001", spec);
        std::string details;
        On(kLoadGameTemplate, [&](Dialog* d) {
            details = TextOf(d, kSavedGameScoreId);
            Press(d, kIdCancel);
        });
        EXPECT_EQ(LoadGameDlg::Run(), 0);
        EXPECT_EQ(details, shown);
    }
}

// The comment entry of the save dialog draws its text in the colour of the dialog's table.
TEST_F(SavedGamesTest, TheCommentEntryTakesItsColourFromTheTable) {
    // The save dialog opens only while a game is active, and the flag is cleared again at the end.
    gGameState.gameActive = 1;
    // After painting "MMMM" into the entry, pixels inside its rectangle are counted if they match
    // the value SetColorRGB returns for pure yellow.
    int yellow = 0;
    On(kSaveGameTemplate, [&](Dialog* d) {
        auto* entry = static_cast<Entry*>(d->GetDlgItem(kSaveCommentId));
        entry->SetEntry("MMMM", 0);
        entry->Paint();
        Canvas* screen = pgWinMan->Screen();
        const uint32_t wanted = screen->SetColorRGB(255, 255, 0);
        const Rect r = entry->WindowRect();
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                yellow += screen->GetPixel(x, y) == wanted;
        Press(d, kIdCancel);
    });
    EXPECT_EQ(SaveGameDlg::Run(), 0);
    EXPECT_GT(yellow, 0);
    gGameState.gameActive = 0;
}

// String 5004 names room 4. String 6021 names scene 21 and is shown without the "Talking to "
// prefix. Room 40 has no string, so its location is empty.
TEST_F(SavedGamesTest, LocationsOfRoomsScenesAndContinuations) {
    module_.SetString(5004, "Travel Room");
    module_.SetString(6021, "Narrator");
    struct Case {
        int sceneActive, scene, room;
        std::string expected;
    };
    const std::string seven = pgRes->GetString(6007);
    const Case cases[] = {
        {0, 7, 4, "Travel Room"},       {0, 0, 40, ""},  // no string for the room
        {1, 0, 4, "Game continuation"}, {1, 7, 4, "Talking to " + seven},
        {1, 21, 4, "Narrator"},  // scene 21 takes no prefix
    };
    for (const Case& c : cases) {
        SaveGameHeader header;
        header.sceneActive = static_cast<uint8_t>(c.sceneActive);
        header.scene = static_cast<uint16_t>(c.scene);
        header.room = static_cast<uint16_t>(c.room);
        char text[51];
        SaveLocationText(header, text, sizeof text);
        EXPECT_EQ(text, c.expected) << c.sceneActive << " " << c.scene << " " << c.room;
    }
    // A six-byte buffer cuts "Game continuation" to its first five characters plus the terminator.
    SaveGameHeader header;
    header.sceneActive = 1;
    char small[6];
    SaveLocationText(header, small, sizeof small);
    EXPECT_STREQ(small, "Game ");
}

// ---- the load dialog ---------------------------------------------------------------------------

TEST_F(SavedGamesTest, ListsSortsAndShowsDetails) {
    // Three of Ann's saves: 000 at 10:59 and 007 at 10:40 on the same day, and 003 earlier. Bob's
    // save is never listed, because the dialog lists only the current player's games.
    PutStamped("Ann.000", {126, 11, 16, 10, 59}, "later");
    PutStamped("Ann.007", {126, 11, 16, 10, 40}, "earlier");
    PutStamped("Ann.003", {126, 10, 1, 9, 0}, "oldest");
    PutSave("Bob.001", Spec("Bob", {126, 0, 1, 0, 0}));
    std::vector<std::vector<std::string>> orders;
    std::string fileName;
    On(kLoadGameTemplate, [&](Dialog* d) {
        auto* dlg = static_cast<LoadGameDlg*>(d);
        // Descending by number gives 007, 003, 000, and the top row is the one selected, so the
        // file-name detail reads "Ann.007".
        orders.push_back(Numbers(d));  // by number, descending
        fileName = TextOf(d, kSavedGameFileNameId);
        ClickHeader(dlg, 1);  // the same column again: ascending
        orders.push_back(Numbers(d));
        ClickHeader(dlg, 3);  // the time header sorts by date, descending at first
        orders.push_back(Numbers(d));
        // The date header right after the time header gives the opposite, ascending order.
        ClickHeader(dlg, 2);
        orders.push_back(Numbers(d));
        // The comments "earlier", "later" and "oldest" sort alphabetically as 007, 000, 003.
        ClickHeader(dlg, 6);  // comments, ascending
        orders.push_back(Numbers(d));
        Press(d, kIdCancel);
    });
    EXPECT_EQ(LoadGameDlg::Run(), 0);
    using V = std::vector<std::string>;
    ASSERT_EQ(orders.size(), 5u);
    EXPECT_EQ(orders[0], (V{"007", "003", "000"}));
    EXPECT_EQ(fileName, "Ann.007");
    EXPECT_EQ(orders[1], (V{"000", "003", "007"}));
    EXPECT_EQ(orders[2], (V{"000", "007", "003"}));
    EXPECT_EQ(orders[3], (V{"003", "007", "000"}));  // 10:40 before 10:59
    EXPECT_EQ(orders[4], (V{"007", "000", "003"}));
    EXPECT_EQ(gnSaveSortColumn, 6);

    // The next opening sorts by number in the direction kept for the comment column.
    std::vector<std::string> reopened;
    On(kLoadGameTemplate, [&](Dialog* d) {
        reopened = Numbers(d);
        Press(d, kIdCancel);
    });
    EXPECT_EQ(LoadGameDlg::Run(), 0);
    EXPECT_EQ(reopened, (V{"000", "003", "007"}));
}

TEST_F(SavedGamesTest, NoSavesShowsEmptyDetailsAndLoadCancels) {
    // The file name starts as "unset" so that an empty result proves the dialog cleared it.
    std::string fileName = "unset";
    int rows = -1;
    On(kLoadGameTemplate, [&](Dialog* d) {
        rows = ListOf(d)->GetCount();
        fileName = TextOf(d, kSavedGameFileNameId);
        // OK with no rows loads nothing: the dialog returns 0, no place is entered, and play is
        // not reset.
        Press(d, kIdOK);
    });
    EXPECT_EQ(LoadGameDlg::Run(), 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(fileName, "");
    EXPECT_TRUE(recording_.places.empty());
    EXPECT_EQ(recording_.resets, 0);
}

struct LoadCase {
    uint8_t sceneActive;
    uint8_t level;
    const char* place;
};

TEST_F(SavedGamesTest, LoadRestoresTheGameAndEntersItsPlace) {
    // Case one has no scene active, so the load enters room 9 at viewpoint 0. Case two has a scene
    // active, so it enters scene 12 at entry 5. Both words are written into every save, so only
    // the scene flag chooses between them.
    const LoadCase cases[] = {{0, 1, "room 9 0"}, {1, 0, "scene 12 5"}};
    for (const LoadCase& c : cases) {
        recording_.places.clear();
        recording_.resets = 0;
        // The game state starts afresh for each case, so the score, byte variable and level found
        // afterwards can only have come from the loaded save.
        gGameState.NewPlayer("Ann", 0);
        gGameState.ResetGame();
        testkit::SaveGameContents spec = Spec("Ann", {126, 11, 16, 9, 0});
        spec.playLevel = c.level;
        testkit::PutStateWord(spec, kRoomOffset, 9);
        testkit::PutStateWord(spec, kSceneOffset, 12);
        testkit::PutStateByte(spec, kSceneActiveOffset, c.sceneActive);
        testkit::PutStateWord(spec, kSceneEntryOffset, 5);
        // Score 321 and byte variable 300 set to 77 are marked values; reading them back proves
        // the saved state was copied in.
        testkit::PutStateWord(spec, kScoreOffset, 321);
        testkit::PutStateByte(spec, kByteVarsOffset + 300, 77);
        PutSave("Ann.004", spec);
        On(kLoadGameTemplate, [](Dialog* d) { Press(d, kIdOK); });
        EXPECT_EQ(LoadGameDlg::Run(), 1);
        EXPECT_EQ(recording_.places, std::vector<std::string>{c.place});
        EXPECT_EQ(recording_.resets, 1);
        EXPECT_EQ(gGameState.Word(kScoreOffset), 321);
        EXPECT_EQ(gGameState.GetByteVar(300), 77);
        EXPECT_EQ(gGameState.GetByteVar(kPlayLevelVar), c.level);
        EXPECT_EQ(gGameState.Byte(kPlayLevelOffset), c.level);
        EXPECT_EQ(gGameState.Byte(kPlayerVarsOffset + 3), 33);  // the player file's record
        EXPECT_STREQ(settings_.lastPlayer, "Ann");
        // A changed level is written to the player file too.
        EXPECT_EQ(static_cast<uint8_t>(drive_.Get("players/Ann.plr").at(kPlayLevelOffset)),
                  c.level);
    }
}

// Choosing Bob in the player box reloads the list with Bob's games only, newest number first: 005,
// 002. It also makes Bob the game state's player name until the dialog ends. Escape puts Ann back.
TEST_F(SavedGamesTest, ChoosingAnotherPlayerListsTheirsAndCancelRestoresTheName) {
    PutStamped("Ann.001", {126, 0, 1, 0, 0});
    PutSave("Bob.002", Spec("Bob", {126, 0, 1, 0, 0}));
    PutSave("Bob.005", Spec("Bob", {126, 0, 1, 0, 0}));
    std::vector<std::string> bobs;
    std::string nameWhileChosen;
    On(kLoadGameTemplate, [&](Dialog* d) {
        auto* players = static_cast<ComboBox*>(d->GetDlgItem(kLoadPlayerComboId));
        players->SetCurSel(players->FindItem("Bob"));
        d->OnCommand(players, kComboChosen);
        bobs = Numbers(d);
        nameWhileChosen = gGameState.PlayerName();
        d->OnCancel();  // as Esc
    });
    EXPECT_EQ(LoadGameDlg::Run(), 0);
    EXPECT_EQ(bobs, (std::vector<std::string>{"005", "002"}));
    EXPECT_EQ(nameWhileChosen, "Bob");
    EXPECT_EQ(gGameState.PlayerName(), "Ann");
}

TEST_F(SavedGamesTest, TheOpeningPlayerCannotBeDeletedDuringAGame) {
    // With a game running, Ann is protected as the player the dialog opened on. Switching to Bob
    // and back to Ann does not lift this.
    gGameState.gameActive = 1;
    std::string refusal;
    std::string question;
    On(kLoadGameTemplate, [&](Dialog* d) {
        auto* players = static_cast<ComboBox*>(d->GetDlgItem(kLoadPlayerComboId));
        players->SetCurSel(players->FindItem("Bob"));
        d->OnCommand(players, kComboChosen);
        players->SetCurSel(players->FindItem("Ann"));
        Press(d, kLoadDeletePlayerId);
    });
    // The refusal box is answered with OK. The dialog stays open, and the next queued step goes on
    // in it.
    Answer(kIdOK, &refusal);
    // Bob may go: asked, and deleted.
    On(kLoadGameTemplate, [&](Dialog* d) {
        auto* players = static_cast<ComboBox*>(d->GetDlgItem(kLoadPlayerComboId));
        players->SetCurSel(players->FindItem("Bob"));
        Press(d, kLoadDeletePlayerId);
    });
    Answer(kIdYes, &question);
    On(kLoadGameTemplate, [](Dialog* d) { Press(d, kIdCancel); });
    EXPECT_EQ(LoadGameDlg::Run(), 0);
    EXPECT_EQ(refusal, "You can't delete the current player while a game is in progress.");
    EXPECT_NE(question.find("delete the selected Player"), std::string::npos);
    EXPECT_TRUE(drive_.Exists("players/Ann.plr"));
    EXPECT_FALSE(drive_.Exists("players/Bob.plr"));
    gGameState.gameActive = 0;
}

TEST_F(SavedGamesTest, DeleteGameRemovesTheFileOrReportsAndKeepsTheRow) {
    PutStamped("Ann.001", {126, 0, 1, 0, 0});
    PutStamped("Ann.002", {126, 0, 2, 0, 0});
    std::string question, failure;
    std::vector<std::string> afterDelete, afterFailure;
    // The list starts descending by number, so 002 is the top, selected row that gets deleted.
    On(kLoadGameTemplate, [&](Dialog* d) { Press(d, kDeleteGameId); });  // row 002 is selected
    Answer(kIdYes, &question);
    // Selecting row 0 and showing its details makes Ann.001 the named file. That file is then
    // removed from the host folder, so the dialog's own delete fails and its row must stay.
    On(kLoadGameTemplate, [&](Dialog* d) {
        afterDelete = Numbers(d);
        ListOf(d)->SetCurSel(0);
        static_cast<LoadGameDlg*>(d)->List().ShowDetails(ListOf(d)->ItemText(0));
        fs::remove(drive_.Host("games/Ann.001"));  // gone behind the dialog's back
        Press(d, kDeleteGameId);
    });
    // First the confirmation is answered Yes, then the failure box is answered OK.
    Answer(kIdYes);
    Answer(kIdOK, &failure);
    On(kLoadGameTemplate, [&](Dialog* d) {
        afterFailure = Numbers(d);
        Press(d, kIdCancel);
    });
    EXPECT_EQ(LoadGameDlg::Run(), 0);
    // The file name in the question is padded with three spaces before and two after it.
    EXPECT_EQ(question, "Delete game   Ann.002  ?");
    EXPECT_FALSE(drive_.Exists("games/Ann.002"));
    EXPECT_EQ(afterDelete, std::vector<std::string>{"001"});
    EXPECT_EQ(failure, "The saved game Ann.001 could not be deleted.");
    EXPECT_EQ(afterFailure, std::vector<std::string>{"001"});
    // The deleted number stays taken for the proposal.
    EXPECT_EQ(SavedGameList::NextFreeNumber(), 3);
}

TEST_F(SavedGamesTest, HelpAndNoSelectionMessages) {
    std::string message;
    On(kLoadGameTemplate, [&](Dialog* d) {
        // F1 asks the host for the load dialog's help topic. Delete is then pressed with no saves
        // listed, which produces the no-selection message.
        d->OnKeyDown(plat::VK_F1);
        Press(d, kDeleteGameId);
    });
    Answer(kIdOK, &message);
    On(kLoadGameTemplate, [](Dialog* d) { Press(d, kIdCancel); });
    EXPECT_EQ(LoadGameDlg::Run(), 0);
    EXPECT_EQ(recording_.topics, std::vector<int>{kLoadGameHelpTopic});
    EXPECT_EQ(message, "You must select a game before attempting to delete.");
}

// A play level byte other than 0 or 1 marks a damaged saved game: it is not listed, a load of it
// by name is refused with a word, and neither the player file nor the game state changes. No
// unknown level is named from the string table, whose next strings are unrelated.
TEST_F(SavedGamesTest, AnUnknownPlayLevelIsADamagedSave) {
    // Strings are placed after the first play-level string, at offsets 2 and 200. A
    // level-to-string lookup would find text there, yet levels 2 and 200 must still get no name.
    module_.SetString(kStrPlayLevelFirst + 200, "TERMINAL");
    module_.SetString(kStrPlayLevelFirst + 2, "Other");
    struct Case {
        uint8_t level;
        bool listed;
        std::string levelShown;
    };
    const Case cases[] = {
        {0, true, "Entertainment"}, {1, true, "Gamer"}, {2, false, ""},
        {200, false, ""},           {255, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        recording_.places.clear();
        gGameState.NewPlayer("Ann", 0);
        gGameState.ResetGame();
        // Score 5 is set before the load. It remains 5 after a refused load, which shows the
        // damaged save's 321 was never copied in.
        gGameState.SetWord(kScoreOffset, 5);
        for (const auto& entry : fs::directory_iterator(drive_.Host("games")))
            fs::remove(entry.path());
        testkit::SaveGameContents spec = Spec("Ann", {126, 11, 16, 9, 0});
        spec.playLevel = c.level;
        testkit::PutStateWord(spec, kScoreOffset, 321);
        PutSave("Ann.002", spec);
        const std::string playerBefore = drive_.Get("players/Ann.plr");
        std::vector<std::string> rows;
        std::string levelShown = "unset";
        std::string refusal;
        std::string leftOut;
        // The faults recorded while reading files are cleared. This way each case opens the dialog
        // as if for the first time and names its damaged file again.
        ResetFileFaults();  // each case a run of its own
        // The damaged save is named as the dialog opens, rather than left out without a word.
        if (!c.listed) Answer(kIdOK, &leftOut);
        On(kLoadGameTemplate, [&](Dialog* d) {
            rows = Numbers(d);
            levelShown = TextOf(d, kSavedGameLevelId);
            // Named as a row would name it, listed or not.
            d->GetDlgItem(kSavedGameFileNameId)->SetText("Ann.002", 0);
            Press(d, kIdOK);
        });
        if (!c.listed) {
            // After the refusal the dialog stays open, and a further step cancels it.
            Answer(kIdOK, &refusal);
            On(kLoadGameTemplate, [](Dialog* d) { Press(d, kIdCancel); });
        }
        EXPECT_EQ(LoadGameDlg::Run(), c.listed ? 1 : 0);
        EXPECT_EQ(rows, c.listed ? std::vector<std::string>{"002"} : std::vector<std::string>{});
        // Even a save left out as damaged has its number taken, so the next number is 3.
        EXPECT_EQ(SavedGameList::NextFreeNumber(), 3);  // the damaged file's number stays taken
        EXPECT_EQ(LevelName(c.level), c.levelShown);
        if (c.listed) {
            EXPECT_EQ(levelShown, c.levelShown);
            EXPECT_EQ(gGameState.Byte(kPlayLevelOffset), c.level);
            continue;
        }
        EXPECT_EQ(levelShown, "");
        EXPECT_EQ(leftOut,
                  "Some player files and saved games could not be read and are left out: "
                  "GAMES\\Ann.002 (the file is damaged).");
        EXPECT_EQ(refusal, "The saved game Ann.002 is damaged and cannot be loaded.");
        EXPECT_TRUE(recording_.places.empty());
        EXPECT_EQ(drive_.Get("players/Ann.plr"), playerBefore);
        EXPECT_EQ(gGameState.Byte(kPlayLevelOffset), 0);
        EXPECT_EQ(gGameState.Word(kScoreOffset), 5);
    }
}

// A player whose file is missing or damaged still has his saves listed; Load says why it fails.
// A damaged file is left out of the players and named as the dialog opens.
TEST_F(SavedGamesTest, AnUnreadablePlayerFileIsReportedOnLoad) {
    struct Case {
        const char* what;
        std::string playerFile;  // "" removes it
        std::string leftOut;     // the box that names it, or nothing
    };
    // A missing player file raises no box when the dialog opens. A file holding only "damaged" is
    // too short to read, so it is named in the left-out box as the dialog opens.
    const Case cases[] = {{"missing", "", ""},
                          {"short", "damaged",
                           "Some player files and saved games could not be read and are left "
                           "out: PLAYERS\\Ann.plr (the file is damaged)."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recording_.places.clear();
        std::string leftOut;
        if (!c.leftOut.empty()) Answer(kIdOK, &leftOut);
        gGameState.NewPlayer("Ann", 0);
        // The save itself is sound, so its row is listed even though the player file can't be
        // read.
        PutStamped("Ann.001", {126, 0, 1, 0, 0});
        if (c.playerFile.empty())
            fs::remove(drive_.Host("players/Ann.plr"));
        else
            drive_.Put("players/Ann.plr", c.playerFile);
        std::vector<std::string> rows;
        std::string report;
        int stillOpen = 0;
        On(kLoadGameTemplate, [&](Dialog* d) {
            rows = Numbers(d);
            Press(d, kIdOK);
        });
        // Pressing OK raises the report box instead of loading. Once it is answered, the dialog is
        // still open for the next step.
        Answer(kIdOK, &report);
        On(kLoadGameTemplate, [&](Dialog* d) {
            stillOpen = 1;
            Press(d, kIdCancel);
        });
        EXPECT_EQ(LoadGameDlg::Run(), 0);
        EXPECT_EQ(leftOut, c.leftOut);
        EXPECT_EQ(rows, std::vector<std::string>{"001"});
        EXPECT_EQ(report,
                  "The player file Ann.plr cannot be read, so this player's saved games cannot "
                  "be loaded.");
        EXPECT_EQ(stillOpen, 1);
        EXPECT_TRUE(recording_.places.empty());
    }
}

// ---- the save dialog ---------------------------------------------------------------------------

TEST_F(SavedGamesTest, SavingWithoutAGameIsRefused) {
    // The dialog never opens without an active game; only the message box appears, so no dialog
    // step is queued.
    std::string message;
    Answer(kIdOK, &message);
    EXPECT_EQ(SaveGameDlg::Run(), 0);
    EXPECT_EQ(message, "A game is not in progress.  Saving is not allowed.");
    EXPECT_TRUE(fs::is_empty(drive_.Host("games")));
}

struct SlotCase {
    std::vector<std::string> existing;
    std::string proposed;
    std::string typed;    // "-" keeps the proposal
    std::string written;  // a new file's name is upper-cased on disk
};

TEST_F(SavedGamesTest, ProposesASlotAndSavesUnderTheTypedOne) {
    // Case one: with nothing saved, 000 is proposed and kept. Case two: with 000 to 004 taken, 005
    // is proposed, and typing 7 saves slot 007. Case three: with 003 taken, 004 is proposed, but
    // an empty slot entry saves as 000.
    const SlotCase cases[] = {
        {{}, "000", "-", "ANN.000"},
        {{"Ann.000", "Ann.001", "Ann.002", "Ann.003", "Ann.004"}, "005", "7", "ANN.007"},
        {{"Ann.003"}, "004", "", "ANN.000"},
    };
    gGameState.gameActive = 1;
    for (const SlotCase& c : cases) {
        // The games folder is emptied each round, so the proposal depends only on this case's
        // files.
        for (const auto& entry : fs::directory_iterator(drive_.Host("games")))
            fs::remove(entry.path());
        for (const std::string& file : c.existing)
            PutStamped(file, {126, 0, 1, 0, 0});
        std::string proposed;
        On(kSaveGameTemplate, [&](Dialog* d) {
            auto* slot = static_cast<Entry*>(d->GetDlgItem(kSaveSlotId));
            // Seven characters and a terminator are read from the slot entry, which is enough for
            // a three-digit slot.
            char text[8] = {};
            slot->GetEntry(text, sizeof text);
            proposed = text;
            if (c.typed != "-") slot->SetEntry(c.typed.c_str(), 0);
            Press(d, kIdOK);
        });
        EXPECT_EQ(SaveGameDlg::Run(), 0);
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_TRUE(drive_.Exists("games/" + c.written)) << c.written;
    }
    gGameState.gameActive = 0;
}

TEST_F(SavedGamesTest, WrittenSaveMatchesTheHeaderLayout) {
    gGameState.gameActive = 1;
    gGameState.SetWord(kRoomOffset, 30);
    gGameState.SetWord(kSceneOffset, 7);
    gGameState.SetByte(kSceneActiveOffset, 1);
    gGameState.SetByte(kPlayLevelOffset, 1);
    // -5 stored as a 16-bit word is 0xFFFB. The dialog shows it as "-5", and the file holds it
    // little-endian at bytes 223 and 224.
    gGameState.SetWord(kScoreOffset, static_cast<uint16_t>(-5));
    gGameState.SetByteVar(kStartedVar, 4);
    gGameState.SetByteVar(600, 99);
    const std::string comment(143, 'k');
    std::vector<std::string> shown;
    int typedLength = 0;
    On(kSaveGameTemplate, [&](Dialog* d) {
        for (const int id :
             {kSavePlayerId, kSaveScoreId, kSaveDateId, kSaveTimeId, kSaveLocationId, kSaveLevelId})
            shown.push_back(TextOf(d, id));
        auto* entry = static_cast<Entry*>(d->GetDlgItem(kSaveCommentId));
        (void)entry->SetFocus();
        // 144 characters are typed but the entry keeps 143. That fills the comment's 144 bytes in
        // the file with the text and its terminator.
        for (int i = 0; i < 144; ++i)
            entry->OnChar('k');
        typedLength = entry->Length();
        Press(d, kIdOK);
    });
    EXPECT_EQ(SaveGameDlg::Run(), 0);
    const std::string talking = std::string("Talking to ") + pgRes->GetString(6007);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Ann", "-5", "12/16/26", "2:07 PM", talking, "Gamer"}));
    EXPECT_EQ(typedLength, 143);

    // A new save's name is upper-cased on disk, and the file has a fixed length of 8192 bytes.
    const std::string bytes = drive_.Get("games/ANN.000");
    ASSERT_EQ(bytes.size(), 8192u);
    const auto at = [&](int i) { return static_cast<uint8_t>(bytes[static_cast<size_t>(i)]); };
    EXPECT_EQ(at(0), 1);
    EXPECT_EQ(bytes.substr(1, 4), std::string("Ann\0", 4));
    EXPECT_EQ(at(65), 4);
    // The year is a little-endian word at bytes 66 and 67 holding years since 1900: 2026 is 126.
    // The month byte holds 11 for the clock's December.
    EXPECT_EQ(at(66) | at(67) << 8, 126);
    EXPECT_EQ(at(68), 11);
    EXPECT_EQ(at(69), 16);
    EXPECT_EQ(at(70), 14);
    EXPECT_EQ(at(71), 7);
    EXPECT_EQ(at(72), 30);
    EXPECT_EQ(bytes.substr(73, 144), comment + std::string(1, '\0'));
    // Room 30 and scene 7 are little-endian words. The scene flag and the play level follow as
    // single bytes.
    EXPECT_EQ(at(217) | at(218) << 8, 30);
    EXPECT_EQ(at(219) | at(220) << 8, 7);
    EXPECT_EQ(at(221), 1);
    EXPECT_EQ(at(222), 1);
    EXPECT_EQ(at(223) | at(224) << 8, 0xFFFB);
    // From byte 256 onward, the file holds the game state past the player record, byte for byte.
    EXPECT_EQ(bytes.substr(256),
              std::string(reinterpret_cast<const char*>(gGameState.Record()) + kPlayerRecordSize,
                          kGameStateSize - kPlayerRecordSize));
    gGameState.gameActive = 0;
}

TEST_F(SavedGamesTest, DecliningTheOverwriteKeepsTheDialogAndTheFile) {
    gGameState.gameActive = 1;
    // A save already in slot 2 makes the dialog ask before overwriting. Answering No must leave
    // the dialog open with the slot still typed and the file untouched.
    PutStamped("Ann.002", {126, 0, 1, 0, 0}, "old");
    const std::string before = drive_.Get("games/Ann.002");
    std::string question;
    std::string slotAfter;
    On(kSaveGameTemplate, [&](Dialog* d) {
        static_cast<Entry*>(d->GetDlgItem(kSaveSlotId))->SetEntry("2", 0);
        Press(d, kIdOK);
    });
    Answer(kIdNo, &question);
    On(kSaveGameTemplate, [&](Dialog* d) {
        char text[8] = {};
        static_cast<Entry*>(d->GetDlgItem(kSaveSlotId))->GetEntry(text, sizeof text);
        slotAfter = text;
        Press(d, kIdCancel);
    });
    EXPECT_EQ(SaveGameDlg::Run(), 0);
    EXPECT_EQ(question, "File Ann.002 already exists.  Do you wish to overwrite it?");
    EXPECT_EQ(slotAfter, "2");
    EXPECT_EQ(drive_.Get("games/Ann.002"), before);
    gGameState.gameActive = 0;
}

TEST_F(SavedGamesTest, AFailedSaveIsReportedAndTheDialogStays) {
    gGameState.gameActive = 1;
    PutStamped("Ann.001", {126, 0, 1, 0, 0}, "old");
    const std::string before = drive_.Get("games/Ann.001");
    // Making the existing file read-only makes the overwrite fail. The report must say the file is
    // read-only and that the earlier save is unchanged.
    fs::permissions(drive_.Host("games/Ann.001"), fs::perms::owner_read);
    std::string report;
    int stillOpen = 0;
    On(kSaveGameTemplate, [&](Dialog* d) {
        static_cast<Entry*>(d->GetDlgItem(kSaveSlotId))->SetEntry("1", 0);
        Press(d, kIdOK);
    });
    // Yes to the overwrite question comes first, then OK to the failure report. After that the
    // dialog is still open for the cancelling step.
    Answer(kIdYes);
    Answer(kIdOK, &report);
    On(kSaveGameTemplate, [&](Dialog* d) {
        stillOpen = 1;
        Press(d, kIdCancel);
    });
    EXPECT_EQ(SaveGameDlg::Run(), 0);
    fs::permissions(drive_.Host("games/Ann.001"), fs::perms::owner_all);
    EXPECT_EQ(report,
              "The game could not be saved as Ann.001: the file is read-only.  Your earlier saved "
              "games are unchanged.");
    EXPECT_EQ(stillOpen, 1);
    EXPECT_EQ(drive_.Get("games/Ann.001"), before);
    gGameState.gameActive = 0;
}

// A game played without a player's name: the box says so, and no ".000" is written.
TEST_F(SavedGamesTest, SavingWithoutAPlayerNameSaysThereIsNone) {
    gGameState.gameActive = 1;
    // An empty player name leaves nothing to build a file name from. The save is refused with a
    // box, and no file named ".000" appears.
    gGameState.NewPlayer("", 0);
    std::string report;
    On(kSaveGameTemplate, [](Dialog* d) { Press(d, kIdOK); });
    Answer(kIdOK, &report);
    On(kSaveGameTemplate, [](Dialog* d) { Press(d, kIdCancel); });
    EXPECT_EQ(SaveGameDlg::Run(), 0);
    EXPECT_EQ(report,
              "The game could not be saved: there is no player name to save it under.  Begin a "
              "new game with a player name to save games.");
    EXPECT_FALSE(drive_.Exists("games/.000"));
    gGameState.gameActive = 0;
}

TEST_F(SavedGamesTest, AnUnsafePlayerNameNeverBecomesAFileName) {
    gGameState.gameActive = 1;
    // The name "savegame" is refused as a file name: the report says the game could not be saved,
    // and no "savegame.000" is written.
    gGameState.NewPlayer("savegame", 0);
    std::string report;
    On(kSaveGameTemplate, [](Dialog* d) { Press(d, kIdOK); });
    Answer(kIdOK, &report);
    On(kSaveGameTemplate, [](Dialog* d) { Press(d, kIdCancel); });
    EXPECT_EQ(SaveGameDlg::Run(), 0);
    EXPECT_NE(report.find("could not be saved"), std::string::npos);
    EXPECT_FALSE(drive_.Exists("games/savegame.000"));
    gGameState.gameActive = 0;
}

}  // namespace
