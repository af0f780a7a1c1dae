// The resource pack: the input is read as a resource container, from bytes and as a module
// file of this process's own. A module that reads is written again and must read back the
// same; then every resource is taken the way the program takes it: strings through buffers of
// several sizes, dialog templates with their size, bitmap and anti-aliased fonts, and TGA
// pictures made into canvases.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "graphics/aa_font.h"
#include "graphics/font.h"
#include "graphics/image_file.h"
#include "platform/resource_module.h"
#include "windows/resource32.h"

namespace {

void TakeEveryResource(const plat::ResourceModule& module) {
    Resource32 res(&module);
    char buffer[40];
    for (const plat::ResourceEntry* entry : module.Entries()) {
        const plat::ResourceId& type = entry->type;
        const int id = entry->name.IsNumber() ? entry->name.Number() : -1;
        if (type == plat::ResourceId(plat::RT_STRING)) {
            // A block of the string table holds the sixteen strings from (block - 1) × 16.
            for (int n = 0; n < 16; ++n) {
                const int string = (id - 1) * 16 + n;
                plat::LoadString(&module, static_cast<uint32_t>(string), buffer, sizeof buffer);
                plat::LoadString(&module, static_cast<uint32_t>(string), buffer, 1);
                res.GetString(string, buffer, 7);
                (void)res.GetString(string);
            }
        } else if (type == plat::ResourceId(plat::RT_DIALOG)) {
            int size = 0;
            if (res.GetDialog(id, &size) != nullptr && size < 0) std::abort();
        } else if (type == plat::ResourceId("TARNFONT")) {
            if (Font* font = res.GetFont(id)) {
                (void)font->TextWidth(fuzz::EveryCharacter());
                res.FreeFont(font);
            }
        } else if (type == plat::ResourceId("AAFONT")) {
            if (AAFont* font = res.GetAAFont(id)) {
                (void)font->TextWidth(fuzz::EveryCharacter());
                res.FreeFont(font);
            }
        } else if (type == plat::ResourceId("TGA")) {
            int size = 0;
            std::unique_ptr<uint8_t[]> tga(res.GetTGA(id, &size));
            if (tga == nullptr) continue;
            ImageFile image(tga.get(), static_cast<size_t>(size), kImageTga);
            std::unique_ptr<Canvas> canvas = image.TakeCanvas(16);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<plat::ResourceModule> module = plat::ResourceModule::Deserialize(data, size);
    if (module != nullptr) {
        const std::vector<uint8_t> again = module->Serialize();
        const auto reread = plat::ResourceModule::Deserialize(again.data(), again.size());
        if (reread == nullptr || reread->Serialize() != again) std::abort();
        TakeEveryResource(*module);
    }
    const std::string path = fuzz::Temp().Put("fuzz.wres", data, size);
    if (plat::HMODULE loaded = plat::LoadLibrary(path.c_str())) {
        const plat::ResourceEntry* first = nullptr;
        for (const plat::ResourceEntry* entry : loaded->Entries())
            if (first == nullptr) first = entry;
        if (first != nullptr) {
            const plat::HRSRC found = plat::FindResource(loaded, first->name, first->type);
            if (found == nullptr || plat::SizeofResource(loaded, found) != first->data.size())
                std::abort();
            (void)plat::LockResource(plat::LoadResource(loaded, found));
        }
        plat::FreeLibrary(loaded);
    }
    return 0;
}
