// Contexts and objects are records behind opaque handles, looked up on every call, so a stale
// or foreign handle is refused rather than followed.
#include "platform/gdi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/debug_output.h"
#include "platform/direct_draw.h"
#include "platform/display_surfaces.h"
#include "platform/files.h"
#include "platform/resource_module.h"

namespace plat {
namespace {

// Largest width or height of a bitmap made, loaded or read; it also bounds the pixel count
// StretchBlt accepts and the byte limit for bitmap files.
constexpr int kMaxSide = 4096;

// One character of the built-in font: how far the pen moves after it, how many columns it is drawn
// to the left, and its 13 rows with bit 7 as the leftmost column.
struct Glyph {
    uint8_t advance;
    uint8_t shift;
    uint8_t rows[13];
};
// Entries run from character 0x20 up to 0x7E, one per character; the assert below holds the count
// to those 95.
constexpr Glyph kFont[] = {
#include "platform/system_font_glyphs.inc"
};
constexpr int kFontHeight = 13;
static_assert(sizeof kFont / sizeof kFont[0] == 0x7F - 0x20);

// One record serves both kinds, and only the fields of its kind mean anything. Stock objects are
// made once and stay through any DeleteObject.
struct Object {
    enum Kind { kBrush, kBitmap } kind = kBrush;
    bool stock = false;
    COLORREF colour = 0;  // a brush's
    bool hollow = false;  // the null brush paints nothing
    int width = 0, height = 0;
    int bitsPixel = 32;            // what GetObject reports
    std::vector<uint32_t> pixels;  // a bitmap's
    // SelectObject, CreateCompatibleDC, CreateBitmapDC and DeleteDC keep this count in step; while
    // it is above zero DeleteObject refuses the bitmap.
    int selected = 0;              // contexts that draw into the bitmap
};

// A context draws into one target: the surface if set, else the selected bitmap. A new context
// uses the white stock brush and draws opaque black text on white.
struct Dc {
    HGDIOBJ bitmap = nullptr;
    IDirectDrawSurface* surface = nullptr;  // a surface's context draws there instead
    HGDIOBJ brush = nullptr;
    // Added to context coordinates to give bitmap coordinates; only bitmap targets use the origin
    // and the clip.
    int originX = 0, originY = 0;
    bool clipped = false;
    RECT clip;  // bitmap coordinates
    COLORREF text = RGB(0, 0, 0);
    COLORREF back = RGB(255, 255, 255);
    int mode = OPAQUE;
};

// All state lives here, under one mutex that every entry point takes before touching the maps.
struct Gdi {
    std::recursive_mutex mutex;
    // Objects and contexts take their handles from this one counter, stepping by 4, so no value
    // names both an object and a context and a deleted handle is not handed out again.
    uintptr_t next = 0x6D000;
    std::map<uintptr_t, Object> objects;
    std::map<uintptr_t, Dc> dcs;
    // Brush numbers, 100 + a colour index and 1000 for the default bitmap all share this one key
    // space.
    std::map<int, HGDIOBJ> stock;  // stock object number (system colour brushes: 100 + index)
};

// Allocated on first use and never freed, so it stays valid until the process ends.
Gdi& G() {
    static auto* gdi = new Gdi;
    return *gdi;
}

uintptr_t Key(const void* handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

// Null for an unknown handle; the pointer stays valid until that entry is erased, as std::map does
// not move its elements.
Object* ObjectOf(Gdi& g, HGDIOBJ h) {
    auto it = g.objects.find(Key(h));
    return it == g.objects.end() ? nullptr : &it->second;
}

Dc* DcOf(Gdi& g, HDC h) {
    auto it = g.dcs.find(Key(h));
    return it == g.dcs.end() ? nullptr : &it->second;
}

// Each call makes a fresh handle; the step comes before use, so the first handle is the start
// value plus 4.
HGDIOBJ NewObject(Gdi& g, Object object) {
    g.next += 4;
    g.objects.emplace(g.next, std::move(object));
    return reinterpret_cast<HGDIOBJ>(g.next);
}

HDC NewDc(Gdi& g, const Dc& dc) {
    g.next += 4;
    g.dcs.emplace(g.next, dc);
    return reinterpret_cast<HDC>(g.next);
}

// Stock objects are made lazily: the first request under a number builds and registers one, and
// later requests get the same handle and ignore 'object'.
HGDIOBJ Stock(Gdi& g, int number, Object object) {
    auto it = g.stock.find(number);
    if (it != g.stock.end()) return it->second;
    object.stock = true;
    HGDIOBJ h = NewObject(g, std::move(object));
    g.stock.emplace(number, h);
    return h;
}

Object BrushObject(COLORREF colour, bool hollow = false) {
    Object o;
    o.kind = Object::kBrush;
    o.colour = colour;
    o.hollow = hollow;
    return o;
}

// A new bitmap is all zero, which reads back as black.
Object BitmapObject(int width, int height) {
    Object o;
    o.kind = Object::kBitmap;
    o.width = width;
    o.height = height;
    o.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return o;
}

// The 1x1 bitmap a new memory context starts with, shared by every such context.
HGDIOBJ StockBitmap(Gdi& g) {
    return Stock(g, 1000, BitmapObject(1, 1));
}

// COLORREF keeps red in the low byte, while the pixel word keeps it in bits 16-23; for example
// RGB(1, 2, 3) gives 0x010203.
uint32_t PixelOf(COLORREF c) {
    return static_cast<uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
}

// Inverse of PixelOf; RGB keeps only each channel's low byte, so the shifts need no masks.
COLORREF ColourOf(uint32_t p) {
    return RGB(static_cast<int>(p >> 16), static_cast<int>(p >> 8), static_cast<int>(p));
}

// How a target stores a pixel: a bitmap's 0x00RRGGBB word, or a surface's format. Colours pass
// between formats as 0x00RRGGBB; a channel narrower than 8 bits widens so that narrowing it
// again gives the stored value back.
struct PixelFormat {
    int bytes = 4;
    int shift[3] = {16, 8, 0};  // red, green, blue
    int bits[3] = {8, 8, 8};
    bool paletted = false;
    PALETTEENTRY palette[256];

    // Drops the low bits of each channel; in 5-6-5, 0xFF8040 gives red 31 at bit 11, green 32 at
    // bit 5 and blue 8, stored as 0xFC08.
    uint32_t Encode(uint32_t rgb) const {
        const uint32_t c[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
        if (paletted) return Nearest(c);
        uint32_t raw = 0;
        for (int i = 0; i < 3; ++i)
            raw |= (c[i] >> (8 - bits[i])) << shift[i];
        return raw;
    }
    // A channel widens as value * 255 / most: 0xFC08 in 5-6-5 gives 255, 129 and 65, which Encode
    // narrows back to 31, 32 and 8.
    uint32_t Decode(uint32_t raw) const {
        if (paletted) {
            // Only the low byte indexes the palette.
            const PALETTEENTRY& e = palette[raw & 0xFF];
            return static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.green) << 8 |
                   e.blue;
        }
        uint32_t rgb = 0;
        for (int i = 0; i < 3; ++i) {
            const uint32_t most = (1u << bits[i]) - 1;
            rgb = rgb << 8 | ((raw >> shift[i]) & most) * 255 / most;
        }
        return rgb;
    }

private:
    // Uses squared distance in RGB; the scan stops at an exact match, and on a tie the lower index
    // wins.
    uint32_t Nearest(const uint32_t c[3]) const {
        uint32_t best = 0, bestDistance = ~0u;
        for (uint32_t i = 0; i < 256 && bestDistance != 0; ++i) {
            const int dr = palette[i].red - static_cast<int>(c[0]);
            const int dg = palette[i].green - static_cast<int>(c[1]);
            const int db = palette[i].blue - static_cast<int>(c[2]);
            const auto distance = static_cast<uint32_t>(dr * dr + dg * dg + db * db);
            if (distance < bestDistance) best = i, bestDistance = distance;
        }
        return best;
    }
};

// Position of the lowest set bit; 0x07E0 gives 5, and a zero mask gives 0.
int MaskShift(uint32_t mask) {
    int s = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Length of the run of set bits that starts at the lowest one; 0x07E0 gives 6, and a zero mask
// gives 0.
int MaskBits(uint32_t mask) {
    mask >>= MaskShift(mask);
    int n = 0;
    for (; mask & 1; mask >>= 1)
        ++n;
    return n;
}

// The format of a surface as its description gives it; false for one a context cannot draw
// into, with the code GetSurfaceDC answers.
bool SurfaceFormat(IDirectDrawSurface* surface, const DDSURFACEDESC& desc, PixelFormat& out,
                   HRESULT& why) {
    // Resets 'out' so that fields from an earlier format do not carry over.
    out = PixelFormat{};
    // The default reason for every refusal below except a missing palette.
    why = DDERR_INVALIDPIXELFORMAT;
    if (desc.bitCount == 8) {
        IDirectDrawPalette* palette = nullptr;
        // An 8-bit surface needs its attached palette to turn colours into indices.
        if (surface->GetPalette(&palette) != DD_OK || palette == nullptr) {
            why = DDERR_NOPALETTEATTACHED;
            return false;
        }
        const HRESULT read = palette->GetEntries(0, 0, 256, out.palette);
        // The reference from GetPalette is given back whether or not the read worked.
        palette->Release();
        if (read != DD_OK) return false;
        out.bytes = 1;
        out.paletted = true;
        return true;
    }
    // This keeps the default shifts; Put writes the low byte first, so blue goes to the lowest
    // address.
    if (desc.bitCount == 24) {
        out.bytes = 3;  // blue, green, red
        return true;
    }
    if (desc.bitCount != 16 && desc.bitCount != 32) return false;
    out.bytes = static_cast<int>(desc.bitCount / 8);
    uint32_t masks[3] = {desc.redMask, desc.greenMask, desc.blueMask};
    // A surface that leaves any mask at zero is taken as 5-6-5 at 16 bits and as 8-8-8 at 32 bits.
    if (!masks[0] || !masks[1] || !masks[2]) {
        if (desc.bitCount == 16)
            masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
        else
            masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
    // For example 0x07E0 passes with shift 5 and 6 bits, while 0x0F0F gives shift 0 and 4 bits,
    // rebuilds as 0x000F and fails.
    for (int i = 0; i < 3; ++i) {
        out.shift[i] = MaskShift(masks[i]);
        out.bits[i] = MaskBits(masks[i]);
        // A run that is not the whole mask, or wider than a byte, is no colour channel here.
        if (out.bits[i] < 1 || out.bits[i] > 8 ||
            ((((1u << out.bits[i]) - 1) << out.shift[i]) != masks[i]))
            return false;
    }
    return true;
}

// Where a context draws: its bitmap or its surface (locked for as long as the target lives),
// the rectangle of it (bitmap coordinates) it may touch and the context's origin.
class Target {
public:
    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    // Unlocks only a surface that OpenSurface locked, since a bitmap target needs no release.
    // Copying is deleted so that the unlock happens once.
    ~Target() {
        if (surface_) surface_->Unlock(base_);
    }

    // A bitmap target keeps the default format, whose Encode and Decode pass 0x00RRGGBB through
    // unchanged. A surface target takes the whole surface with origin 0 and ignores the clip.
    bool Open(Gdi& g, const Dc& dc) {
        if (dc.surface) return OpenSurface(dc.surface);
        Object* bitmap = ObjectOf(g, dc.bitmap);
        // A context whose bitmap handle was deleted, or names no bitmap, cannot draw.
        if (!bitmap || bitmap->kind != Object::kBitmap) return false;
        base_ = reinterpret_cast<uint8_t*>(bitmap->pixels.data());
        // Bitmap rows are packed, at 4 bytes per pixel with no padding.
        pitch_ = static_cast<ptrdiff_t>(bitmap->width) * 4;
        bounds = RECT{0, 0, bitmap->width, bitmap->height};
        // The clip may lie partly or wholly outside the bitmap; when there is no overlap, left >=
        // right or top >= bottom, so no point is inside.
        if (dc.clipped) {
            bounds.left = std::max(bounds.left, dc.clip.left);
            bounds.top = std::max(bounds.top, dc.clip.top);
            bounds.right = std::min(bounds.right, dc.clip.right);
            bounds.bottom = std::min(bounds.bottom, dc.clip.bottom);
        }
        originX = dc.originX;
        originY = dc.originY;
        return true;
    }

    IDirectDrawSurface* Surface() const { return surface_; }
    const PixelFormat& Format() const { return format_; }
    // Half-open on both axes: right and bottom are outside.
    bool Inside(int x, int y) const {
        return x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
    }
    // Stored values at (x, y) of the bitmap or surface, which must be inside the bounds.
    uint32_t Get(int x, int y) const {
        // pitch_ may be a surface's padded row length, so rows are found by pitch and not by
        // width.
        const uint8_t* p = base_ + pitch_ * y + static_cast<ptrdiff_t>(x) * format_.bytes;
        uint32_t raw = 0;
        // 4-byte values are copied in host byte order; narrower ones are assembled low byte first.
        if (format_.bytes == 4) {
            std::memcpy(&raw, p, 4);
            return raw;
        }
        for (int i = 0; i < format_.bytes; ++i)
            raw |= static_cast<uint32_t>(p[i]) << (8 * i);
        return raw;
    }
    void Put(int x, int y, uint32_t raw) {
        uint8_t* p = base_ + pitch_ * y + static_cast<ptrdiff_t>(x) * format_.bytes;
        if (format_.bytes == 4) {
            std::memcpy(p, &raw, 4);
            return;
        }
        for (int i = 0; i < format_.bytes; ++i)
            p[i] = static_cast<uint8_t>(raw >> (8 * i));
    }

    RECT bounds;
    int originX = 0, originY = 0;

private:
    // The format is found before locking, so a refused surface is never locked; a lock that yields
    // no memory is undone at once.
    bool OpenSurface(IDirectDrawSurface* surface) {
        DDSURFACEDESC desc;
        HRESULT why = DD_OK;
        if (surface->GetSurfaceDesc(&desc) != DD_OK || !SurfaceFormat(surface, desc, format_, why))
            return false;
        if (surface->Lock(&desc, DDLOCK_WAIT) != DD_OK) return false;
        if (!desc.surface) {
            surface->Unlock(nullptr);
            return false;
        }
        // surface_ is set only after a lock succeeds, so the destructor unlocks only what was
        // locked.
        surface_ = surface;
        base_ = static_cast<uint8_t*>(desc.surface);
        pitch_ = desc.pitch;
        bounds = RECT{0, 0, static_cast<int>(desc.width), static_cast<int>(desc.height)};
        return true;
    }

    PixelFormat format_;
    IDirectDrawSurface* surface_ = nullptr;
    uint8_t* base_ = nullptr;
    ptrdiff_t pitch_ = 0;
};

// Runs 'draw' on the context's target under the lock; a drawing on the shown primary surface
// is shown afterwards, once the surface is unlocked.
template <typename Draw>
auto DrawThrough(HDC dc, Draw&& draw)
    -> decltype(draw(std::declval<Target&>(), std::declval<Dc&>())) {
    using Result = decltype(draw(std::declval<Target&>(), std::declval<Dc&>()));
    Gdi& g = G();
    IDirectDrawSurface* drawn = nullptr;
    // Result must default-construct to a false value and test as bool: a missing context or a
    // target that cannot open returns it.
    Result result{};
    {
        // The lock and the Target both live in this block; leaving it unlocks the surface, then
        // the mutex, and only after that can PresentDisplay run.
        std::lock_guard lock(g.mutex);
        Dc* d = DcOf(g, dc);
        Target t;
        if (!d || !t.Open(g, *d)) return Result{};
        result = draw(t, *d);
        drawn = t.Surface();
    }
    // Presents only when 'draw' reports that it drew.
    if (drawn && result && drawn == ShownPrimarySurface()) PresentDisplay();
    return result;
}

// Fills the rectangle (context coordinates) inside the target's bounds.
void Fill(Target& t, RECT r, uint32_t pixel) {
    // Clamping each edge to the bounds leaves the loops empty when the rectangle misses the
    // target; {-5, 0, 10, 4} at origin 0 on an 8-wide bitmap fills columns 0 to 7.
    const int left = std::max(r.left + t.originX, t.bounds.left);
    const int right = std::min(r.right + t.originX, t.bounds.right);
    const int top = std::max(r.top + t.originY, t.bounds.top);
    const int bottom = std::min(r.bottom + t.originY, t.bounds.bottom);
    // Encoded once, since every pixel of the fill gets the same value.
    const uint32_t raw = t.Format().Encode(pixel);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            t.Put(x, y, raw);
    }
}

// Plots a stored value at (x, y), context coordinates, when it is inside the bounds.
void Plot(Target& t, int x, int y, uint32_t raw) {
    // Context coordinates shift by the origin; points outside the bounds are then dropped without
    // notice.
    x += t.originX;
    y += t.originY;
    if (t.Inside(x, y)) t.Put(x, y, raw);
}

// Characters outside 0x20 to 0x7E draw as '?'; the unsigned cast keeps bytes above 0x7F from going
// negative.
const Glyph& GlyphOf(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return kFont[(c >= 0x20 && c < 0x7F ? c : '?') - 0x20];
}

// The width in pixels is the sum of the advances; the height is always kFontHeight.
int TextWidth(const char* text, size_t length) {
    int width = 0;
    for (size_t i = 0; i < length; ++i)
        width += GlyphOf(text[i]).advance;
    return width;
}

void DrawGlyphs(Target& t, const Dc& dc, int x, int y, const char* text, size_t length) {
    // An opaque background covers the text's full advance width and the font height before any ink
    // is drawn.
    if (dc.mode == OPAQUE)
        Fill(t, RECT{x, y, x + TextWidth(text, length), y + kFontHeight}, PixelOf(dc.back));
    const uint32_t ink = t.Format().Encode(PixelOf(dc.text));
    for (size_t i = 0; i < length; ++i) {
        const Glyph& glyph = GlyphOf(text[i]);
        for (int row = 0; row < kFontHeight; ++row) {
            // Bit 0x80 is column 0; 'shift' moves the glyph left of the pen, so ink may fall left
            // of x.
            for (int column = 0; column < 8; ++column) {
                if (glyph.rows[row] & (0x80 >> column))
                    Plot(t, x + column - glyph.shift, y + row, ink);
            }
        }
        // The pen moves by the advance only, whatever columns the glyph inked.
        x += glyph.advance;
    }
}

// The lines of a text broken to the width at spaces and line breaks; a word wider than the
// width stands alone on its line.
std::vector<std::string> BreakLines(const std::string& text, int width, bool wrap) {
    // Without wrapping, the text is one line, and any line breaks in it are drawn as glyphs.
    if (!wrap) return {text};
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        // 'end' is the next line break or, when there is none, the end of the text.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        bool empty = true;
        size_t at = start;
        // The '<=' lets the last word before 'end' be taken; 'at' then passes 'end' by one, which
        // closes the line.
        while (at <= end) {
            // Words end at a space or at 'end'; two spaces in a row give an empty word, so the
            // spacing is kept.
            const size_t space = std::min(text.find(' ', at), end);
            const std::string word = text.substr(at, space - at);
            const std::string longer = empty ? word : line + " " + word;
            // The first word always goes on the line, whatever its width; a later word starts a
            // new line when the joined line would be too wide. If "ab cd" is wider than width but
            // "ab" is not, the lines are "ab" and "cd".
            if (!empty && TextWidth(longer.data(), longer.size()) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            empty = false;
            at = space + 1;
        }
        // An empty text, or a trailing line break, yields an empty line.
        lines.push_back(line);
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

// ---- the bitmap reader ----

class DibReader {
public:
    // Reads advance a cursor over 'bytes'; a read with too few bytes left fails and leaves the
    // cursor where it was.
    explicit DibReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // Seeking to the very end is allowed, and only reads fail from there.
    bool Seek(size_t at) {
        if (at > bytes_.size()) return false;
        at_ = at;
        return true;
    }
    size_t Position() const { return at_; }
    size_t Remaining() const { return bytes_.size() - at_; }
    bool U8(uint8_t& v) { return Little(1, v); }
    bool U16(uint16_t& v) { return Little(2, v); }
    bool U32(uint32_t& v) { return Little(4, v); }
    // Reinterprets the same four bytes as signed, so 0xFFFFFFFF reads as -1.
    bool I32(int32_t& v) {
        uint32_t u = 0;
        if (!U32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    const uint8_t* Data() const { return bytes_.data(); }

private:
    template <typename T>
    bool Little(size_t n, T& v) {
        if (Remaining() < n) return false;
        uint32_t value = 0;
        for (size_t i = 0; i < n; ++i)
            value |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
        v = static_cast<T>(value);
        at_ += n;
        return true;
    }
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// A bitmap object of a read picture, stretched by nearest pixel to a size that is not 0.
HBITMAP BitmapOfImage(DibImage image, int width, int height, bool keepDepth) {
    Object o;
    o.kind = Object::kBitmap;
    // A requested size of 0 keeps the picture's own size.
    o.width = width != 0 ? width : image.width;
    o.height = height != 0 ? height : image.height;
    // With this set, GetObject reports the file's bit depth; otherwise it reports 32.
    if (keepDepth) o.bitsPixel = image.bits;
    // At the same size the pixels move over without a copy.
    if (o.width == image.width && o.height == image.height) {
        o.pixels = std::move(image.pixels);
    } else {
        o.pixels.resize(static_cast<size_t>(o.width) * static_cast<size_t>(o.height));
        for (int y = 0; y < o.height; ++y) {
            // The source row is picked by truncation; stretching 4 rows to 8 maps rows 0-7 to 0,
            // 0, 1, 1, 2, 2, 3, 3.
            const int sy = static_cast<int>(static_cast<int64_t>(y) * image.height / o.height);
            for (int x = 0; x < o.width; ++x) {
                const int sx = static_cast<int>(static_cast<int64_t>(x) * image.width / o.width);
                o.pixels[static_cast<size_t>(y) * o.width + x] =
                    image.pixels[static_cast<size_t>(sy) * image.width + sx];
            }
        }
    }
    // The lock is taken only to register the finished object.
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    return NewObject(g, std::move(o));
}

// The bytes of a bitmap file, at most as many as the largest bitmap read takes. False with an
// empty error for a file that is not there, with the reason for one that cannot be read.
bool ReadBitmapFile(const char* name, std::vector<uint8_t>& bytes, std::string& error) {
    // The limit allows a 14-byte file header, the largest info header at 124 bytes, a 256-entry
    // table at 4 bytes each and the largest pixel array at 4 bytes a pixel.
    constexpr size_t kMostBytes = 14 + 124 + 1024 + size_t{kMaxSide} * kMaxSide * 4;
    std::FILE* file = OpenStdioFile(name, "rb");
    if (!file) return false;
    bytes.clear();
    uint8_t chunk[65536];
    size_t n = 0;
    // Reading stops once the buffer has passed the limit, so at most one chunk beyond it is held.
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= kMostBytes)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) error = "the file cannot be read";
    if (bytes.size() > kMostBytes) error = "the file is larger than any bitmap read";
    return error.empty();
}

// Lets a parse failure set its reason and return false in one statement.
bool Refuse(std::string& error, const char* why) {
    error = why;
    return false;
}

}  // namespace

// Fixed colours; every index not listed falls to black.
COLORREF GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW:
        case COLOR_HIGHLIGHTTEXT:
        case COLOR_BTNHIGHLIGHT:
            return RGB(255, 255, 255);
        case COLOR_HIGHLIGHT:
            return RGB(0, 0, 128);
        case COLOR_BTNFACE:
            return RGB(192, 192, 192);
        case COLOR_BTNSHADOW:
        case COLOR_GRAYTEXT:
            return RGB(128, 128, 128);
        default:  // the frame and the texts
            return RGB(0, 0, 0);
    }
}

// Each stock brush is made on its first request, and the same handle is returned after that;
// unknown numbers give null.
HGDIOBJ GetStockObject(int object) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    switch (object) {
        case WHITE_BRUSH:
            return Stock(g, object, BrushObject(RGB(255, 255, 255)));
        case LTGRAY_BRUSH:
            return Stock(g, object, BrushObject(RGB(192, 192, 192)));
        case GRAY_BRUSH:
            return Stock(g, object, BrushObject(RGB(128, 128, 128)));
        case BLACK_BRUSH:
            return Stock(g, object, BrushObject(RGB(0, 0, 0)));
        case NULL_BRUSH:
            return Stock(g, object, BrushObject(0, true));
        default:
            return nullptr;
    }
}

// One stock brush per index, numbered 100 + index, so repeated calls return the same handle.
HBRUSH GetSysColorBrush(int index) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    return Stock(g, 100 + index, BrushObject(GetSysColor(index)));
}

// The high byte of the COLORREF is dropped, so the brush holds a plain RGB value.
HBRUSH CreateSolidBrush(COLORREF colour) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    return NewObject(g, BrushObject(colour & 0xFFFFFF));
}

// The context is not consulted; each side may be from 1 to kMaxSide, and the bitmap starts black.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    return NewObject(g, BitmapObject(width, height));
}

