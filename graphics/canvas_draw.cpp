// Drawing operations that are not blits or lines: plots, rectangles, ellipses, gradients, area
// copies, quarter turns, re-sizing and adopted palettes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/debug_log.h"
#include "graphics/canvas.h"

namespace {

// One span of n pixels from (x, y), cut to the clip rectangle; no origin.
void ClippedSpan(Canvas& c, int64_t x, int64_t y, int64_t n) {
    // Empty or negative lengths and rows outside the clip draw nothing. The span is then trimmed
    // at both ends: x = -3, n = 10 with clip.left 0 gives columns 0..6, seven pixels. In 64 bits,
    // x + n - 1 cannot overflow for any 32-bit inputs.
    if (n <= 0 || y < c.clip.top || y > c.clip.bottom) return;
    const int64_t left = std::max<int64_t>(x, c.clip.left);
    const int64_t right = std::min<int64_t>(x + n - 1, c.clip.right);
    if (left > right) return;
    const PixelAddr p = c.PixelAddress(static_cast<int32_t>(left), static_cast<int32_t>(y));
    c.RunSpan(p, p, static_cast<int32_t>(right - left + 1));
}

// Filled rectangle rows top + first, top + first + stride, ... of the clipped rectangle.
void FillRows(Canvas& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t first,
              int32_t stride) {
    if (!c.HasPixels()) return;
    // The corners are moved by the origin into canvas coordinates before the cut. Because of this,
    // first and stride count from the clipped top: with first 1 and stride 2, a rectangle clipped
    // at row 10 fills rows 11, 13, ...
    const Rect r =
        Rect(x0 + c.originX, y0 + c.originY, x1 + c.originX, y1 + c.originY, 1).Intersect(c.clip);
    if (r.IsEmpty()) return;
    const int32_t w = r.right - r.left + 1;
    for (int32_t y = r.top + first; y <= r.bottom; y += stride) {
        const PixelAddr p = c.PixelAddress(r.left, y);
        c.RunSpan(p, p, w);
    }
}

void Outline(Canvas& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // LineTo moves the pen, so the caller's pen is saved here and put back after the four sides,
    // which start and end at (x0, y0).
    const int32_t penX = c.penX, penY = c.penY;
    c.penX = x0;
    c.penY = y0;
    c.LineTo(x1, y0);
    c.LineTo(x1, y1);
    c.LineTo(x0, y1);
    c.LineTo(x0, y0);
    c.penX = penX;
    c.penY = penY;
}

}  // namespace

void Canvas::Plot(int32_t x, int32_t y) {
    x += originX;
    y += originY;
    if (!HasPixels() || x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) return;
    const PixelAddr p = PixelAddress(x, y);
    RunSpan(p, p, 1);
}

uint32_t Canvas::Plot() {
    // The old pixel is read before the plot so it can be returned. A point outside the clip, or a
    // canvas without pixels, gives 0xFFFFFFFF and draws nothing.
    const uint32_t before = GetPixel(penX, penY);
    const int32_t x = penX + originX, y = penY + originY;
    if (!HasPixels() || x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
        return 0xFFFFFFFFu;
    Plot(penX, penY);
    return before;
}

void Canvas::Rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // fillFlag chooses a solid fill of every row; otherwise only the outline is drawn through
    // LineTo.
    if (fillFlag) {
        FillRows(*this, x0, y0, x1, y1, 0, 1);
    } else {
        Outline(*this, x0, y0, x1, y1);
    }
}

void Canvas::FillAlternateRows(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (fillFlag) {
        // Rows 1, 3, 5 ... below the clipped top are filled, leaving every other row as it was;
        // without fill the outline is the same as Rectangle's.
        FillRows(*this, x0, y0, x1, y1, 1, 2);
    } else {
        Outline(*this, x0, y0, x1, y1);
    }
}

// ---- ellipse ---------------------------------------------------------------------------------

