// Contexts and objects are records behind opaque handles, looked up on every call, so a stale
// or foreign handle is refused rather than followed.
#include "platform/gdi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/debug_output.h"

namespace plat {
namespace {

constexpr int kMaxSide = 4096;

struct Glyph {
    uint8_t advance;
    uint8_t shift;
    uint8_t rows[13];
};
constexpr Glyph kFont[] = {
#include "platform/system_font_glyphs.inc"
};
constexpr int kFontHeight = 13;
static_assert(sizeof kFont / sizeof kFont[0] == 0x7F - 0x20);

struct Object {
    enum Kind { kBrush, kBitmap } kind = kBrush;
    bool stock = false;
    COLORREF colour = 0;  // a brush's
    bool hollow = false;  // the null brush paints nothing
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // a bitmap's
    int selected = 0;              // contexts that draw into the bitmap
};

struct Dc {
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ brush = nullptr;
    int originX = 0, originY = 0;
    bool clipped = false;
    RECT clip;  // bitmap coordinates
    COLORREF text = RGB(0, 0, 0);
    COLORREF back = RGB(255, 255, 255);
    int mode = OPAQUE;
};

struct Gdi {
    std::recursive_mutex mutex;
    uintptr_t next = 0x6D000;
    std::map<uintptr_t, Object> objects;
    std::map<uintptr_t, Dc> dcs;
    std::map<int, HGDIOBJ> stock;  // stock object number (system colour brushes: 100 + index)
};

Gdi& G() {
    static auto* gdi = new Gdi;
    return *gdi;
}

uintptr_t Key(const void* handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

Object* ObjectOf(Gdi& g, HGDIOBJ h) {
    auto it = g.objects.find(Key(h));
    return it == g.objects.end() ? nullptr : &it->second;
}

Dc* DcOf(Gdi& g, HDC h) {
    auto it = g.dcs.find(Key(h));
    return it == g.dcs.end() ? nullptr : &it->second;
}

HGDIOBJ NewObject(Gdi& g, Object object) {
    g.next += 4;
    g.objects.emplace(g.next, std::move(object));
    return reinterpret_cast<HGDIOBJ>(g.next);
}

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

Object BitmapObject(int width, int height) {
    Object o;
    o.kind = Object::kBitmap;
    o.width = width;
    o.height = height;
    o.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return o;
}

HGDIOBJ StockBitmap(Gdi& g) {
    return Stock(g, 1000, BitmapObject(1, 1));
}

uint32_t PixelOf(COLORREF c) {
    return static_cast<uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
}

COLORREF ColourOf(uint32_t p) {
    return RGB(static_cast<int>(p >> 16), static_cast<int>(p >> 8), static_cast<int>(p));
}

// Where a context draws: its bitmap and the rectangle of it (bitmap coordinates) it may touch.
struct Target {
    Object* bitmap = nullptr;
    RECT bounds;
    int originX = 0, originY = 0;
};

bool TargetOf(Gdi& g, const Dc& dc, Target& out) {
    out.bitmap = ObjectOf(g, dc.bitmap);
    if (!out.bitmap || out.bitmap->kind != Object::kBitmap) return false;
    out.bounds = RECT{0, 0, out.bitmap->width, out.bitmap->height};
    if (dc.clipped) {
        out.bounds.left = std::max(out.bounds.left, dc.clip.left);
        out.bounds.top = std::max(out.bounds.top, dc.clip.top);
        out.bounds.right = std::min(out.bounds.right, dc.clip.right);
        out.bounds.bottom = std::min(out.bounds.bottom, dc.clip.bottom);
    }
    out.originX = dc.originX;
    out.originY = dc.originY;
    return true;
}

// Fills the rectangle (context coordinates) inside the target's bounds.
void Fill(Target& t, RECT r, uint32_t pixel) {
    const int left = std::max(r.left + t.originX, t.bounds.left);
    const int right = std::min(r.right + t.originX, t.bounds.right);
    const int top = std::max(r.top + t.originY, t.bounds.top);
    const int bottom = std::min(r.bottom + t.originY, t.bounds.bottom);
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = t.bitmap->pixels.data() + static_cast<size_t>(y) * t.bitmap->width;
        std::fill(row + left, row + right, pixel);
    }
}

void Plot(Target& t, int x, int y, uint32_t pixel) {
    x += t.originX;
    y += t.originY;
    if (x < t.bounds.left || x >= t.bounds.right || y < t.bounds.top || y >= t.bounds.bottom)
        return;
    t.bitmap->pixels[static_cast<size_t>(y) * t.bitmap->width + x] = pixel;
}

const Glyph& GlyphOf(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return kFont[(c >= 0x20 && c < 0x7F ? c : '?') - 0x20];
}

int TextWidth(const char* text, size_t length) {
    int width = 0;
    for (size_t i = 0; i < length; ++i)
        width += GlyphOf(text[i]).advance;
    return width;
}

void DrawGlyphs(Target& t, const Dc& dc, int x, int y, const char* text, size_t length) {
    if (dc.mode == OPAQUE)
        Fill(t, RECT{x, y, x + TextWidth(text, length), y + kFontHeight}, PixelOf(dc.back));
    const uint32_t ink = PixelOf(dc.text);
    for (size_t i = 0; i < length; ++i) {
        const Glyph& glyph = GlyphOf(text[i]);
        for (int row = 0; row < kFontHeight; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (glyph.rows[row] & (0x80 >> column))
                    Plot(t, x + column - glyph.shift, y + row, ink);
            }
        }
        x += glyph.advance;
    }
}

// The lines of a text broken to the width at spaces and line breaks; a word wider than the
// width stands alone on its line.
std::vector<std::string> BreakLines(const std::string& text, int width, bool wrap) {
    if (!wrap) return {text};
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        bool empty = true;
        size_t at = start;
        while (at <= end) {
            const size_t space = std::min(text.find(' ', at), end);
            const std::string word = text.substr(at, space - at);
            const std::string longer = empty ? word : line + " " + word;
            if (!empty && TextWidth(longer.data(), longer.size()) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            empty = false;
            at = space + 1;
        }
        lines.push_back(line);
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

// ---- the bitmap reader ----

class DibReader {
public:
    explicit DibReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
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

bool Refuse(std::string& error, const char* why) {
    error = why;
    return false;
}

}  // namespace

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

HBRUSH GetSysColorBrush(int index) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    return Stock(g, 100 + index, BrushObject(GetSysColor(index)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    return NewObject(g, BrushObject(colour & 0xFFFFFF));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    return NewObject(g, BitmapObject(width, height));
}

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
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Object o = BitmapObject(image.width, image.height);
    o.pixels = std::move(image.pixels);
    return NewObject(g, std::move(o));
}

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

int GetObject(HGDIOBJ object, int size, void* out) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Object* o = ObjectOf(g, object);
    if (!o || o->kind != Object::kBitmap || !out || size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP info;
    info.bmWidth = o->width;
    info.bmHeight = o->height;
    info.bmWidthBytes = o->width * 4;
    std::memcpy(out, &info, sizeof info);
    return static_cast<int>(sizeof info);
}

HDC CreateCompatibleDC(HDC) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc dc;
    dc.bitmap = StockBitmap(g);
    dc.brush = Stock(g, WHITE_BRUSH, BrushObject(RGB(255, 255, 255)));
    ObjectOf(g, dc.bitmap)->selected++;
    g.next += 4;
    g.dcs.emplace(g.next, dc);
    return reinterpret_cast<HDC>(g.next);
}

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
    g.next += 4;
    g.dcs.emplace(g.next, dc);
    return reinterpret_cast<HDC>(g.next);
}

BOOL DeleteDC(HDC dc) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    if (!d) return FALSE;
    if (Object* bitmap = ObjectOf(g, d->bitmap)) bitmap->selected--;
    g.dcs.erase(Key(dc));
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    Object* o = ObjectOf(g, object);
    if (!d || !o) return nullptr;
    if (o->kind == Object::kBrush) return std::exchange(d->brush, object);
    if (Object* old = ObjectOf(g, d->bitmap)) old->selected--;
    o->selected++;
    return std::exchange(d->bitmap, object);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
            DWORD rop) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dest);
    Dc* s = DcOf(g, source);
    Target to, from;
    if (!d || !s || rop != SRCCOPY || !TargetOf(g, *d, to) || !TargetOf(g, *s, from)) return FALSE;
    // A copy within one bitmap goes through a buffer so that overlapping rectangles work.
    std::vector<uint32_t> copy;
    if (from.bitmap == to.bitmap) copy = from.bitmap->pixels;
    const std::vector<uint32_t>& pixels = from.bitmap == to.bitmap ? copy : from.bitmap->pixels;
    for (int row = 0; row < height; ++row) {
        const int sy = ySource + row + from.originY;
        if (sy < from.bounds.top || sy >= from.bounds.bottom) continue;
        for (int column = 0; column < width; ++column) {
            const int sx = xSource + column + from.originX;
            if (sx < from.bounds.left || sx >= from.bounds.right) continue;
            Plot(to, x + column, y + row,
                 pixels[static_cast<size_t>(sy) * from.bitmap->width + sx]);
        }
    }
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    Object* b = ObjectOf(g, brush);
    Target t;
    if (!d || !rect || !b || b->kind != Object::kBrush || !TargetOf(g, *d, t)) return 0;
    if (!b->hollow) Fill(t, *rect, PixelOf(b->colour));
    return 1;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    Target t;
    if (!d || !TargetOf(g, *d, t)) return CLR_INVALID;
    x += t.originX;
    y += t.originY;
    if (x < t.bounds.left || x >= t.bounds.right || y < t.bounds.top || y >= t.bounds.bottom)
        return CLR_INVALID;
    return ColourOf(t.bitmap->pixels[static_cast<size_t>(y) * t.bitmap->width + x]);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    Target t;
    if (!d || !TargetOf(g, *d, t)) return CLR_INVALID;
    Plot(t, x, y, PixelOf(colour));
    return colour & 0xFFFFFF;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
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
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(d->mode, mode);
}

