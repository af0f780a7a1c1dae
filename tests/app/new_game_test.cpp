// A new game begun through the program's host: the new game dialog runs over a memory screen,
// the player is made at the chosen level and the game starts in the first character scene, with
// the player file and the settings on disk; and what beginning a game clears.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../menus/menu_fixture.h"
#include "app/character_scene.h"
#include "app/game_services.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "interface/game_screen_host.h"
#include "menus/new_game_dlg.h"
#include "menus/play_level_dlg.h"
#include "platform/paths.h"
#include "testkit/library_writer.h"
#include "testkit/map_record_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "windows/button.h"
#include "windows/entry.h"
#include "windows/radio.h"

namespace {

// A file of a host directory, whatever the case of its name; empty when missing.
std::string FileIn(const std::string& directory, const std::string& name) {
    // A missing directory is not treated as empty: this overload of
    // std::filesystem::directory_iterator throws when the directory cannot be opened, so the
    // players directory must exist before a lookup. Only the first name that matches is read.
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (!plat::EqualsNoCase(entry.path().filename().string(), name)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The file is read in binary as a whole, so zero bytes inside a player file are kept and
        // its size can be checked exactly.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    return "";
}

// WriteLibraryFile takes its members' contents as strings, so the writers' byte vectors are copied
// over unchanged.
std::string Bytes(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class NewGameTest : public menu_test::PlayerDirectoryTest {
protected:
    void SetUp() override {
        PlayerDirectoryTest::SetUp();
        // The first character scene's map names script 1 and is stored as member c01.dat of
        // CMAP.LS.
        testkit::SceneMapSpec one;
        one.script = 1;
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("CMAP.LS"),
                                              {{"c01.dat", Bytes(testkit::WriteSceneMap(one))}}));
        // Entry 0 sets byte variable 30, so a later check of that variable shows the scene's entry
        // 0 ran after the game began.
        const ScriptAssembly program = AssembleScript(
            "entries 2\n"
            "entry 0\nSETB 30 1\nSTOP\n"
            "entry 1\nSTOP\n");
        ASSERT_TRUE(program.ok) << program.error;
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("CHAR.LS"),
                                              {{"c01.dat", Bytes(program.program)}}));
    }

    // Each object is declared before the install that takes its address, so it exists when
    // installed; members are destroyed in reverse order, so each install is undone before its
    // object goes.
    ScopedGameServices services_;
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    CharacterScene scene_;
    testkit::ScopedInstall<CharacterScene> installScene_{pgCharacterScene, &scene_};
};

TEST_F(NewGameTest, ANewGameBeginsInTheFirstSceneAtTheChosenLevel) {
    // The script's three waits start set, so their values after the dialog show that beginning a
    // game clears them.
    vm_.choicesInNotebook = 1;
    vm_.waitingForItem = 1;
    vm_.pendingPositionFlag = 1;
    // One step is queued for each dialog template; the empty step list after the run shows that
    // both dialogs opened and used their steps.
    StepOn(kNewGameTemplate, [] {
        auto* dialog = static_cast<Dialog*>(pgWinMan->FocusCapture());
        auto* entry = static_cast<Entry*>(dialog->GetDlgItem(kNewGameNameId));
        // The entry is emptied before typing, so the name is exactly "Cy Gamer" whatever the
        // dialog put there first.
        entry->SetEntry("", 0);
        for (const char c : std::string("Cy Gamer"))
            entry->OnChar(c);
        static_cast<Button*>(dialog->GetDlgItem(kIdOK))->OnHotKey();
    });
    StepOn(kPlayLevelTemplate, [] {
        auto* dialog = static_cast<Dialog*>(pgWinMan->FocusCapture());
        // The gamer radio button is the chosen level; the value 1 is what shows up later in the
        // level variable and in the player file.
        static_cast<Radio*>(dialog->GetDlgItem(kPlayLevelGamerId))->OnHotKey();
        static_cast<Button*>(dialog->GetDlgItem(kIdOK))->OnHotKey();
    });
    // A return of 1 means a game began; leaving the dialog gives 0, as the last case below shows.
    ASSERT_EQ(GetGameScreenHost().RunNewGameDialog(), 1);
    EXPECT_TRUE(menu_test::Steps().empty());

    EXPECT_EQ(scene_.CurrentCharacter(), 1);
    EXPECT_EQ(gGameState.Word(kSceneOffset), 1);
    EXPECT_EQ(gGameState.Word(kSceneEntryOffset), 0);
    EXPECT_EQ(gGameState.Byte(kSceneActiveOffset), 1);
    EXPECT_EQ(gGameState.gameActive, 1);
    // A run is requested but not made, so the scene's entry 0 executes only when Run is called
    // here.
    EXPECT_EQ(vm_.runRequest, 1);
    vm_.Run();
    EXPECT_EQ(gGameState.GetByteVar(30), 1);  // the scene's entry 0 ran
    EXPECT_EQ(gGameState.GetByteVar(kPlayLevelVar), 1);
    EXPECT_EQ(gGameState.PlayerName(), "Cy Gamer");
    EXPECT_EQ(vm_.choicesInNotebook, 0);
    EXPECT_EQ(vm_.waitingForItem, 0);
    EXPECT_EQ(vm_.pendingPositionFlag, 0);

    const std::string file = FileIn(drive_.Host("players"), "Cy Gamer.plr");
    // The player file is 256 bytes, with the name, the level and the new-game mark at fixed
    // offsets.
    ASSERT_EQ(file.size(), 256u);
    EXPECT_STREQ(file.c_str() + kNameOffset, "Cy Gamer");
    EXPECT_EQ(file[kPlayLevelOffset], 1);
    EXPECT_EQ(file[kNewGameOffset], 1);
    // The settings file records the new player as the last one.
    EXPECT_NE(FileIn(drive_.HostDir(), "Dak.ini").find("LastPlayer=Cy Gamer"), std::string::npos);
}

TEST_F(NewGameTest, ResettingThePlayStateClearsTheScriptsWaits) {
    vm_.choicesInNotebook = 1;
    vm_.waitingForItem = 1;
    vm_.pendingPositionFlag = 1;
    // choiceMade is set as well, to show that the reset clears only the waits and leaves this
    // value alone.
    vm_.choiceMade = 1;
    Host().ResetPlayState();
    EXPECT_EQ(vm_.choicesInNotebook, 0);
    EXPECT_EQ(vm_.waitingForItem, 0);
    EXPECT_EQ(vm_.pendingPositionFlag, 0);
    EXPECT_EQ(vm_.choiceMade, 1);  // not a wait
}

TEST_F(NewGameTest, LeavingTheDialogBeginsNothing) {
    // Character 27 is Escape, which leaves the new game dialog before any name is given.
    StepOn(kNewGameTemplate, [] { pgWinMan->FocusCapture()->OnChar(27); });
    EXPECT_EQ(GetGameScreenHost().RunNewGameDialog(), 0);
    // -1 means no character scene was entered.
    EXPECT_EQ(scene_.CurrentCharacter(), -1);
    EXPECT_EQ(gGameState.gameActive, 0);
    EXPECT_EQ(FileIn(drive_.Host("players"), "Ann.plr"), "");
}

}  // namespace
