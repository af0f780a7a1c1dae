// The anti-aliased font: the input is font data (with the magic forced in, so that the glyph
// records are always exercised) attached as an AAFONT resource would be, measured, and drawn
// plain, shaded and with hot keys, clipped and unclipped, into canvases of every depth.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "graphics/aa_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto canvases = fuzz::CanvasesOfEveryDepth(64, 32);
    auto* copy = new uint8_t[size + 4];
    const uint8_t magic[4] = {0xAF, 0x0A, 0xAF, 0x0A};
    std::memcpy(copy, magic, 4);
    if (size > 0) std::memcpy(copy + 4, data, size);
    AAFont font;
    if (!font.Attach(copy, size + 4, 1)) {
        delete[] copy;
        return 0;
    }
    const char* text = fuzz::EveryCharacter();
    uint16_t wide[300] = {};
    for (int i = 0; i < 255; ++i)
        wide[i] = static_cast<uint16_t>(0x100 * (i & 1) + i + 1);
    (void)font.TextWidth(text);
    (void)font.HotKeyTextWidth(fuzz::kHotKeyText);
    (void)font.TextWidth16(wide);
    (void)font.HotKeyTextWidth16(wide);
    for (auto& canvas : canvases) {
        canvas->color = 0xFFFFFFFF;
        for (int clipped = 0; clipped < 2; ++clipped) {
            canvas->clip = clipped ? Rect(5, 3, 40, 20, 0) : Rect(0, 0, 63, 31, 0);
            canvas->penX = clipped ? -10 : 0;
            canvas->penY = clipped ? -2 : 0;
            font.DrawText(canvas.get(), text, 0);
            font.DrawText(canvas.get(), fuzz::kHotKeyText, 1);
            font.DrawText16(canvas.get(), wide, 1);
            for (int shade = -1; shade <= 6; ++shade)
                font.DrawTextShaded(canvas.get(), fuzz::kHotKeyText, 1, shade);
            font.DrawTextShaded16(canvas.get(), wide, 0, 3);
        }
    }
    return 0;
}
