// The polygon fillers' records and arithmetic: integer edge tables for Canvas::FillPolygon and
// the layered runs, exact 16.16 edge stepping for Canvas::DrawPolygon.
#pragma once

#include <cstdint>

#include "graphics/fixed_point.h"
#include "graphics/rect.h"

// Capacities of the work buffers. Clipping a convex polygon adds at most four vertices, so
// callers may pass up to 396 points and 60 vertices; a clip that would need more is refused.
constexpr int kPolygonPointCapacity = 400;
constexpr int kPolygonPointLimit = 396;
constexpr int kPolyVertexCapacity = 64;
constexpr int kPolyVertexLimit = 60;

// DrawPolygon flags.
constexpr int kPolyDepth = 1;
constexpr int kPolyShade = 2;
constexpr int kPolyTexture = 4;

// A polygon vertex, six 16.16 values.
struct PolyVertex {
    Fixed x = 0;
    Fixed y = 0;
    Fixed W = 0;  // perspective denominator, larger when nearer; also the depth
    Fixed U = 0;  // texture coordinates multiplied by W
    Fixed V = 0;
    Fixed S = 0;  // shade
};

// Attribute gradients of one polygon, per column and per row (16.16).
struct PolyGradients {
    Fixed dWdx = 0, dUdx = 0, dVdx = 0, dSdx = 0;
    Fixed dWdy = 0, dUdy = 0, dVdy = 0, dSdy = 0;
};

// One side of a DrawPolygon polygon while its rows are drawn.
struct PolyEdge {
    Fixed x = 0;       // current column, whole
    Fixed xStep = 0;   // whole columns per row
    Fixed xExtra = 0;  // the column taken when the error overflows
    Fixed errorStep = 0;
    Fixed modulus = 0;  // the edge's height
    Fixed error = 0;
    Fixed stepW = 0, stepU = 0, stepV = 0, stepS = 0;
    Fixed W = 0, U = 0, V = 0, S = 0;
    Fixed extraW = 0, extraU = 0, extraV = 0, extraS = 0;
};

// An edge table entry (upper end first: y0 <= y1).
struct EdgeEntry {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct ActiveEdge {
    int32_t x = 0;
    int32_t yEnd = 0;
    int32_t dy = 0;
    int32_t step = 0;
    int32_t errorStep = 0;
    int32_t sign = 0;
    int32_t error = 0;
};

// ---- 64-bit and 16.16 helpers ----
inline int64_t Mul32To64(int32_t a, int32_t b) {
    return int64_t{a} * b;
}
inline void Add64(int64_t& a, int64_t b) {
    a = static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline void Sub64(int64_t& a, int64_t b) {
    a = static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t Shr64(int64_t a, int n) {
    return a >> n;
}
// Truncated; a zero divisor or a quotient beyond 32 bits saturates to ±0x7FFFFFFF.
int32_t Div64By32(int64_t a, int32_t d);
// a >> 16 when the high word's magnitude is at most 0x7FFF, else 0x7FFFFFFF with a's sign.
int32_t Int64ToFix(int64_t a);
// Floor division: q and r with a = q d + r, 0 <= r < d (for d > 0).
void FloorDivMod(int32_t a, int32_t d, int32_t& q, int32_t& r);
inline Fixed FixFloor(Fixed a) {
    return static_cast<Fixed>(static_cast<uint32_t>(a) & 0xFFFF0000u);
}
inline Fixed FixCeil(Fixed a) {
    return FixFloor(static_cast<Fixed>(static_cast<uint32_t>(a) + 0xFFFFu));
}
inline int32_t FixToInt(Fixed a) {
    return a >> 16;
}
inline int32_t FixCeilToInt(Fixed a) {
    return static_cast<int32_t>((int64_t{a} + 0xFFFF) >> 16);
}
inline int32_t FixRoundToInt(Fixed a) {
    return static_cast<int32_t>((int64_t{a} + 0x8000 - (a < 0 ? 1 : 0)) >> 16);
}

// ---- integer edges (FillPolygon, FillPolygonLayered) ----
// Sutherland-Hodgman against box into out (room for kPolygonPointCapacity): the count, 0 when
// nothing remains or the result would not fit, -1 when every point is inside.
int ClipPointsTo(const Rect& box, int count, const Point* points, Point* out);
// The edge table of a polygon (horizontal edges dropped, upper end first, an edge ending on
// row clipBottom extended by one row so that row is filled), sorted by y0; returns its count.
int BuildEdgeTable(const Point* points, int count, int32_t clipBottom, EdgeEntry* out);

// Stable insertion sorts: entries by y0, active edges by x.
void SortEdges(EdgeEntry* table, int count);
void SortActiveEdges(ActiveEdge* table, int count);
void InitActiveEdge(ActiveEdge& edge, const EdgeEntry& entry);
// Steps every active edge to row y, removing those that end there; returns the new count.
int StepActiveEdges(ActiveEdge* table, int count, int32_t y);

// ---- fixed-point edges (DrawPolygon) ----
// Prepares the edge from top down to bottom; the row at which it ends (exclusive), or -1 when
// it covers no row.
int32_t SetupPolygonEdge(PolyEdge& edge, const PolyVertex& top, const PolyVertex& bottom, int flags,
                         const PolyGradients& g);
void StepPolygonEdge(PolyEdge& edge);

// Walks the rows from the first entry's y0; pair(x of the left edge, x of the right edge, y)
// for each pair of active edges. Returns the last row walked.
template <typename Pair>
int32_t WalkEdgeTable(const EdgeEntry* table, int count, Pair pair) {
    ActiveEdge active[kPolygonPointCapacity];
    int taken = 0, live = 0;
    int32_t y = table[0].y0, last = y;
    // Invariant: entries before taken are active or done; active holds live edges at row y.
    while (taken < count || live > 0) {
        while (taken < count && table[taken].y0 == y)
            InitActiveEdge(active[live++], table[taken++]);
        SortActiveEdges(active, live);
        for (int i = 0; i + 1 < live; i += 2)
            pair(active[i].x, active[i + 1].x, y);
        last = y;
        ++y;
        live = StepActiveEdges(active, live, y);
    }
    return last;
}
