#include "graphics/aa_font.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "graphics/blend_tables.h"
#include "graphics/canvas.h"

namespace {

// Offsets inside a glyph record of the font data.
constexpr size_t GlyphRecord(int c) {
    return 4 + 8 * static_cast<size_t>(c);
}
constexpr size_t kAdvance = 4;
constexpr size_t kKernBefore = 6;
constexpr size_t kKernAfter = 7;

// Coverage values: 0 nothing, 1-6 eighths, 7 and above full.
constexpr uint8_t kFullCoverage = 7;

// Ink parameters of shades 1-5.
constexpr int kShadeParameters[5] = {0, 32, 24, 16, 8};

// One coded row from at: its byte length, or 0 when it runs past end.
size_t CodedRowLength(const uint8_t* at, const uint8_t* end, uint8_t advance) {
    if (at >= end) return 0;
    if (*at == advance) return 1;
    if (end - at < 2) return 0;
    const size_t length = 2 + size_t{at[1]};
    return static_cast<size_t>(end - at) >= length ? length : 0;
}

// The character whose kerning-before meets the one before it: the next, or with hot keys the
// one after an '&'.
template <typename Ch>
Ch KerningNeighbour(const Ch* next, bool hotKeys) {
    return (hotKeys && next[0] == '&') ? next[1] : next[0];
}

uint8_t Low(char c) {
    return static_cast<uint8_t>(c);
}
uint8_t Low(uint16_t c) {
    return static_cast<uint8_t>(c);
}

// Components c of a pixel value scaled to c × k / 8, for k = 0-7.
void FillLevels(uint32_t color, int shifts[3], int bits[3], uint32_t levels[8]) {
    for (uint32_t k = 0; k < 8; ++k) {
        uint32_t level = 0;
        for (int i = 0; i < 3; ++i) {
            const uint32_t component = (color >> shifts[i]) & ((1u << bits[i]) - 1);
            level |= (component * k / 8) << shifts[i];
        }
        levels[k] = level;
    }
}

}  // namespace

// What one text needs while it is drawn: the canvas, its blend routine and colour levels, the
// rows to draw and the columns a glyph may touch.
struct AAFont::TextPass {
    Canvas* canvas = nullptr;
    BlendRoutine blend = nullptr;
    uint32_t levels[8] = {};
    int bytesPerPixel = 0;
    int64_t py = 0;
    int firstRow = 0;  // rows of the line passed over at the top
    int rowCount = 0;  // rows drawn
    int64_t left = 0;  // canvas columns a pixel may be drawn at, both inside
    int64_t right = 0;
    bool partialAsFull = false;
    // Set when the ink is the plain fill: pixels are then written here directly.
    bool direct = false;
    const BlendTable* tables = nullptr;
    PixelAddr lastFull = 0;  // where the last full run starts, for the canvas's span state
};

AAFont::AAFont() {
    AcquireBlendTables();
}

AAFont::~AAFont() {
    if (loaded) delete[] data;
    loaded = 0;
    ReleaseBlendTables();
}

int AAFont::Attach(uint8_t* fontData, size_t size, int fontId) {
    // Data attached before is owned: a second Attach frees it rather than leaking it.
    if (loaded && data != fontData) delete[] data;
    loaded = 0;
    data = fontData;
    dataSize = size;
    drawableRows_.fill(0);
    extent_.fill(0);
    const bool valid = data && size >= kGlyphTableSize && LeU32At({data, size}, 0) == kMagic;
    if (!valid) {
        DebugPrint(2, "AAFont::Attach(%d): no font data\n", fontId);
        loaded = 0;
        return 0;
    }
    id = fontId;
    // A blank is only ever advanced over, so its kerning is folded into its advance.
    uint8_t* blank = data + GlyphRecord(' ');
    blank[kAdvance] =
        static_cast<uint8_t>(blank[kAdvance] + static_cast<int8_t>(blank[kKernBefore]) +
                             static_cast<int8_t>(blank[kKernAfter]));
    blank[kKernBefore] = 0;
    blank[kKernAfter] = 0;
    CheckGlyphs();
    loaded = 1;
    return 1;
}