// A missing resource and a bad picture both log a debug line and return null; the picture keeps
// its size, and GetObject reports 32 bits.
HBITMAP LoadBitmap(HMODULE module, const ResourceId& name) {
    HRSRC found = FindResource(module, name, RT_BITMAP);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    if (!bytes) {
        OutputDebugString("LoadBitmap: no bitmap " + name.ToString() + "\n");
        return nullptr;
    }
    DibImage image;
    std::string error;
    if (!ReadDib({bytes, SizeofResource(module, found)}, image, error)) {
        OutputDebugString("LoadBitmap: bitmap " + name.ToString() + ": " + error + "\n");
        return nullptr;
    }
    return BitmapOfImage(std::move(image), 0, 0, false);
}

HBITMAP LoadImage(HMODULE module, const char* name, UINT type, int width, int height, UINT flags) {
    // Only bitmaps are loaded; a negative or too large requested size is refused before anything
    // is read.
    if (!name || type != IMAGE_BITMAP || width < 0 || height < 0 || width > kMaxSide ||
        height > kMaxSide)
        return nullptr;
    std::vector<uint8_t> bytes;
    if (flags & LR_LOADFROMFILE) {
        std::string error;
        // A file that does not exist fails quietly, while one that cannot be read or is too large
        // is logged.
        if (!ReadBitmapFile(name, bytes, error)) {
            if (!error.empty())
                OutputDebugString("LoadImage: " + std::string(name) + ": " + error + "\n");
            return nullptr;
        }
    } else {
        // A resource that is not there is no failure: the caller may look for a file next.
        HRSRC found = FindResource(module, name, RT_BITMAP);
        const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        if (!data) return nullptr;
        // The resource bytes are copied, so both paths hand ReadDib an owned buffer.
        bytes.assign(data, data + SizeofResource(module, found));
    }
    DibImage image;
    std::string error;
    if (!ReadDib(bytes, image, error)) {
        OutputDebugString("LoadImage: bitmap " + std::string(name) + ": " + error + "\n");
        return nullptr;
    }
    // Stretches to any nonzero requested size; LR_CREATEDIBSECTION keeps the file's bit depth for
    // GetObject.
    return BitmapOfImage(std::move(image), width, height, (flags & LR_CREATEDIBSECTION) != 0);
}

