// The polygon fillers: FillPolygon (integer points, any simple or self-crossing polygon, edge
// table and active edge table) and DrawPolygon (16.16 vertices with depth, texture and shade,
// convex, exact edge stepping, one polygon span routine per row). Work buffers are locals: a
// polygon needs a few kilobytes, and nothing is shared between calls.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/debug_log.h"
#include "graphics/canvas.h"
#include "graphics/line_helpers.h"
#include "graphics/polygon_fill.h"
#include "graphics/polygon_span.h"

// ---- 64-bit and 16.16 helpers ----------------------------------------------------------------

int32_t Div64By32(int64_t a, int32_t d) {
    // A zero divisor saturates to ±INT32_MAX by the sign of a, and 0 stays 0. No result here ever
    // reaches INT32_MIN.
    if (d == 0) return a == 0 ? 0 : (a < 0 ? -INT32_MAX : INT32_MAX);
    // Dividing by -1 is done by negation, so INT64_MIN / -1 never runs. For example, a =
    // 3000000000 gives -INT32_MAX.
    if (d == -1)
        return a > INT32_MAX ? -INT32_MAX : a < -INT32_MAX ? INT32_MAX : static_cast<int32_t>(-a);
    // Other divisors truncate toward zero, then clamp to the same symmetric range.
    const int64_t q = a / d;
    return static_cast<int32_t>(std::clamp<int64_t>(q, -INT32_MAX, INT32_MAX));
}

// Turns a 64-bit value with 32 fraction bits, such as the product of two 16.16 numbers, into
// 16.16. A high word within ±0x7FFF is exactly where a >> 16 still fits in 32 bits. For example, a
// = 3 << 32 gives 3 << 16 (3.0), while a = 0x8000 << 32 saturates to INT32_MAX.
int32_t Int64ToFix(int64_t a) {
    const int64_t high = a >> 32;
    if (high >= -0x7FFF && high <= 0x7FFF) return static_cast<int32_t>(a >> 16);
    return a < 0 ? -INT32_MAX : INT32_MAX;
}

// Floor division: for d > 0 the remainder lands in [0, d). For a = -7, d = 2, truncation gives q =
// -3, r = -1, which is adjusted to q = -4, r = 1. A zero divisor yields zero for both.
void FloorDivMod(int32_t a, int32_t d, int32_t& q, int32_t& r) {
    if (d == 0) {
        q = r = 0;
        return;
    }
    int64_t qq = int64_t{a} / d;
    int64_t rr = int64_t{a} % d;
    if (rr < 0) {
        qq -= 1;
        rr += d;
    }
    // The quotient is clamped because INT32_MIN / -1 does not fit in 32 bits.
    q = static_cast<int32_t>(std::clamp<int64_t>(qq, INT32_MIN, INT32_MAX));
    r = static_cast<int32_t>(rr);
}

