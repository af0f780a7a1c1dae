/*
 * Palette-indexed 8-bit canvases, whose pixels hold palette indices. Colours given as RGB map to
 * the nearest palette entry. Palette writes convert colour triples into the entry format held in
 * paletteFormat (15, 16, 18, 24 or 32), which FindNearestColor decodes again. Most constructors
 * start from SetDefaultPalette. The triples constructor allocates 256 entries and fills them from
 * the caller, and the surface and copy constructors set no palette of their own. Palette ranges
 * are clamped to 256 entries before any write.
 */
#include "graphics/canvas8.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/debug_log.h"

namespace {

// The first argument goes in the low byte: Bytes3(1, 2, 3) is 0x030201.
uint32_t Bytes3(uint32_t b0, uint32_t b1, uint32_t b2) {
    return b0 | (b1 << 8) | (b2 << 16);
}

// Clamps first and count to the palette's 256 entries; false when nothing remains.
bool ClampRange(int32_t& first, int32_t& count) {
    // For example, first 250 with count 10 keeps 6 entries, 250-255. A negative first, a first of
    // 256 or more, or a count of zero is refused.
    if (first < 0 || first >= kPaletteEntries || count <= 0) return false;
    count = std::min(count, kPaletteEntries - first);
    return true;
}

}  // namespace

Canvas8::Canvas8(int32_t w, int32_t h) : ByteCanvas(w, h, 8) {
    SetDefaultPalette();
    FinishConstruction(true);
}
Canvas8::Canvas8(int32_t w, int32_t h, uint8_t* p) : ByteCanvas(w, h, 8, p) {
    SetDefaultPalette();
    FinishConstruction(false);
}
Canvas8::Canvas8(int32_t w, int32_t h, std::unique_ptr<uint8_t[]> p)
    : ByteCanvas(w, h, 8, std::move(p)) {
    SetDefaultPalette();
    FinishConstruction(false);
}
Canvas8::Canvas8(int32_t w, int32_t h, const uint8_t* triples, uint8_t* p)
    : ByteCanvas(w, h, 8, p) {
    // The palette is allocated before the fill because SetPaletteRGB ignores a palette of fewer
    // than 256 entries. With null triples, the entries stay as allocated.
    AllocatePalette(kPaletteEntries);
    if (triples != nullptr) SetPaletteRGB(triples, 0, kPaletteEntries);
    FinishConstruction(false);
}
Canvas8::Canvas8(int32_t w, int32_t h, int32_t* rows, uint8_t* p) : ByteCanvas(w, h, 8, rows, p) {
    SetDefaultPalette();
    FinishConstruction(false);
}
Canvas8::Canvas8(plat::IDirectDrawSurface* s) : ByteCanvas(s) {
    FinishConstruction(false);
}
Canvas8::Canvas8(const Canvas8& other) : ByteCanvas(other) {
    FinishConstruction(false);
}

Canvas8& Canvas8::operator=(const Canvas8& other) {
    Canvas::operator=(other);
    return *this;
}

std::unique_ptr<Canvas> Canvas8::CreateCompatible(int32_t w, int32_t h, int32_t* rows, uint8_t* p) {
    return std::make_unique<Canvas8>(w, h, rows, p);
}
std::unique_ptr<Canvas> Canvas8::CreateCompatible(int32_t w, int32_t h) {
    return std::make_unique<Canvas8>(w, h);
}

uint32_t Canvas8::SetColorRGB(uint8_t r, uint8_t g, uint8_t b) {
    color = FindNearestColor(r, g, b);
    return color;
}

uint32_t Canvas8::SetColor(uint32_t rgb) {
    return SetColorRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                       static_cast<uint8_t>(rgb));
}

int Canvas8::IsPixelColor(int32_t x, int32_t y) {
    if (x < 0 || x >= width || y < 0 || y >= height) return -1;
    // Only the low bytes are compared. A point outside width or height gives -1, which is distinct
    // from a miss (0).
    return (GetPixel(x, y) & 0xFF) == (color & 0xFF) ? 1 : 0;
}

int Canvas8::IsPixelKey(int32_t x, int32_t y) {
    if (x < 0 || x >= width || y < 0 || y >= height) return -1;
    return (GetPixel(x, y) & 0xFF) == (keyColor & 0xFF) ? 1 : 0;
}

void Canvas8::GetPaletteEntry(int32_t i, uint8_t out[3]) const {
    // The index wraps to its low byte, so -1 reads entry 255. A missing or shorter palette gives
    // zeros.
    const uint32_t index = static_cast<uint32_t>(i) & 0xFF;
    const uint32_t e = (palette != nullptr && index < paletteSize) ? palette[index] : 0;
    // These are the raw entry bytes, low byte first, whatever the format. In format 18 that means
    // red, green, blue; in 24 or 32 it means blue, green, red.
    out[0] = static_cast<uint8_t>(e);
    out[1] = static_cast<uint8_t>(e >> 8);
    out[2] = static_cast<uint8_t>(e >> 16);
}