// Unknown handles fail, and stock objects report success but stay. A bitmap still selected into a
// context is kept, and the call fails.
BOOL DeleteObject(HGDIOBJ object) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Object* o = ObjectOf(g, object);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    if (o->selected > 0) return FALSE;
    g.objects.erase(Key(object));
    return TRUE;
}

// Only bitmaps answer, and 'size' must hold a whole BITMAP. bmWidthBytes rounds a row up to 4
// bytes: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12.
int GetObject(HGDIOBJ object, int size, void* out) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Object* o = ObjectOf(g, object);
    if (!o || o->kind != Object::kBitmap || !out || size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP info;
    info.bmWidth = o->width;
    info.bmHeight = o->height;
    info.bmBitsPixel = static_cast<uint16_t>(o->bitsPixel);
    info.bmWidthBytes = ((o->width * o->bitsPixel + 31) / 32) * 4;
    std::memcpy(out, &info, sizeof info);
    return static_cast<int>(sizeof info);
}

// The given context is not consulted. The stock bitmap is counted as selected like any other, so
// DeleteDC and SelectObject can decrement it the same way.
HDC CreateCompatibleDC(HDC) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc dc;
    dc.bitmap = StockBitmap(g);
    dc.brush = Stock(g, WHITE_BRUSH, BrushObject(RGB(255, 255, 255)));
    ObjectOf(g, dc.bitmap)->selected++;
    return NewDc(g, dc);
}