namespace {

// Adds in unsigned 32-bit arithmetic, so overflow wraps modulo 2^32 instead of being signed
// overflow. The edge stepper below relies on this for its 16.16 sums.
int32_t AddWrap(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Subtraction with the same wrap-around.
int32_t SubWrap(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// ---- Sutherland-Hodgman, shared by the integer, fixed-point and near-plane clippers ----------
// Traits: Outcode(vertex) and Cut(edge bit, previous, current) -> the intersection.

template <typename Vertex, typename Traits>
int ClipPass(const Traits& t, int bit, const Vertex* in, int count, Vertex* out, int capacity) {
    // One Sutherland-Hodgman pass against the single edge named by bit. Each polygon edge prev→cur
    // emits prev when prev is inside, and the crossing point when the two sides differ, so the
    // result is at most 2 × count. Returns -1 once out would pass capacity. count must be at least
    // 1, since the walk starts from in[count - 1].
    int n = 0;
    auto emit = [&](const Vertex& v) {
        if (n >= capacity) return false;
        out[n++] = v;
        return true;
    };
    // Starting from the last vertex makes the closing edge, last→first, the first one tested.
    const Vertex* prev = &in[count - 1];
    bool prevIn = (t.Outcode(*prev) & bit) == 0;
    for (int i = 0; i < count; ++i) {
        const Vertex& cur = in[i];
        const bool curIn = (t.Outcode(cur) & bit) == 0;
        if (prevIn && !emit(*prev)) return -1;
        if (prevIn != curIn && !emit(t.Cut(bit, *prev, cur))) return -1;
        prev = &cur;
        prevIn = curIn;
    }
    return n;
}

template <typename Vertex, typename Traits>
int ClipAll(const Traits& t, int count, const Vertex* points, Vertex* out, int capacity) {
    // Returns 0 when nothing remains and -1 when every vertex is already inside, in which case
    // callers use their input unchanged. Otherwise it returns the clipped count in out.
    if (points == nullptr || count <= 0) return 0;
    // all keeps the outcode bits that every vertex shares; any collects the bits set by some
    // vertex. A shared bit means all vertices lie beyond the same edge.
    int all = 0xF, any = 0;
    for (int i = 0; i < count; ++i) {
        const int code = t.Outcode(points[i]);
        all &= code;
        any |= code;
    }
    if (all != 0) return 0;
    if (any == 0) return -1;
    // Only edges that some vertex crosses get a pass; counting them fixes which buffer each pass
    // writes.
    int passes = 0;
    for (int bit = 1; bit <= 8; bit <<= 1)
        passes += (any & bit) ? 1 : 0;
    // scratch is sized for the larger of the two capacities, since both vertex types share this
    // template.
    Vertex scratch[kPolygonPointCapacity > kPolyVertexCapacity ? kPolygonPointCapacity
                                                               : kPolyVertexCapacity];
    // The last pass always ends in out.
    Vertex* buffers[2] = {passes % 2 == 0 ? scratch : out, passes % 2 == 0 ? out : scratch};
    // Example with passes = 3: the buffers are {out, scratch}, so the passes write out, scratch,
    // out.
    const Vertex* in = points;
    int n = count, which = 0;
    for (int bit = 1; bit <= 8; bit <<= 1) {
        if (!(any & bit)) continue;
        n = ClipPass(t, bit, in, n, buffers[which], capacity);
        if (n < 0) {
            DebugPrint(1, "ClipPolygon: more than %d vertices after clipping: refused\n", capacity);
            return 0;
        }
        // An empty result stops at once; ClipPass cannot take a count of 0.
        if (n == 0) return 0;
        in = buffers[which];
        which ^= 1;
    }
    return n;
}

// Edges in the order left, right, top, bottom, as 64-bit numbers so 16.16 edges cannot overflow.
struct Box {
    // The field order left, top, right, bottom is the order the brace initialisers below fill.
    int64_t left, top, right, bottom;
    // Bits 1, 2, 4 and 8 mean left of, right of, above and below the box, the same bits the line
    // clipper's outcodes use.
    int Outcode(int64_t x, int64_t y) const {
        return (x < left ? 1 : 0) | (x > right ? 2 : 0) | (y < top ? 4 : 0) | (y > bottom ? 8 : 0);
    }
    int64_t Edge(int bit) const {
        return bit == 1 ? left : bit == 2 ? right : bit == 4 ? top : bottom;
    }
};

struct PointTraits {
    Box box;
    int Outcode(const Point& p) const { return box.Outcode(p.x, p.y); }
    // Bits 1 and 2 cut at a vertical edge: x becomes the edge and y is interpolated along x. Bits
    // 4 and 8 do the reverse.
    Point Cut(int bit, const Point& a, const Point& b) const {
        const int32_t e = static_cast<int32_t>(box.Edge(bit));
        if (bit <= 2) return Point(e, Canvas::InterpolateEdge(e, a.x, b.x, a.y, b.y));
        return Point(Canvas::InterpolateEdge(e, a.y, b.y, a.x, b.x), e);
    }
};

// Fixed-point vertices: the coordinate and W always, U, V and S with attributes.
struct VertexTraits {
    Box box;
    bool attributes;
    int Outcode(const PolyVertex& v) const { return box.Outcode(v.x, v.y); }
    PolyVertex Cut(int bit, const PolyVertex& a, const PolyVertex& b) const {
        // sa and sb are the coordinate that crosses the edge; every other field is interpolated
        // against it.
        const Fixed e = static_cast<Fixed>(box.Edge(bit));
        Fixed sa = a.x, sb = b.x;
        if (bit > 2) sa = a.y, sb = b.y;
        auto at = [&](Fixed wa, Fixed wb) { return Canvas::InterpolateFixed(e, sa, sb, wa, wb); };
        // Starting from a copy of a keeps any field the cut does not interpolate at a's value.
        PolyVertex v = a;
        if (bit <= 2) {
            v.x = e;
            v.y = at(a.y, b.y);
        } else {
            v.x = at(a.x, b.x);
            v.y = e;
        }
        // W follows the cut always; U, V and S follow it only when the caller passed nonzero
        // flags.
        v.W = at(a.W, b.W);
        if (attributes) {
            v.U = at(a.U, b.U);
            v.V = at(a.V, b.V);
            v.S = at(a.S, b.S);
        }
        return v;
    }
};

// The near plane: outside is depth (the third field) below 1.0.
struct NearTraits {
    bool attributes;
    // A vertex with W below 1.0 counts as outside, under bit 1 only.
    int Outcode(const PolyVertex& v) const { return v.W < kFixOne ? 1 : 0; }
    // The cut lies where W reaches exactly 1.0 along the edge. When the two W values differ by at
    // most 6553 (about 0.1), InterpolateFixed returns a's fields, so the cut keeps a's position.
    PolyVertex Cut(int, const PolyVertex& a, const PolyVertex& b) const {
        auto at = [&](Fixed wa, Fixed wb) {
            return Canvas::InterpolateFixed(kFixOne, a.W, b.W, wa, wb);
        };
        PolyVertex v = a;
        v.x = at(a.x, b.x);
        v.y = at(a.y, b.y);
        v.W = kFixOne;
        if (attributes) {
            v.U = at(a.U, b.U);
            v.V = at(a.V, b.V);
            v.S = at(a.S, b.S);
        }
        return v;
    }
};

}  // namespace

int ClipPointsTo(const Rect& box, int count, const Point* points, Point* out) {
    // out must hold kPolygonPointCapacity points; a polygon needing more after clipping is
    // refused.
    const PointTraits t{{box.left, box.top, box.right, box.bottom}};
    return ClipAll(t, count, points, out, kPolygonPointCapacity);
}

int Canvas::ClipPolygon(int count, const Point* points, Point* out) const {
    return ClipPointsTo(clip, count, points, out);
}

int Canvas::ClipPolygonFixed(int count, const PolyVertex* vertices, PolyVertex* out,
                             int flags) const {
    // The clip edges are shifted into 16.16 so they compare directly with the vertex coordinates.
    // Any nonzero flags makes the cuts carry U, V and S.
    const VertexTraits t{{int64_t{clip.left} << 16, int64_t{clip.top} << 16,
                          int64_t{clip.right} << 16, int64_t{clip.bottom} << 16},
                         flags != 0};
    return ClipAll(t, count, vertices, out, kPolyVertexCapacity);
}

int Canvas::ClipPolygonNear(int count, const PolyVertex* vertices, PolyVertex* out, int flags) {
    if (vertices == nullptr || count <= 0) return -1;
    const NearTraits t{flags != 0};
    // nearer counts the vertices with W below 1.0. None returns -1 (use the input); all returns 0
    // (nothing visible).
    int nearer = 0;
    for (int i = 0; i < count; ++i)
        nearer += t.Outcode(vertices[i]);
    if (nearer == 0) return -1;
    if (nearer == count) return 0;
    // A single pass writes straight into out, which holds at most kPolyVertexCapacity vertices.
    const int n = ClipPass(t, 1, vertices, count, out, kPolyVertexCapacity);
    if (n < 0) {
        DebugPrint(1, "ClipPolygonNear: more than %d vertices: refused\n", kPolyVertexCapacity);
        return 0;
    }
    return n;
}

// ---- integer edges ---------------------------------------------------------------------------

int BuildEdgeTable(const Point* points, int count, int32_t clipBottom, EdgeEntry* out) {
    // Each vertex pairs with the one before it, and vertex 0 with the last, so the closing edge is
    // included. out gets at most count entries.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Point& prev = points[i == 0 ? count - 1 : i - 1];
        const Point& cur = points[i];
        // Horizontal edges are skipped because they cross no row.
        if (prev.y == cur.y) continue;
        // Edges are stored top to bottom, so every entry has y0 < y1.
        EdgeEntry e = prev.y <= cur.y ? EdgeEntry{prev.x, prev.y, cur.x, cur.y}
                                      : EdgeEntry{cur.x, cur.y, prev.x, prev.y};
        // StepActiveEdges drops an edge on the row equal to its yEnd. An end lying on the clip's
        // bottom row is moved one row lower, so that row is not where the edge is dropped.
        if (e.y1 == clipBottom) e.y1 += 1;
        out[n++] = e;
    }
    SortEdges(out, n);
    return n;
}

// Insertion sort by starting row. The strict comparison keeps edges with equal y0 in polygon
// order.
void SortEdges(EdgeEntry* table, int count) {
    for (int i = 1; i < count; ++i) {
        const EdgeEntry e = table[i];
        int j = i;
        for (; j > 0 && table[j - 1].y0 > e.y0; --j)
            table[j] = table[j - 1];
        table[j] = e;
    }
}

// The same insertion sort over the active edges, keyed by current x.
void SortActiveEdges(ActiveEdge* table, int count) {
    for (int i = 1; i < count; ++i) {
        const ActiveEdge e = table[i];
        int j = i;
        for (; j > 0 && table[j - 1].x > e.x; --j)
            table[j] = table[j - 1];
        table[j] = e;
    }
}

// Sets up an integer DDA: step is the whole columns per row, truncated toward zero; errorStep is
// the leftover; sign gives the direction of the extra column. For dx = 7, dy = 3: step 2,
// errorStep 1, sign 1, error 1. Three steps give x0+2, x0+4, and then, as error reaches 4 > 3,
// x0+7.
void InitActiveEdge(ActiveEdge& edge, const EdgeEntry& entry) {
    const int32_t dx = entry.x1 - entry.x0;
    edge.x = entry.x0;
    edge.yEnd = entry.y1;
    edge.dy = entry.y1 - entry.y0;
    edge.step = edge.dy != 0 ? dx / edge.dy : 0;
    edge.errorStep = edge.dy != 0 ? std::abs(dx % edge.dy) : 0;
    edge.sign = Sign(dx);
    edge.error = edge.dy / 2;
}

// Drops the edges that end on row y and advances the rest by one row. The table is compacted in
// place, keeping its order, and the count kept is returned.
int StepActiveEdges(ActiveEdge* table, int count, int32_t y) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        ActiveEdge e = table[i];
        if (e.yEnd == y) continue;
        e.x += e.step;
        e.error += e.errorStep;
        if (e.error > e.dy) {
            e.x += e.sign;
            e.error -= e.dy;
        }
        table[kept++] = e;
    }
    return kept;
}

