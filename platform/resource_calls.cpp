// The system's resource calls over ResourceModule: the program's own module and modules read
// from container files.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "platform/debug_output.h"
#include "platform/resource_module.h"

namespace plat {
namespace {

// Guards gProgramModule and gLoadedModules.
std::mutex gModulesMutex;
// Never destroyed, like every table of this layer, so any order of shutdown is safe.
std::unique_ptr<ResourceModule>& gProgramModule = *new std::unique_ptr<ResourceModule>;
// Modules LoadLibrary made; only these are freed by FreeLibrary.
std::set<const ResourceModule*>& gLoadedModules = *new std::set<const ResourceModule*>;

// Used when no program module is set, so GetModuleHandle(nullptr) never returns null and every
// look-up in this module finds nothing.
const ResourceModule& EmptyModule() {
    static const ResourceModule& empty = *new ResourceModule;
    return empty;
}

}  // namespace

HMODULE GetModuleHandle(const char* name) {
    // Only the program's own module has a handle; any name gives null.
    if (name) return nullptr;
    std::lock_guard<std::mutex> lock(gModulesMutex);
    return gProgramModule ? gProgramModule.get() : &EmptyModule();
}

std::unique_ptr<ResourceModule> SetProgramModule(std::unique_ptr<ResourceModule> module) {
    std::lock_guard<std::mutex> lock(gModulesMutex);
    // The previous module goes back to the caller, who then owns it.
    std::swap(module, gProgramModule);
    return module;
}

HMODULE LoadLibrary(const char* fileName) {
    if (!fileName) return nullptr;
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        OutputDebugString(std::string("LoadLibrary: cannot open ") + fileName + "\n");
        return nullptr;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    std::unique_ptr<ResourceModule> module =
        ResourceModule::Deserialize(bytes.data(), bytes.size());
    if (!module) return nullptr;
    std::lock_guard<std::mutex> lock(gModulesMutex);
    // Recorded before release so that FreeLibrary can tell this module from the program's module
    // and the empty one. The caller holds only a raw handle from here on.
    gLoadedModules.insert(module.get());
    return module.release();
}

bool FreeLibrary(HMODULE module) {
    std::lock_guard<std::mutex> lock(gModulesMutex);
    // Null handles, handles already freed and handles not made by LoadLibrary are refused, not
    // deleted.
    if (gLoadedModules.erase(module) == 0) return false;
    delete module;
    return true;
}

HRSRC FindResource(HMODULE module, const ResourceId& name, const ResourceId& type) {
    return module ? module->Find(type, name) : nullptr;
}

uint32_t SizeofResource(HMODULE module, HRSRC resource) {
    if (!module || !resource) return 0;
    return static_cast<uint32_t>(resource->data.size());
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    // The found entry itself serves as the loaded handle, and LockResource then gives its bytes.
    return module ? resource : nullptr;
}

const void* LockResource(HGLOBAL resource) {
    return resource ? resource->data.data() : nullptr;
}

int LoadString(HMODULE module, uint32_t id, char* buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    buffer[0] = '\0';
    std::string text;
    if (!module || !module->GetString(id, text)) return 0;
    // Example: hello with bufferMax 4 copies hel and returns 3. A missing or empty string leaves
    // an empty buffer and returns 0.
    const size_t n = std::min(text.size(), static_cast<size_t>(bufferMax - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace plat