// The context draws at (x, y) of the bitmap and is clipped to 'clip', also in bitmap coordinates;
// the bitmap cannot be deleted while the context lives.
HDC CreateBitmapDC(HBITMAP target, int x, int y, const RECT& clip) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Object* o = ObjectOf(g, target);
    if (!o || o->kind != Object::kBitmap) return nullptr;
    Dc dc;
    dc.bitmap = target;
    dc.brush = Stock(g, WHITE_BRUSH, BrushObject(RGB(255, 255, 255)));
    dc.originX = x;
    dc.originY = y;
    dc.clipped = true;
    dc.clip = clip;
    o->selected++;
    return NewDc(g, dc);
}

// Releases the context's hold on its selected bitmap; if that bitmap is already gone, only the
// context is removed.
BOOL DeleteDC(HDC dc) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    if (!d || d->surface) return FALSE;  // a surface's context goes back with ReleaseSurfaceDC
    if (Object* bitmap = ObjectOf(g, d->bitmap)) bitmap->selected--;
    g.dcs.erase(Key(dc));
    return TRUE;
}

// Brushes swap on any context, and a bitmap swap moves the hold from the old bitmap to the new
// one. Returns the previous handle, or null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    Object* o = ObjectOf(g, object);
    if (!d || !o) return nullptr;
    if (o->kind == Object::kBrush) return std::exchange(d->brush, object);
    if (d->surface) return nullptr;  // a surface's context draws into its surface alone
    // The old count drops before the new one rises, so selecting the same bitmap again leaves its
    // count unchanged.
    if (Object* old = ObjectOf(g, d->bitmap)) old->selected--;
    o->selected++;
    return std::exchange(d->bitmap, object);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
            DWORD rop) {
    // A same-size copy: equal sizes make StretchBlt map each column and row to itself.
    return StretchBlt(dest, x, y, width, height, source, xSource, ySource, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
                int widthSource, int heightSource, DWORD rop) {
    // Only SRCCOPY is done; negative sizes fail rather than mirror the picture.
    if (rop != SRCCOPY || width < 0 || height < 0 || widthSource < 0 || heightSource < 0)
        return FALSE;
    // Caps the buffer of picked colours at kMaxSide squared entries; the product is taken in 64
    // bits so it cannot overflow.
    if (static_cast<int64_t>(width) * height > int64_t{kMaxSide} * kMaxSide) return FALSE;
    // The source is read whole first and closed before the destination opens, so a copy within
    // one bitmap or surface sees the pixels as they were, and no surface is locked twice.
    // Colours the source does not have (outside its bounds) are left as they are.
    constexpr uint32_t kNone = 0xFF000000u;
    std::vector<uint32_t> picked;
    {
        Gdi& g = G();
        std::lock_guard lock(g.mutex);
        Dc* s = DcOf(g, source);
        if (!s || !DcOf(g, dest)) return FALSE;
        // A zero size on either side is a successful no-op, but only after both contexts are
        // checked.
        if (width == 0 || height == 0 || widthSource == 0 || heightSource == 0) return TRUE;
        Target from;
        if (!from.Open(g, *s)) return FALSE;
        picked.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kNone);
        std::vector<int> columns(static_cast<size_t>(width));
        // The source column for each destination column is worked out once; widthSource 2 over
        // width 4 gives offsets 0, 0, 1, 1.
        for (int c = 0; c < width; ++c)
            columns[static_cast<size_t>(c)] =
                xSource + from.originX +
                static_cast<int>(static_cast<int64_t>(c) * widthSource / width);
        // Invariant per row: one source row, its columns picked by the table above.
        for (int row = 0; row < height; ++row) {
            const int sy = ySource + from.originY +
                           static_cast<int>(static_cast<int64_t>(row) * heightSource / height);
            // A whole row outside the source's bounds stays kNone.
            if (sy < from.bounds.top || sy >= from.bounds.bottom) continue;
            uint32_t* out = picked.data() + static_cast<size_t>(row) * width;
            for (int c = 0; c < width; ++c) {
                const int sx = columns[static_cast<size_t>(c)];
                // Decoding to 0x00RRGGBB lets the source and destination have different formats.
                if (sx >= from.bounds.left && sx < from.bounds.right)
                    out[c] = from.Format().Decode(from.Get(sx, sy));
            }
        }
    }
    // The destination opens only after 'from' has closed at the end of the block above.
    const bool drawn = DrawThrough(dest, [&](Target& to, Dc&) {
        const PixelFormat& format = to.Format();
        uint32_t lastColour = kNone, lastRaw = 0;
        for (int row = 0; row < height; ++row) {
            const uint32_t* in = picked.data() + static_cast<size_t>(row) * width;
            for (int c = 0; c < width; ++c) {
                if (in[c] == kNone) continue;
                // Runs of equal colours reuse the last encoding, sparing a palette search for each
                // pixel.
                if (in[c] != lastColour) lastColour = in[c], lastRaw = format.Encode(in[c]);
                Plot(to, x + c, y + row, lastRaw);
            }
        }
        return true;
    });
    return drawn ? TRUE : FALSE;
}