// Walks every glyph's coded rows once, so that drawing never reads past the data.
void AAFont::CheckGlyphs() {
    const uint8_t* end = data + dataSize;
    for (int c = 0; c < 256; ++c) {
        const Glyph g = GlyphOf(static_cast<uint8_t>(c));
        if (g.rows == 0) continue;
        const uint64_t start = kGlyphTableSize + uint64_t{g.offset};
        int rows = 0;
        if (start <= dataSize) {
            const uint8_t* at = data + start;
            for (; rows < g.rows; ++rows) {
                const size_t length = CodedRowLength(at, end, g.advance);
                if (length == 0) break;
                if (length > 1) extent_[c] = std::max<uint16_t>(extent_[c], at[0] + at[1]);
                at += length;
            }
        }
        drawableRows_[c] = static_cast<uint8_t>(rows);
        if (rows < g.rows && c != ' ' && c != 0) {
            DebugPrint(2, "AAFont %d: glyph %d keeps %d of its %d rows inside the data\n", id, c,
                       rows, g.rows);
        }
    }
}

AAFont::Glyph AAFont::GlyphOf(uint8_t c) const {
    Glyph g;
    if (data == nullptr || dataSize < kGlyphTableSize) return g;
    // The whole glyph table lies inside the data.
    const uint8_t* record = data + GlyphRecord(c);
    g.offset = static_cast<uint32_t>(ReadLe32(record));
    g.advance = record[kAdvance];
    g.rows = record[kAdvance + 1];
    g.kernBefore = static_cast<int8_t>(record[kKernBefore]);
    g.kernAfter = static_cast<int8_t>(record[kKernAfter]);
    return g;
}

// ---- widths --------------------------------------------------------------------------------

template <typename Ch>
int AAFont::Width(const Ch* text, bool hotKeys) const {
    int width = 0;
    for (; text && *text; ++text) {
        if (hotKeys && *text == '&') continue;
        const Ch next = KerningNeighbour(text + 1, hotKeys);
        const Glyph g = GlyphOf(Low(*text));
        width += g.advance;
        if (next != 0) width += g.kernAfter + GlyphOf(Low(next)).kernBefore;
    }
    return width;
}

int AAFont::TextWidth(const char* text) const {
    return Width(text, false);
}

int AAFont::HotKeyTextWidth(const char* text) const {
    return Width(text, true);
}

int AAFont::CharWidth(char c, char next) const {
    return CharWidth16(Low(c), Low(next));
}

int AAFont::TextWidth16(const uint16_t* text) const {
    return Width(text, false);
}

int AAFont::HotKeyTextWidth16(const uint16_t* text) const {
    return Width(text, true);
}

int AAFont::CharWidth16(uint16_t c, uint16_t next) const {
    if (Low(c) == 0) return 0;
    const Glyph g = GlyphOf(Low(c));
    return g.advance + (next != 0 ? g.kernAfter + GlyphOf(Low(next)).kernBefore : 0);
}

// ---- blending ------------------------------------------------------------------------------

namespace {

// Table 8 - c, which scales the background by what the coverage leaves of it; null when there
// are no tables or c is no partial coverage.
const uint8_t* BackgroundTable(int c) {
    const BlendTable* tables = BlendTables();
    return (tables == nullptr || c < 1 || c > 6) ? nullptr : tables[8 - c];
}

// A 16-bit pixel with 5-bit blue at bit 0, GreenBits of green at bit 5 and 5-bit red above.
template <int GreenBits>
void BlendWord(uint32_t level, int c, PixelAddr address) {
    const uint8_t* t = BackgroundTable(c);
    if (t == nullptr) return;
    constexpr int kRedShift = 5 + GreenBits;
    constexpr uint32_t kGreenMask = (1u << GreenBits) - 1;
    auto* p = reinterpret_cast<uint8_t*>(address);
    const uint32_t v = static_cast<uint16_t>(ReadLe16(p));
    const uint32_t b = ((level & 31) + t[v & 31]) & 31;
    const uint32_t g = (((level >> 5) & kGreenMask) + t[(v >> 5) & kGreenMask]) & kGreenMask;
    const uint32_t r = (((level >> kRedShift) & 31) + t[(v >> kRedShift) & 31]) & 31;
    const uint32_t out = r << kRedShift | g << 5 | b;
    PutLe16(p, static_cast<uint16_t>(out));
}

// Bytes first to first + 2 of the pixel, each its own component.
void BlendBytes(uint32_t level, int c, PixelAddr address, int first) {
    const uint8_t* t = BackgroundTable(c);
    if (t == nullptr) return;
    auto* p = reinterpret_cast<uint8_t*>(address);
    for (int i = first; i < first + 3; ++i)
        p[i] = static_cast<uint8_t>(((level >> (8 * i)) & 0xFF) + t[p[i]]);
}

}  // namespace

