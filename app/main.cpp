// The program's entry: the system's part of starting a process (the one command-line string,
// the program's resources, a back end), then the game's own entry.
#include "app/win_main.h"
#include "core/debug_log.h"
#include "core/program_resources.h"
#include "platform/backend.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    plat::SetCommandLine(argc, argv);
    if (!InstallProgramResources()) return -1;
    plat::SetBackend(plat::CreateBackendFromEnvironment());
    const int exitCode = WinMain(plat::GetCommandLine());
    DebugPrint(1, "Wardhall: %s back end, exit code %d\n",
               plat::BackendName(plat::GetBackend().Kind()), exitCode);
    plat::SetBackend(nullptr);
    return exitCode;
}
