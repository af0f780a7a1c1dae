/*
 * Rebuilds the resource module from gProgramResourceData and installs it as the program module;
 * when deserializing fails, it logs and returns false.
 */
#include "core/program_resources.h"

#include "platform/debug_output.h"
#include "platform/resource_module.h"

bool InstallProgramResources() {
    auto module = plat::ResourceModule::Deserialize(gProgramResourceData, gProgramResourceSize);
    if (!module) {
        plat::OutputDebugString("the program's resources are damaged\n");
        return false;
    }
    plat::SetProgramModule(std::move(module));
    return true;
}