void AAFont::Blend15(uint32_t level, int c, PixelAddr address) {
    BlendWord<5>(level, c, address);
}

void AAFont::Blend16(uint32_t level, int c, PixelAddr address) {
    BlendWord<6>(level, c, address);
}

void AAFont::Blend24(uint32_t level, int c, PixelAddr address) {
    BlendBytes(level, c, address, 0);
}

void AAFont::Blend32High(uint32_t level, int c, PixelAddr address) {
    if (BackgroundTable(c) == nullptr) return;
    BlendBytes(level, c, address, 1);
    reinterpret_cast<uint8_t*>(address)[0] = 0;
}

// ---- drawing -------------------------------------------------------------------------------

namespace {

// The formats drawn directly: 15 and 16 bits, 24 bits (also 32 without the high flag, whose
// fourth byte the blend leaves) and 32 bits with the colour in the high three bytes.
enum DirectFormat { kDirect15, kDirect16, kDirect24, kDirect32, kDirect32High };

// A partial 24/32-bit pixel as the blend routines make it, with the table row already chosen.
template <int Format>
inline void BlendPixel(uint8_t* p, uint32_t level, const uint8_t* t) {
    constexpr int kFirst = Format == kDirect32High ? 1 : 0;
    for (int i = kFirst; i < kFirst + 3; ++i)
        p[i] = static_cast<uint8_t>(((level >> (8 * i)) & 0xFF) + t[p[i]]);
    if constexpr (Format == kDirect32High) p[0] = 0;
}

// 15/16-bit pixels with all three components in one word: green moved to the high half, so
// that a component times 0-8 (at most 63 × 8) stays clear of the next field.
template <int Format>
struct SpreadWord {
    static constexpr int kGreenBits = Format == kDirect15 ? 5 : 6;
    static constexpr uint32_t kMask =
        ((1u << kGreenBits) - 1) << 21 | 31u << (5 + kGreenBits) | 31u;
    static uint32_t Spread(uint32_t pixel) { return (pixel | pixel << 16) & kMask; }
    // Each component of the spread word times k / 8, rounded down, as the blend tables give it.
    static uint32_t Eighths(uint32_t spread, uint32_t k) { return ((spread * k) >> 3) & kMask; }
    // The low 16 bits are the pixel.
    static uint32_t Pack(uint32_t spread) { return spread | spread >> 16; }
};

// A full pixel as the plain fill stores the canvas's colour.
template <int Format>
inline void FullPixel(uint8_t* p, uint32_t color) {
    if constexpr (Format == kDirect15 || Format == kDirect16) {
        p[0] = static_cast<uint8_t>(color), p[1] = static_cast<uint8_t>(color >> 8);
    } else if constexpr (Format == kDirect24) {
        p[0] = static_cast<uint8_t>(color), p[1] = static_cast<uint8_t>(color >> 8);
        p[2] = static_cast<uint8_t>(color >> 16);
    } else {
        std::memcpy(p, &color, 4);
    }
}

// A 15/16-bit pixel, stored in the machine's byte order as the canvases keep them.
inline uint32_t LoadWord(const uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else {
        return static_cast<uint16_t>(ReadLe16(p));
    }
}
inline void StoreWord(uint8_t* p, uint32_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        const auto v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
    } else {
        PutLe16(p, static_cast<uint16_t>(value));
    }
}

constexpr int BytesOf(int format) {
    return format <= kDirect16 ? 2 : format == kDirect24 ? 3 : 4;
}

}  // namespace

