/*
 * Brings up the game's window and full-screen display in one ordered pass: the window and its
 * single-instance claim, the system checker, the shown window, the display object, the
 * texture-memory test that settles the raster mode, a display mode found by walking the fallback
 * chain, and the primary surface wrapped in a canvas of its depth. ghMainWnd and ghInstance are
 * set as soon as the window exists. Each display failure goes through ShowDirectDrawFailure, which
 * releases DirectDraw, tells the player and destroys the window.
 */
#include "app/display_startup.h"

#include <cstring>
#include <string>

#include "app/main_wnd_proc.h"
#include "app/system_checker.h"
#include "app/win_main.h"
#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/game_settings.h"
#include "graphics/canvas.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"
#include "platform/cursor.h"
#include "platform/direct_draw.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/resource_module.h"
#include "platform/window_claim.h"
#include "platform/windows_api.h"
#include "windows/dd_video.h"
#include "windows/string_ids.h"

plat::HWND ghMainWnd = nullptr;
plat::HINSTANCE ghInstance = nullptr;

namespace {

// Free memory must be strictly greater: 524288 bytes free passes, 524287 does not.
constexpr uint32_t kTextureMemoryMinimum = 524287;
constexpr char kSoundDeviceKey[] = "Software\\INTEL\\Realistic Sound Experience\\2.0";

// The main window holds the claim that tells a second copy of the game that this one runs.
std::unique_ptr<plat::WindowClaim>& MainWindowClaim() {
    static std::unique_ptr<plat::WindowClaim> claim;
    return claim;
}

plat::HWND MakeMainWindow(plat::HINSTANCE instance) {
    plat::WNDCLASS wc;
    wc.style = plat::CS_VREDRAW | plat::CS_HREDRAW | plat::CS_DBLCLKS;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hCursor = plat::LoadCursor(nullptr, plat::IDC_ARROW);
    wc.lpszMenuName = kMainWindowTitle;
    wc.lpszClassName = kMainWindowTitle;
    plat::RegisterClass(&wc);  // already registered by an earlier start: the class stays
    // The window starts at 1 x 1 pixels at the origin; CreateMainWindow sizes it to the full
    // screen before showing it.
    plat::HWND window = plat::CreateWindow(
        kMainWindowTitle, kMainWindowTitle,
        plat::WS_POPUP | plat::WS_SYSMENU | plat::WS_MINIMIZEBOX | plat::WS_MAXIMIZEBOX, 0, 0, 1, 1,
        nullptr, nullptr, instance, nullptr);
    if (window != nullptr) {
        // A main window made again takes the claim over from the one before it.
        MainWindowClaim().reset();
        MainWindowClaim() = plat::WindowClaim::Acquire(kMainWindowTitle, kMainWindowTitle);
    }
    return window;
}

// The 3-D sound runtime reads the device type from the registry; the whole name is written,
// with its terminator.
void WriteSoundDeviceType() {
    // Without settings or with an empty device type nothing is written, and a key that cannot be
    // opened is skipped without a message.
    if (pgUserSettings == nullptr || pgUserSettings->rsxDeviceType[0] == '\0') return;
    plat::HKEY key = 0;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kSoundDeviceKey, 0, plat::KEY_ALL_ACCESS,
                           &key) != plat::ERROR_SUCCESS)
        return;
    const char* type = pgUserSettings->rsxDeviceType;
    // strnlen stops one byte short of the field, so even an unterminated field gives at most its
    // size minus one characters, and the string copy supplies the terminator.
    const size_t length = strnlen(type, sizeof pgUserSettings->rsxDeviceType - 1);
    const std::string value(type, length);
    plat::RegSetValueEx(key, "Device Type", 0, plat::REG_SZ,
                        reinterpret_cast<const uint8_t*>(value.c_str()),
                        static_cast<plat::DWORD>(value.size() + 1));
    plat::RegCloseKey(key);
}

// The registry is read once, before its first use here; a file that is there but cannot be read
// is noted for the player, as the settings are, and is never written over.
void NoteUnreadableRegistry() {
    const std::string file = plat::UnreadableRegistryFile();
    if (file.empty()) return;
    ReportFailure("the registry in %s could not be read; it is left as it is\n", file.c_str());
    // Named as the player knows it: by its own name, not the folders it lies in.
    const size_t slash = file.find_last_of('/');
    NoteFileFault(FileFault::kRegistryNotRead,
                  slash == std::string::npos ? file : file.substr(slash + 1),
                  ReadFaultOfError(plat::UnreadableRegistryError()));
}