int GetBkMode(HDC dc) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    return d ? d->mode : 0;
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int length) {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    Target t;
    if (!d || !text || length < 0 || !TargetOf(g, *d, t)) return FALSE;
    DrawGlyphs(t, *d, x, y, text, static_cast<size_t>(length));
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC, const char* text, int length, SIZE* size) {
    if (!text || length < 0 || !size) return FALSE;
    size->cx = TextWidth(text, static_cast<size_t>(length));
    size->cy = kFontHeight;
    return TRUE;
}

int DialogFontHeight() {
    return kFontHeight;
}

int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format) {
    if (!text || !rect) return 0;
    const std::string all(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
    const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    const std::vector<std::string> lines = BreakLines(all, rect->right - rect->left, wrap);
    const int height = static_cast<int>(lines.size()) * kFontHeight;
    int y = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - kFontHeight) / 2;
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    Dc* d = DcOf(g, dc);
    Target t;
    if (!d || !TargetOf(g, *d, t)) return 0;
    for (const std::string& line : lines) {
        const int width = TextWidth(line.data(), line.size());
        int x = rect->left;
        if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - width) / 2;
        if (format & DT_RIGHT) x = rect->right - width;
        DrawGlyphs(t, *d, x, y, line.data(), line.size());
        y += kFontHeight;
    }
    return height;
}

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

