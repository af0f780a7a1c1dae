#include "app/shutdown.h"

#include "app/character_scene.h"
#include "app/room.h"
#include "app/startup.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "engine/rasterizer_d3d.h"
#include "engine/rasterizer_soft.h"
#include "engine/world_view.h"
#include "game/inventory.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/screen_canvas.h"
#include "interface/game_screen.h"
#include "media/avi_text.h"
#include "media/movie_player.h"
#include "media/music.h"
#include "media/sound_3d.h"
#include "menus/help_system.h"
#include "windows/dd_video.h"
#include "windows/file_fault_box.h"
#include "windows/interface_fonts.h"
#include "windows/resource32.h"
#include "windows/win_man.h"
#include "windows/window.h"

namespace {

template <typename T>
void DeleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

// Whatever way the run ends, no sound channel may keep a file entry or a buffer past the file
// manager: every channel, the stream's included, is stopped and freed first.
void SilenceSound() {
    if (pgSound3D == nullptr) return;
    pgSound3D->FreeAll();
    pgSound3D->PauseAll();
    (void)pgSound3D->SuspendOutput();
}

void CloseFiles() {
    if (pgFileManager == nullptr) return;
    if (FileEntry* scratch = pgFileManager->Open("inls", plat::OF_WRITE))
        (void)pgFileManager->CloseAndDelete(scratch);
    (void)pgFileManager->CloseAll();
    CloseIniFiles();
}

void CloseSettings() {
    DeleteAndClear(pgDefaultSettings);
    if (pgUserSettings != nullptr) (void)pgUserSettings->Write();
    DeleteAndClear(pgUserSettings);
}

void CloseWindows() {
    ReleaseFonts();
    if (pgWinMan != nullptr) {
        if (Window* root = pgWinMan->Root()) root->Hide(0);
        // The window manager owns the screen canvas.
        WinMan* windows = pgWinMan;
        delete windows;
        pgWinMan = nullptr;
    } else {
        delete pgScreenCanvas;
    }
    pgScreenCanvas = nullptr;
}

}  // namespace

void ShutdownGame() {
    SilenceSound();
    ReleaseMusicDriver();
    DeleteAndClear(pgGameScreen);  // its travel strip with it
    DeleteAndClear(pgRoom);
    DeleteAndClear(pgCharacterScene);
    DeleteAndClear(pgScriptVM);
    DeleteAndClear(pgInventory);
    DeleteAndClear(pgAviText);
    // The world gives its textures back while the rasterizer that holds them still exists.
    if (pgWorldView != nullptr) (void)pgWorldView->UnloadWorld();
    // Either rasterizer may exist whatever the raster mode says now.
    // Whichever rasterizer start-up made, whatever the raster mode says by now.
    DeleteAndClear(pgRasterizer);
    DeleteAndClear(pgWorldView);
    DeleteAndClear(pgHelp);
    CloseFiles();
    CloseSettings();
    DeleteAndClear(pgMoviePlayer);
    CloseWindows();
    // The settings are written last of all: a failure is told in the system's box.
    TellUnsavedFiles();
    DeleteAndClear(pgRes);
    gGraphicsLibrary = nullptr;
    DeleteAndClear(pgFileManager);
    DeleteAndClear(pgDDVideo);
    DeleteAndClear(pgSound3D);
}