// One coded row's coverage from p on, with the plain fill as the ink; returns where its last
// run of full pixels starts, or 0 when it has none.
template <int Format>
PixelAddr AAFont::DrawDirect(const TextPass& pass, uint8_t* p, const uint8_t* coverage,
                             int count) const {
    constexpr int kBytes = BytesOf(Format);
    // Formats 24 and 32 share one routine: the canvas's pixel size is the step.
    const int step = Format == kDirect24 ? pass.bytesPerPixel : kBytes;
    const uint32_t color = pass.canvas->color;
    int lastFull = -1;
    if constexpr (Format == kDirect15 || Format == kDirect16) {
        using W = SpreadWord<Format>;
        const bool blend = pass.tables != nullptr;
        for (int i = 0; i < count; ++i) {
            const uint32_t v = coverage[i];
            if (v == 0) continue;
            uint8_t* at = p + 2 * i;
            if (v >= kFullCoverage) {
                StoreWord(at, color);
                lastFull = i;
            } else if (blend) {
                // The level plus the pixel's remaining eighths (neither sum carries).
                const uint32_t rest = W::Pack(W::Eighths(W::Spread(LoadWord(at)), 8 - v));
                StoreWord(at, pass.levels[v] + rest);
            }
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const uint32_t v = coverage[i];
            if (v == 0) continue;
            uint8_t* at = p + step * i;
            if (v >= kFullCoverage) {
                if (Format == kDirect24 && step == 4) {
                    std::memcpy(at, &color, 4);
                } else {
                    FullPixel<Format>(at, color);
                }
                lastFull = i;
            } else if (pass.tables != nullptr) {
                BlendPixel<Format>(at, pass.levels[v], pass.tables[8 - v]);
            }
        }
    }
    if (lastFull < 0) return 0;
    // The start of the run the last full pixel ends.
    int first = lastFull;
    while (first > 0 && coverage[first - 1] >= kFullCoverage)
        --first;
    return reinterpret_cast<PixelAddr>(p + step * first);
}

template <int Format>
void AAFont::DrawGlyphDirect(TextPass& pass, uint8_t c, int64_t x) const {
    const Glyph g = GlyphOf(c);
    const int last = std::min(int{drawableRows_[c]}, pass.firstRow + pass.rowCount);
    if (last <= pass.firstRow) return;
    const uint8_t* at = data + kGlyphTableSize + g.offset;
    // Held in locals: the compiler cannot tell the pixel stores from the canvas's fields.
    const CanvasRows rows = pass.canvas->Rows();
    const int64_t left = pass.left, right = pass.right, py = pass.py;
    const int firstRow = pass.firstRow, bytesPerPixel = pass.bytesPerPixel;
    PixelAddr lastFull = 0;
    // Every row was checked to lie inside the data when the font was attached.
    for (int row = 0; row < last; ++row) {
        const uint8_t* coded = at;
        at += at[0] == g.advance ? 1 : 2 + size_t{at[1]};
        if (row < firstRow || at - coded == 1) continue;
        const int64_t start = x + coded[0];
        const int64_t from = std::max<int64_t>(0, left - start);
        const int64_t to = std::min<int64_t>(coded[1], right - start + 1);
        if (from >= to) continue;
        const auto y = static_cast<int32_t>(py + row);
        uint8_t* p = rows.Row(y) + (start + from) * bytesPerPixel;
        const PixelAddr full =
            DrawDirect<Format>(pass, p, coded + 2 + from, static_cast<int>(to - from));
        if (full != 0) lastFull = full;
    }
    if (lastFull != 0) pass.lastFull = lastFull;
}

// The blend routine and the levels of the canvas's format; false for formats the font does
// not draw on.
bool AAFont::PrepareCanvas(Canvas& canvas, TextPass& pass) const {
    int shifts[3] = {0, 8, 16};
    int bits[3] = {8, 8, 8};
    switch (canvas.bitsPerPixel) {
        case 15:
            pass.blend = Blend15;
            shifts[1] = 5, shifts[2] = 10, bits[0] = bits[1] = bits[2] = 5;
            break;
        case 16:
            pass.blend = Blend16;
            shifts[1] = 5, shifts[2] = 11, bits[0] = bits[2] = 5, bits[1] = 6;
            break;
        case 24:
            pass.blend = Blend24;
            break;
        case 32:
            if (canvas.highColorFlag) {
                pass.blend = Blend32High;
                shifts[0] = 8, shifts[1] = 16, shifts[2] = 24;
            } else {
                pass.blend = Blend24;
            }
            break;
        default:
            return false;
    }
    FillLevels(canvas.color, shifts, bits, pass.levels);
    pass.canvas = &canvas;
    pass.bytesPerPixel = (canvas.bitsPerPixel + 7) / 8;
    return true;
}

