// The program's entry: hands the command line and a back end to the game.
#include "core/debug_log.h"
#include "platform/backend.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    plat::SetCommandLine(argc, argv);
    plat::SetBackend(plat::CreateBackendFromEnvironment());
    DebugPrint(1, "Wardhall: %s back end, command line \"%s\"\n",
               plat::BackendName(plat::GetBackend().Kind()), plat::GetCommandLine());
    plat::SetBackend(nullptr);
    return 0;
}