// The brush is read under the lock before drawing, so a bad brush fails without opening the
// target. A hollow brush still counts as success.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect) return 0;
    bool hollow = false;
    uint32_t colour = 0;
    {
        Gdi& g = G();
        std::lock_guard lock(g.mutex);
        const Object* b = ObjectOf(g, brush);
        if (!b || b->kind != Object::kBrush) return 0;
        hollow = b->hollow;
        colour = PixelOf(b->colour);
    }
    return DrawThrough(dc, [&](Target& t, Dc&) {
        if (!hollow) Fill(t, *rect, colour);
        return 1;
    });
}

// Reading does not present. An unknown context, a target that cannot open or a point outside the
// bounds gives CLR_INVALID.
COLORREF GetPixel(HDC dc, int x, int y) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    Target t;
    if (!d || !t.Open(g, *d)) return CLR_INVALID;
    x += t.originX;
    y += t.originY;
    if (!t.Inside(x, y)) return CLR_INVALID;
    return ColourOf(t.Format().Decode(t.Get(x, y)));
}

// Returns the colour given, minus its high byte, and not the value the target stored; on a
// paletted surface the two may differ.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    const bool drawn = DrawThrough(dc, [&](Target& t, Dc&) {
        Plot(t, x, y, t.Format().Encode(PixelOf(colour)));
        return true;
    });
    return drawn ? colour & 0xFFFFFF : CLR_INVALID;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    // The colour is stored without its high byte, and the previous one is returned.
    return d ? std::exchange(d->text, colour & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetTextColor(HDC dc) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    return d ? d->text : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    return d ? std::exchange(d->back, colour & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    return d ? d->back : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    // Any other mode is refused with 0 and leaves the context unchanged.
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(d->mode, mode);
}

int GetBkMode(HDC dc) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    return d ? d->mode : 0;
}

