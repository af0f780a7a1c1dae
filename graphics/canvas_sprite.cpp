// Run-coded sprites: only the runs are drawn, each as one span through the palette canvas's
// palette, depth-tested and fogged when the ink key asks for it.
#include <algorithm>
#include <climits>

#include "core/debug_log.h"
#include "graphics/canvas.h"
#include "graphics/fog_tables.h"
#include "graphics/sprite.h"

namespace {

constexpr int64_t kOne = 0x10000;
constexpr int64_t kSmallSpritePixels = 900;

int64_t CeilPixels(int64_t fixed) {
    return (fixed + 0xFFFF) >> 16;
}

// (a × b) >> 16 for a, b ≥ 0, saturating instead of overflowing.
int64_t MulFixWide(int64_t a, int64_t b) {
    if (b != 0 && a > INT64_MAX / b) return INT64_MAX;
    return (a * b) >> 16;
}

// (a << 16) / b for a ≥ 0, b > 0, saturating.
int64_t DivFixWide(int64_t a, int64_t b) {
    if (a > (INT64_MAX >> 16)) return INT64_MAX;
    return (a << 16) / b;
}

int32_t ToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
}

// Where the sprite lands, computed once.
struct SpritePlan {
    int64_t left = 0;  // L: pixel column of the sprite's left edge
    int64_t top = 0;   // T
    int64_t fx = 0;    // sub-pixel offsets
    int64_t fy = 0;
    int64_t area = 0;  // scaled size in pixels
    Rect d;
    int32_t firstRow = 0;
    int64_t phase = 0;        // row phase, 16.16
    int64_t firstColumn = 0;  // first visible source column
};

// What one coded row draws on each destination row it covers.
struct RunPlan {
    int32_t column = 0;
    int32_t count = 0;
    const uint8_t* first = nullptr;
    uint32_t fraction = 0;  // source fraction of the first pixel, upper 16 bits
};

}  // namespace

namespace {

bool PlanSprite(const Canvas& c, const Sprite& s, int anchored, SpritePlan& p) {
    const int64_t sw = anchored ? int64_t{s.width} * c.xScale : int64_t{s.width} << 16;
    const int64_t sh = anchored ? int64_t{s.height} * c.yScale : int64_t{s.height} << 16;
    const int64_t penX = int64_t{c.penX} + (int64_t{c.originX} << 16);
    const int64_t penY = int64_t{c.penY} + (int64_t{c.originY} << 16);
    const int64_t left = anchored ? penX - sw / 2 : penX;
    const int64_t top = anchored ? penY - sh : penY;
    p.fx = (-left) & 0xFFFF;
    p.fy = (-top) & 0xFFFF;
    p.left = left >> 16;
    p.top = top >> 16;
    p.area = MulFixWide(sw, sh) >> 16;
    if (((sh + 0x8000) >> 16) == 0) return false;
    p.d = Rect(ToInt32(p.left), ToInt32(p.top), ToInt32(p.left + CeilPixels(sw) - 1),
               ToInt32(p.top + CeilPixels(sh) - 1), 1)
              .Intersect(c.clip);
    if (p.d.IsEmpty()) return false;
    const int64_t phase = MulFixWide(((int64_t{p.d.top} - p.top) << 16) + p.fy, c.yStep);
    if ((phase >> 16) >= s.height) return false;
    p.firstRow = static_cast<int32_t>(phase >> 16);
    p.phase = phase & 0xFFFF;
    // Pixels times a 16.16 step, shifted once: whole source columns.
    p.firstColumn = MulFixWide(int64_t{p.d.left} - p.left, c.xStep);
    return true;
}

// False when the run draws nothing on its rows. Every pixel the span reads lies in the run.
bool PlanRun(const Canvas& c, const Sprite& s, const SpritePlan& p, const SpriteRun& run,
             RunPlan& out) {
    const int64_t skip = run.skip, end = skip + run.count;
    if (run.count == 0 || end <= p.firstColumn) return false;
    const bool whole = s.kind == kSpriteWholeColumns;
    int64_t column =
        whole ? p.left + ((c.xScale * skip) >> 16) : p.left + CeilPixels(c.xScale * skip - p.fx);
    column = std::max<int64_t>(column, p.d.left);
    if (column > c.clip.right) return false;
    const int64_t start =
        whole ? skip << 16 : DivFixWide(((column - p.left) << 16) + p.fx, c.xScale);
    const bool inside = start >= (skip << 16) && start < (end << 16);
    int64_t n = inside ? CeilPixels(MulFixWide((end << 16) - start, c.xScale)) : 1;
    n = std::min<int64_t>(n, int64_t{c.clip.right} - column + 1);
    const int64_t firstByte = std::clamp<int64_t>((start >> 16) - skip, 0, run.count - 1);
    const int64_t fraction = inside ? (start & 0xFFFF) : 0;
    // Pixel j reads byte firstByte + (fraction + j × step) >> 16: stop at the run's end.
    if (c.xStep > 0) {
        const int64_t room = ((run.count - firstByte) << 16) - 1 - fraction;
        n = std::min<int64_t>(n, room / c.xStep + 1);
    }
    if (n <= 0) return false;
    out.column = static_cast<int32_t>(column);
    out.count = static_cast<int32_t>(n);
    out.first = run.pixels + firstByte;
    out.fraction = static_cast<uint32_t>(fraction) << 16;
    return true;
}

}  // namespace

