/*
 * Routes the main window's messages. Input reaches the window manager only while gWindowActive is
 * set, and each activation change flips that flag, the process priority and the focus handlers
 * defined at the end. On a deactivation, OnAppDeactivated runs before the window manager loses its
 * focus. On a reactivation, the display surfaces are restored before the window manager regains
 * focus, and the 3-D view, sound and music resume after it. Power notices and pointer moves write
 * lines to power.log only at debug level 4 and above.
 */
#include "app/main_wnd_proc.h"

#include <cstdio>

#include "app/display_startup.h"
#include "app/main_loop.h"
#include "core/app_active.h"
#include "core/debug_log.h"
#include "engine/world_view.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/screen_canvas.h"
#include "media/music.h"
#include "media/sound_3d.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/windows_api.h"
#include "windows/dd_video.h"
#include "windows/win_man.h"

// gLogMaximize is set on every activation whatever the debug level, but it is read only when
// pointer-move logging is on, so it may stay set unseen.
int gLogResumeSuspend = 0;
int gLogMaximize = 0;

namespace {

constexpr int kPowerLogLevel = 4;

// One line appended to power.log in the current directory, opened and closed for it; a file
// that cannot be opened is skipped.
void PowerLog(const char* line) {
    std::FILE* file = plat::OpenStdioFile("power.log", "a+");
    if (file == nullptr) return;
    std::fputs(line, file);
    std::fclose(file);
}

// Any value other than the four named events is logged as "unknown" with its hex number; only a
// resume from suspend arms the pointer-move line.
void LogPowerBroadcast(plat::WPARAM event) {
    const char* name = "unknown";
    switch (event) {
        case plat::PBT_APMQUERYSUSPEND:
            name = "PBT_APMQUERYSUSPEND";
            break;
        case plat::PBT_APMSUSPEND:
            name = "PBT_APMSUSPEND";
            break;
        case plat::PBT_APMRESUMECRITICAL:
            name = "PBT_APMRESUMECRITICAL";
            break;
        case plat::PBT_APMRESUMESUSPEND:
            name = "PBT_APMRESUMESUSPEND";
            gLogResumeSuspend = 1;
            break;
        default:
            break;
    }
    // The fixed text, the longest name and eight hex digits come to well under 80 bytes, and
    // snprintf truncates rather than overruns in any case.
    char line[80];
    std::snprintf(line, sizeof line, "WM_POWERBROADCAST:  0x%X -- %s\n",
                  static_cast<unsigned>(event), name);
    PowerLog(line);
}

// Each flag writes one line and is then cleared, so a burst of moves after a resume logs it once.
void LogPointerMove() {
    if (gLogResumeSuspend) {
        PowerLog("WM_MOUSEMOVE -- ResumeSuspend\n");
        gLogResumeSuspend = 0;
    }
    if (gLogMaximize) {
        PowerLog("WM_MOUSEMOVE -- Maximize\n");
        gLogMaximize = 0;
    }
}

// The class of the whole process changes: high while active, normal once the focus is gone.
void SetPriority(uint32_t priorityClass) {
    plat::SetPriorityClass(plat::GetCurrentProcess(), priorityClass);
}

// The task list, the screen saver and a suspend take the focus away without telling the
// application; it lets go as on a deactivation.
void DeactivateForSystem() {
    gWindowActive.store(0);
    OnAppDeactivated();
    pgWinMan->KillAppFocus();
    SetPriority(plat::NORMAL_PRIORITY_CLASS);
}

// The flag is stored before the null check, so PassInput starts or stops at once even when no
// window manager exists yet.
void OnActivateApp(plat::WPARAM active) {
    gWindowActive.store(static_cast<int>(active));
    if (pgWinMan == nullptr) return;
    if (active == 0) {
        OnAppDeactivated();
        pgWinMan->KillAppFocus();
        SetPriority(plat::NORMAL_PRIORITY_CLASS);
        return;
    }
    SetPriority(plat::HIGH_PRIORITY_CLASS);
    gLogMaximize = 1;
    RestoreDisplaySurfaces();
    pgWinMan->SetAppFocus();
    OnAppReactivated();
}

// Input is dropped while inactive or before the window manager exists; the parameters are narrowed
// to the window manager's unsigned and long arguments.
void PassInput(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (pgWinMan != nullptr && gWindowActive.load() != 0)
        pgWinMan->DispatchMessageA(message, static_cast<unsigned>(wParam),
                                   static_cast<long>(lParam));
}

// The task list and the screen saver are answered with 0 and never reach DefWindowProc, so their
// default action does not run from here.
plat::LRESULT OnSysCommand(plat::HWND window, plat::WPARAM command, plat::LPARAM lParam) {
    switch (command) {
        case plat::SC_KEYMENU:
            // Alt alone reaches the windows even in the background; no system menu opens.
            if (pgWinMan != nullptr)
                pgWinMan->DispatchMessageA(plat::WM_SYSCOMMAND, static_cast<unsigned>(command),
                                           static_cast<long>(lParam));
            return 0;
        case plat::SC_TASKLIST:
        case plat::SC_SCREENSAVE:
            if (pgWinMan != nullptr) DeactivateForSystem();
            return 0;
        default:
            return plat::DefWindowProc(window, plat::WM_SYSCOMMAND, command, lParam);
    }
}

}  // namespace

