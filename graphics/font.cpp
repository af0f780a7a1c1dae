/*
 * Builds bitmap fonts from a 772-byte little-endian header and a one-bit glyph strip, and measures
 * text with the per-character widths. LoadFontFile reads both parts and hands them to SetGlyphs,
 * which narrows overlong glyphs and builds the strip canvases. A ten-slot process-wide cache keyed
 * by file name owns the file fonts it loads.
 */
#include "graphics/font.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_faults.h"
#include "graphics/canvas1.h"
#include "graphics/canvas8.h"

namespace {

// The 52 letters whose mean width is a font's average width.
constexpr char kAverageSample[] = "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz";

// The per-format text writers read glyph columns from the strip copy unchecked, so no glyph
// may reach past the strip.
void ClampWidths(FontHeader& h) {
    const int stripPixels = h.stripWidth * 8;
    for (int c = 0; c < 256; ++c) {
        // For example, a strip 10 bytes wide is 80 pixels: a glyph at x 75 with width 8 is cut to
        // 5, and one at x 90 is cut to 0.
        const int room = stripPixels - h.xPosition[c];
        if (h.width[c] <= room) continue;
        DebugPrint(2, "Font: glyph %d (x %d, width %d) reaches past the strip of %d pixels\n", c,
                   h.xPosition[c], h.width[c], stripPixels);
        h.width[c] = static_cast<uint8_t>(room > 0 ? room : 0);
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct CacheSlot {
    Font* font = nullptr;
    std::string fileName;  // whole, so that names longer than the font's own field still match
};
CacheSlot gFontCache[kFontCacheSlots];

}  // namespace

// Field order in the bytes is strip width (2), height (1), 256 x positions (2 each), 256 widths
// and one spare byte: 2 + 1 + 512 + 256 + 1 = 772.
FontHeader FontHeader::Read(const uint8_t* bytes) {
    FontHeader h;
    ByteReader in(bytes, kSize);
    h.stripWidth = in.U16();
    h.height = in.U8();
    for (uint16_t& x : h.xPosition)
        x = in.U16();
    for (uint8_t& w : h.width)
        w = in.U8();
    h.spare = in.U8();
    return h;
}

Font::~Font() {
    delete strip;
    delete stripCopy;
    delete[] stripBits;
}

// Deletes the old canvases and bits first, so a second call replaces the glyphs; bits must not be
// the font's current stripBits.
void Font::SetGlyphs(const FontHeader& glyphHeader, uint8_t* bits) {
    delete strip;
    delete stripCopy;
    delete[] stripBits;
    header = glyphHeader;
    ClampWidths(header);
    stripBits = bits;
    height = header.height;
    const int32_t w = header.stripWidth * 8;
    const int32_t h = header.height;
    strip = new Canvas1(w, h, stripBits);
    // What a blit of the one-bit strip would write, except that set pixels are never 0 even
    // when the mono foreground's low byte is.
    stripCopy = new Canvas8(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = stripCopy->Row(y);
        const uint8_t* bitsRow = stripBits + static_cast<size_t>(y) * header.stripWidth;
        for (int32_t x = 0; x < w; ++x)
            row[x] = ((bitsRow[x / 8] >> (7 - x % 8)) & 1) ? 0xFF : 0;
    }
    // Taken after ClampWidths, as the integer mean over the 52 sample letters.
    averageWidth = static_cast<int16_t>(TextWidth(kAverageSample) / 52);
}

void Font::SetName(const char* newName) {
    std::memset(name, 0, sizeof name);
    // A newName longer than 12 characters is cut; the memset leaves the last byte 0 either way.
    if (newName != nullptr) std::strncpy(name, newName, sizeof name - 1);
}

int Font::TextWidth(const char* text) const {
    int sum = 0;
    for (; text && *text; ++text)
        sum += header.width[static_cast<uint8_t>(*text)];
    return sum;
}

int Font::CharWidth(char c) const {
    return c ? header.width[static_cast<uint8_t>(c)] : 0;
}

int Font::HotKeyTextWidth(const char* text) const {
    int sum = 0;
    for (; text && *text; ++text)
        if (*text != '&') sum += header.width[static_cast<uint8_t>(*text)];
    return sum;
}

Font* LoadFontFile(const char* fileName) {
    if (fileName == nullptr) return nullptr;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName, "rb"));
    if (!file) {
        ReportFailure("LoadFontFile: cannot open %s\n", fileName);
        NoteFileFault(FileFault::kNotRead, fileName,
                      errno == ENOENT ? FaultReason::kMissing : FaultReason::kUnknown);
        return nullptr;
    }
    uint8_t raw[FontHeader::kSize];
    if (std::fread(raw, 1, sizeof raw, file.get()) != sizeof raw) {
        ReportFailure("LoadFontFile: %s is shorter than a font header\n", fileName);
        NoteFileFault(FileFault::kNotRead, fileName, FaultReason::kDamaged);
        return nullptr;
    }
    const FontHeader header = FontHeader::Read(raw);
    // StripBytes is 0 when either field is 0; the read then asks for no bytes and succeeds.
    std::unique_ptr<uint8_t[]> bits(new uint8_t[header.StripBytes()]);
    if (std::fread(bits.get(), 1, header.StripBytes(), file.get()) != header.StripBytes()) {
        ReportFailure("LoadFontFile: %s is shorter than its glyph strip\n", fileName);
        NoteFileFault(FileFault::kNotRead, fileName, FaultReason::kDamaged);
        return nullptr;
    }
    auto* font = new Font;
    font->SetName(fileName);
    // Ownership passes to the font only after both reads succeeded, so the earlier returns free
    // the bits.
    font->SetGlyphs(header, bits.release());
    return font;
}

Font* GetCachedFont(const char* fileName) {
    if (fileName == nullptr) return nullptr;
    for (const CacheSlot& slot : gFontCache)
        if (slot.font != nullptr && slot.fileName == fileName) return slot.font;
    // With no empty slot the last slot is reused and its font deleted below.
    CacheSlot* target = &gFontCache[kFontCacheSlots - 1];
    for (CacheSlot& slot : gFontCache) {
        if (slot.font == nullptr) {
            target = &slot;
            break;
        }
    }
    delete target->font;
    target->font = LoadFontFile(fileName);
    // A failed load leaves a null font and an empty name, so the scans above treat the slot as
    // empty.
    target->fileName = target->font != nullptr ? fileName : "";
    return target->font;
}

void ReleaseCachedFont(Font* font) {
    if (font == nullptr) return;
    for (CacheSlot& slot : gFontCache) {
        if (slot.font != font) continue;
        delete slot.font;
        // Clearing the name too means a later lookup of that file loads it afresh.
        slot = CacheSlot{};
        return;
    }
}

void FreeCachedFonts() {
    for (CacheSlot& slot : gFontCache) {
        delete slot.font;
        slot = CacheSlot{};
    }
}
