// Blits: every copy from another canvas draws through this canvas's ink with the source as the
// ink's source, one span per row, so format conversion, key skipping and ink all happen in the
// span routine.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/app_active.h"
#include "core/debug_log.h"
#include "graphics/canvas.h"

namespace {

// Rectangle (x0, y0)-(x1, y1) of canvas c translated by its origin, ordered and clipped.
Rect ClippedRect(const Canvas& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return Rect(x0 + c.originX, y0 + c.originY, x1 + c.originX, y1 + c.originY, 1)
        .Intersect(c.clip);
}

bool HasArea(const Canvas& c) {
    return c.HasPixels() && c.width > 0 && c.height > 0;
}

// A source the blits may read: present, with pixels, and not the destination.
bool UsableSource(const Canvas& dest, const Canvas* source) {
    return HasArea(dest) && source != nullptr && source != &dest && HasArea(*source);
}

int32_t Width(const Rect& r) {
    return r.right - r.left + 1;
}
int32_t Height(const Rect& r) {
    return r.bottom - r.top + 1;
}

// Keeps the ink's source canvas and the scales across a blit and puts them back after it.
class SourceFrame {
public:
    explicit SourceFrame(Canvas& c)
        : canvas_(c), source_(c.sourceCanvas), xScale_(c.xScale), yScale_(c.yScale) {}
    ~SourceFrame() {
        canvas_.SetPattern(source_);
        canvas_.SetScales(xScale_, yScale_);
    }
    SourceFrame(const SourceFrame&) = delete;
    SourceFrame& operator=(const SourceFrame&) = delete;

private:
    Canvas& canvas_;
    Canvas* source_;
    Fixed xScale_;
    Fixed yScale_;
};

// Destination and source rectangles of a part blit, with the position after the source cut.
struct PartPlan {
    Rect s;  // source, clipped
    Rect d;  // destination, clipped
    int32_t x = 0;
    int32_t y = 0;
};

bool PlanPart(const Canvas& dest, int32_t x, int32_t y, const Canvas& source, int32_t sx0,
              int32_t sy0, int32_t sx1, int32_t sy1, PartPlan& plan) {
    plan.s = ClippedRect(source, sx0, sy0, sx1, sy1);
    if (plan.s.IsEmpty()) return false;
    plan.x = x + dest.originX + plan.s.left - (std::min(sx0, sx1) + source.originX);
    plan.y = y + dest.originY + plan.s.top - (std::min(sy0, sy1) + source.originY);
    plan.d = Rect(plan.x, plan.y, plan.x + Width(plan.s) - 1, plan.y + Height(plan.s) - 1, 1)
                 .Intersect(dest.clip);
    return !plan.d.IsEmpty();
}

// The source address of a part blit's first row, skipping what the destination clip cut off.
PixelAddr PartSource(const PartPlan& p, const Canvas& source) {
    PixelAddr s =
        source.PixelAddress(p.s.left, p.y < p.d.top ? p.s.top + (p.d.top - p.y) : p.s.top);
    if (p.x < p.d.left) s = source.StepRight(s, p.d.left - p.x);
    return s;
}

// The rows of a same-format copy at unit step, which the copy routine would move a row at a
// time: one memmove per row, or one for the block when both are whole rows apart from each
// other. The canvas is left as the last row's span would leave it.
void MoveRows(Canvas& dest, const Canvas& source, PixelAddr src, PixelAddr dst, int32_t w,
              int32_t h) {
    const size_t rowBytes = dest.StepRight(dst, w) - dst;
    const PixelAddr srcStride = source.NextRow(source.StepRight(src, w), w) - src;
    const PixelAddr dstStride = dest.NextRow(dest.StepRight(dst, w), w) - dst;
    const size_t block = rowBytes * static_cast<size_t>(h);
    const bool apart = dst + block <= src || src + block <= dst;
    if (srcStride == rowBytes && dstStride == rowBytes && apart) {
        std::memcpy(reinterpret_cast<void*>(dst), reinterpret_cast<const void*>(src), block);
        src += srcStride * static_cast<PixelAddr>(h - 1);
    } else {
        // Top row first, as the spans go: overlapping rows read what earlier rows wrote.
        for (int32_t row = 0; row < h; ++row, src += srcStride, dst += dstStride)
            std::memmove(reinterpret_cast<void*>(dst), reinterpret_cast<const void*>(src),
                         rowBytes);
        src -= srcStride;
    }
    dest.xAccumulator = 0;
    dest.xFraction = 0;
    dest.sourcePosition = src + rowBytes;
}

// Rows of w pixels; invariant: src and dst point at the first pixel of the row to draw. The
// next source row is found from the source's own addressing, whatever the span routine did.
void CopyRows(Canvas& dest, const Canvas& source, PixelAddr src, PixelAddr dst, int32_t w,
              int32_t h) {
    if (w > 0 && h > 0 && IsSameFormatCopy(dest.spanRoutine) && dest.xStepWhole == 1 &&
        dest.xStepFraction == 0) {
        MoveRows(dest, source, src, dst, w, h);
        return;
    }
    for (int32_t row = 0; row < h; ++row) {
        dest.xAccumulator = 0;
        dst = dest.RunSpan(src, dst, w);
        src = source.NextRow(source.StepRight(src, w), w);
        dst = dest.NextRow(dst, w);
    }
}

}  // namespace