// ---- FillPolygon -----------------------------------------------------------------------------

void Canvas::FillPolygon(int count, const Point* points) {
    if (points == nullptr || count <= 0) return;
    if (count > kPolygonPointLimit) {
        DebugPrint(1, "FillPolygon: %d points, at most %d: refused\n", count, kPolygonPointLimit);
        return;
    }
    // With fillFlag 0 only the outline is drawn. The pen starts at the last point, so the first
    // LineTo draws the closing edge and the pen ends on the last point.
    if (fillFlag == 0) {
        penX = points[count - 1].x;
        penY = points[count - 1].y;
        for (int i = 0; i < count; ++i)
            LineTo(points[i].x, points[i].y);
        return;
    }
    if (!HasPixels()) return;
    Point clipped[kPolygonPointCapacity];
    // 0 means nothing is visible; -1 means all points are inside and the original array is used.
    const int n = ClipPolygon(count, points, clipped);
    if (n == 0) return;
    const Point* p = n < 0 ? points : clipped;
    EdgeEntry edges[kPolygonPointCapacity];
    const int edgeCount = BuildEdgeTable(p, n < 0 ? count : n, clip.bottom, edges);
    // A polygon whose edges are all horizontal has no spans.
    if (edgeCount == 0) return;
    WalkEdgeTable(edges, edgeCount, [this](int32_t x0, int32_t x1, int32_t y) {
        // A span whose x1 is not right of x0 draws nothing; any other span covers left through
        // right inclusive.
        if (x1 - x0 <= 0) return;
        // The clipped edges stay inside; the cut only guards the buffer.
        const int32_t left = std::max(x0, clip.left), right = std::min(x1, clip.right);
        if (y < clip.top || y > clip.bottom || right < left) return;
        const PixelAddr d = PixelAddress(left, y);
        // With a source canvas the span is filled from the pattern, aligned by PatternStart to the
        // span's first pixel. Otherwise it takes the current ink.
        if (sourceCanvas != nullptr) {
            PatternSpan(PatternStart(left, y), d, right - left + 1);
        } else {
            RunSpan(d, d, right - left + 1);
        }
    });
}

