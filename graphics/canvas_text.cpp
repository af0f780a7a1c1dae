// The text entry points of the canvas: bitmap text through blits of the font's one-bit strip,
// the direct writers of the direct-colour canvases, and anti-aliased text through the AAFont.
#include <algorithm>

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/canvas1.h"
#include "graphics/canvas8.h"
#include "graphics/font.h"
#include "graphics/true_color_canvas.h"

namespace {

// Blits character c's glyph with its top-left corner at (x, y); false when it has no width.
bool BlitGlyph(Canvas& canvas, const Font& font, uint8_t c, int32_t x, int32_t y) {
    const int width = font.header.width[c];
    if (width <= 0 || font.strip == nullptr) return false;
    const int32_t gx = font.header.xPosition[c];
    // BlitPart takes inclusive corners: the glyph is strip columns gx..gx+width-1 over rows
    // 0..height-1.
    canvas.BlitPart(x, y, font.strip, gx, 0, gx + width - 1, font.height - 1);
    return true;
}

// Draws from (x, y) and returns the x after the text.
int32_t BlitText(Canvas& canvas, int32_t x, int32_t y, const char* text) {
    const Font& font = *canvas.font;
    gMonoForeground = canvas.color;
    for (; *text; ++text) {
        const auto c = static_cast<uint8_t>(*text);
        BlitGlyph(canvas, font, c, x, y);
        // The pen advances by the table width whether or not BlitGlyph drew anything.
        x += font.header.width[c];
    }
    return x;
}

void StorePixel(uint8_t* p, uint32_t color, int bytes) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(color >> (8 * i));
}

}  // namespace

void Canvas::DrawFontText(int32_t x, int32_t y, const char* text) {
    if (font == nullptr || text == nullptr) return;
    BlitText(*this, x, y, text);
}

void Canvas::DrawFontText(const char* text) {
    if (font == nullptr || text == nullptr) return;
    // This form draws at the pen and leaves penX just after the text; penY is unchanged.
    penX = BlitText(*this, penX, penY, text);
}

void Canvas::DrawHotKeyText(const char* text, int hotKeys) {
    if (font == nullptr || text == nullptr) return;
    gMonoForeground = color;
    bool marked = false;
    for (; *text; ++text) {
        // With hotKeys set, every '&' is dropped and takes no width; it only marks the next drawn
        // character for an underline.
        if (hotKeys && *text == '&') {
            marked = true;
            continue;
        }
        const auto c = static_cast<uint8_t>(*text);
        const int width = font->header.width[c];
        // A character with no glyph keeps the mark, so the underline goes on the first character
        // after '&' that BlitGlyph actually drew.
        if (BlitGlyph(*this, *font, c, penX, penY) && marked) {
            const int32_t x = penX, y = penY;
            // The underline lies on the font's last row from x to x+width-2, e.g. x 10 and width 8
            // end at 16. The pen is then put back so the text continues from x.
            penY = y + font->height - 1;
            LineTo(x + width - 2, penY);
            penX = x, penY = y;
            marked = false;
        }
        penX += width;
    }
}

void Canvas::DrawHotKeyTextAt(int32_t x, int32_t y, const char* text) {
    // DrawHotKeyText moves the pen, so it is saved and restored and this form leaves it where it
    // was.
    const int32_t keepX = penX, keepY = penY;
    penX = x, penY = y;
    DrawHotKeyText(text, 1);
    penX = keepX, penY = keepY;
}

void Canvas::DrawText(const char* text, int hotKeys) {
    // Nothing is drawn when the canvas has no anti-aliased font.
    if (aaFont != nullptr) aaFont->DrawText(this, text, hotKeys);
}

void Canvas::DrawText(const uint16_t* text, int hotKeys) {
    if (aaFont != nullptr) aaFont->DrawText16(this, text, hotKeys);
}

// Rows and columns are cut against the clip rectangle (kept inside the canvas) before any
// pixel is touched; glyph widths were bounded by the strip when the font was made.
void WriteFontTextPixels(Canvas& canvas, const char* text, int hotKeys) {
    const Font* font = canvas.font;
    if (font == nullptr || text == nullptr || font->stripCopy == nullptr || !canvas.HasPixels() ||
        canvas.width <= 0 || canvas.height <= 0)
        return;
    const Rect clip = canvas.clip.Intersect(0, 0, canvas.width - 1, canvas.height - 1);
    if (clip.IsEmpty() || clip.left > clip.right || clip.top > clip.bottom) return;
    // Positions and sizes are 64-bit so that sums such as pen plus width cannot overflow 32 bits.
    const int64_t px = canvas.penX, py = canvas.penY;
    int64_t w = font->HotKeyTextWidth(text), h = font->height;
    // firstRow and skip count the text rows and columns above and left of the clip; h and w are
    // cut to end at its bottom and right. E.g. pen x 5, clip 8..19, text width 20: skip 3, w 15,
    // so columns 3..14 land on x 8..19.
    const int64_t firstRow = py < clip.top ? clip.top - py : 0;
    if (py + h - 1 > clip.bottom) h = clip.bottom - py + 1;
    const int64_t skip = px < clip.left ? clip.left - px : 0;
    if (px + w - 1 > clip.right) w = clip.right - px + 1;
    if (w <= 0 || h <= 0) return;

    // Bytes per pixel round up: 15 or 16 bits give 2 and 24 give 3. StorePixel writes the colour's
    // low byte first.
    const int bytes = (canvas.bitsPerPixel + 7) / 8;
    int64_t hotColumn = -1, hotWidth = 0;
    // Each row rescans the whole text, because the strip is read one row at a time; column counts
    // text columns across all characters.
    for (int64_t r = firstRow; r < h; ++r) {
        const PixelAddr row = canvas.PixelAddress(0, static_cast<int32_t>(py + r));
        bool hotNext = false, hotMet = false;
        int64_t column = 0;
        for (const char* t = text; *t && column < w; ++t) {
            // Only the first '&' of the text arms hotNext, because hotMet is set once a character
            // follows it. The hot column is recorded only if that character has positive width.
            if (hotKeys && *t == '&') {
                hotNext = !hotMet;
                continue;
            }
            const auto c = static_cast<uint8_t>(*t);
            const int width = font->header.width[c];
            if (hotNext && width > 0) hotColumn = column, hotWidth = width;
            hotMet = hotMet || hotNext;
            hotNext = false;
            const auto* strip = reinterpret_cast<const uint8_t*>(
                font->stripCopy->PixelAddress(font->header.xPosition[c], static_cast<int32_t>(r)));
            // Reaching w ends both the glyph and the text. Columns before skip and zero strip
            // bytes write nothing, so the background shows through.
            for (int g = 0; g < width && column < w; ++g, ++column) {
                if (column < skip || strip[g] == 0) continue;
                const PixelAddr at = row + static_cast<PixelAddr>((px + column) * bytes);
                StorePixel(reinterpret_cast<uint8_t*>(at), canvas.color, bytes);
            }
        }
    }
    // The underline is drawn once, after all rows, on the font's last row even when h was clipped.
    // The pen is not restored afterwards.
    if (hotKeys && hotColumn >= 0) {
        canvas.penX = static_cast<int32_t>(px + hotColumn);
        canvas.penY = static_cast<int32_t>(py + font->height - 1);
        canvas.LineTo(static_cast<int32_t>(px + hotColumn + hotWidth - 1), canvas.penY);
    }
}