// Text is drawn by byte count, not up to a terminator; a zero length draws nothing.
BOOL TextOut(HDC dc, int x, int y, const char* text, int length) {
    if (!text || length < 0) return FALSE;
    return DrawThrough(dc, [&](Target& t, Dc& d) {
        DrawGlyphs(t, d, x, y, text, static_cast<size_t>(length));
        return TRUE;
    });
}

// Measures with the built-in font alone; the context is not consulted.
BOOL GetTextExtentPoint32(HDC, const char* text, int length, SIZE* size) {
    if (!text || length < 0 || !size) return FALSE;
    size->cx = TextWidth(text, static_cast<size_t>(length));
    size->cy = kFontHeight;
    return TRUE;
}

// The height every line of text takes, as DrawText and GetTextExtentPoint32 use it.
int DialogFontHeight() {
    return kFontHeight;
}

int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format) {
    if (!text || !rect) return 0;
    // A negative length measures up to the terminator.
    const std::string all(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
    // DT_SINGLELINE overrides DT_WORDBREAK.
    const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    // The rectangle's width bounds wrapping, but lines are not clipped to the rectangle, so extra
    // lines draw below its bottom.
    const std::vector<std::string> lines = BreakLines(all, rect->right - rect->left, wrap);
    // The returned height counts every line, whether or not it fits.
    const int height = static_cast<int>(lines.size()) * kFontHeight;
    int y = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - kFontHeight) / 2;
    const bool drawn = DrawThrough(dc, [&](Target& t, Dc& d) {
        for (const std::string& line : lines) {
            const int width = TextWidth(line.data(), line.size());
            int x = rect->left;
            // A 100-wide rectangle and a 40-wide line start at left + 30; DT_RIGHT is tested
            // after, so it wins when both are set.
            if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - width) / 2;
            if (format & DT_RIGHT) x = rect->right - width;
            DrawGlyphs(t, d, x, y, line.data(), line.size());
            // 'y' is captured by reference, so it moves down one font height per line.
            y += kFontHeight;
        }
        return true;
    });
    return drawn ? height : 0;
}

