#include "app/main_loop.h"

#include "app/character_scene.h"
#include "app/room.h"
#include "app/shutdown.h"
#include "core/app_active.h"
#include "core/debug_log.h"
#include "core/memory_manager.h"
#include "core/run_flags.h"
#include "engine/world_view.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "interface/game_screen.h"
#include "interface/held_item_cursor.h"
#include "interface/response_menu.h"
#include "media/music.h"
#include "media/sound_3d.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "windows/file_fault_box.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

constexpr uint32_t kEndGamePauseMs = 2000;
constexpr int kArrowPointer = 5;
constexpr int kWaitPointer = 6;

void SetSoftwarePointer(int number) {
    if (MouseMan* mouse = Mouse()) mouse->SetCursor(number);
}

void ClearTravelBusy() {
    if (pgGameScreen != nullptr) pgGameScreen->EndModalTravel();
}

// One pass of a running game: the scene continues a pending choice or steps; else the room.
void StepGame() {
    if (gGameState.Byte(kSceneActiveOffset) != 0) {
        const int resumed = pgScriptVM != nullptr && pgScriptVM->ResumeAfterChoice();
        if (!resumed && pgCharacterScene != nullptr) pgCharacterScene->Step();
    } else if (pgRoom != nullptr) {
        pgRoom->Step();
    }
}

}  // namespace

void MainLoop() {
    while (!gQuitGame) {
        PumpPendingMessages(-1);
        TellFileFaults();
        if (pgWinMan != nullptr && pgWinMan->UserExitKey()) {
            // Alt+F4: the loop ends with the resume save kept.
            ClearTravelBusy();
            pgWinMan->UserExit();
            gKeepResumeSave = 1;
            gQuitGame = 1;
            continue;
        }
        if (gGameState.gameActive != 0 && pgScriptVM != nullptr && pgScriptVM->runRequest != 0)
            pgScriptVM->Run();
        if (gGameState.gameActive != 0) StepGame();
    }
    DebugPrint(1, "Main loop: the run ends\n");
}

void EndGame() {
    SetSoftwarePointer(kWaitPointer);
    StopMusic();
    if (pgScriptVM != nullptr) {
        pgScriptVM->stopFlag = 1;
        pgScriptVM->runRequest = 0;
    }
    if (pgGameScreen != nullptr) pgGameScreen->GetResponseMenu()->Clear();
    // The screen under the item is stale once the game is gone: nothing is put back.
    HeldItemCursor::drawn = 0;
    HeldItemCursor::Drop();
    if (pgGameScreen != nullptr) {
        pgGameScreen->LeavePlay();
    }
    if (pgSound3D != nullptr) pgSound3D->StopAll();
    if (pgWorldView != nullptr) pgWorldView->ResetWorldState();
    if (pgGameScreen != nullptr) {
        pgGameScreen->ShowTitlePicture(0);
        pgGameScreen->EnterMenuMode();
        pgGameScreen->OnRefresh(1);
    }
    gGameState.ResetGame();
    gGameState.gameActive = 0;
    gGameState.SetByte(kSceneActiveOffset, 0);
    // Input is dropped for a while, so that clicks meant for the game do not reach the menu.
    const uint32_t start = plat::timeGetTime();
    // Giving up the time slice each turn keeps the wait from spinning a core (and lets a
    // stopped clock move, so it always ends).
    while (!plat::TicksElapsed(start, plat::timeGetTime(), kEndGamePauseMs)) {
        FilteredPumpTrackMouse();
        plat::Sleep(0);
    }
    SetSoftwarePointer(kArrowPointer);
}

void RequestQuit() {
    ClearTravelBusy();
    // Every modal loop leaves on the user exit, the main loop on the quit flag; the shutdown
    // follows once nothing of a loop is left on the stack.
    if (pgWinMan != nullptr) pgWinMan->UserExit();
    gKeepResumeSave = 1;
    gQuitGame = 1;
}

void QuitGame() {
    RequestQuit();
    CloseMusicDriver();
    if (pgSound3D != nullptr && pgSound3D->Ready()) pgSound3D->FreeAll();
    gWindowActive.store(0);
    ShutdownGame();
    MemShutdown();
    plat::ExitProcess(0);
}
