#include "app/win_main.h"

#include "app/display_startup.h"
#include "app/game_services.h"
#include "app/startup.h"

#include <cstdint>
#include <vector>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "core/stack_top.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/resource_module.h"
#include "platform/window_claim.h"

namespace {

// A copy whose main window exists elsewhere says so and ends; nothing is created first.
bool AnotherCopyRuns() {
    if (!plat::WindowClaimed(kMainWindowTitle, kMainWindowTitle)) return false;
    char text[512];
    plat::LoadString(plat::GetModuleHandle(nullptr), kStrOnlyOneCopy, text, sizeof(text));
    plat::MessageBox(nullptr, text, kMainWindowTitle, plat::MB_OK | plat::MB_ICONWARNING);
    return true;
}

// The directory is kept whole, however long, so the settings files are found where they are.
bool StoreCurrentDirectory() {
    std::string directory = plat::CurrentDirectory();
    if (directory.empty()) {
        gszCurrentDir.clear();
        DebugPrint(1, "WinMain: the current directory cannot be read\n");
        plat::MessageBox(nullptr, "The current directory cannot be read.", kMainWindowTitle,
                         plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    gszCurrentDir = std::move(directory);
    return true;
}

}  // namespace

bool EnterProgram(const char* commandLine, StartupParams& params, int& exitCode) {
    if (AnotherCopyRuns()) {
        exitCode = 0;
        return false;
    }
    ParseCommandLine(commandLine, params);
    if (!StoreCurrentDirectory()) {
        exitCode = -1;
        return false;
    }
    DebugPrint(1, "WinMain: command line \"%s\", directory %s\n", commandLine ? commandLine : "",
               gszCurrentDir.c_str());
    return true;
}

int WinMain(const char* commandLine) {
    // The memory manager tells stack addresses from heap ones by this frame's address.
    RecordStackTop(__builtin_frame_address(0));
    StartupParams params;
    int exitCode = 0;
    if (!EnterProgram(commandLine, params, exitCode)) return exitCode;
    InstallGameServices();
    constexpr int kShowNormal = 1;
    return RunGame(params, ghInstance, kShowNormal);
}
