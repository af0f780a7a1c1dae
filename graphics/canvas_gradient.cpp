// Gradients: a one-row strip computed once with its dropped low bits carried from pixel to
// pixel, then blitted row by row; the tint mixes a colour into the pixels with a changing weight.
#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"

namespace {

struct Rgb {
    // Components are held as floats so fractional per-pixel steps accumulate without rounding at
    // each pixel.
    float r, g, b;
};

Rgb Components(uint32_t c) {
    // Red comes from bits 16-23, green from 8-15 and blue from 0-7; the top byte is ignored.
    return {static_cast<float>((c >> 16) & 0xFF), static_cast<float>((c >> 8) & 0xFF),
            static_cast<float>(c & 0xFF)};
}

// A step of 0 where the span has no length, so thin rectangles divide by nothing.
Rgb Steps(uint32_t c1, uint32_t c2, int64_t n) {
    // Otherwise each component changes by (c2 − c1)/n per pixel, so after n steps the walk reaches
    // c2.
    if (n == 0) return {0, 0, 0};
    const Rgb a = Components(c1), b = Components(c2);
    const float fn = static_cast<float>(n);
    return {(b.r - a.r) / fn, (b.g - a.g) / fn, (b.b - a.b) / fn};
}

// The float as a component: truncated, or in the band form rounded up above one half.
int ToComponent(float v, bool band) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 255) return 255;
    // For example, 12.7 gives 12, or 13 in the band form, while 12.5 gives 12 in both.
    int i = static_cast<int>(v);
    if (band && v - static_cast<float>(i) > 0.5f) ++i;
    return i;
}

struct DitherMask {
    int r, g, b;
};

DitherMask MaskOf(int bitsPerPixel) {
    // The masks are the low bits each channel loses in the pixel layout: three for 5-bit channels
    // and two for the 6-bit green of 16 bits. Other layouts carry nothing.
    if (bitsPerPixel == 15) return {7, 7, 7};
    if (bitsPerPixel == 16) return {7, 3, 7};
    return {0, 0, 0};
}

// Strip pixels [from, to) from the current colour, stepping by sign × step after each pixel.
void DrawStrip(Canvas& strip, int32_t from, int32_t to, Rgb& v, const Rgb& step, float sign,
               bool band, int carry[3]) {
    const DitherMask m = MaskOf(strip.bitsPerPixel);
    for (int32_t k = from; k < to; ++k) {
        // The carry from the previous pixel is added before drawing and capped at 255.
        const int r = std::min(ToComponent(v.r, band) + carry[0], 255);
        const int g = std::min(ToComponent(v.g, band) + carry[1], 255);
        const int b = std::min(ToComponent(v.b, band) + carry[2], 255);
        strip.SetColorRGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                          static_cast<uint8_t>(b));
        const PixelAddr p = strip.PixelAddress(k, 0);
        strip.RunSpan(p, p, 1);
        // The low bits this pixel drops pass to the next one. Red 100 in 15 bits carries 4, so a
        // next value of 101 is drawn as 105 and carries 1.
        carry[0] = r & m.r;
        carry[1] = g & m.g;
        carry[2] = b & m.b;
        // sign lets one strip run back down with the same step after ramping up.
        v.r += sign * step.r;
        v.g += sign * step.g;
        v.b += sign * step.b;
    }
}

std::unique_ptr<Canvas> MakeStrip(Canvas& c, int64_t length) {
    // The length is clamped to 0..INT32_MAX/4 before the one-row compatible canvas is made. A null
    // result makes callers draw nothing.
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(length, 0, INT32_MAX / 4));
    std::unique_ptr<Canvas> strip(c.CreateCompatible(n, 1));
    // Copy ink makes each strip pixel take the set colour unchanged.
    if (strip != nullptr) strip->SetInk(InkCopy, -1);
    return strip;
}