void Canvas::DrawSprite(const uint8_t* data, size_t length, Canvas* paletteCanvas, int anchored) {
    Sprite sprite;
    if (!HasPixels() || paletteCanvas == nullptr || !ReadSprite(data, length, sprite)) return;
    if (yScale == 0) SetScales(xScale, xScale);
    // A zero scale has no step to walk the runs by.
    if (xScale <= 0 || yScale <= 0) {
        DebugPrint(2, "DrawSprite: scale %d x %d draws nothing\n", xScale, yScale);
        return;
    }
    if (sprite.width == 0 || sprite.height == 0) return;
    SpritePlan plan;
    if (!PlanSprite(*this, sprite, anchored, plan)) return;
    size_t offset = 0;
    SpriteRun run;
    for (int32_t k = 0; k < plan.firstRow; ++k)
        if (!ReadSpriteRun(sprite, offset, run)) return;

    Canvas* const source = sourceCanvas;
    const uint32_t* const savedPalette = sourcePalette;
    const uint32_t savedPaletteSize = sourcePaletteSize;
    uint16_t* const savedMask = maskPosition;
    const int32_t savedParameter = inkParameter;
    int savedMode = -1;
    uint32_t work[kPaletteEntries] = {};
    bool fogPalette = false;
    if ((inkKey & kInkDepthTest) && fogDensity != 0) {
        const int64_t depth = std::max(depthValue, 0);
        if (plan.area < kSmallSpritePixels) {
            const int64_t level = sprite.kind == kSpriteSmallFog ? 3 * depth : depth;
            savedMode = SetInk(InkFogFixed, static_cast<int>(std::min<int64_t>(level, 4095)));
        } else if (paletteCanvas->palette != nullptr) {
            BuildFogTables(fogDensity);
            std::copy_n(paletteCanvas->palette,
                        std::min<uint32_t>(paletteCanvas->paletteSize, kPaletteEntries), work);
            FogEntries(work, kPaletteEntries, FogLevel[std::min<int64_t>(depth, 4095)]);
            fogPalette = true;
        }
    }
    SetPattern(paletteCanvas);
    if (fogPalette) {
        sourcePalette = work;
        sourcePaletteSize = kPaletteEntries;
    }

    const bool masked = (inkKey & kInkDepthTest) && maskBuffer != nullptr;
    int64_t phase = plan.phase;
    int32_t coded = plan.firstRow;
    int32_t row = plan.d.top;
    while (row <= plan.d.bottom && ReadSpriteRun(sprite, offset, run)) {
        RunPlan r;
        const bool draws = PlanRun(*this, sprite, plan, run, r);
        for (; phase < kOne && row <= plan.d.bottom; ++row, phase += yStep) {
            if (!draws) continue;
            maskPosition = masked ? maskBuffer[row - clip.top] + (r.column - clip.left) : nullptr;
            xAccumulator = static_cast<int32_t>(r.fraction);
            RunSpan(reinterpret_cast<PixelAddr>(r.first), PixelAddress(r.column, row), r.count);
        }
        bool more = true;
        while (more && phase >= kOne) {
            phase -= kOne;
            more = ++coded < sprite.height;
            // A row the phase passes over entirely is only read past.
            if (more && phase >= kOne) more = ReadSpriteRun(sprite, offset, run);
        }
        if (!more) break;
    }

    if (savedMode >= 0) {
        SetInk(savedMode, -1);
        inkParameter = savedParameter;
    }
    maskPosition = savedMask;
    SetPattern(source);
    sourcePalette = savedPalette;
    sourcePaletteSize = savedPaletteSize;
}