// Without texture memory only the software rasterizer can run, at most at 640 x 480.
void SettleRasterMode(int& videoMode) {
    // Raster mode -1 is chosen from the test: bit 1 gives 1, else bit 2 gives 2, else 3; so a
    // result of 7 gives 1, 5 gives 2 and 1 gives 3.
    if (gnRasterMode == -1) {
        gnRasterMode = (gnTextureMemory & 2) ? 1 : (gnTextureMemory & 4) ? 2 : 3;
    }
    // Only a test result of exactly 1 forces mode 3, and a raster mode of 0 is left alone; a video
    // mode above 6 is cut to 6, which DisplayModeFor maps to 640 x 480 x 16, and the settings are
    // changed to match.
    if (gnTextureMemory != 1 || gnRasterMode == 0) return;
    gnRasterMode = 3;
    if (videoMode > 6) {
        videoMode = 6;
        if (pgUserSettings != nullptr) pgUserSettings->videoMode = 6;
    }
    if (pgUserSettings != nullptr) pgUserSettings->rasterMode = 3;
}

bool SetModeByChain(DDVideo& video, int videoMode) {
    // Only the low byte of the mode picks a row. Each failure moves to the row's next mode: if 10
    // fails, 9, 8 and 7 are tried, then 6 (640 x 480 x 16), whose failure ends the chain with
    // false.
    for (int mode = videoMode & 0xFF;;) {
        const DisplayModeStep step = DisplayModeFor(mode);
        if (video.SetDisplayMode(step.width, step.height, step.bits, 0, 0) == plat::DD_OK) {
            DebugPrint(1, "Display: %d x %d x %d\n", step.width, step.height, step.bits);
            return true;
        }
        if (step.next < 0) return false;
        mode = step.next;
    }
}

}  // namespace

// Within one resolution the depth falls 32, 24, 16, 15, then the next smaller resolution starts at
// 32; values without a case, such as 11, 16, 21 or above 25, give 640 x 480 x 16 with no fallback.
DisplayModeStep DisplayModeFor(int videoMode) {
    switch (videoMode & 0xFF) {
        case 25:
            return {1600, 1200, 32, 24};
        case 24:
            return {1600, 1200, 24, 23};
        case 23:
            return {1600, 1200, 16, 22};
        case 22:
            return {1600, 1200, 15, 20};
        case 20:
            return {1280, 1024, 32, 19};
        case 19:
            return {1280, 1024, 24, 18};
        case 18:
            return {1280, 1024, 16, 17};
        case 17:
            return {1280, 1024, 15, 15};
        case 15:
            return {1024, 768, 32, 14};
        case 14:
            return {1024, 768, 24, 13};
        case 13:
            return {1024, 768, 16, 12};
        case 12:
            return {1024, 768, 15, 10};
        case 10:
            return {800, 600, 32, 9};
        case 9:
            return {800, 600, 24, 8};
        case 8:
            return {800, 600, 16, 7};
        case 7:
            return {800, 600, 15, 6};
        default:
            return {640, 480, 16, -1};
    }
}