void Canvas::SetScales(Fixed newXScale, Fixed newYScale) {
    xScale = newXScale;
    yScale = newYScale;
    xStep = newXScale != 0 ? FixDiv(kFixOne, newXScale) : 0;
    yStep = newYScale != 0 ? FixDiv(kFixOne, newYScale) : 0;
    xStepWhole = xStep >> 16;
    xStepFraction = static_cast<int32_t>(static_cast<uint32_t>(xStep) << 16);
}

void Canvas::Blit(int32_t x, int32_t y, Canvas* source) {
    // A null or empty source is nothing to draw (an empty one would order into a 2-pixel box).
    if (!UsableSource(*this, source)) return;
    x += originX;
    y += originY;
    const Rect d = Rect(x, y, x + source->width - 1, y + source->height - 1, 1).Intersect(clip);
    if (d.IsEmpty()) return;
    SourceFrame frame(*this);
    SetPattern(source);
    SetScales(kFixOne, kFixOne);
    PixelAddr src = source->PixelAddress(0, d.top - y);
    src = source->StepRight(src, d.left - x);
    CopyRows(*this, *source, src, PixelAddress(d.left, d.top), Width(d), Height(d));
}

int Canvas::BlitPart(int32_t x, int32_t y, Canvas* source, int32_t sx0, int32_t sy0, int32_t sx1,
                     int32_t sy1) {
    if (gAppActive.load(std::memory_order_relaxed) == 0 || !UsableSource(*this, source)) return 0;
    PartPlan plan;
    if (!PlanPart(*this, x, y, *source, sx0, sy0, sx1, sy1, plan)) return 0;
    SourceFrame frame(*this);
    SetPattern(source);
    SetScales(kFixOne, kFixOne);
    CopyRows(*this, *source, PartSource(plan, *source), PixelAddress(plan.d.left, plan.d.top),
             Width(plan.d), Height(plan.d));
    return 0;
}

std::unique_ptr<Canvas> Canvas::Grab(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (gAppActive.load(std::memory_order_relaxed) == 0 || !HasArea(*this)) return nullptr;
    const Rect r = ClippedRect(*this, x0, y0, x1, y1);
    if (r.IsEmpty()) return nullptr;
    std::unique_ptr<Canvas> grabbed = CreateCompatible(Width(r), Height(r));
    if (grabbed == nullptr || grabbed->pixels_ == nullptr) {
        DebugPrint(1, "Grab: no canvas of %d x %d\n", Width(r), Height(r));
        return nullptr;
    }
    grabbed->SetPattern(this);
    grabbed->SetScales(kFixOne, kFixOne);
    CopyRows(*grabbed, *this, PixelAddress(r.left, r.top), grabbed->PixelAddress(0, 0), Width(r),
             Height(r));
    grabbed->SetPattern(nullptr);
    return grabbed;
}

// ---- scaled blits ----------------------------------------------------------------------------