void MeanFill(Canvas& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c1, uint32_t c2) {
    CanvasStateSaver saved(c);
    c.fillFlag = 1;
    c.SetInk(InkCopy, -1);
    // The two colours' components are averaged, so red 0xFF and 0x01 give 0x80, and the rectangle
    // is filled solid.
    c.SetColorRGB(static_cast<uint8_t>((((c1 >> 16) & 0xFF) + ((c2 >> 16) & 0xFF)) / 2),
                  static_cast<uint8_t>((((c1 >> 8) & 0xFF) + ((c2 >> 8) & 0xFF)) / 2),
                  static_cast<uint8_t>(((c1 & 0xFF) + (c2 & 0xFF)) / 2));
    c.Rectangle(x0, y0, x1, y1);
}

// Top to bottom without a strip: one colour per row, cut to the clip rectangle.
void VerticalGradient(Canvas& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c1,
                      uint32_t c2) {
    // No strip is used: each row gets one colour, with the step spread over y1 − y0 so the last
    // row reaches c2.
    const int32_t w = std::abs(x1 - x0) + 1, h = std::abs(y1 - y0) + 1;
    Rgb v = Components(c1);
    const Rgb step = Steps(c1, c2, int64_t{y1} - y0);
    // The span ends are cut to the clip in the coordinates as passed; rows outside the clip still
    // advance the colour.
    const int32_t left = std::max(x0, c.clip.left);
    const int32_t right = std::min(x0 + w - 1, c.clip.right);
    for (int32_t i = 0; i < h; ++i) {
        c.SetColorRGB(static_cast<uint8_t>(ToComponent(v.r, false)),
                      static_cast<uint8_t>(ToComponent(v.g, false)),
                      static_cast<uint8_t>(ToComponent(v.b, false)));
        const int32_t y = y0 + i;
        if (left <= right && y >= c.clip.top && y <= c.clip.bottom) {
            const PixelAddr p = c.PixelAddress(left, y);
            c.RunSpan(p, p, right - left + 1);
        }
        v.r += step.r;
        v.g += step.g;
        v.b += step.b;
    }
}

}  // namespace

void Canvas::GradientFill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour1,
                          uint32_t colour2, int form) {
    if (!HasPixels()) return;
    // 8-bit canvases get one flat fill in the mean of the two colours.
    if (bitsPerPixel == 8) {
        MeanFill(*this, x0, y0, x1, y1, colour1, colour2);
        return;
    }
    const int32_t w = std::abs(x1 - x0) + 1, h = std::abs(y1 - y0) + 1;
    int carry[3] = {0, 0, 0};
    Rgb v = Components(colour1);
    // The form bits are tested in the order 4, 8, 2, 1, and only the first one set is drawn.
    if (form & 4) {
        // In the diagonal form, the strip spans x1 − x0 + y1 − y0 pixels, and row i takes w pixels
        // starting at strip column i. Colour is therefore constant where row plus column is
        // constant; in a 3×3 box, row 1 uses columns 1-3.
        const int64_t n = (int64_t{x1} - x0) + (int64_t{y1} - y0);
        auto strip = MakeStrip(*this, n);
        if (strip == nullptr) return;
        DrawStrip(*strip, 0, strip->width, v, Steps(colour1, colour2, n), 1, false, carry);
        for (int32_t i = 0; i < h; ++i)
            BlitPart(x0, y0 + i, strip.get(), i, 0, i + w - 1, 0);
        // The far corner is then plotted in colour2 itself.
        SetColor(colour2);
        Plot(x1, y1);
    } else if (form & 8) {
        const int64_t n = int64_t{x1} - x0;
        // In the band form, the strip is 2n long: it ramps from colour1 to colour2 over the first
        // half and back over the second, using band rounding.
        auto strip = MakeStrip(*this, 2 * n);
        if (strip == nullptr) return;
        const Rgb step = Steps(colour1, colour2, n);
        const int32_t half = strip->width / 2;
        DrawStrip(*strip, 0, half, v, step, 1, true, carry);
        DrawStrip(*strip, half, strip->width, v, step, -1, true, carry);
        // Each row starts n/(y1 − y0) strip columns further on, so the last row begins near the
        // strip's middle; n = 100 over 50 rows moves 2 columns per row.
        const float grow = y1 != y0 ? static_cast<float>(n) / static_cast<float>(y1 - y0) : 0.0f;
        float offset = 0;
        for (int32_t i = 0; i < h; ++i) {
            const int32_t o = static_cast<int32_t>(std::clamp(offset, 0.0f, 1e9f));
            BlitPart(x0, y0 + i, strip.get(), o, 0, o + w - 1, 0);
            offset += grow;
        }
    } else if (form & 2) {
        // In the horizontal form, one strip of w pixels, stepped over x1 − x0, is blitted
        // unchanged to every row.
        auto strip = MakeStrip(*this, w);
        if (strip == nullptr) return;
        DrawStrip(*strip, 0, strip->width, v, Steps(colour1, colour2, int64_t{x1} - x0), 1, false,
                  carry);
        for (int32_t i = 0; i < h; ++i)
            BlitPart(x0, y0 + i, strip.get(), 0, 0, w - 1, 0);
    } else if (form & 1) {
        // The vertical form uses neither a strip nor a carry.
        VerticalGradient(*this, x0, y0, x1, y1, colour1, colour2);
    }
}