// ---- fixed-point edges -----------------------------------------------------------------------

int32_t SetupPolygonEdge(PolyEdge& edge, const PolyVertex& top, const PolyVertex& bottom, int flags,
                         const PolyGradients& g) {
    // rows counts the pixel rows from ceil(top.y) up to, but not including, ceil(bottom.y). An
    // edge with no row, a height under 1/256 pixel, or a height that overflows 32 bits returns -1
    // instead of an end row.
    const int32_t rows = FixCeilToInt(bottom.y) - FixCeilToInt(top.y);
    const int64_t dy64 = int64_t{bottom.y} - top.y;
    if (rows <= 0 || dy64 < 256 || dy64 > INT32_MAX) return -1;
    const int32_t dy = static_cast<int32_t>(dy64);
    const int64_t dx = int64_t{bottom.x} - top.x;
    // py is the distance from top.y down to the first row, in [0, 1.0).
    const Fixed py = FixCeil(top.y) - top.y;
    // The first column at or right of the edge on the first row.
    const int64_t n = dx * py + int64_t{dy} * (int64_t{top.x} + kFixOne) - 1;
    edge = PolyEdge{};
    edge.x = FixFloor(Div64By32(n, dy));
    // error is the remainder of that division scaled to 16.16, so it lies in [0, modulus).
    edge.error = Int64ToFix(n - int64_t{edge.x} * dy);
    int32_t q = 0, r = 0;
    // q and r split the slope into whole columns per row and a remainder with 0 ≤ r < dy. For dx =
    // -1.5, dy = 2.0: q = -1 and r is a quarter of dy. So x moves one column left per row, and
    // error wraps every fourth row to add one column back, for -0.75 per row.
    FloorDivMod(static_cast<int32_t>(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX)), dy, q, r);
    // The shift runs on the unsigned value, so a negative q is never shifted as a signed number.
    edge.xStep = static_cast<Fixed>(static_cast<uint32_t>(q) << 16);
    edge.errorStep = r;
    edge.xExtra = kFixOne;
    edge.modulus = dy;
    // px and py are how far the first pixel lies right of and below the top vertex. Each attribute
    // starts at its top value plus those offsets times its gradients.
    const Fixed px = SubWrap(edge.x, top.x);
    auto start = [&](Fixed value, Fixed ddx, Fixed ddy, Fixed& at, Fixed& step, Fixed& extra) {
        at = AddWrap(AddWrap(value, FixMul(py, ddy)), FixMul(px, ddx));
        // Each row moves an attribute one row down and xStep columns across; extra adds one more
        // column when the error wraps.
        step = AddWrap(FixMul(edge.xStep, ddx), ddy);
        extra = ddx;
    };
    if (flags & (kPolyDepth | kPolyTexture)) {
        start(top.W, g.dWdx, g.dWdy, edge.W, edge.stepW, edge.extraW);
    }
    if (flags & kPolyTexture) {
        start(top.U, g.dUdx, g.dUdy, edge.U, edge.stepU, edge.extraU);
        start(top.V, g.dVdx, g.dVdy, edge.V, edge.stepV, edge.extraV);
        // Texture coordinates are kept non-negative here and after every step.
        edge.U = std::max(edge.U, 0);
        edge.V = std::max(edge.V, 0);
    }
    if (flags & kPolyShade) start(top.S, g.dSdx, g.dSdy, edge.S, edge.stepS, edge.extraS);
    // The end row is exclusive: the rows y < ceil(bottom.y) belong to this edge.
    return FixCeilToInt(bottom.y);
}