namespace {

// The midpoint walk's state; products in 64 bits.
struct EllipseWalk {
    // a and b are the half-axes, A and B their squares, and (cx, cy) the centre; the 64-bit fields
    // keep products such as A·b and 2·B·a in range.
    int64_t a, b, A, B, cx, cy;
};

void Plot4(Canvas& c, const EllipseWalk& e, int64_t x, int64_t y) {
    // Each walk point is mirrored into the four quadrants around the centre as single clipped
    // pixels.
    ClippedSpan(c, e.cx + x, e.cy - y, 1);
    ClippedSpan(c, e.cx - x, e.cy - y, 1);
    ClippedSpan(c, e.cx + x, e.cy + y, 1);
    ClippedSpan(c, e.cx - x, e.cy + y, 1);
}

void Spans2(Canvas& c, const EllipseWalk& e, int64_t x, int64_t y) {
    // One span of width 2x+1 above the centre and one below it, filling between the mirrored
    // edges.
    ClippedSpan(c, e.cx - x, e.cy - y, 2 * x + 1);
    ClippedSpan(c, e.cx - x, e.cy + y, 2 * x + 1);
}

// One midpoint walk: the caps step y when the error allows and x always; the sides the reverse.
struct Walk {
    int64_t x, y, dx, dy, d;
};

Walk CapStart(const EllipseWalk& e) {
    // The cap walk starts at the top point (0, b) with midpoint error A/4 − A·b; dx and dy track
    // 2·B·x and 2·A·y.
    return {0, e.b, 0, 2 * e.A * e.b, e.A / 4 - e.A * e.b};
}
Walk SideStart(const EllipseWalk& e) {
    // The side walk starts at (a, 0) with the axes' roles swapped.
    return {e.a, 0, 2 * e.B * e.a, 0, e.B / 4 - e.B * e.a};
}

// Adds the error; true when the minor coordinate is due to step.
bool CapDue(Walk& w, const EllipseWalk& e) {
    // The error grows by 2·B·x + B on each x step; CapStepY then lowers dy by 2A and takes it off
    // the error as y moves one row toward the centre.
    w.d += w.dx + e.B;
    return w.d >= 0;
}
void CapStepY(Walk& w, const EllipseWalk& e) {
    w.dy -= 2 * e.A;
    w.d -= w.dy;
    --w.y;
}
void CapStepX(Walk& w, const EllipseWalk& e) {
    w.dx += 2 * e.B;
    ++w.x;
}
void SideStep(Walk& w, const EllipseWalk& e) {
    w.d += w.dy + e.A;
    if (w.d >= 0) {
        // When the error turns non-negative, the side walk moves x one column inward before its
        // row step.
        w.dx -= 2 * e.B;
        w.d -= w.dx;
        --w.x;
    }
    w.dy += 2 * e.A;
    ++w.y;
}

void FilledEllipse(Canvas& c, const EllipseWalk& e) {
    Walk w = CapStart(e);
    int64_t lastY = -1;
    do {
        // A span is drawn only just before y steps, so each cap row is filled once, at its widest
        // x; lastY records that row.
        if (CapDue(w, e)) {
            Spans2(c, e, w.x, w.y);
            lastY = w.y;
            CapStepY(w, e);
        }
        CapStepX(w, e);
    } while (w.dx < w.dy);
    // The centre row is drawn full width here, since neither walk draws y = 0.
    ClippedSpan(c, e.cx - e.a, e.cy, 2 * e.a + 1);
    // A one-pixel ellipse has no sides, and their walk would never end.
    if (e.A == 0 && e.B == 0) return;
    w = SideStart(e);
    do {
        SideStep(w, e);
        // Where the two walks meet, a row already filled by the cap is skipped.
        if (w.y != lastY) Spans2(c, e, w.x, w.y);
    } while (w.dy <= w.dx);
}

void OutlinedEllipse(Canvas& c, const EllipseWalk& e) {
    // The top and bottom points, and after the cap the left and right points, are plotted directly
    // because the walks start past them.
    ClippedSpan(c, e.cx, e.cy + e.b, 1);
    ClippedSpan(c, e.cx, e.cy - e.b, 1);
    Walk w = CapStart(e);
    int64_t lastY = -1;
    for (;;) {
        if (CapDue(w, e)) CapStepY(w, e);
        CapStepX(w, e);
        // The exit test comes before the plot, leaving the point where the slope reaches −1 to the
        // side walk.
        if (w.dy <= w.dx) break;
        lastY = w.y;
        Plot4(c, e, w.x, w.y);
    }
    ClippedSpan(c, e.cx + e.a, e.cy, 1);
    ClippedSpan(c, e.cx - e.a, e.cy, 1);
    if (e.A == 0 && e.B == 0) return;
    w = SideStart(e);
    for (;;) {
        SideStep(w, e);
        if (w.dx < w.dy) break;
        // A point on the last cap row is not plotted again by the side walk.
        if (w.y != lastY) Plot4(c, e, w.x, w.y);
    }
}

}  // namespace

