// The resource script compiler, which turns the text form of the program's resources (string
// tables, dialog templates, fonts and files) into a module: the input is compiled in this
// process's own folder, and a module that compiles must write and read back the same, with
// every dialog template it made handed out whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/resource_module.h"
#include "platform/resource_script.h"
#include "windows/resource32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Included files are named relative to the folder; a name that leaves it (an absolute path
    // or "..") could reach a device that never ends, which is no fault of the compiler.
    if (text.find("\"/") != std::string_view::npos || text.find("..") != std::string_view::npos)
        return 0;
    fuzz::Temp().Put("included.bin", data, size < 64 ? size : 64);
    plat::ResourceModule module;
    plat::ResourceScriptError error;
    if (!plat::CompileResourceScript(text, fuzz::Temp().Path().string(), module, error)) return 0;
    const std::vector<uint8_t> bytes = module.Serialize();
    const auto reread = plat::ResourceModule::Deserialize(bytes.data(), bytes.size());
    if (reread == nullptr || reread->Serialize() != bytes) std::abort();
    Resource32 res(&module);
    for (const plat::ResourceEntry* entry : module.Entries()) {
        // An empty resource has nothing to hand out, so it is looked up as missing.
        if (!(entry->type == plat::ResourceId(plat::RT_DIALOG)) || !entry->name.IsNumber() ||
            entry->data.empty())
            continue;
        int got = 0;
        if (res.GetDialog(entry->name.Number(), &got) == nullptr ||
            static_cast<size_t>(got) != entry->data.size())
            std::abort();
    }
    return 0;
}