// Handled messages return 0. WM_ERASEBKGND and WM_SETCURSOR return 1 so that the system neither
// erases the background nor sets a pointer.
plat::LRESULT MainWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                          plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
        case WM_CREATE:
            return 0;
        case WM_DESTROY:
            ReleaseMainWindowClaim();
            // The WM_QUIT this posts carries exit code 0, which the message pumps return when they
            // take it.
            PostQuitMessage(0);
            return 0;
        case WM_PAINT:
            // The window manager repaints the screen itself; this only validates.
            if (gWindowActive.load() != 0) {
                PAINTSTRUCT paint;
                BeginPaint(window, &paint);
                EndPaint(window, &paint);
            }
            return 0;
        // WM_CLOSE never reaches DefWindowProc, so closing does not destroy the window itself.
        case WM_CLOSE:
        case WM_QUIT:
            RequestQuit();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_ACTIVATEAPP:
            OnActivateApp(wParam);
            return 0;
        case WM_SETCURSOR:
            return 1;  // the window manager draws the pointer
        case WM_MOUSEMOVE:
            if (gnDebugLevel >= kPowerLogLevel) LogPointerMove();
            PassInput(message, wParam, lParam);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_TIMER:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            PassInput(message, wParam, lParam);
            return 0;
        case WM_SYSCOMMAND:
            return OnSysCommand(window, wParam, lParam);
        case WM_POWERBROADCAST:
            if (gnDebugLevel >= kPowerLogLevel) LogPowerBroadcast(wParam);
            // Only the suspend itself deactivates, and only while still active; the query and the
            // resume notices are just logged.
            if (wParam == PBT_APMSUSPEND && gWindowActive.load() != 0 && pgWinMan != nullptr)
                DeactivateForSystem();
            return 1;  // a suspend query is granted
        case WM_PALETTECHANGED:
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

void OnAppDeactivated() {
    // A nonzero return from EmergencySave counts as failure; it is only logged, and sound and
    // music are still let go.
    if (gGameState.gameActive != 0 && gGameState.EmergencySave() != 0)
        DebugPrint(1, "OnAppDeactivated: the emergency save was not written\n");
    if (pgSound3D != nullptr) {
        pgSound3D->PauseAll();
        pgSound3D->SuspendOutput();
    }
    ReleaseMusicDriver();
}

void RestoreDisplaySurfaces() {
    DDVideo* video = pgDDVideo;
    // Every later step needs a successful restore, because the surface and pixel addresses are
    // read back from the video object after it.
    if (video == nullptr || video->RestoreSurfaces() != plat::DD_OK) return;
    video->UpdateSurfacePointers();
    plat::IDirectDrawSurface* primary = nullptr;
    video->GetPrimarySurface(&primary);
    if (pgScreenCanvas != nullptr) {
        if (primary != nullptr) ReplaceSurfacePointer(primary, pgScreenCanvas->surface);
        // Only a known address replaces the canvas's; null would leave it drawing nowhere.
        if (video->frontMemory != nullptr)
            ReplacePixelPointer(video->frontMemory, pgScreenCanvas->PixelBytes().data());
    }
    video->swapKnown = 0;
}

// Sound output is reconnected before the channels resume, the reverse of the pause order in
// OnAppDeactivated.
void OnAppReactivated() {
    if (pgWorldView != nullptr) pgWorldView->RestoreSurfaces();
    if (pgSound3D != nullptr) {
        pgSound3D->ResumeOutput();
        pgSound3D->ResumeAll();
    }
    ReacquireMusicDriver();
}
