// Loading a saved game through the program's host: the load dialog reads the player's save and
// the game goes on in the saved character scene, at the saved entry, with the saved state; the
// save dialog writes the game in progress under the player's name.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/character_scene.h"
#include "app/game_services.h"
#include "app/room_services.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "game/script_vm.h"
#include "interface/game_screen_host.h"
#include "menus/load_game_dlg.h"
#include "menus/save_game_dlg.h"
#include "testkit/library_writer.h"
#include "testkit/map_record_writer.h"
#include "testkit/save_game_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "windows/button.h"
#include "windows/dialog.h"
#include "windows/msg_box.h"

// After the window system it drives.
#include "../menus/menu_fixture.h"

namespace {

// Copies each byte into a std::string, the form the drive and the library writer take.
std::string Bytes(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A RoomServices with nothing overridden, installed so the load has room services to call.
class QuietPlaces : public RoomServices {};

class LoadGameThroughHost : public menu_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Scene 2's map names script 2. The script has four entries: entry 0 sets byte variable 20
        // and entry 3 sets 22, so which variable is set shows which entry ran. Both libraries hold
        // c02.dat, the only scene the maps know.
        testkit::SceneMapSpec scene;
        scene.script = 2;
        const ScriptAssembly program =
            AssembleScript("entries 4\nentry 0\nSETB 20 1\nSTOP\nentry 3\nSETB 22 1\nSTOP\n");
        ASSERT_TRUE(program.ok) << program.error;
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("CMAP.LS"),
                                              {{"c02.dat", Bytes(testkit::WriteSceneMap(scene))}}));
        ASSERT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("CHAR.LS"),
            {{"c02.dat", std::string(program.program.begin(), program.program.end())}}));
        testkit::PlayerFileContents player;
        player.name = "Ann";
        drive_.Put("players/Ann.plr", Bytes(testkit::PlayerFileBytes(player)));
        // An empty file makes the games directory exist for saves to be read from and written to.
        drive_.Put("games/.keep", "");
        files_.emplace(16);
        installFiles_.emplace(pgFileManager, &*files_);
        gGameState.NewPlayer("Ann", 0);
        gGameState.ResetGame();
        // The game is left inactive, so only a successful load can make gameActive 1.
        gGameState.gameActive = 0;
    }
    void TearDown() override {
        // The install is undone before the files are closed and the manager destroyed, so
        // pgFileManager never points at a destroyed manager.
        installFiles_.reset();
        if (files_) files_->CloseAll();
        files_.reset();
        MenuTest::TearDown();
    }
    // Press is called before the dialog is opened, so the click is handed to StepOn and goes to
    // whichever dialog holds the focus capture when it runs.
    static void Press(int id) {
        StepOn(-1, [id] {
            auto* dialog = static_cast<Dialog*>(pgWinMan->FocusCapture());
            dialog->OnCommand(dialog->GetDlgItem(id), Button::kClicked);
        });
    }

    ScopedGameServices services_;
    std::optional<FileManager> files_;
    std::optional<testkit::ScopedInstall<FileManager>> installFiles_;
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    CharacterScene scene_;
    testkit::ScopedInstall<CharacterScene> installScene_{pgCharacterScene, &scene_};
    QuietPlaces places_;
    ScopedRoomServices installPlaces_{places_};
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
};

TEST_F(LoadGameThroughHost, ALoadedGameGoesOnInItsScene) {
    // The save puts the game in scene 2, active, at entry 3, with score 250 and byte variable 30
    // at 9, under the number 012.
    testkit::SaveGameContents save;
    save.name = "Ann";
    save.yearsSince1900 = 126;
    testkit::PutStateWord(save, kSceneOffset, 2);
    testkit::PutStateByte(save, kSceneActiveOffset, 1);
    testkit::PutStateWord(save, kSceneEntryOffset, 3);
    testkit::PutStateWord(save, kScoreOffset, 250);
    testkit::PutStateByte(save, kByteVarsOffset + 30, 9);
    drive_.Put("games/Ann.012", Bytes(testkit::SaveGameBytes(save)));

    Press(kIdOK);
    // The load dialog returns 1 when a save was loaded.
    ASSERT_EQ(GetGameScreenHost().RunLoadGameDialog(), 1);
    EXPECT_EQ(scene_.CurrentCharacter(), 2);
    EXPECT_EQ(gGameState.gameActive, 1);
    EXPECT_EQ(gGameState.Word(kScoreOffset), 250);
    EXPECT_EQ(gGameState.GetByteVar(30), 9);
    // The load only asks the interpreter to run (runRequest 1). Run then executes the saved entry
    // 3, which sets variable 22 and leaves 20 at 0.
    EXPECT_EQ(vm_.runRequest, 1);
    vm_.Run();
    EXPECT_EQ(gGameState.GetByteVar(22), 1);  // the saved entry ran
    EXPECT_EQ(gGameState.GetByteVar(20), 0);

    // Saved again through the host, under the proposed next number.
    Press(kIdOK);
    EXPECT_EQ(GetGameScreenHost().RunSaveGameDialog(), 0);
    const std::string written = drive_.Get("games/ANN.013");
    ASSERT_EQ(written.size(), static_cast<size_t>(kSaveGameSize));
    SaveGameHeader header;
    ASSERT_TRUE(SaveGameHeader::Parse(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(written.data()), 256), header));
    EXPECT_EQ(header.scene, 2);
    EXPECT_EQ(header.sceneActive, 1);
    EXPECT_EQ(header.score, 250);
}

// A save of a place the maps do not hold is damaged: the dialog does not offer it, and OK
// loads nothing.
TEST_F(LoadGameThroughHost, ASaveOfAPlaceThatDoesNotExistIsNotLoaded) {
    // Rooms 300 and 65535 and scenes 40 and 65535 are all outside the maps, which hold only scene
    // 2. In each case the dialog returns 0, the game stays inactive, and byte variable 30 keeps
    // its reset value rather than the saved 9.
    const struct {
        int room;
        int scene;
        int sceneActive;
    } cases[] = {{300, 0, 0}, {65535, 0, 0}, {0, 40, 1}, {0, 65535, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.room << " " << c.scene);
        testkit::SaveGameContents save;
        save.name = "Ann";
        testkit::PutStateWord(save, kRoomOffset, static_cast<uint16_t>(c.room));
        testkit::PutStateWord(save, kSceneOffset, static_cast<uint16_t>(c.scene));
        testkit::PutStateByte(save, kSceneActiveOffset, static_cast<uint8_t>(c.sceneActive));
        testkit::PutStateByte(save, kByteVarsOffset + 30, 9);
        drive_.Put("games/Ann.012", Bytes(testkit::SaveGameBytes(save)));
        Press(kIdOK);
        EXPECT_EQ(GetGameScreenHost().RunLoadGameDialog(), 0);
        EXPECT_EQ(gGameState.gameActive, 0);
        EXPECT_EQ(gGameState.GetByteVar(30), 0);
    }
}

}  // namespace
