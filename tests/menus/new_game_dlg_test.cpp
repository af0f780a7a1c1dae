// The new game dialog over a memory screen with the program's own templates and strings, on a
// temporary drive with players/ and games/: names typed and picked, players begun, made, kept and
// deleted, names from damaged or crafted player files, and what Run leaves behind.
#include "menus/new_game_dlg.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "core/game_settings.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "menu_fixture.h"
#include "menus/play_level_dlg.h"
#include "platform/paths.h"
#include "testkit/save_game_writer.h"
#include "testkit/scoped_install.h"
#include "windows/button.h"
#include "windows/entry.h"
#include "windows/list_box.h"
#include "windows/radio.h"

namespace {

namespace fs = std::filesystem;

// Notes what the dialog asks of the layers above it.
class RecordingHost : public GameHost {
public:
    // Appends each scene and entry pair in call order, so a test can compare the whole sequence
    // with one vector; it returns 1 on every call.
    int EnterCharacterScene(int scene, int entry) override {
        scenes.push_back({scene, entry});
        return 1;
    }
    // Counts each reset, then runs onReset when a test has set it, so the test can draw on the
    // screen at the moment the reset happens.
    void ResetPlayState() override {
        ++resets;
        if (onReset) onReset();
    }
    // Records only the topic and ignores the window, so a test can check which help topics were
    // asked for and how often.
    int ShowHelpTopic(Window*, int topic) override {
        topics.push_back(topic);
        return 1;
    }
    std::vector<std::array<int, 2>> scenes;
    std::vector<int> topics;
    int resets = 0;
    // What the reset draws, as the reply menu puts back the screen under it.
    std::function<void()> onReset;
};

TEST(PlayerNameTextTest, TakesLettersDigitsAndBlanksThatCanNameFiles) {
    const std::pair<const char*, bool> cases[] = {
        {"Ann", true},       {"Ann Lee 2", true}, {"  Ann", true},      {"a", true},
        {"", false},         {"Ann ", false},  // a trailing blank cannot end a file name
        {"savegame", false}, {"SaveGame", false}, {"a*b", false},       {"..\\x", false},
        {"a.b", false},      {"O'Brien", false},  {"\xE9t\xE9", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(IsPlayerNameText(name), ok) << '"' << name << '"';
    // A name of 31 characters passes and one of 32 fails, so the length limit sits exactly between
    // them.
    EXPECT_TRUE(IsPlayerNameText(std::string(31, 'x')));
    EXPECT_FALSE(IsPlayerNameText(std::string(32, 'x')));
}

// Adds writers and finders for player files, and steps that wait for the new game dialog. The
// recording host stays installed for the whole life of each test.
class NewGameDlgTest : public menu_test::PlayerDirectoryTest {
protected:
    // Writes the bytes made from the spec under players/ with the given file name, so a test can
    // make a file whose name and stored name differ.
    void PutPlayer(const std::string& file, const testkit::PlayerFileContents& spec) {
        const std::vector<uint8_t> bytes = testkit::PlayerFileBytes(spec);
        drive_.Put("players/" + file, std::string(bytes.begin(), bytes.end()));
    }
    // Names the file after the player. The marker goes into the first player variable, so a test
    // can tell a loaded record from one made anew.
    void PutPlayer(const std::string& name, uint8_t level, uint8_t marker = 0) {
        testkit::PlayerFileContents spec;
        spec.name = name;
        spec.playLevel = level;
        spec.playerVars[0] = marker;
        PutPlayer(name + ".plr", spec);
    }
    // The player file on disk, whatever the case of its name; empty when missing.
    std::string Player(const std::string& name) const { return FileIn("players", name + ".plr"); }
    // Walks the host directory and compares names without regard to case, because the file's case
    // on disk may differ from the name asked for. Returns the first match, or an empty string when
    // no file matches.
    std::string FileIn(const std::string& directory, const std::string& name) const {
        for (const auto& entry : fs::directory_iterator(drive_.Host(directory)))
            if (plat::EqualsNoCase(entry.path().filename().string(), name))
                return drive_.Get(directory + "/" + entry.path().filename().string());
        return "";
    }

    // Casts the front window. This is only sound inside a step that StepOn has already held until
    // the new game template was in front.
    static NewGameDlg& Open() { return *static_cast<NewGameDlg*>(pgWinMan->FocusCapture()); }
    static void Step(std::function<void(NewGameDlg&)> step) {
        // Holds the step until the new game dialog is in front, for example after a message box
        // over it has been answered.
        StepOn(kNewGameTemplate, [step] { step(Open()); });
    }
    // Holds the step until the play level dialog is in front. That dialog opens inside a press on
    // the new game dialog.
    static void LevelStep(std::function<void(PlayLevelDlg&)> step) {
        StepOn(kPlayLevelTemplate,
               [step] { step(*static_cast<PlayLevelDlg*>(pgWinMan->FocusCapture())); });
    }
    // Chooses the level (-1: cancels) in the play level dialog.
    static void AnswerLevel(int level) {
        // Level 1 picks the gamer radio button. Level 0 leaves the default choice as it is, and
        // any negative level presses Cancel. Both go through hot keys, as a user would.
        LevelStep([level](PlayLevelDlg& dialog) {
            if (level == 1) static_cast<Radio*>(dialog.GetDlgItem(kPlayLevelGamerId))->OnHotKey();
            static_cast<Button*>(dialog.GetDlgItem(level < 0 ? kIdCancel : kIdOK))->OnHotKey();
        });
    }
    // Sends the click straight to OnCommand. Any dialog or message box the handler opens runs its
    // modal loop inside this call, and queued steps answer it there.
    static void Press(NewGameDlg& dialog, int id) {
        dialog.OnCommand(dialog.GetDlgItem(id), Button::kClicked);
    }
    static Entry* NameEntry(NewGameDlg& dialog) {
        return static_cast<Entry*>(dialog.GetDlgItem(kNewGameNameId));
    }
    static ListBox* List(NewGameDlg& dialog) {
        return static_cast<ListBox*>(dialog.GetDlgItem(kNewGamePlayersId));
    }
    static std::string Typed(NewGameDlg& dialog) {
        // The 64-byte buffer is larger than the 31 characters the entry accepts, so a read never
        // cuts the text short.
        char text[64] = {};
        NameEntry(dialog)->GetEntry(text, sizeof text);
        return text;
    }
    // Returns the items in list order, so a comparison also checks the order of the players.
    static std::vector<std::string> Items(NewGameDlg& dialog) {
        std::vector<std::string> items;
        for (int i = 0; i < List(dialog)->GetCount(); ++i)
            items.emplace_back(List(dialog)->ItemText(i));
        return items;
    }
    // Clears the entry, then feeds each character through OnChar, so the entry's character filter
    // and length limit apply as they do to keystrokes. The cast keeps bytes above 127 from turning
    // negative.
    static void Type(NewGameDlg& dialog, const std::string& text) {
        NameEntry(dialog)->SetEntry("", 0);
        for (const char c : text)
            NameEntry(dialog)->OnChar(static_cast<unsigned char>(c));
    }
    // Queued as a step, so it runs after any message box queued before it has been answered.
    static void Cancel() {
        Step([](NewGameDlg& dialog) { Press(dialog, kIdCancel); });
    }
    // Answers the message box in front with a button, noting its text and caption.
    static void AnswerBox(int button, std::string* text, std::string* caption) {
        // Unlike the fixture's version, this one ends the box with a chosen button. For example,
        // kIdNo declines a question and kIdYes accepts it.
        menu_test::Steps().push_back([=] {
            Window* front = pgWinMan->FocusCapture();
            if (front == nullptr || front->Type() != kTypeMsgBox) return false;
            auto* box = static_cast<Dialog*>(front);
            *caption = box->GetText() != nullptr ? box->GetText() : "";
            Window* message = box->GetDlgItem(kIdStatic);
            *text = message != nullptr && message->GetText() != nullptr ? message->GetText() : "";
            box->EndDialog(button);
            return true;
        });
    }

    // host_ is declared before installHost_, so it is built before it is installed and outlives
    // the install when the fixture is torn down.
    RecordingHost host_;
    ScopedGameHost installHost_{host_};
};

TEST_F(NewGameDlgTest, ListsOnlyValidPlayersWithNamesThatCanBeTyped) {
    // Two valid players first; the file marked not valid and the 100-byte file must both stay out
    // of the list.
    PutPlayer("Ann", 0);
    PutPlayer("Bob Two", 1);
    testkit::PlayerFileContents spec;
    spec.name = "Old";
    spec.valid = 0;
    PutPlayer("Old.plr", spec);
    spec = {};
    spec.name = "Short";
    spec.size = 100;
    PutPlayer("Short.plr", spec);
    // Crafted names that would reach other files, and one that only the typed rule refuses.
    int n = 0;
    for (const char* crafted : {"*", "..\\..\\x", "a?b", "Ann.", "O'Brien"}) {
        spec = {};
        spec.name = crafted;
        PutPlayer("crafted" + std::to_string(++n) + ".plr", spec);
    }
    // A 64-byte name fills the field without its zero: it is cut to 31 characters.
    spec = {};
    spec.name = std::string(64, 'L');
    PutPlayer("Long.plr", spec);
    // The list must hold only the valid, typeable names, in this order. The 64-byte name appears
    // cut to 31 characters.
    Step([](NewGameDlg& dialog) {
        const std::vector<std::string> expected = {"Ann", "Bob Two", std::string(31, 'L')};
        EXPECT_EQ(Items(dialog), expected);
        EXPECT_EQ(List(dialog)->GetCurSel(), 0);  // the current player
        EXPECT_EQ(Typed(dialog), "Ann");
        // All of it selected.
        EXPECT_EQ(std::abs(NameEntry(dialog)->Caret() - NameEntry(dialog)->SelectionEnd()), 3);
        // The network control exists in the template, but the dialog both hides and disables it.
        Window* network = dialog.GetDlgItem(kNewGameNetworkId);
        EXPECT_TRUE(network->IsHidden());
        EXPECT_FALSE(network->IsEnabled());
        Press(dialog, kIdCancel);
    });
    EXPECT_EQ(NewGameDlg::Run(), 0);
    // Cancelling gives 0, and no scene has been entered.
    EXPECT_TRUE(host_.scenes.empty());
}

TEST_F(NewGameDlgTest, TheEntryRefusesOtherCharactersAndAThirtySecond) {
    Step([](NewGameDlg& dialog) {
        Type(dialog, "Ann*?.\\/:B 2");
        EXPECT_EQ(Typed(dialog), "AnnB 2");
        // Forty characters typed leave only the first 31 in the entry.
        Type(dialog, std::string(40, 'z'));
        EXPECT_EQ(Typed(dialog), std::string(31, 'z'));
        Press(dialog, kIdCancel);
    });
    EXPECT_EQ(NewGameDlg::Run(), 0);
}

TEST_F(NewGameDlgTest, PickingAPlayerPutsTheNameInTheEntry) {
    PutPlayer("Ann", 0);
    PutPlayer("Cy", 0);
    Step([](NewGameDlg& dialog) {
        (void)List(dialog)->SetCurSel(1);
        // Sends the selection change the way the list would. The handler copies the picked item's
        // text into the entry.
        dialog.OnCommand(List(dialog), kListSelChanged);
        EXPECT_EQ(Typed(dialog), "Cy");
        Press(dialog, kIdHelp);
        Press(dialog, kIdCancel);
    });
    EXPECT_EQ(NewGameDlg::Run(), 0);
    // Help asks the host for the dialog's topic exactly once, and cancelling adds no other topic.
    EXPECT_EQ(host_.topics, std::vector<int>{kNewGameHelpTopic});
}

TEST_F(NewGameDlgTest, AnEmptyNameOrACancelledLevelStaysInTheDialog) {
    Step([](NewGameDlg& dialog) {
        Type(dialog, "");
        EXPECT_EQ(dialog.BeginPlayer(), 0);  // nothing is asked
        // Blanks alone fail the name rule because the name ends in a blank, so OK leaves the
        // dialog open.
        Type(dialog, "   ");
        Press(dialog, kIdOK);
        EXPECT_FALSE(dialog.IsEnded());
        Type(dialog, "Dee");
        // The level answer is queued before the OK press, so it runs inside the play level
        // dialog's loop that the press opens. Cancelling there returns to this dialog with the
        // typed name intact.
        AnswerLevel(-1);
        Press(dialog, kIdOK);
        EXPECT_FALSE(dialog.IsEnded());
        EXPECT_EQ(Typed(dialog), "Dee");
        Press(dialog, kIdCancel);
    });
    EXPECT_EQ(NewGameDlg::Run(), 0);
    // Every queued step ran; none was still waiting when Run returned.
    EXPECT_TRUE(menu_test::Steps().empty());
    EXPECT_EQ(Player("Dee"), "");
    EXPECT_EQ(gGameState.PlayerName(), "Ann");
    EXPECT_EQ(host_.resets, 0);
}

// The name of the resume save cannot name a player: Begin says why, in any letter case, and
// the dialog stays with the name typed.
TEST_F(NewGameDlgTest, TheResumeSavesNameIsRefusedWithAReason) {
    // The check runs twice to show that letter case does not matter.
    for (const std::string name : {"savegame", "SaveGame"}) {
        SCOPED_TRACE(name);
        std::string text, caption;
        int stillOpen = 0;
        // Three steps run in turn: type the name and press OK, answer the warning, then check that
        // the dialog still holds the name.
        Step([name](NewGameDlg& dialog) {
            Type(dialog, name);
            Press(dialog, kIdOK);
        });
        AnswerBox(kIdOK, &text, &caption);
        // Capturing by reference is sound because Run below finishes every step before this pass
        // of the loop ends.
        Step([&](NewGameDlg& dialog) {
            stillOpen = Typed(dialog) == name ? 1 : 0;
            Press(dialog, kIdCancel);
        });
        EXPECT_EQ(NewGameDlg::Run(), 0);
        EXPECT_EQ(text, "The name " + name +
                            " is kept for the game's own saved game.  Please choose another name.");
        EXPECT_EQ(caption, "Warning");
        EXPECT_EQ(stillOpen, 1);
        EXPECT_EQ(Player(name), "");
        EXPECT_EQ(host_.resets, 0);
    }
}

TEST_F(NewGameDlgTest, EscapeEndsLikeCancel) {
    Step([](NewGameDlg& dialog) {
        Type(dialog, "Dee");
        // Character 27 is Escape.
        dialog.OnChar(27);
    });
    EXPECT_EQ(NewGameDlg::Run(), 0);
    EXPECT_EQ(Player("Dee"), "");
    EXPECT_TRUE(host_.scenes.empty());
    EXPECT_EQ(gGameState.PlayerName(), "Ann");
}

TEST_F(NewGameDlgTest, BeginningANewPlayerStartsTheGameAndWritesTheFiles) {
    // A game variable is set before the test; after the new game it must read 0.
    gGameState.SetByteVar(40, 7);  // of the game before
    Step([](NewGameDlg& dialog) {
        Type(dialog, "Dee Two");
        AnswerLevel(1);
        Press(dialog, kIdOK);
    });
    // Run returns 1 once a player has been begun and the game started.
    EXPECT_EQ(NewGameDlg::Run(), 1);
    const std::string file = Player("Dee Two");
    // A new player file is 256 bytes long, with valid, name, level and new-game fields at their
    // offsets.
    ASSERT_EQ(file.size(), 256u);
    EXPECT_EQ(file[kValidOffset], 1);
    EXPECT_STREQ(file.c_str() + kNameOffset, "Dee Two");
    EXPECT_EQ(file[kPlayLevelOffset], 1);
    EXPECT_EQ(file[kNewGameOffset], 1);
    EXPECT_EQ(gGameState.PlayerName(), "Dee Two");
    // The level chosen in the play level dialog is stored in the game state as well as in the
    // file.
    EXPECT_EQ(gGameState.GetByteVar(kPlayLevelVar), 1);
    EXPECT_EQ(gGameState.GetByteVar(40), 0);
    EXPECT_EQ(host_.resets, 1);
    // One reset, then the first scene is entered with entry 0.
    EXPECT_EQ(host_.scenes, (std::vector<std::array<int, 2>>{{kNewGameFirstScene, 0}}));
    EXPECT_STREQ(settings_.lastPlayer, "Dee Two");
    // The last player is set in memory and also written to Dak.ini at the root of drive C:.
    EXPECT_NE(FileIn(".", "Dak.ini").find("LastPlayer=Dee Two"), std::string::npos);
}

// Fills the whole screen with one colour using copy ink, from pixel 0,0 to the last column and
// row, so every pixel holds that colour afterwards.
void FillScreen(Canvas* screen, uint8_t r, uint8_t g, uint8_t b) {
    screen->SetColorRGB(r, g, b);
    screen->fillFlag = 1;
    screen->SetInk(InkCopy, -1);
    screen->Rectangle(0, 0, screen->width - 1, screen->height - 1);
}

// The reset of the play state puts back the screen under the replies of a conversation; the
// dialog must have put back the screen it covered before, or that screen, old replies and all,
// comes back over what the reset drew.
TEST_F(NewGameDlgTest, TheDialogIsOffTheScreenBeforeThePlayStateIsReset) {
    // Red stands for the conversation under the dialog, and the reset paints the screen green.
    FillScreen(Screen(), 255, 0, 0);  // the conversation under the dialog
    host_.onReset = [this] { FillScreen(Screen(), 0, 255, 0); };
    Step([](NewGameDlg& dialog) {
        Type(dialog, "Dee");
        AnswerLevel(0);
        Press(dialog, kIdOK);
    });
    ASSERT_EQ(NewGameDlg::Run(), 1);
    ASSERT_EQ(host_.resets, 1);
    // SetColorRGB returns green as a pixel value in the screen's format, so it can be compared
    // with GetPixel.
    const uint32_t green = Screen()->SetColorRGB(0, 255, 0);
    int other = 0;
    for (int y = 0; y < Screen()->height; ++y)
        for (int x = 0; x < Screen()->width; ++x)
            other += Screen()->GetPixel(x, y) != green;
    // Any pixel that is not green means the dialog put back the red it covered after the reset had
    // drawn.
    EXPECT_EQ(other, 0);
}

// stored is the level in the file, chosen is the level picked in the dialog, and written tells
// whether the file's bytes should change.
struct ExistingCase {
    uint8_t stored;
    int chosen;
    bool written;
};

TEST_F(NewGameDlgTest, AnExistingPlayerKeepsItsRecordAndOnlyTheLevelChanges) {
    // The file is rewritten only when the chosen level differs from the stored one; for example,
    // stored 0 and chosen 1 gives a rewritten file.
    const ExistingCase cases[] = {{0, 0, false}, {0, 1, true}, {1, 0, true}, {1, 1, false}};
    for (const ExistingCase& c : cases) {
        // Stored as "Bob" in "bob.plr": the file is found whatever the case typed, and the
        // name inside it is the player's.
        testkit::PlayerFileContents spec;
        spec.name = "Bob";
        spec.playLevel = c.stored;
        spec.playerVars[0] = 0x5A;
        // Each pass writes bob.plr afresh, which replaces the file left by the previous pass.
        PutPlayer("bob.plr", spec);
        const std::string before = Player("bob");
        Step([&](NewGameDlg& dialog) {
            // Typing the name in upper case must still find bob.plr.
            Type(dialog, "BOB");
            AnswerLevel(c.chosen);
            // BeginPlayer is called directly, so the player is begun while the dialog stays open.
            // The Cancel that follows makes Run return 0.
            EXPECT_EQ(dialog.BeginPlayer(), 1);
            EXPECT_EQ(gGameState.PlayerName(), "Bob");
            // The 0x5A marker survives, which shows the stored record was loaded rather than made
            // anew.
            EXPECT_EQ(gGameState.Byte(kPlayerVarsOffset), 0x5A);
            EXPECT_EQ(gGameState.Byte(kPlayLevelOffset), c.chosen);
            const std::string after = Player("bob");
            // On failure, the message gives the stored and the chosen level of the case.
            EXPECT_EQ(after != before, c.written) << int{c.stored} << c.chosen;
            EXPECT_EQ(after[kPlayLevelOffset], c.chosen);
            EXPECT_EQ(after[kPlayerVarsOffset], 0x5A);
            Press(dialog, kIdCancel);
        });
        EXPECT_EQ(NewGameDlg::Run(), 0);
    }
}

TEST_F(NewGameDlgTest, APlayerFileWithACraftedNameIsMadeAnew) {
    testkit::PlayerFileContents spec;
    spec.name = "..\\..\\Dak";
    spec.playerVars[0] = 0x5A;
    PutPlayer("Eve.plr", spec);
    // Left out of the list, the file is named as the dialog opens.
    std::string leftOut;
    std::string caption;
    // The box is queued before the dialog's step because the dialog raises it while opening,
    // before the dialog comes to the front.
    AnswerBox(kIdOK, &leftOut, &caption);
    Step([](NewGameDlg& dialog) {
        EXPECT_TRUE(Items(dialog).empty());
        Type(dialog, "Eve");
        AnswerLevel(0);
        // Eve is begun from a new record: the marker reads 0 instead of 0x5A, and the file now
        // holds the name "Eve".
        EXPECT_EQ(dialog.BeginPlayer(), 1);
        Press(dialog, kIdCancel);
    });
    EXPECT_EQ(NewGameDlg::Run(), 0);
    // The message names the file with the directory in upper case and a backslash, followed by the
    // reason.
    EXPECT_EQ(leftOut,
              "Some player files and saved games could not be read and are left out: "
              "PLAYERS\\Eve.plr (the file is damaged).");
    EXPECT_EQ(gGameState.PlayerName(), "Eve");
    EXPECT_EQ(gGameState.Byte(kPlayerVarsOffset), 0);
    EXPECT_STREQ(Player("Eve").c_str() + kNameOffset, "Eve");
}

TEST_F(NewGameDlgTest, DeletingWarnsWithoutASelectionAndAsksFirst) {
    PutPlayer("Bob", 0);
    drive_.Put("games/Bob.000", "x");
    std::string text, caption;
    Step([](NewGameDlg& dialog) {
        // A selection of -1 leaves no player selected, so Delete only warns.
        List(dialog)->SetCurSel(-1);
        Press(dialog, kNewGameDeleteId);
    });
    AnswerBox(kIdOK, &text, &caption);
    Step([&](NewGameDlg& dialog) {
        EXPECT_EQ(text, "You must select a player before attempting to delete.");
        EXPECT_EQ(caption, "Warning");
        ASSERT_EQ(Items(dialog), std::vector<std::string>{"Bob"});
        List(dialog)->SetCurSel(0);
        Press(dialog, kNewGameDeleteId);
    });
    // Answering No leaves the list, the player file and the saved game all in place.
    AnswerBox(kIdNo, &text, &caption);
    Step([&](NewGameDlg& dialog) {
        EXPECT_EQ(text,
                  "This will delete the selected Player and all his/her saved games!  Do you wish "
                  "to continue?");
        EXPECT_EQ(Items(dialog), std::vector<std::string>{"Bob"});
        Press(dialog, kIdCancel);
    });
    EXPECT_EQ(NewGameDlg::Run(), 0);
    EXPECT_NE(Player("Bob"), "");
    EXPECT_TRUE(drive_.Exists("games/Bob.000"));
}

TEST_F(NewGameDlgTest, TheCurrentPlayerIsNotDeletedDuringAGame) {
    PutPlayer("Ann", 0);
    // While a game runs, Delete refuses to remove the current player, who is selected as the
    // dialog opens.
    gGameState.gameActive = 1;
    std::string text, caption;
    Step([](NewGameDlg& dialog) { Press(dialog, kNewGameDeleteId); });  // Ann is selected
    AnswerBox(kIdOK, &text, &caption);
    Cancel();
    EXPECT_EQ(NewGameDlg::Run(), 0);
    EXPECT_EQ(text, "You can't delete the current player while a game is in progress.");
    EXPECT_EQ(caption, "Warning");
    EXPECT_NE(Player("Ann"), "");
}

// deleted is the player removed, entryAfter is the entry's text afterwards, and currentAfter is
// the current player's name afterwards.
struct DeleteCase {
    const char* deleted;
    const char* entryAfter;
    const char* currentAfter;
};

TEST_F(NewGameDlgTest, DeletingRemovesThePlayerAndItsGamesOnly) {
    // Deleting Ann, the current player, empties both the entry and the current name. Deleting Bob
    // leaves Ann current and in the entry instead of the typed text.
    const DeleteCase cases[] = {{"Ann", "", ""}, {"Bob", "Ann", "Ann"}};
    for (const DeleteCase& c : cases) {
        // Ann is made current again on each pass, because the first pass clears the current
        // player.
        gGameState.NewPlayer("Ann", 0);
        PutPlayer("Ann", 0);
        PutPlayer("Bob", 0);
        // Besides one game for each player, there is Bob's game in another case and number, a name
        // that only starts with Bob, and the resume save.
        for (const char* game : {"games/Ann.000", "games/Bob.000", "games/BOB.017",
                                 "games/Bobby.000", "games/savegame.000"})
            drive_.Put(game, "x");
        std::string text, caption;
        Step([&](NewGameDlg& dialog) {
            Type(dialog, "Typed");
            List(dialog)->SetCurSel(List(dialog)->FindItem(c.deleted));
            Press(dialog, kNewGameDeleteId);
        });
        AnswerBox(kIdYes, &text, &caption);
        Step([&](NewGameDlg& dialog) {
            const std::vector<std::string> left = {std::string(c.deleted) == "Ann" ? "Bob" : "Ann"};
            EXPECT_EQ(Items(dialog), left);
            EXPECT_EQ(Typed(dialog), c.entryAfter);
            EXPECT_EQ(gGameState.PlayerName(), c.currentAfter);
            Press(dialog, kIdCancel);
        });
        EXPECT_EQ(NewGameDlg::Run(), 0);
        const std::string deleted = c.deleted;
        const std::string kept = deleted == "Ann" ? "Bob" : "Ann";
        EXPECT_EQ(Player(deleted), "");
        EXPECT_NE(Player(kept), "");
        EXPECT_FALSE(drive_.Exists("games/" + deleted + ".000"));
        EXPECT_TRUE(drive_.Exists("games/" + kept + ".000"));
        // BOB.017 goes only when Bob is deleted, since case is ignored. Bobby.000 and savegame.000
        // always stay.
        EXPECT_EQ(drive_.Exists("games/BOB.017"), deleted != "Bob");
        EXPECT_TRUE(drive_.Exists("games/Bobby.000"));
        EXPECT_TRUE(drive_.Exists("games/savegame.000"));
        // Both directories are emptied, so the next pass starts from the same files.
        for (const auto& entry : fs::directory_iterator(drive_.Host("games")))
            fs::remove(entry.path());
        for (const auto& entry : fs::directory_iterator(drive_.Host("players")))
            fs::remove(entry.path());
    }
}

}  // namespace