namespace {

// Everything the row stepping of a scaled blit needs, computed once.
struct StretchPlan {
    Rect s;
    Rect d;
    int32_t sh = 0;
    int32_t dh = 0;
    int32_t q = 0;
    int32_t direction = 1;
    int32_t e = 0;
    int32_t bigE = 0;
    int32_t y0 = 0;  // row origin
    int32_t r = 0;   // row offset: the source row is y0 - r
    int32_t c0 = 0;  // first source column
    int32_t w = 0;   // pixels per row, cut where the source would leave S
    Fixed xScale = 0;
    Fixed yScale = 0;
};

Fixed ScaleOf(int32_t destination, int32_t source) {
    const int64_t v = (int64_t{destination} << 16) / source;
    return static_cast<Fixed>(std::min<int64_t>(v, INT32_MAX));
}

bool PlanStretch(const Canvas& dest, int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1,
                 const Canvas& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1,
                 StretchPlan& p) {
    const int32_t sw = std::abs(sx1 - sx0) + 1;
    p.sh = std::abs(sy1 - sy0) + 1;
    const int32_t dw = std::abs(dx1 - dx0) + 1;
    p.dh = std::abs(dy1 - dy0) + 1;
    p.y0 = sy0 + source.originY;
    p.q = p.sh / p.dh;
    if (sy1 < sy0) {
        p.q = -p.q;
        p.direction = -1;
    }
    p.s = ClippedRect(source, sx0, sy0, sx1, sy1);
    const Rect full =
        Rect(dx0 + dest.originX, dy0 + dest.originY, dx1 + dest.originX, dy1 + dest.originY, 1);
    p.d = full.Intersect(dest.clip);
    p.e = p.q / 2;
    p.bigE = std::abs(p.q * p.dh);
    if (p.d.IsEmpty() || p.s.IsEmpty()) return false;
    p.xScale = ScaleOf(dw, sw);
    p.yScale = ScaleOf(p.dh, p.sh);
    if (full.top < p.d.top) {
        const int32_t k = static_cast<int32_t>((int64_t{p.d.top - full.top} * p.sh) / p.dh);
        p.r += p.direction < 1 ? k : -k;
    }
    p.c0 = p.s.left;
    if (full.left < p.d.left)
        p.c0 += static_cast<int32_t>((int64_t{p.d.left - full.left} * sw) / dw);
    // Pixel j reads column c0 + floor(j × step); stop before the first one right of S.
    const Fixed step = p.xScale != 0 ? FixDiv(kFixOne, p.xScale) : 0;
    const int64_t columns = int64_t{p.s.right} - p.c0 + 1;
    if (columns <= 0) return false;
    int64_t fit = Width(p.d);
    if (step > 0) fit = std::min<int64_t>(fit, (columns * 65536 + step - 1) / step);
    p.w = static_cast<int32_t>(fit);
    return p.w > 0;
}

// Source row of the current destination row; rows outside S are not read.
bool RowInside(const StretchPlan& p, int32_t& row) {
    row = p.y0 - p.r;
    return row >= p.s.top && row <= p.s.bottom;
}

void StepRow(StretchPlan& p) {
    p.e = p.e + p.sh - p.bigE;
    p.r -= p.q;
    if (p.e > p.dh) {
        p.r -= p.direction;
        p.e -= p.dh;
    }
}

}  // namespace

void Canvas::StretchBlit(int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, Canvas* source,
                         int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1) {
    if (gAppActive.load(std::memory_order_relaxed) == 0 || !UsableSource(*this, source)) return;
    StretchPlan p;
    if (!PlanStretch(*this, dx0, dy0, dx1, dy1, *source, sx0, sy0, sx1, sy1, p)) return;
    SourceFrame frame(*this);
    SetPattern(source);
    SetScales(p.xScale, p.yScale);
    PixelAddr dst = PixelAddress(p.d.left, p.d.top);
    for (int32_t i = 0; i < Height(p.d); ++i) {
        int32_t row = 0;
        if (RowInside(p, row)) {
            xAccumulator = 0;
            RunSpan(source->PixelAddress(p.c0, row), dst, p.w);
        }
        StepRow(p);
        dst = NextRow(StepRight(dst, Width(p.d)), Width(p.d));
    }
}