void Canvas::Ellipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (!HasPixels()) return;
    EllipseWalk e;
    // Half-axes come from the bounding box rounded up: x0 = 0 with x1 = 10 or x1 = 9 both give a =
    // 5 and cx = 5.
    e.a = (std::abs(int64_t{x1} - x0) + 1) / 2;
    e.b = (std::abs(int64_t{y1} - y0) + 1) / 2;
    e.cx = x0 + e.a;
    e.cy = y0 + e.b;
    e.A = e.a * e.a;
    e.B = e.b * e.b;
    if (fillFlag) {
        FilledEllipse(*this, e);
    } else {
        OutlinedEllipse(*this, e);
    }
}

// ---- area copy, quarter turns, size, palette ---------------------------------------------------

void Canvas::CopyArea(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w, int32_t h) {
    // Bytes per pixel: 8 bits give 1, 15 give 2, 32 give 4, and 1 bit gives 0, which stops the
    // copy.
    const int32_t bytes = (bitsPerPixel + 1) / 8;
    if (!HasPixels() || bytes == 0) return;
    // Cut the block so both its source and its destination lie inside the canvas.
    const int32_t cutLeft = std::max({0, -sx, -dx});
    const int32_t cutTop = std::max({0, -sy, -dy});
    sx += cutLeft, dx += cutLeft, w -= cutLeft;
    sy += cutTop, dy += cutTop, h -= cutTop;
    // The right and bottom are then cut by whichever of source or destination runs off further.
    w = std::min({w, width - sx, width - dx});
    h = std::min({h, height - sy, height - dy});
    // An empty block, or one copied onto itself, returns without touching pixels.
    if (w <= 0 || h <= 0 || (sx == dx && sy == dy)) return;
    const size_t n = static_cast<size_t>(bytes) * w;
    auto row = [&](int32_t i) {
        std::memmove(reinterpret_cast<void*>(PixelAddress(dx, dy + i)),
                     reinterpret_cast<const void*>(PixelAddress(sx, sy + i)), n);
    };
    // When the destination is lower, rows go bottom-up so overlapping source rows are read before
    // they are overwritten; memmove handles overlap within a row.
    if (sy < dy) {
        for (int32_t i = h - 1; i >= 0; --i)
            row(i);
    } else {
        for (int32_t i = 0; i < h; ++i)
            row(i);
    }
}

int Canvas::SetSize(int32_t newWidth, int32_t newHeight) {
    // The height must fit the existing row table, which is only refilled here. On failure it
    // returns 0 and leaves the canvas as it was.
    if (newWidth < 0 || newHeight < 0 || newHeight > rowCapacity_ || rowOffsets_ == nullptr) {
        DebugPrint(1, "SetSize: %d x %d does not fit the row table (%d rows)\n", newWidth,
                   newHeight, rowCapacity_);
        return 0;
    }
    width = newWidth;
    height = newHeight;
    // Rows are packed: pitch is the width times whole bytes per pixel, and row y starts at
    // y·pitch.
    pitch = width * ((bitsPerPixel + 7) / 8);
    for (int32_t y = 0; y < height; ++y)
        rowOffsets_[y] = y * pitch;
    // The clip rectangle and extent both reset to the whole new canvas, dropping any earlier clip.
    clip = Rect(0, 0, width - 1, height - 1, 1);
    extent = clip;
    return 1;
}

