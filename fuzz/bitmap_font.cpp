// The bitmap font: the input is a font file of this process's own and, the same bytes, a
// TARNFONT resource; each font read is measured and drawn, plain and with hot keys, clipped
// and unclipped, into canvases of every depth.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "graphics/font.h"
#include "platform/resource_module.h"
#include "windows/resource32.h"

namespace {

void Draw(Font* font) {
    static auto canvases = fuzz::CanvasesOfEveryDepth(64, 32);
    const char* text = fuzz::EveryCharacter();
    (void)font->TextWidth(text);
    (void)font->HotKeyTextWidth(fuzz::kHotKeyText);
    for (auto& canvas : canvases) {
        canvas->font = font;
        canvas->color = 0xFFFFFFFF;
        for (int clipped = 0; clipped < 2; ++clipped) {
            canvas->clip = clipped ? Rect(5, 3, 40, 20, 0) : Rect(0, 0, 63, 31, 0);
            canvas->penX = clipped ? -10 : 0;
            canvas->penY = clipped ? -2 : 0;
            canvas->DrawFontText(text);
            canvas->DrawFontText(-5, 20, text);
            canvas->DrawHotKeyText(fuzz::kHotKeyText, 1);
            canvas->DrawHotKeyText(text, 0);
            canvas->DrawHotKeyTextAt(50, -3, fuzz::kHotKeyText);
        }
        canvas->font = nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Temp().Put("FUZZ.FNT", data, size);
    if (std::unique_ptr<Font> font{LoadFontFile(path.c_str())}) Draw(font.get());

    plat::ResourceModule module;
    module.Add("TARNFONT", 1, std::vector<uint8_t>(data, data + size));
    Resource32 resources(&module);
    if (Font* font = resources.GetFont(1)) {
        Draw(font);
        resources.FreeFont(font);
    }
    return 0;
}
