#include "core/win_main.h"

#include <cstring>

#include "core/debug_log.h"
#include "core/globals.h"
#include "core/stack_top.h"
#include "platform/message_box.h"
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

// A directory that does not fit is refused rather than cut short: the settings files would
// otherwise be looked for in some other directory.
bool StoreCurrentDirectory() {
    const uint32_t length = plat::GetCurrentDirectory(kCurrentDirSize, gszCurrentDir);
    if (length > 0 && length < static_cast<uint32_t>(kCurrentDirSize)) return true;
    gszCurrentDir[0] = '\0';
    const char* why = length == 0 ? "The current directory cannot be read."
                                  : "The path of the current directory is too long for the game "
                                    "(at most 255 characters).";
    DebugPrint(1, "WinMain: %s\n", why);
    plat::MessageBox(nullptr, why, kMainWindowTitle, plat::MB_OK | plat::MB_ICONERROR);
    return false;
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
               gszCurrentDir);
    return true;
}

int WinMain(const char* commandLine) {
    // The memory manager tells stack addresses from heap ones by this frame's address.
    RecordStackTop(__builtin_frame_address(0));
    StartupParams params;
    int exitCode = 0;
    if (!EnterProgram(commandLine, params, exitCode)) return exitCode;
    // The start-up order (file manager, settings, display, game objects, main loop) goes on
    // from here with 'params' as it is built.
    return 0;
}