// One coded row's coverage bytes from address on: zero runs stepped over at once, partial
// coverage blended (or drawn as full pixels), full runs as one span.
void AAFont::DrawCoverage(const TextPass& pass, PixelAddr address, const uint8_t* coverage,
                          int count) const {
    const PixelAddr step = static_cast<PixelAddr>(pass.bytesPerPixel);
    int i = 0;
    while (i < count) {
        const uint8_t v = coverage[i];
        int run = 1;
        if (v == 0) {
            while (i + run < count && coverage[i + run] == 0)
                ++run;
        } else if (v >= kFullCoverage || pass.partialAsFull) {
            while (i + run < count && (coverage[i + run] >= kFullCoverage ||
                                       (pass.partialAsFull && coverage[i + run])))
                ++run;
            pass.canvas->RunSpan(address, address, run);
        } else {
            pass.blend(pass.levels[v], v, address);
        }
        address += step * static_cast<PixelAddr>(run);
        i += run;
    }
}

// Rows firstRow to firstRow + rowCount - 1 of the line, bounded by the glyph's own rows, each
// cut to the columns the pass allows.
void AAFont::DrawGlyph(const TextPass& pass, uint8_t c, int64_t x) const {
    const Glyph g = GlyphOf(c);
    const int last = std::min(int{drawableRows_[c]}, pass.firstRow + pass.rowCount);
    if (last <= pass.firstRow) return;
    const uint8_t* at = data + kGlyphTableSize + g.offset;
    const uint8_t* end = data + dataSize;
    for (int row = 0; row < last; ++row) {
        const size_t length = CodedRowLength(at, end, g.advance);
        const uint8_t* coded = at;
        at += length;
        if (row < pass.firstRow || length == 1) continue;
        const int64_t start = x + coded[0];
        const int64_t from = std::max<int64_t>(0, pass.left - start);
        const int64_t to = std::min<int64_t>(coded[1], pass.right - start + 1);
        if (from >= to) continue;
        const auto y = static_cast<int32_t>(pass.py + row);
        const PixelAddr address = pass.canvas->PixelAddress(static_cast<int32_t>(start + from), y);
        DrawCoverage(pass, address, coded + 2 + from, static_cast<int>(to - from));
    }
}

void AAFont::Underline(Canvas& canvas, int64_t hx, int64_t hw, int64_t py) const {
    const int32_t penX = canvas.penX, penY = canvas.penY;
    const int lineHeight = LineHeight();
    const int lines = lineHeight > 24 ? 2 : 1;
    for (int i = 0; i < lines; ++i) {
        const auto y = static_cast<int32_t>(py + lineHeight - 1 - i);
        canvas.penX = static_cast<int32_t>(hx);
        canvas.penY = y;
        canvas.LineTo(static_cast<int32_t>(hx + hw - 1), y);
    }
    canvas.penX = penX;
    canvas.penY = penY;
}

void AAFont::DrawText(Canvas* canvas, const char* text, int hotKeys) {
    DrawTextShaded(canvas, text, hotKeys, -1);
}