int Canvas::Rotate(Canvas* scratch, int direction) {
    // The scratch canvas must have pixels and room for width·height pixels of at least this
    // canvas's byte size; its pixel memory is then used as one flat buffer.
    if (scratch == nullptr || scratch->pixels_ == nullptr ||
        int64_t{scratch->width} * scratch->height < int64_t{width} * height ||
        (scratch->bitsPerPixel + 7) / 8 < (bitsPerPixel + 7) / 8) {
        return 0;
    }
    return Rotate(static_cast<void*>(scratch->pixels_), direction);
}

int Canvas::Rotate(void* scratch, int direction) {
    if (!HasPixels() || scratch == nullptr) return 0;
    const int32_t b = (bitsPerPixel + 7) / 8;
    // The turn takes the rows as packed bytes: one-bit and padded canvases would be misread,
    // and the turned picture needs width row-table entries.
    if (bitsPerPixel == 1 || pitch != width * b || width > rowCapacity_) {
        DebugPrint(1, "Rotate: canvas of %d bits, pitch %d, not turnable\n", bitsPerPixel, pitch);
        return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(scratch);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // For direction ≥ 0, pixel (x, y) goes to row x, column height−1−y, a clockwise
            // quarter turn; otherwise it goes to row width−1−x, column y. A 3×2 canvas becomes
            // 2×3, and the clockwise turn sends its top-left pixel to the top-right.
            const int32_t col = direction >= 0 ? height - 1 - y : y;
            const int32_t row = direction >= 0 ? x : width - 1 - x;
            std::memcpy(out + (static_cast<size_t>(row) * height + col) * b,
                        pixels_ + rowOffsets_[y] + static_cast<size_t>(x) * b, b);
        }
    }
    // The turned picture is copied back over the pixels and the size is swapped; the return value
    // is direction as given.
    std::memcpy(pixels_, out, static_cast<size_t>(width) * height * b);
    SetSize(height, width);
    return direction;
}

void Canvas::AdoptPalette(uint32_t* entries, int format, int blueFirst, int shift) {
    // Adopting the palette this canvas already owns must not free it under the new view.
    if (entries != ownedPalette_.get()) ownedPalette_.reset();
    // palette points at the caller's array, which is converted in place, and holds kPaletteEntries
    // entries; null leaves no palette.
    palette = entries;
    paletteSize = entries != nullptr ? kPaletteEntries : 0;
    // With format 0 only the view changes; paletteFormat and the entries stay as they were.
    if (format == 0 || entries == nullptr) return;
    paletteFormat = format;
    for (int i = 0; i < kPaletteEntries; ++i) {
        uint32_t e = entries[i];
        // Without blueFirst the low and third bytes swap; shift then moves every byte up by one.
        if (!blueFirst) e = (e & 0xFF00FF00u) | ((e & 0xFF) << 16) | ((e >> 16) & 0xFF);
        if (shift) e <<= 8;
        const uint32_t b0 = e & 0xFF, b1 = (e >> 8) & 0xFF, b2 = (e >> 16) & 0xFF;
        if (format == 15) {
            // Formats 15 and 16 pack the top bits of b2, b1 and b0 into 5-5-5 or 5-6-5; 0x00FF8040
            // in format 16 gives 0xFC08. Format 18 keeps the top byte and cuts each other byte to
            // 6 bits. Any other format keeps the rearranged value.
            e = ((b2 >> 3) << 10) | ((b1 >> 3) << 5) | (b0 >> 3);
        } else if (format == 16) {
            e = ((b2 >> 3) << 11) | ((b1 >> 2) << 5) | (b0 >> 3);
        } else if (format == 18) {
            e = (e & 0xFF000000u) | ((b2 >> 2) << 16) | ((b1 >> 2) << 8) | (b0 >> 2);
        }
        entries[i] = e;
    }
}