// ---- tint ------------------------------------------------------------------------------------

namespace {

struct Weights {
    // The shares of the tint colour and of the picture, out of 10000; Mix divides the weighted sum
    // by 10000.
    int64_t colour, picture;
};

// The pixel's red, green, blue on a 0-255 scale.
void Split(const Canvas& c, uint32_t p, int out[3]) {
    if (c.bitsPerPixel == 15) {
        // 5-bit channels scale by 8 and the 6-bit green by 4, so 31 becomes 248 and 63 becomes
        // 252.
        out[0] = ((p >> 10) & 31) * 8, out[1] = ((p >> 5) & 31) * 8, out[2] = (p & 31) * 8;
    } else if (c.bitsPerPixel == 16) {
        out[0] = ((p >> 11) & 31) * 8, out[1] = ((p >> 5) & 63) * 4, out[2] = (p & 31) * 8;
    } else {
        out[0] = (p >> 16) & 255, out[1] = (p >> 8) & 255, out[2] = p & 255;
    }
}

uint8_t Mix(int colour, int picture, const Weights& w) {
    // Weights 7500 and 2500 with colour 200 and picture 40 give (1500000 + 100000)/10000 = 160.
    const int64_t v = (int64_t{colour} * w.colour + int64_t{picture} * w.picture) / 10000;
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

void SetMixed(Canvas& target, const Canvas& from, uint32_t pixel, uint32_t colour,
              const Weights& w) {
    int p[3];
    Split(from, pixel, p);
    target.SetColorRGB(Mix((colour >> 16) & 0xFF, p[0], w), Mix((colour >> 8) & 0xFF, p[1], w),
                       Mix(colour & 0xFF, p[2], w));
}

void TintRows(Canvas& c, Canvas& out, int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t colour,
              Weights& wt, int64_t step) {
    for (int32_t j = 0; j < h; ++j) {
        int32_t start = 0;
        uint32_t previous = 0;
        // This is a run-length pass over the row; i runs one past the end so the last run is
        // flushed.
        for (int32_t i = 0; i <= w; ++i) {
            const uint32_t p = i < w ? c.GetPixel(x0 + i, y0 + j) : 0;
            // The finished run of equal source pixels is drawn with the colour set for it, before
            // the new pixel's colour replaces it.
            if (i > 0 && (i == w || p != previous)) {
                const PixelAddr d = out.PixelAddress(start, j);
                out.RunSpan(d, d, i - start);
                start = i;
            }
            // The mixed colour is worked out once per run rather than once per pixel.
            if (i < w && (i == 0 || p != previous)) SetMixed(out, c, p, colour, wt);
            previous = p;
        }
        // The weights move by step after each row.
        wt.colour -= step;
        wt.picture += step;
    }
}

void TintColumns(Canvas& c, Canvas& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 uint32_t colour, Weights& wt, int64_t step) {
    const int32_t w = out.width, h = out.height;
    // The area is first copied to a canvas of out's size, so the source is read in out's
    // coordinates.
    std::unique_ptr<Canvas> copy(c.CreateCompatible(w, h));
    if (copy == nullptr) return;
    copy->BlitPart(0, 0, &c, x0, y0, x1, y1);
    for (int32_t i = 0; i < w; ++i) {
        uint32_t previous = 0;
        for (int32_t j = 0; j < h; ++j) {
            const uint32_t p = copy->GetPixel(i, j);
            if (j == 0 || p != previous) SetMixed(out, *copy, p, colour, wt);
            previous = p;
            // Each pixel is plotted alone; the mix is recomputed only when the pixel differs from
            // the one above.
            out.Plot(i, j);
        }
        // The weights move by step after each column.
        wt.colour -= step;
        wt.picture += step;
    }
}

}  // namespace

void Canvas::TintGradient(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                          int form) {
    if (!HasPixels()) return;
    SetInk(InkCopy, -1);
    // On an 8-bit canvas the result is a solid rectangle in the tint colour.
    if (bitsPerPixel == 8) {
        SetColor(colour);
        Rectangle(x0, y0, x1, y1);
        return;
    }
    const int32_t w = std::abs(x1 - x0) + 1, h = std::abs(y1 - y0) + 1;
    std::unique_ptr<Canvas> out(CreateCompatible(w, h));
    if (out == nullptr) return;
    out->SetInk(InkCopy, -1);
    // Forms with bit 0 or 1 start at full colour and fade into the picture; others start at full
    // picture.
    Weights wt = (form & 3) ? Weights{10000, 0} : Weights{0, 10000};
    if (form & 0x11) {
        // When y1 − y0 = 4 the step is 2500, so rows weigh the colour 10000, 7500, 5000, 2500, 0.
        // Bit 0x10 negates the step so the colour's weight grows instead.
        int64_t step = y1 != y0 ? 10000 / (int64_t{y1} - y0) : 0;
        if (form & 0x10) step = -step;
        TintRows(*this, *out, std::min(x0, x1), std::min(y0, y1), w, h, colour, wt, step);
    }
    // When both row and column bits are set, the column pass starts from the weights the row pass
    // left and overwrites out.
    if (form & 0x22) {
        int64_t step = x1 != x0 ? 10000 / (int64_t{x1} - x0) : 0;
        if (form & 0x20) step = -step;
        TintColumns(*this, *out, x0, y0, x1, y1, colour, wt, step);
    }
    // out is blitted back at (x0, y0).
    Blit(x0, y0, out.get());
}

void DitherBandEdges(Canvas* canvas, int32_t y, int32_t width, int32_t spread) {
    if (canvas == nullptr) return;
    const int bits = canvas->bitsPerPixel;
    // Canvases no wider than these widths for their layout are left as they are.
    if ((bits == 15 && width <= 32) || (bits == 16 && width <= 64) ||
        ((bits == 24 || bits == 32) && width <= 256)) {
        return;
    }
    int32_t last = 0;
    uint32_t prev = canvas->GetPixel(0, y);
    for (int32_t x = 1; x < width; ++x) {
        const uint32_t cur = canvas->GetPixel(x, y);
        if (cur == prev) continue;
        // half is half the length of the band that just ended; a band whose half is no more than
        // spread gets no scatter.
        int32_t half = (x - last) / 2;
        last = x;
        if (half <= spread) half = 0;
        for (int32_t s = spread; half > 0;) {
            // Old-colour pixels are thrown across the edge to the right and new-colour pixels to
            // the left. The distances are spread, then 3 after 1, then doubling, until half is
            // reached: spread 2 with half 10 plots at 2, 4 and 8.
            canvas->color = prev;
            if (x + s < width) canvas->Plot(x + s, y);
            canvas->color = cur;
            canvas->Plot(x - s, y);
            // A spread of 0 or less would never grow and never end the scatter.
            const int32_t next = s == 1 ? 3 : 2 * s;
            if (next <= s || next >= half) break;
            s = next;
        }
        // The loop then skips half the new band before looking for the next edge.
        x += half;
        prev = cur;
    }
}