// Advances an edge one row. error and errorStep are both below modulus, so one subtraction brings
// error back into [0, modulus).
void StepPolygonEdge(PolyEdge& e) {
    e.x = AddWrap(e.x, e.xStep);
    e.W = AddWrap(e.W, e.stepW);
    e.U = AddWrap(e.U, e.stepU);
    e.V = AddWrap(e.V, e.stepV);
    e.S = AddWrap(e.S, e.stepS);
    e.error = AddWrap(e.error, e.errorStep);
    if (e.error >= e.modulus) {
        e.error -= e.modulus;
        e.x = AddWrap(e.x, e.xExtra);
        e.W = AddWrap(e.W, e.extraW);
        e.U = AddWrap(e.U, e.extraU);
        e.V = AddWrap(e.V, e.extraV);
        e.S = AddWrap(e.S, e.extraS);
    }
    e.U = std::max(e.U, 0);
    e.V = std::max(e.V, 0);
}

// ---- DrawPolygon -----------------------------------------------------------------------------

namespace {

// True when the Manhattan distance between the two vertices is under 1024 in 16.16, that is, 1/64
// of a pixel.
bool Near(const PolyVertex& a, const PolyVertex& b) {
    return std::abs(int64_t{a.y} - b.y) + std::abs(int64_t{a.x} - b.x) < 1024;
}

// Q's gradients over the reference triangle (vertices 0, 1, 2) of area A (16.16, shifted by s).
void Gradient(const PolyVertex* v, Fixed PolyVertex::*q, int s, int32_t area, Fixed& ddx,
              Fixed& ddy) {
    // Solves the plane q = q2 + ddx(x - x2) + ddy(y - y2) through the reference triangle by
    // Cramer's rule. nx and ny are the numerators with 32 fraction bits, and area is the
    // determinant. Shifting the numerators by the same s as the area keeps the ratio, and the
    // division leaves 16.16.
    const int32_t q12 = SubWrap(v[1].*q, v[2].*q), q02 = SubWrap(v[0].*q, v[2].*q);
    int64_t nx = Mul32To64(q12, SubWrap(v[0].y, v[2].y));
    Sub64(nx, Mul32To64(q02, SubWrap(v[1].y, v[2].y)));
    int64_t ny = Mul32To64(q12, SubWrap(v[0].x, v[2].x));
    Sub64(ny, Mul32To64(q02, SubWrap(v[1].x, v[2].x)));
    ddx = Div64By32(Shr64(nx, s), area);
    ddy = Div64By32(Shr64(ny, s), -area);
}

// A 256 × 256 texture without row padding: anything else would be read outside its pixels.
bool UsableTexture(const Canvas* source) {
    if (source == nullptr || !source->HasPixels() || source->height < kTextureSize) {
        return false;
    }
    // Pitch is counted per pixel at 1 bit per pixel and in whole bytes otherwise; at 16 bits per
    // pixel a row must be 512.
    const int32_t rowUnits =
        source->bitsPerPixel == 1 ? kTextureSize : kTextureSize * ((source->bitsPerPixel + 7) / 8);
    return source->pitch == rowUnits;
}

}  // namespace