void Canvas8::SetPaletteEntries(const uint32_t* entries, int32_t first, int32_t count) {
    if (entries == nullptr || !ClampRange(first, count)) return;
    if (palette == nullptr) {
        DebugPrint(2, "Canvas8: palette entries set on a canvas without a palette\n");
        return;
    }
    // Copying entries onto themselves is skipped. memmove handles a source that partly overlaps
    // the palette.
    if (entries == palette + first) return;
    std::memmove(palette + first, entries, static_cast<size_t>(count) * sizeof(uint32_t));
}

void Canvas8::SetPaletteRGB(const uint8_t* triples, int32_t first, int32_t count) {
    if (triples == nullptr || !ClampRange(first, count)) return;
    // This needs a full 256-entry palette, whereas SetPaletteEntries only needs one to exist.
    if (palette == nullptr || paletteSize < kPaletteEntries) {
        DebugPrint(2, "Canvas8: palette colours set on a canvas without a palette\n");
        return;
    }
    for (int32_t k = first; k < first + count; ++k) {
        const uint8_t* t = triples + 3 * (k - first);
        // Triples here are red, green, blue, the reverse of the Canvas16 colour map order.
        const uint32_t r = t[0], g = t[1], b = t[2];
        uint32_t e = 0;
        switch (paletteFormat) {
            case 15:
                // Five bits per channel: red 255, green 128, blue 0 gives (31 << 10) | (16 << 5) =
                // 0x7E00.
                e = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                break;
            case 16:
                e = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
                break;
            case 18:
                // Format 18 stores the values unscaled with red in the low byte, while formats 24
                // and 32 put red in the high byte. Unknown formats store 0.
                e = Bytes3(r, g, b);
                break;
            case 24:
            case 32:
                e = Bytes3(b, g, r);
                break;
            default:
                break;
        }
        palette[k] = e;
    }
}

uint32_t Canvas8::FindNearestColor(uint8_t r, uint8_t g, uint8_t b) const {
    if (palette == nullptr) return 0;
    uint32_t best = 0;
    int64_t bestDistance = INT64_MAX;
    // Only the first 256 entries are searched, even when the palette is larger.
    const uint32_t entries = std::min<uint32_t>(paletteSize, kPaletteEntries);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t e = palette[i];
        int32_t R, G, B;
        switch (paletteFormat) {
            case 15:
                // Each format is decoded back to 8-bit channels; for example, a 16-bit entry
                // 0xF800 gives red 248, green 0, blue 0. Format 18 and unknown formats read red
                // from the low byte.
                R = ((e >> 10) & 31) * 8, G = ((e >> 5) & 31) * 8, B = (e & 31) * 8;
                break;
            case 16:
                R = ((e >> 11) & 31) * 8, G = ((e >> 5) & 63) * 4, B = (e & 31) * 8;
                break;
            case 24:
            case 32:
                R = (e >> 16) & 255, G = (e >> 8) & 255, B = e & 255;
                break;
            default:
                R = e & 255, G = (e >> 8) & 255, B = (e >> 16) & 255;
                break;
        }
        const int64_t distance =
            int64_t{r - R} * (r - R) + int64_t{g - G} * (g - G) + int64_t{b - B} * (b - B);
        // The strict less-than keeps the earlier index when distances are equal.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void Canvas8::SetDefaultPalette() {
    // The format is set first so that later conversions and FindNearestColor read these entries as
    // format 18.
    paletteFormat = 18;
    if (palette == nullptr || paletteSize < kPaletteEntries) AllocatePalette(kPaletteEntries);
    for (uint32_t i = 0; i < 32; ++i)
        palette[i] = Bytes3(2 * i, 2 * i, 2 * i);
    for (uint32_t i = 0; i < 216; ++i) {
        // i / 36, (i / 6) % 6 and i % 6 pick six levels per channel, each mapped to level × 12 +
        // 2. For example, entry 32 is (2, 2, 2) and entry 247 is (62, 62, 62).
        palette[32 + i] = Bytes3((i / 36) * 12 + 2, ((i / 6) % 6) * 12 + 2, (i % 6) * 12 + 2);
    }
    static const uint8_t kFixed[8][3] = {{1, 1, 1},   {63, 0, 0},  {0, 63, 0},  {0, 0, 63},
                                         {0, 63, 63}, {63, 0, 63}, {63, 63, 0}, {63, 63, 63}};
    // The eight kFixed colours fill entries 248-255, completing all 256.
    for (int i = 0; i < 8; ++i)
        palette[248 + i] = Bytes3(kFixed[i][0], kFixed[i][1], kFixed[i][2]);
}

void SetGreyRampPalette(Canvas8& canvas, int32_t format) {
    uint8_t triples[3 * kPaletteEntries];
    for (int i = 0; i < kPaletteEntries; ++i)
        triples[3 * i] = triples[3 * i + 1] = triples[3 * i + 2] = static_cast<uint8_t>(i);
    // The format is set before the write because SetPaletteRGB converts by it; in format 16, index
    // 255 becomes 0xFFFF. On a canvas without a full 256-entry palette, the entries stay
    // unchanged.
    canvas.paletteFormat = format;
    canvas.SetPaletteRGB(triples, 0, kPaletteEntries);
}
