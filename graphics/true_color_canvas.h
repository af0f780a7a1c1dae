// What the 15-, 16-, 24- and 32-bit canvases share: colours carried in the pixel itself, an
// optional palette that only serves SetColorIndex and GetPaletteEntry.
#pragma once

#include <algorithm>

#include "graphics/byte_canvas.h"

// 0x00RRGGBB to 5-5-5 and 5-6-5, truncating; and red and blue exchanged (top byte cleared).
inline uint32_t RgbTo555(uint32_t rgb) {
    return (((rgb >> 19) & 31) << 10) | (((rgb >> 11) & 31) << 5) | ((rgb >> 3) & 31);
}
inline uint32_t RgbTo565(uint32_t rgb) {
    return (((rgb >> 19) & 31) << 11) | (((rgb >> 10) & 63) << 5) | ((rgb >> 3) & 31);
}
inline uint32_t SwapRedBlue(uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// The bitmap text writer of the direct-colour canvases: the glyphs of the canvas's Font stored
// straight into the pixels in the current colour, cut to the clip rectangle, with the hot key
// underlined through the ink. The pen moves only for the underline.
void WriteFontTextPixels(Canvas& canvas, const char* text, int hotKeys);

template <int Bits>
class TrueColorCanvas : public ByteCanvas<(Bits + 1) / 8> {
    using Base = ByteCanvas<(Bits + 1) / 8>;

public:
    uint32_t SetColorRGB(uint8_t r, uint8_t g, uint8_t b) override {
        this->color = Encode((uint32_t{r} << 16) | (uint32_t{g} << 8) | b);
        return this->color;
    }
    uint32_t SetColor(uint32_t rgb) override {
        this->color = Encode(rgb & 0xFFFFFF);
        return this->color;
    }
    // Black when there is no palette or no entry i.
    void SetColorIndex(int32_t i) override {
        const uint32_t e = Entry(i);
        this->color = Bits <= 16 ? (e & 0xFFFF) : (e & 0xFFFFFF);
    }
    void GetPaletteEntry(int32_t i, uint8_t out[3]) const override {
        const uint32_t e = Entry(i);
        if constexpr (Bits == 15) {
            out[0] = ((e >> 10) & 31) * 2, out[1] = ((e >> 5) & 31) * 2, out[2] = (e & 31) * 2;
        } else if constexpr (Bits == 16) {
            out[0] = ((e >> 11) & 31) * 2, out[1] = (e >> 5) & 63, out[2] = (e & 31) * 2;
        } else {
            out[0] = ((e >> 16) & 255) >> 2, out[1] = ((e >> 8) & 255) >> 2,
            out[2] = (e & 255) >> 2;
        }
    }
    // Triples on a 0-63 scale, triple k for entry k; the palette is made on first use.
    void SetPaletteRGB(const uint8_t* triples, int32_t first, int32_t count) override {
        if (triples == nullptr || first < 0 || first >= kPaletteEntries || count <= 0) return;
        count = std::min(count, kPaletteEntries - first);
        if (this->palette == nullptr || this->paletteSize < kPaletteEntries) {
            this->AllocatePalette(kPaletteEntries);
        }
        for (int32_t k = first; k < first + count; ++k) {
            const uint32_t r = triples[3 * k], g = triples[3 * k + 1], b = triples[3 * k + 2];
            uint32_t& e = this->palette[k];
            if constexpr (Bits == 15 || Bits == 16) {
                e = (e & 0xFFFF8000u) | ((r >> 1) << 10) | ((g >> 1) << 5) | (b >> 1);
            } else if constexpr (Bits == 24) {
                e = (e & 0xFF000000u) | ((r * 4) << 16) | ((g * 4) << 8) | (b * 4);
            } else {
                e = ((r * 4) << 16) | ((g * 4) << 8) | (b * 4);
            }
        }
    }

    void DrawHotKeyText(const char* text, int hotKeys) override {
        WriteFontTextPixels(*this, text, hotKeys);
    }

    static uint32_t Encode(uint32_t rgb) {
        if constexpr (Bits == 15) return RgbTo555(rgb);
        if constexpr (Bits == 16) return RgbTo565(rgb);
        return rgb;
    }

protected:
    using Base::Base;

    uint32_t Entry(int32_t i) const {
        const uint32_t index = static_cast<uint32_t>(i) & 0xFF;
        return (this->palette != nullptr && index < this->paletteSize) ? this->palette[index] : 0;
    }
};