// Checks that the surface can be drawn into now, without locking it; each drawing call locks it
// afresh. The out handle is cleared first, so every failure leaves null.
HRESULT GetSurfaceDC(IDirectDrawSurface* surface, HDC* out) {
    if (out) *out = nullptr;
    if (!surface || !out) return DDERR_INVALIDPARAMS;
    if (const HRESULT lost = surface->IsLost(); lost != DD_OK) return lost;
    DDSURFACEDESC desc;
    if (const HRESULT r = surface->GetSurfaceDesc(&desc); r != DD_OK) return r;
    PixelFormat format;
    HRESULT why = DD_OK;
    // The format is discarded here; Target::Open reads it again on each drawing call, so a palette
    // change between calls is picked up.
    if (!SurfaceFormat(surface, desc, format, why)) return why;
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc dc;
    dc.surface = surface;
    dc.brush = Stock(g, WHITE_BRUSH, BrushObject(RGB(255, 255, 255)));
    *out = NewDc(g, dc);
    return DD_OK;
}

// A surface's context is removed only when it is handed back with the surface it was made for.
HRESULT ReleaseSurfaceDC(IDirectDrawSurface* surface, HDC dc) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    if (!d || !surface || d->surface != surface) return DDERR_INVALIDPARAMS;
    g.dcs.erase(Key(dc));
    return DD_OK;
}

// Null both for an unknown context and for a bitmap context.
IDirectDrawSurface* SurfaceOfDC(HDC dc) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    return d ? d->surface : nullptr;
}

