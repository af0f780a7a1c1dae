#include "graphics/palette_conversion.h"

#include <utility>

namespace {

uint32_t Pack555(uint32_t r, uint32_t g, uint32_t b) {
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}
uint32_t Pack565(uint32_t r, uint32_t g, uint32_t b) {
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

// Entry n is stored at bytes 2n, 2n + 1 only after triple n (bytes 3n .. 3n + 2) was read, so
// the writes never overtake the reads.
template <bool BlueFirst>
void Convert(uint8_t* buffer, uint32_t (*pack)(uint32_t, uint32_t, uint32_t)) {
    if (buffer == nullptr) return;
    for (int n = 0; n < 256; ++n) {
        const uint8_t* t = buffer + 3 * n;
        const uint32_t r = BlueFirst ? t[2] : t[0], g = t[1], b = BlueFirst ? t[0] : t[2];
        const uint32_t value = pack(r, g, b);
        buffer[2 * n] = static_cast<uint8_t>(value);
        buffer[2 * n + 1] = static_cast<uint8_t>(value >> 8);
    }
}

}  // namespace

void BgrPaletteTo555(uint8_t* buffer) {
    Convert<true>(buffer, Pack555);
}
void RgbPaletteTo555(uint8_t* buffer) {
    Convert<false>(buffer, Pack555);
}
void BgrPaletteTo565(uint8_t* buffer) {
    Convert<true>(buffer, Pack565);
}
void RgbPaletteTo565(uint8_t* buffer) {
    Convert<false>(buffer, Pack565);
}

void SwapPaletteRedBlue(uint8_t* buffer) {
    if (buffer == nullptr) return;
    for (int n = 0; n < 256; ++n)
        std::swap(buffer[3 * n], buffer[3 * n + 2]);
}