void Canvas::DrawPolygon(int count, const PolyVertex* vertices, int flags) {
    if (vertices == nullptr || count <= 0) return;
    if (count > kPolyVertexLimit) {
        DebugPrint(1, "DrawPolygon: %d vertices, at most %d: refused\n", count, kPolyVertexLimit);
        return;
    }
    // As in FillPolygon, the pen starts at the last vertex so the closing edge is drawn, and only
    // the whole-pixel parts of x and y are used.
    if (fillFlag == 0) {
        const PolyVertex& last = vertices[count - 1];
        penX = last.x >> 16;
        penY = last.y >> 16;
        penDepth = last.W;
        for (int i = 0; i < count; ++i)
            LineTo(vertices[i].x >> 16, vertices[i].y >> 16);
        return;
    }
    if (flags < 0 || flags >= 16) return;
    if (!HasPixels()) return;
    PolyVertex v[kPolyVertexCapacity];
    int n = ClipPolygonFixed(count, vertices, v, flags);
    if (n == 0) return;
    // -1 means nothing was clipped. The vertices are copied so the code below can rotate them.
    if (n < 0) {
        std::copy(vertices, vertices + count, v);
        n = count;
    }

    // Bit 3 of the flags names no stage: it must not reach the destination kind's bits.
    const uint16_t key = MakePolygonKey(DestKindOf(bitsPerPixel), inkKey, flags);
    // The span routine is looked up again only when the key changes.
    if (polygonSpan == nullptr || polygonSpan->key != key) {
        polygonSpan = SelectPolygonSpanRoutine(key);
        polygonKey = key;
    }
    // The low three bits select depth, texture and shading. With none of them set, the spans are
    // plain RunSpan fills and need no routine.
    if ((flags & 7) != 0) {
        if (polygonSpan == nullptr) return;
        if ((flags & kPolyDepth) && maskBuffer == nullptr) {
            DebugPrint(2, "DrawPolygon: depth without a mask buffer draws nothing\n");
            return;
        }
        // A texture is checked only when the ink reads a source.
        if ((flags & kPolyTexture) && (inkKey & kInkSourceMask) != SrcNone &&
            !UsableTexture(sourceCanvas)) {
            DebugPrint(2, "DrawPolygon: the source is no 256 x 256 texture: nothing drawn\n");
            return;
        }
    }

    // The reference triangle must not have two vertices within 1/64 of a pixel.
    for (int turn = 0; turn < 2 && n > 3; ++turn) {
        // If v0 or v1 lies within 1/64 pixel of v2, the vertices are rotated so another triple
        // becomes the reference; a v1 match wins over a v0 match. Triangles are never rotated.
        int rotation = 0;
        if (Near(v[0], v[2])) rotation = 1;
        if (Near(v[1], v[2])) rotation = 2;
        if (rotation == 0) break;
        std::rotate(v, v + rotation, v + n);
    }

    // a is twice the signed area of the reference triangle, a product of 16.16 values with 32
    // fraction bits.
    int64_t a = Mul32To64(SubWrap(v[1].x, v[2].x), SubWrap(v[0].y, v[2].y));
    Sub64(a, Mul32To64(SubWrap(v[0].x, v[2].x), SubWrap(v[1].y, v[2].y)));
    const int64_t high = a >> 32;
    // When a is too large for Int64ToFix, both it and the gradient numerators are shifted right 8
    // bits, which leaves their ratios unchanged.
    const int s = (high > 0x7FFF || high < -0x7FFF) ? 8 : 0;
    const int32_t area = Int64ToFix(Shr64(a, s));
    // A reference triangle whose doubled area is under 256 in 16.16 units draws nothing. This also
    // keeps the gradient divisor away from zero.
    if (std::abs(int64_t{area}) < 256) return;

    PolyGradients g;
    if (flags & (kPolyDepth | kPolyTexture)) Gradient(v, &PolyVertex::W, s, area, g.dWdx, g.dWdy);
    if (flags & kPolyTexture) {
        Gradient(v, &PolyVertex::U, s, area, g.dUdx, g.dUdy);
        Gradient(v, &PolyVertex::V, s, area, g.dVdx, g.dVdy);
    }
    if (flags & kPolyShade) Gradient(v, &PolyVertex::S, s, area, g.dSdx, g.dSdy);
    // The record holds the per-pixel x gradients; DrawPolygonSpan fills in each span's starting
    // values.
    PolySpanRecord record;
    record.dW = g.dWdx;
    record.dU = g.dUdx;
    record.dV = g.dVdx;
    record.dS = g.dSdx;

    // Finds the topmost vertex; on ties the lowest index wins.
    int top = 0;
    for (int i = 1; i < n; ++i)
        if (v[i].y < v[top].y) top = i;
    int32_t y = FixCeilToInt(v[top].y);
    int li = top, ri = top;
    // Ends of y - 1 force both edges to be set up on the first pass.
    int32_t leftEnd = y - 1, rightEnd = y - 1;
    int remaining = n;
    PolyEdge left, right;
    // Invariant: left and right are the edges at row y; the loop ends when every edge was taken.
    while (remaining > 0) {
        // The left chain walks to lower indices and the right chain to higher ones. Each takes its
        // next edge once its current one has run out of rows.
        if (y >= leftEnd) {
            const int next = li == 0 ? n - 1 : li - 1;
            leftEnd = SetupPolygonEdge(left, v[li], v[next], flags, g);
            li = next;
            --remaining;
        }
        // The remaining check keeps the two chains from setting up more than n edges between them.
        if (y >= rightEnd && remaining > 0) {
            const int next = ri == n - 1 ? 0 : ri + 1;
            rightEnd = SetupPolygonEdge(right, v[ri], v[next], flags, g);
            ri = next;
            --remaining;
        }
        for (; y < leftEnd && y < rightEnd; ++y) {
            // x1 is exclusive: the span covers x0 up to x1 - 1, so x1 may equal clip.right + 1.
            const int32_t x0 = left.x >> 16, x1 = right.x >> 16;
            // The clipped polygon stays inside; this only guards the buffers.
            const bool inside =
                y >= clip.top && y <= clip.bottom && x0 >= clip.left && x1 <= clip.right + 1;
            if (inside && (flags & 7) != 0) {
                DrawPolygonSpan(left, right, y, flags, record);
            } else if (inside && x1 - x0 > 0) {
                const PixelAddr d = PixelAddress(x0, y);
                RunSpan(d, d, x1 - x0);
            }
            // Both edges step on every row, drawn or not, so they stay in line with y.
            StepPolygonEdge(left);
            StepPolygonEdge(right);
        }
    }
}