void Canvas::StretchBlitMarked(int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, Canvas* source,
                               int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1) {
    if (!UsableSource(*this, source)) return;
    StretchPlan p;
    if (!PlanStretch(*this, dx0, dy0, dx1, dy1, *source, sx0, sy0, sx1, sy1, p)) return;
    SetPattern(source);
    SetScales(p.xScale, p.yScale);
    const int keyBytes = (source->bitsPerPixel + 7) / 8;
    const uint32_t keyMask = keyBytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * keyBytes)) - 1;
    const Fixed step = xStep;
    PixelAddr dst = PixelAddress(p.d.left, p.d.top);
    for (int32_t i = 0; i < Height(p.d); ++i) {
        int32_t row = 0;
        uint16_t* mask = maskBuffer != nullptr
                             ? maskBuffer[p.d.top + i - clip.top] + (p.d.left - clip.left)
                             : nullptr;
        if (RowInside(p, row)) {
            PixelAddr d = dst;
            for (int32_t j = 0; j < p.w; ++j) {
                // Each pixel's source column from the step, as the span routine would reach it.
                const int64_t at = int64_t{j} * step;
                const PixelAddr src =
                    source->PixelAddress(p.c0 + static_cast<int32_t>(at >> 16), row);
                xAccumulator = static_cast<int32_t>(static_cast<uint32_t>(at & 0xFFFF) << 16);
                if (mask != nullptr && (source->ReadPixel(src) & keyMask) != (keyColor & keyMask))
                    mask[j] |= 0x8000;
                d = RunSpan(src, d, 1);
            }
        }
        StepRow(p);
        dst = NextRow(StepRight(dst, Width(p.d)), Width(p.d));
    }
}

// ---- depth-buffered group --------------------------------------------------------------------

void Canvas::BlitDoubled(int32_t x, int32_t y, Canvas* source, int32_t sx0, int32_t sy0,
                         int32_t sx1, int32_t sy1) {
    if (!UsableSource(*this, source)) return;
    const Rect s = ClippedRect(*source, sx0, sy0, sx1, sy1);
    if (s.IsEmpty()) return;
    x += originX;
    y += originY;
    Rect d = Rect(x, y, x + 2 * (Width(s) - 1) + 1, y + 2 * (Height(s) - 1) + 1, 1).Intersect(clip);
    if (d.IsEmpty()) return;
    // The drawn rows keep even offsets from y.
    if (y < d.top && ((d.top - y) & 1)) ++d.top;
    const int32_t w = Width(d);
    const int32_t rows = (d.bottom - d.top + 2) / 2;
    if (rows <= 0) return;
    SourceFrame frame(*this);
    SetPattern(source);
    SetScales(2 * kFixOne, 2 * kFixOne);
    PixelAddr src = source->PixelAddress(s.left, y < d.top ? s.top + (d.top - y) / 2 : s.top);
    if (x < d.left) src = source->StepRight(src, (d.left - x) / 2);
    for (int32_t i = 0; i < rows; ++i) {
        xAccumulator = 0;
        RunSpan(src, PixelAddress(d.left, d.top + 2 * i), w);
        src = source->NextRow(source->StepRight(src, w / 2), w / 2);
    }
}

void Canvas::DepthBlit(int32_t x, int32_t y, int depth, Canvas* source, int32_t sx0, int32_t sy0,
                       int32_t sx1, int32_t sy1) {
    if (!UsableSource(*this, source)) return;
    constexpr uint16_t kDepthBits = 0x1F00;
    inkKey = static_cast<uint16_t>((inkKey & ~kDepthBits) | kInkDepthTest | 0x0400);
    depthValue = depth;
    SetInk(InkMode(), -1);
    const int mode = SetInk(InkCopy, -1);
    PartPlan plan;
    if (PlanPart(*this, x, y, *source, sx0, sy0, sx1, sy1, plan)) {
        SourceFrame frame(*this);
        SetPattern(source);
        SetScales(kFixOne, kFixOne);
        PixelAddr src = PartSource(plan, *source);
        PixelAddr dst = PixelAddress(plan.d.left, plan.d.top);
        const int32_t w = Width(plan.d);
        for (int32_t row = plan.d.top; row <= plan.d.bottom; ++row) {
            maskPosition = maskBuffer != nullptr
                               ? maskBuffer[row - clip.top] + (plan.d.left - clip.left)
                               : nullptr;
            xAccumulator = 0;
            dst = NextRow(RunSpan(src, dst, w), w);
            src = source->NextRow(source->StepRight(src, w), w);
        }
        maskPosition = nullptr;
    }
    SetInk(mode, -1);
    inkKey = static_cast<uint16_t>(inkKey & ~kDepthBits);
    depthValue = 0;
    SetInk(InkMode(), -1);
}