std::unique_ptr<Canvas> CreateMainWindow(plat::HINSTANCE instance, int show, int videoMode) {
    plat::HWND window = MakeMainWindow(instance);
    if (window == nullptr) return nullptr;
    ghMainWnd = window;
    ghInstance = instance;
    NoteUnreadableRegistry();
    // Any checker result other than 1 ends start-up here with the window left in place and no
    // message from this function.
    if (RunSystemChecker(window) != 1) return nullptr;

    plat::SetWindowPos(window, nullptr, 0, 0, plat::GetSystemMetrics(plat::SM_CXFULLSCREEN),
                       plat::GetSystemMetrics(plat::SM_CYFULLSCREEN), plat::SWP_NOZORDER);
    plat::ShowWindow(window, show);
    plat::UpdateWindow(window);
    WriteSoundDeviceType();

    // The display object lives until the shutdown, failures included.
    delete pgDDVideo;
    // A display object from an earlier attempt is deleted first, so each call starts with a fresh
    // one.
    pgDDVideo = new DDVideo();
    DriverCriterion criteria[4];
    // The criteria count comes back from DriverCriteriaForRasterMode, which is also given scope's
    // address after scope starts at 1; the count and scope then go to Init.
    plat::DWORD scope = 1;
    const int count = DriverCriteriaForRasterMode(
        gnRasterMode, pgUserSettings != nullptr ? pgUserSettings->videoDevice : nullptr, criteria,
        &scope);
    if (pgDDVideo->Init(window, criteria, count, plat::DDSCL_EXCLUSIVE | plat::DDSCL_FULLSCREEN,
                        scope) != plat::DD_OK) {
        ShowDirectDrawFailure(window, "pVideo Init Failed.");
        return nullptr;
    }
    // The test runs after Init because it queries the initialised display object, and before
    // SettleRasterMode, which reads its result.
    gnTextureMemory = TextureMemoryTest(*pgDDVideo);
    SettleRasterMode(videoMode);
    if (!SetModeByChain(*pgDDVideo, videoMode)) {
        ShowDirectDrawFailure(window, "SetDisplayMode Failed.");
        return nullptr;
    }
    plat::IDirectDrawSurface* primary = nullptr;
    if (pgDDVideo->CreatePrimarySurface(&primary, 0x11) != plat::DD_OK || primary == nullptr) {
        ShowDirectDrawFailure(window, "CreatePrimarySurface Failed.");
        return nullptr;
    }
    // is555 comes from the mode that was set: a 15-bit mode makes the canvas a Canvas15 even when
    // the surface reports 16 bits.
    return CreateScreenCanvas(primary, pgDDVideo->bitCount == 15 ? 1 : 0);
}

int TextureMemoryTest(DDVideo& video) {
    int flags = 1;
    const struct {
        plat::DWORD caps;
        int bit;
    } kinds[] = {
        {plat::DDSCAPS_TEXTURE | plat::DDSCAPS_VIDEOMEMORY | plat::DDSCAPS_LOCALVIDMEM, 4},
        {plat::DDSCAPS_TEXTURE | plat::DDSCAPS_VIDEOMEMORY | plat::DDSCAPS_NONLOCALVIDMEM, 2},
    };
    for (const auto& kind : kinds) {
        plat::DDSCAPS caps{kind.caps};
        plat::DWORD total = 0;
        plat::DWORD free = 0;
        if (video.QueryVideoMemory(&caps, &total, &free) == plat::DD_OK &&
            free > kTextureMemoryMinimum)
            flags |= kind.bit;
    }
    return flags;
}

std::unique_ptr<Canvas> CreateScreenCanvas(plat::IDirectDrawSurface* surface, int is555) {
    if (surface == nullptr) return nullptr;
    plat::DDSURFACEDESC desc;
    if (surface->GetSurfaceDesc(&desc) != plat::DD_OK) return nullptr;
    switch (desc.bitCount) {
        case 8:
            return std::make_unique<Canvas8>(surface);
        case 15:
        case 16:
            if (is555) return std::make_unique<Canvas15>(surface);
            return std::make_unique<Canvas16>(surface);
        case 24:
            return std::make_unique<Canvas24>(surface);
        case 32:
            return std::make_unique<Canvas32>(surface);
        default:
            DebugPrint(1, "CreateScreenCanvas: no canvas for %u bits\n", desc.bitCount);
            return nullptr;
    }
}

int ShowDirectDrawFailure(plat::HWND window, const char* step) {
    CloseDirectDraw();
    char text[256] = {};
    // The message comes from the string table, with the built-in text when that string is empty or
    // missing; the step is added on its own line.
    plat::LoadString(plat::GetModuleHandle(nullptr), kStrDirectDrawFailed, text, sizeof text);
    std::string message = text[0] != '\0' ? text : "DirectDraw Init FAILED";
    if (step != nullptr) message += std::string("\n") + step;
    plat::MessageBox(window, message.c_str(), kMainWindowTitle, plat::MB_OK);
    plat::DestroyWindow(window);
    // Only destroying the main window clears ghMainWnd and gives up the single-instance claim; any
    // other window is just destroyed.
    if (window == ghMainWnd) {
        ghMainWnd = nullptr;
        ReleaseMainWindowClaim();
    }
    return 0;
}

void ReleaseMainWindowClaim() {
    MainWindowClaim().reset();
}

void CloseDirectDraw() {
    // The desktop redraws itself here: there is no other program's screen to give back.
    if (pgDDVideo != nullptr) pgDDVideo->ReleaseAll();
}

plat::HRESULT RestoreVideoSurfaces() {
    return pgDDVideo != nullptr ? pgDDVideo->RestoreSurfaces() : plat::CO_E_NOTINITIALIZED;
}