void Canvas::DrawPolygonSpan(const PolyEdge& left, const PolyEdge& right, int32_t y, int flags,
                             PolySpanRecord& record) {
    // Both edge x values are whole columns, so w is the span's pixel count in 16.16.
    const int32_t w = SubWrap(right.x, left.x);
    if (w <= 0 || polygonSpan == nullptr || pixels_ == nullptr) return;
    const int32_t x = left.x >> 16;
    // The mask buffer covers the clip rectangle only, and the texture must hold 256 × 256.
    if (y < clip.top || y > clip.bottom || x < clip.left || x + (w >> 16) > clip.right + 1) return;
    // The texture is checked again because the routine's own key, not the flags argument, decides
    // what it reads.
    if ((polygonSpan->key & kPolyKeyTexture) && (polygonSpan->key & kInkSourceMask) != SrcNone &&
        !UsableTexture(sourceCanvas)) {
        return;
    }
    record.W = left.W;
    record.U = left.U;
    record.V = left.V;
    record.S = left.S;
    PolygonSpanArgs pa;
    pa.span.dst = PixelAddress(x, y);
    pa.span.count = w >> 16;
    pa.span.color = color;
    pa.span.keyColor = keyColor;
    // depthValue is passed as its low 16 bits.
    pa.span.depth = static_cast<uint16_t>(depthValue);
    pa.span.inkParameter = inkParameter;
    pa.span.palette = sourcePalette;
    pa.span.paletteSize = sourcePalette != nullptr ? sourcePaletteSize : 0;
    pa.span.monoForeground = gMonoForeground;
    if ((flags & kPolyDepth) && maskBuffer != nullptr) {
        // The mask buffer's rows and columns start at the clip's top-left corner.
        pa.mask = maskBuffer[y - clip.top] + (x - clip.left);
    }
    pa.record = &record;
    if (sourceCanvas != nullptr && sourceCanvas->pixels_ != nullptr) {
        const PixelAddr base = reinterpret_cast<PixelAddr>(sourceCanvas->pixels_);
        // At 1 bit per pixel the texture address is the byte address times 8, a bit address.
        pa.texture = sourceCanvas->bitsPerPixel == 1 ? base * 8 : base;
    }
    polygonSpan->run(*polygonSpan, pa);
}