// Counts the surface contexts not yet handed back.
int LiveSurfaceDCs() {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    return static_cast<int>(
        std::count_if(g.dcs.begin(), g.dcs.end(), [](const auto& e) { return e.second.surface; }));
}

// Copies the whole pixel array out, 0x00RRGGBB, row by row from the top.
bool GetBitmapPixels(HBITMAP bitmap, int& width, int& height, std::vector<uint32_t>& pixels) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Object* o = ObjectOf(g, bitmap);
    if (!o || o->kind != Object::kBitmap) return false;
    width = o->width;
    height = o->height;
    pixels = o->pixels;
    return true;
}

// Every context counts; stock objects do not.
int LiveGdiObjects() {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    int live = static_cast<int>(g.dcs.size());
    for (const auto& [key, object] : g.objects)
        if (!object.stock) ++live;
    return live;
}

// Accepts a packed DIB or, when the bytes start with 'BM', a whole bitmap file. 'out' is reset
// first, so a failure leaves an empty picture.
bool ReadDib(std::span<const uint8_t> bytes, DibImage& out, std::string& error) {
    out = DibImage{};
    DibReader in(bytes);
    size_t base = 0;    // where the info header starts
    size_t bitsAt = 0;  // where the rows start, when a file header says so
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        uint32_t fileSize = 0, offset = 0;
        uint16_t reserved = 0;
        // The size and reserved fields are read only to move past them; only the offset to the
        // rows is used.
        if (!in.Seek(2) || !in.U32(fileSize) || !in.U16(reserved) || !in.U16(reserved) ||
            !in.U32(offset))
            return Refuse(error, "the file header is cut short");
        base = 14;
        bitsAt = offset;
    }
    uint32_t headerSize = 0;
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bits = 0;
    uint32_t compression = 0, imageSize = 0, colours = 0;
    if (!in.U32(headerSize)) return Refuse(error, "no info header");
    // A 12-byte core header has 16-bit unsigned sizes, so its picture cannot be top-down.
    if (headerSize == 12) {
        uint16_t w = 0, h = 0;
        if (!in.U16(w) || !in.U16(h) || !in.U16(planes) || !in.U16(bits))
            return Refuse(error, "the core header is cut short");
        width = w;
        height = h;
    } else if (headerSize >= 40) {
        // The two resolution fields are read into 'skip' and ignored.
        int32_t skip = 0;
        if (!in.I32(width) || !in.I32(height) || !in.U16(planes) || !in.U16(bits) ||
            !in.U32(compression) || !in.U32(imageSize) || !in.I32(skip) || !in.I32(skip) ||
            !in.U32(colours))
            return Refuse(error, "the info header is cut short");
    } else {
        return Refuse(error, "unknown info header size");
    }
    if (planes != 1) return Refuse(error, "not one plane");
    if (compression != 0) return Refuse(error, "compressed bitmaps are not read");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return Refuse(error, "unsupported bits per pixel");
    // A negative height marks rows stored top first.
    const bool topDown = height < 0;
    // Done in 64 bits, so negating INT32_MIN cannot overflow.
    const int64_t rows = topDown ? -static_cast<int64_t>(height) : height;
    if (width < 1 || width > kMaxSide || rows < 1 || rows > kMaxSide)
        return Refuse(error, "size out of range");
    // The colour table: 3-byte entries after a core header, 4-byte ones after the others.
    std::vector<uint32_t> table;
    if (bits <= 8) {
        // A colour count of 0 means a full table of 2^bits entries; 4 bits gives 16.
        const uint32_t most = 1u << bits;
        const uint32_t count = colours == 0 ? most : colours;
        if (count > most) return Refuse(error, "too many colours");
        if (!in.Seek(base + headerSize)) return Refuse(error, "the header runs past the end");
        const size_t entry = headerSize == 12 ? 3 : 4;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t b = 0, g = 0, r = 0, x = 0;
            if (!in.U8(b) || !in.U8(g) || !in.U8(r) || (entry == 4 && !in.U8(x)))
                return Refuse(error, "the colour table is cut short");
            table.push_back(static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b);
        }
    } else if (!in.Seek(base + headerSize)) {
        return Refuse(error, "the header runs past the end");
    }
    // The file header's offset is used only if it lies at or after the end of the table; otherwise
    // the rows follow the table directly.
    if (bitsAt != 0 && bitsAt >= in.Position() && !in.Seek(bitsAt))
        return Refuse(error, "the rows start past the end");
    // Rows pad to 4 bytes: 10 pixels at 1 bit take 4 bytes, and 3 pixels at 24 bits take 12.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    // Divides rather than multiplies, so a large row count cannot overflow the needed size.
    if (in.Remaining() / stride < static_cast<size_t>(rows)) return Refuse(error, "rows cut short");
    const uint8_t* data = in.Data() + in.Position();
    out.width = width;
    out.height = static_cast<int>(rows);
    out.bits = bits;
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
    // Each stored row lands on its picture row; an index past the table is black.
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* row = data + static_cast<size_t>(r) * stride;
        // Bottom-up data stores the last picture row first, so stored row 0 lands on row rows - 1.
        uint32_t* line = out.pixels.data() + static_cast<size_t>(topDown ? r : rows - 1 - r) *
                                                 static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            if (bits == 24 || bits == 32) {
                const uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
                // Stored bytes are blue, green, red; at 32 bits the fourth byte is ignored.
                pixel = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            } else {
                const size_t bit = static_cast<size_t>(x) * bits;
                // Pixels pack from the high bits: at 4 bits, x = 0 takes the high nibble (shift 4)
                // and x = 1 the low one (shift 0).
                const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                pixel = index < table.size() ? table[index] : 0;
            }
            line[x] = pixel;
        }
    }
    return true;
}

}  // namespace plat