void AAFont::DrawTextShaded(Canvas* canvas, const char* text, int hotKeys, int shade) {
    if (!loaded || canvas == nullptr || text == nullptr) return;
    if (shade == -1) {
        canvas->SetInk(InkCopy, -1);
    } else if (shade >= 1 && shade <= 5) {
        canvas->SetInk(InkBlend, kShadeParameters[shade - 1]);
    }
    TextPass pass;
    if (!PrepareCanvas(*canvas, pass) || !canvas->HasPixels()) return;

    // The clip rectangle, kept inside the canvas.
    if (canvas->width <= 0 || canvas->height <= 0) return;
    const Rect clip = canvas->clip.Intersect(Rect(0, 0, canvas->width - 1, canvas->height - 1, 0));
    if (clip.IsEmpty() || clip.left > clip.right || clip.top > clip.bottom) return;
    const int64_t px = canvas->penX, py = canvas->penY;
    bool clipped = false;
    int64_t rows = LineHeight(), first = 0;
    if (py < clip.top) {
        first = clip.top - py;
        rows -= first;
        clipped = true;
        if (rows < 1) return;
    }
    if (py + first + rows - 1 > clip.bottom) {
        rows = clip.bottom - (py + first) + 1;
        clipped = true;
    }
    if (rows <= 0) return;

    int64_t skip = 0, width = hotKeys ? HotKeyTextWidth(text) : TextWidth(text);
    if (px < clip.left) skip = clip.left - px, clipped = true;
    if (px + width - 1 > clip.right) width = clip.right - px + 1, clipped = true;

    pass.py = py;
    pass.firstRow = static_cast<int>(first);
    pass.rowCount = static_cast<int>(rows);
    // Clipped text draws only the text's own columns; unclipped text may still overhang its
    // glyphs, which the clip rectangle cuts.
    pass.left = clipped ? px + skip : clip.left;
    pass.right = clipped ? px + width - 1 : clip.right;
    pass.partialAsFull = !clipped && shade != -1;
    pass.direct = !pass.partialAsFull && IsPlainFill(canvas->spanRoutine);
    pass.tables = BlendTables();
    int format = kDirect24;
    if (canvas->bitsPerPixel == 15) format = kDirect15;
    if (canvas->bitsPerPixel == 16) format = kDirect16;
    if (canvas->bitsPerPixel == 32 && canvas->highColorFlag) format = kDirect32High;

    int64_t x = px, hx = -1, hw = 0;
    for (const char* t = text; *t;) {
        while (hotKeys && *t == '&') {
            const Glyph next = GlyphOf(Low(t[1]));
            if (t[1] != 0) hx = x, hw = next.advance + (clipped ? 0 : next.kernAfter);
            ++t;
        }
        if (*t == 0) break;
        const uint8_t c = Low(*t++);
        if (c != ' ') {
            if (!pass.direct) {
                DrawGlyph(pass, c, x);
            } else if (format == kDirect15) {
                DrawGlyphDirect<kDirect15>(pass, c, x);
            } else if (format == kDirect16) {
                DrawGlyphDirect<kDirect16>(pass, c, x);
            } else if (format == kDirect32High) {
                DrawGlyphDirect<kDirect32High>(pass, c, x);
            } else {
                DrawGlyphDirect<kDirect24>(pass, c, x);
            }
        }
        const Glyph g = GlyphOf(c);
        x += g.advance + g.kernAfter + GlyphOf(Low(KerningNeighbour(t, hotKeys != 0))).kernBefore;
    }
    // The canvas's span state as the full runs' fills would have left it.
    if (pass.lastFull != 0) {
        canvas->sourcePosition = pass.lastFull;
        canvas->xFraction = canvas->xAccumulator >> 16;
    }
    if (hx > 0 && hw > 0) Underline(*canvas, hx, hw, py);
    canvas->penX = static_cast<int32_t>(x);
}

namespace {

// The low bytes of a 16-bit text into buffer; false when it has 256 characters or more.
bool LowBytes(const uint16_t* text, char (&buffer)[AAFont::kText16Buffer]) {
    if (text == nullptr) return false;
    size_t n = 0;
    for (; text[n] != 0; ++n) {
        if (n + 1 >= AAFont::kText16Buffer) return false;
        buffer[n] = static_cast<char>(text[n] & 0xFF);
    }
    buffer[n] = 0;
    return true;
}

}  // namespace

void AAFont::DrawText16(Canvas* canvas, const uint16_t* text, int hotKeys) {
    char buffer[kText16Buffer];
    if (LowBytes(text, buffer)) DrawText(canvas, buffer, hotKeys);
}

void AAFont::DrawTextShaded16(Canvas* canvas, const uint16_t* text, int hotKeys, int) {
    char buffer[kText16Buffer];
    if (LowBytes(text, buffer)) DrawTextShaded(canvas, buffer, hotKeys, -1);
}
