// Layered polygon runs: polygons are recorded as runs per row, a later one cutting the run of an
// earlier one it starts in; a flush draws the layers in order, each from its own source canvas
// as a pattern, so later polygons cover earlier ones. The layered fill works in columns and
// rows 0-255 of the clip rectangle: a run stores its column and width in bytes.
#include <algorithm>

#include "core/debug_log.h"
#include "graphics/canvas.h"
#include "graphics/layered_runs.h"
#include "graphics/polygon_fill.h"

LayerRow gLayerRows[kLayerRows];
Layer gLayers[kLayerCount];
int gLastLayer = 0;

bool InsertLayerRun(const LayerRun& run, int32_t row) {
    if (row < 0 || row >= kLayerRows) return false;
    LayerRow& list = gLayerRows[row];
    int e = -1;
    for (int i = 0; i < list.count; ++i)
        if (list.runs[i].column <= run.column) e = i;
    if (e < 0) {
        DebugPrint(2, "InsertLayerRun: row %d has no run at or left of column %d\n", row,
                   run.column);
        return false;
    }
    const LayerRun cutRun = list.runs[e];
    const int end = cutRun.column + cutRun.width;
    const int cut = run.column - cutRun.column;
    const int runEnd = run.column + run.width;
    const bool replaces = cut == 0;
    const bool tail = runEnd < end;
    const int grow = 1 + (tail ? 1 : 0) - (replaces ? 1 : 0);
    if (list.count + grow > kRunsPerRow) {
        DebugPrint(2, "InsertLayerRun: row %d holds %d runs already\n", row, list.count);
        return false;
    }
    // Runs that the new one covers completely stay: they are drawn first and covered.
    for (int i = list.count - 1; i > e; --i)
        list.runs[i + grow] = list.runs[i];
    int at = e;
    if (!replaces) list.runs[at++].width = static_cast<uint8_t>(cut);
    list.runs[at++] = run;
    if (tail) {
        list.runs[at] = {cutRun.layer, static_cast<uint8_t>(runEnd),
                         static_cast<uint8_t>(end - runEnd), 0};
    }
    list.count = static_cast<uint8_t>(list.count + grow);
    return true;
}

namespace {

Rect LayerArea(const Rect& clip) {
    return clip.Intersect(0, 0, kLayerRows - 1, 255);
}

}  // namespace

void Canvas::FillPolygonLayered(int count, const Point* points, Canvas* source) {
    if (fillFlag == 0) {
        if (points == nullptr || count <= 0) return;
        if (count > kPolygonPointLimit) return;
        SetColorRGB(255, 0, 255);
        SetPattern(nullptr);
        penX = points[count - 1].x;
        penY = points[count - 1].y;
        for (int i = 0; i < count; ++i)
            LineTo(points[i].x, points[i].y);
        return;
    }
    const Rect area = LayerArea(clip);
    if (points == nullptr && count < 0) {
        // Reset: layer 0 covers the area; rows outside it keep nothing from an earlier picture.
        gLastLayer = 0;
        gLayers[0] = {source, xScale, yScale, area.top, area.bottom};
        for (LayerRow& row : gLayerRows)
            row.count = 0;
        if (area.IsEmpty()) return;
        for (int32_t y = area.top; y <= area.bottom; ++y) {
            gLayerRows[y].count = 1;
            gLayerRows[y].runs[0] = {0, static_cast<uint8_t>(area.left),
                                     static_cast<uint8_t>(area.right - area.left), 0};
        }
        return;
    }
    if (points == nullptr) {
        if (!HasPixels()) return;
        Canvas* const savedSource = sourceCanvas;
        const Fixed savedX = xScale, savedY = yScale;
        for (int layer = 0; layer <= gLastLayer; ++layer) {
            const Layer& l = gLayers[layer];
            SetPattern(l.source);
            SetScales(l.xScale, l.yScale);
            const int32_t first = std::max({l.firstRow, clip.top, 0});
            const int32_t last = std::min({l.lastRow, clip.bottom, kLayerRows - 1});
            for (int32_t y = first; y <= last; ++y) {
                const LayerRow& row = gLayerRows[y];
                for (int i = 0; i < row.count; ++i) {
                    const LayerRun& r = row.runs[i];
                    if (r.layer != layer) continue;
                    // Runs recorded under another clip rectangle are cut to this one.
                    const int32_t x0 = std::max<int32_t>(r.column, clip.left);
                    const int32_t x1 = std::min<int32_t>(r.column + r.width, clip.right);
                    if (x1 < x0) continue;
                    PatternSpan(PatternStart(x0, y), PixelAddress(x0, y), x1 - x0 + 1);
                }
            }
        }
        SetPattern(savedSource);
        SetScales(savedX, savedY);
        return;
    }
    // Add a layer.
    if (count <= 0) return;
    if (count > kPolygonPointLimit) {
        DebugPrint(1, "FillPolygonLayered: %d points, at most %d: refused\n", count,
                   kPolygonPointLimit);
        return;
    }
    if (gLastLayer + 1 >= kLayerCount) {
        DebugPrint(1, "FillPolygonLayered: all %d layers in use\n", kLayerCount);
        return;
    }
    if (area.IsEmpty()) return;
    Point clipped[kPolygonPointCapacity];
    const int n = ClipPointsTo(area, count, points, clipped);
    if (n == 0) return;
    EdgeEntry edges[kPolygonPointCapacity];
    const int edgeCount =
        BuildEdgeTable(n < 0 ? points : clipped, n < 0 ? count : n, area.bottom, edges);
    if (edgeCount == 0) return;
    const int layer = ++gLastLayer;
    gLayers[layer] = {source, xScale, yScale, edges[0].y0, edges[0].y0};
    gLayers[layer].lastRow =
        WalkEdgeTable(edges, edgeCount, [layer](int32_t x0, int32_t x1, int32_t y) {
            const int w = (x1 - x0) & 255;
            if (w == 0) return;
            (void)InsertLayerRun({static_cast<uint8_t>(layer), static_cast<uint8_t>(x0 & 255),
                                  static_cast<uint8_t>(w), 0},
                                 y);
        });
}