int LiveGdiObjects() {
    Gdi& g = G();
    std::lock_guard lock(g.mutex);
    int live = static_cast<int>(g.dcs.size());
    for (const auto& [key, object] : g.objects)
        if (!object.stock) ++live;
    return live;
}

bool ReadDib(std::span<const uint8_t> bytes, DibImage& out, std::string& error) {
    out = DibImage{};
    DibReader in(bytes);
    size_t base = 0;    // where the info header starts
    size_t bitsAt = 0;  // where the rows start, when a file header says so
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        uint32_t fileSize = 0, offset = 0;
        uint16_t reserved = 0;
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
    if (headerSize == 12) {
        uint16_t w = 0, h = 0;
        if (!in.U16(w) || !in.U16(h) || !in.U16(planes) || !in.U16(bits))
            return Refuse(error, "the core header is cut short");
        width = w;
        height = h;
    } else if (headerSize >= 40) {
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
    const bool topDown = height < 0;
    const int64_t rows = topDown ? -static_cast<int64_t>(height) : height;
    if (width < 1 || width > kMaxSide || rows < 1 || rows > kMaxSide)
        return Refuse(error, "size out of range");
    // The colour table: 3-byte entries after a core header, 4-byte ones after the others.
    std::vector<uint32_t> table;
    if (bits <= 8) {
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
    if (bitsAt != 0 && bitsAt >= in.Position() && !in.Seek(bitsAt))
        return Refuse(error, "the rows start past the end");
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (in.Remaining() / stride < static_cast<size_t>(rows)) return Refuse(error, "rows cut short");
    const uint8_t* data = in.Data() + in.Position();
    out.width = width;
    out.height = static_cast<int>(rows);
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
    // Each stored row lands on its picture row; an index past the table is black.
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* row = data + static_cast<size_t>(r) * stride;
        uint32_t* line = out.pixels.data() + static_cast<size_t>(topDown ? r : rows - 1 - r) *
                                                 static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            if (bits == 24 || bits == 32) {
                const uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
                pixel = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            } else {
                const size_t bit = static_cast<size_t>(x) * bits;
                const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                pixel = index < table.size() ? table[index] : 0;
            }
            line[x] = pixel;
        }
    }
    return true;
}

}  // namespace plat
