// Built with -frounding-math -ffp-contract=off: the rounding modes set here must reach every
// operation, and no multiply-add may be fused.
#include "engine/soft_spans.h"

#include <cfenv>
#include <cmath>
#include <cstring>

#include "platform/sanitizer_checks.h"

// Entry n is 1/n for n from 1 to 15, entry 0 is 0. DrawRow takes the entry at the last pixel index
// of a row's tail to spread the tail's change in u and v over its pixels: a tail of 5 pixels uses
// entry 4, 0.25.
const float gSpanReciprocals[16] = {
    0.0f,   1.0f,       0.5f, 0.3333333f, 0.25f,      0.2f,       0.1666667f, 0.1428571f,
    0.125f, 0.1111111f, 0.1f, 0.0909091f, 0.0833333f, 0.0769231f, 0.0714286f, 0.0666667f};

namespace {

// Process-wide span state: one polygon is drawn at a time.
const TextureSlot* gTextures = nullptr;
// Row 0 of the target buffer; SetFrameBase moves it alone, keeping pitch and size.
uint16_t* gFrameBase = nullptr;
int32_t gPitch = 0;  // bytes
// Columns are clamped to this width, and drawing stops at the first row at or past the height.
int32_t gFrameWidth = 0;
int32_t gFrameHeight = 0;
// The caller's rounding mode, saved by BeginSpanFPU and restored by EndSpanFPU; a second Begin
// before End overwrites it.
int gSavedRounding = FE_TONEAREST;

// Vertices so far off the screen that their rows and columns stop meaning anything are held
// here, so no conversion overflows and no walk runs for ever.
constexpr float kCoordinateLimit = 65536.0f;

// The x86 conversion: truncation, and the "integer indefinite" value for what does not fit.
inline int32_t Trunc(float f) {
    // The negated test also sends NaN to INT32_MIN; in range, the cast truncates whatever the
    // rounding mode, so 2.9 gives 2 and -2.9 gives -2.
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(f);
}

// NaN fails the first test and becomes -65536.
inline float Limit(float f) {
    if (!(f > -kCoordinateLimit)) return -kCoordinateLimit;
    if (!(f < kCoordinateLimit)) return kCoordinateLimit;
    return f;
}

// SnapVertices stores the row, a possibly negative int, in the unsigned specular field; the cast
// gives the signed row back.
inline int32_t RowOf(const ScreenVertex& v) {
    return static_cast<int32_t>(v.specular);
}

// xs = trunc(x) + 1 for x with its sign bit clear, trunc(x) otherwise (in the current rounding).
inline int32_t SpanEnd(float x) {
    // Examples: 3.2 gives 4, 3.0 gives 4, -0.7 gives 0 and -1.5 gives -1.
    x = Limit(x);
    return std::signbit(x) ? Trunc(x) : Trunc(x + 1.0f);
}

}  // namespace

void SetSpanTargets(const TextureSlot* textures, uint16_t* frameBase, int32_t pitch, int32_t width,
                    int32_t height) {
    // Must be called before any span is drawn: DrawSpans draws nothing while the frame base or the
    // texture table is null. 'pitch' is in bytes.
    gTextures = textures;
    gFrameBase = frameBase;
    gPitch = pitch;
    gFrameWidth = width;
    gFrameHeight = height;
}

void SetFrameBase(uint16_t* frameBase) {
    gFrameBase = frameBase;
}

void SnapVertices(ScreenVertex* vertices, int count) {
    const int saved = std::fegetround();
    std::fesetround(FE_UPWARD);
    for (int i = 0; i < count; ++i) {
        ScreenVertex& v = vertices[i];
        const float y = v.sy - 0.5f;
        v.sx = v.sx - 0.5f;
        v.sy = y;
        // Rounded up to a float first, the ceiling is still that of y - 0.5 itself.
        v.specular = static_cast<uint32_t>(static_cast<int32_t>(std::ceil(Limit(y))));
    }
    std::fesetround(saved);
}

namespace {

// Twice the signed area of the triangle.
double AreaMeasure(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    // In double so the products of the float differences lose nothing. For a = (0, 0), b = (4, 0),
    // c = (0, 3) it gives -12: twice the area 6, signed by the winding.
    return (double(b.sx) - c.sx) * (double(a.sy) - c.sy) -
           (double(a.sx) - c.sx) * (double(b.sy) - c.sy);
}

}  // namespace

// Triangles use vertices 0 to 2; with four or more vertices the consecutive triple of largest
// absolute area is chosen, so the gradients come from the widest triangle. A measure under 0.5, a
// triangle of less than a quarter pixel, or a NaN fails with -1 and leaves the record untouched.
int SpanGradients::Compute(SpanRecord& record, const ScreenVertex* v, int n) {
    int chosen = 0;
    double best = -1;
    auto area = [&](int i) { return AreaMeasure(v[i % n], v[(i + 1) % n], v[(i + 2) % n]); };
    double a = area(0);
    if (n >= 4) {
        for (int i = 0; i < n; ++i) {
            const double measure = std::fabs(area(i));
            // best starts at -1, so the first finite measure, even 0, is taken; a NaN measure
            // never wins.
            if (measure > best) {
                best = measure;
                chosen = i;
            }
        }
        a = area(chosen);
    }
    if (!(std::fabs(a) >= 0.5)) return -1;
    const ScreenVertex* t[3] = {&v[chosen % n], &v[(chosen + 1) % n], &v[(chosen + 2) % n]};
    return FromTriple(record, t, a);
}

// No minimum size here: only a zero or non-finite area is refused, in FromTriple.
int SpanGradients::ComputeTriangle(SpanRecord& record, const ScreenVertex& v0,
                                   const ScreenVertex& v1, const ScreenVertex& v2) {
    const ScreenVertex* t[3] = {&v0, &v1, &v2};
    return FromTriple(record, t, AreaMeasure(v0, v1, v2));
}

// Uses the first three of the record's vertices with an area the caller supplies; -1 when the
// record holds no vertices.
int SpanGradients::ComputeFromArea(SpanRecord& record, double area) {
    if (!record.vertices) return -1;
    const ScreenVertex* v = record.vertices;
    const ScreenVertex* t[3] = {&v[0], &v[1], &v[2]};
    return FromTriple(record, t, area);
}

// Sets up the planes of q, uq and vq over the screen: d/dx goes into the record for stepping along
// a row, d/dy and the three vertex values stay in this object for InitEdge. All six gradients are
// checked before anything is written, so a failure with -1 changes neither.
int SpanGradients::FromTriple(SpanRecord& record, const ScreenVertex* const t[3], double a) {
    if (a == 0 || !std::isfinite(a)) return -1;
    const double inv = 1 / a;
    float tq[3], tuq[3], tvq[3];
    for (int k = 0; k < 3; ++k) {
        // q is the negated rhw and u, v are carried multiplied by it; DrawRow divides uq and vq by
        // q, so the sign cancels.
        tq[k] = -t[k]->rhw;
        tuq[k] = static_cast<float>(double(tq[k]) * t[k]->u);
        tvq[k] = static_cast<float>(double(t[k]->v) * tq[k]);
    }
    const double x0 = double(t[0]->sx) - t[2]->sx, x1 = double(t[1]->sx) - t[2]->sx;
    const double y0 = double(t[0]->sy) - t[2]->sy, y1 = double(t[1]->sy) - t[2]->sy;
    // Each gradient solves the plane through the three values using the two edges from t[2]. For
    // t0 = (1, 0), t1 = (0, 1), t2 = (0, 0) the area is -1, ddx gives f0 - f2 and ddy gives f1 -
    // f2, the changes one pixel right and one down.
    auto ddx = [&](const float(&f)[3]) {
        return static_cast<float>((y0 * (double(f[1]) - f[2]) - y1 * (double(f[0]) - f[2])) * inv);
    };
    auto ddy = [&](const float(&f)[3]) {
        return static_cast<float>((x0 * (double(f[1]) - f[2]) - x1 * (double(f[0]) - f[2])) * -inv);
    };
    const float g[6] = {ddx(tq), ddx(tuq), ddx(tvq), ddy(tq), ddy(tuq), ddy(tvq)};
    for (const float value : g)
        if (!std::isfinite(value)) return -1;
    for (int k = 0; k < 3; ++k) {
        q[k] = tq[k];
        uq[k] = tuq[k];
        vq[k] = tvq[k];
    }
    record.dqdx = g[0];
    record.duqdx = g[1];
    record.dvqdx = g[2];
    dqdy = g[3];
    duqdy = g[4];
    dvqdy = g[5];
    return 0;
}

namespace {

void InitEdge(SpanEdge& e, const SpanRecord& r, const SpanGradients& g, const ScreenVertex& a,
              const ScreenVertex& b) {
    // Builds the edge from the upper vertex a to the lower b. pre, from a.sy down to its first
    // row, lies in 0 to 1 because the row is the ceiling of sy. The attributes are taken at the
    // stored float x, so they match the x the row walk uses. Example: a at (10, 2.25), b at
    // (13.75, 6.0) give rows 3 to 5, pre 0.75, x 10.75 and xStep 1.
    e.next = nullptr;
    e.firstRow = RowOf(a);
    e.rows = RowOf(b) - RowOf(a);
    const double xa = a.sx, ya = a.sy;
    const double pre = double(e.firstRow) - ya;
    const double dy = double(b.sy) - ya;
    const double x = (double(b.sx) - xa) * pre / dy + xa;
    const double xStep = (double(b.sx) - xa) / dy;
    e.x = static_cast<float>(x);
    e.xStep = static_cast<float>(xStep);
    const double xpre = double(e.x) - xa;
    const double qa = -double(a.rhw);
    e.q = static_cast<float>(g.dqdy * pre + r.dqdx * xpre + qa);
    // Per row the attributes move one row down plus xStep along the row.
    e.qStep = static_cast<float>(double(e.xStep) * r.dqdx + g.dqdy);
    e.uq = static_cast<float>(g.duqdy * pre + r.duqdx * xpre + double(a.u) * qa);
    e.uqStep = static_cast<float>(double(e.xStep) * r.duqdx + g.duqdy);
    e.vq = static_cast<float>(r.dvqdx * xpre + g.dvqdy * pre + double(a.v) * qa);
    e.vqStep = static_cast<float>(double(e.xStep) * r.dvqdx + g.dvqdy);
}

// The right side needs only its x; every attribute comes from the left edge and the record's d/dx.
void TakeRight(SpanRecord& r, const SpanEdge& e) {
    r.rightX = e.x;
    r.rightXStep = e.xStep;
    r.rightRows = e.rows;
    r.nextRight = e.next;
}

void TakeLeft(SpanRecord& r, const SpanEdge& e) {
    r.leftX = e.x;
    r.leftXStep = e.xStep;
    r.leftQ = e.q;
    r.leftQStep = e.qStep;
    r.leftUq = e.uq;
    r.leftUqStep = e.uqStep;
    r.leftVq = e.vq;
    r.leftVqStep = e.vqStep;
    r.leftRows = e.rows;
    r.nextLeft = e.next;
}

}  // namespace

bool SetUpSpanPolygon(SpanRecord& record, AlignedPool<SpanEdge>& edges, ScreenVertex* v, int n,
                      int32_t texture, int32_t keyed) {
    if (n < 3) return false;
    int top = 0, bottom = 0;
    for (int i = 1; i < n; ++i) {
        if (v[i].specular < v[top].specular) top = i;
        if (v[i].specular > v[bottom].specular) bottom = i;
    }
    if (v[top].specular == v[bottom].specular) return false;
    // Among vertices sharing the top row the walk starts from the last one in vertex order, so the
    // first right edge already descends; the bottom is treated the same way for the left walk. k
    // only bounds the loop.
    for (int k = 0; k < n && v[(top + 1) % n].specular == v[top].specular; ++k)
        top = (top + 1) % n;
    for (int k = 0; k < n && v[(bottom + 1) % n].specular == v[bottom].specular; ++k)
        bottom = (bottom + 1) % n;
    record.texture = texture;
    record.keyed = keyed;
    record.Init(v);
    SpanGradients g;
    if (g.Compute(record, v, n) != 0) return false;
    record.row = RowOf(v[top]);
    const uint32_t topRow = v[top].specular, bottomRow = v[bottom].specular;

    // Right side: forward from the top vertex down to the bottom row, edges in walking order.
    SpanEdge* first = nullptr;
    SpanEdge* last = nullptr;
    int sideEdges = 0;
    // Stops at the first vertex on the bottom row, after at most n edges; edges lying within one
    // row are skipped.
    for (int i = top, k = 0; k < n && v[i].specular != bottomRow; ++k, i = (i + 1) % n) {
        const int j = (i + 1) % n;
        if (v[i].specular == v[j].specular) continue;
        SpanEdge* e = edges.Take();
        // A pool that runs out, or more than kMaxEdgesPerSide edges on one side, refuses the
        // polygon.
        if (!e || ++sideEdges > kMaxEdgesPerSide) return false;
        InitEdge(*e, record, g, v[i], v[j]);
        (last ? last->next : first) = e;
        last = e;
    }
    if (!first) return false;
    TakeRight(record, *first);

    // Left side: forward from the bottom vertex up to the top row; each new edge goes in front,
    // so the list runs from the top down.
    SpanEdge* head = nullptr;
    sideEdges = 0;
    for (int i = bottom, k = 0; k < n && v[i].specular != topRow; ++k, i = (i + 1) % n) {
        const int j = (i + 1) % n;
        if (v[i].specular == v[j].specular) continue;
        SpanEdge* e = edges.Take();
        if (!e || ++sideEdges > kMaxEdgesPerSide) return false;
        // Walking up, v[j] is the upper end, so each edge is still built top to bottom.
        InitEdge(*e, record, g, v[j], v[i]);
        e->next = head;
        head = e;
    }
    if (!head) return false;
    TakeLeft(record, *head);
    return true;
}

// Must bracket the drawing calls: the float arithmetic of DrawRow and SpanEnd then rounds toward
// zero, as DrawRow expects.
void BeginSpanFPU() {
    gSavedRounding = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
}

void EndSpanFPU() {
    std::fesetround(gSavedRounding);
}

namespace {

// Next row: false when the polygon is finished. An edge that takes over is used unchanged.
inline bool StepRow(SpanRecord& r) {
    // Each side counts down its rows; when one runs out its next edge takes over with that edge's
    // own first-row values, and with no next edge the polygon is done. Both side lists end at the
    // bottom row.
    ++r.row;
    if (--r.rightRows <= 0) {
        if (!r.nextRight) return false;
        TakeRight(r, *r.nextRight);
    } else {
        r.rightX += r.rightXStep;
    }
    if (--r.leftRows <= 0) {
        if (!r.nextLeft) return false;
        TakeLeft(r, *r.nextLeft);
    } else {
        r.leftX += r.leftXStep;
        r.leftQ += r.leftQStep;
        r.leftUq += r.leftUqStep;
        r.leftVq += r.leftVqStep;
    }
    return true;
}

// pixels holds width x height palette indices row after row; palette has 256 entries, as DrawSpans
// checks.
struct TexelWalk {
    const uint8_t* pixels;
    const uint16_t* palette;
    int32_t width;
    int32_t height;
};

// Walks 'count' pixels from U, V (16.16) by du, dv. The texel addresses of a part are checked at
// both ends (they move linearly); a part that would leave the texture clamps every texel. Its
// callers check the row and the texture whole under the address sanitizer.
template <bool Keyed>
WARDHALL_PER_PIXEL_LOOP inline void WalkPart(uint16_t* out, int32_t count, int32_t U, int32_t V,
                                             int32_t du, int32_t dv, const TexelWalk& t) {
    // In 64 bits so du x (count - 1) cannot overflow. U = 0x20000 (texel 2), du = 0x8000 and 16
    // pixels end at 622592, 9.5 texels, so the part takes the fast path only if the texture is at
    // least 10 wide.
    const int64_t endU = int64_t{U} + int64_t{du} * (count - 1);
    const int64_t endV = int64_t{V} + int64_t{dv} * (count - 1);
    const int64_t limitU = int64_t{t.width} << 16, limitV = int64_t{t.height} << 16;
    const bool inside = U >= 0 && V >= 0 && endU >= 0 && endV >= 0 && U < limitU && V < limitV &&
                        endU < limitU && endV < limitV;
    // Stepped as unsigned so running past the range wraps instead of overflowing; each texel index
    // reads them back as signed before the shift.
    uint32_t u = static_cast<uint32_t>(U), v = static_cast<uint32_t>(V);
    if (inside) {
        for (int32_t k = 0; k < count; ++k) {
            const uint8_t texel = t.pixels[(static_cast<int32_t>(v) >> 16) * t.width +
                                           (static_cast<int32_t>(u) >> 16)];
            // In a keyed span texel 0 leaves the pixel as it was.
            if (!Keyed || texel != 0) out[k] = t.palette[texel];
            u += static_cast<uint32_t>(du);
            v += static_cast<uint32_t>(dv);
        }
        return;
    }
    // Outside: each texel coordinate is clamped to the edge, so -1 becomes 0 and width becomes
    // width - 1.
    for (int32_t k = 0; k < count; ++k) {
        int32_t tu = static_cast<int32_t>(u) >> 16, tv = static_cast<int32_t>(v) >> 16;
        tu = tu < 0 ? 0 : (tu >= t.width ? t.width - 1 : tu);
        tv = tv < 0 ? 0 : (tv >= t.height ? t.height - 1 : tv);
        const uint8_t texel = t.pixels[tv * t.width + tu];
        if (!Keyed || texel != 0) out[k] = t.palette[texel];
        u += static_cast<uint32_t>(du);
        v += static_cast<uint32_t>(dv);
    }
}

// Draws pixels xs .. xe - 1 of the current row. Runs in single precision, rounding toward zero.
template <bool Keyed>
void DrawRow(const SpanRecord& r, uint16_t* rowStart, const TexelWalk& t, float dq16, float duq16,
             float dvq16) {
    int32_t xs = SpanEnd(r.leftX);
    int32_t xe = SpanEnd(r.rightX);
    // The display list is clipped to the view; these only keep bad input inside the buffer.
    if (xs < 0) xs = 0;
    if (xe > gFrameWidth) xe = gFrameWidth;
    const int32_t n = xe - xs;
    if (n <= 0) return;
    // The attributes start at the left edge's x and are moved along the row to column xs.
    const float pre = static_cast<float>(xs) - r.leftX;
    float q = r.leftQ + pre * r.dqdx;
    float uq = r.leftUq + pre * r.duqdx;
    float vq = r.leftVq + pre * r.dvqdx;
    // One divide per 16 pixels: u and v are exact at each block end and linear between.
    float z = 1.0f / q;
    float v = z * vq;
    float u = z * uq;
    // The tail always holds 1 to 16 pixels: n = 35 gives 2 blocks and 3 pixels, n = 32 gives 1
    // block and 16, n = 16 no block and 16.
    int32_t blocks = n / 16, rest = n % 16;
    if (rest == 0) {
        rest = 16;
        --blocks;
    }
    uint16_t* out = rowStart + xs;
    CheckRegionAddressable(out, static_cast<size_t>(n) * sizeof(uint16_t), "a span's row");
    for (; blocks > 0; --blocks) {
        q += dq16;
        uq += duq16;
        vq += dvq16;
        const float z2 = 1.0f / q;
        const float v2 = z2 * vq;
        const float u2 = z2 * uq;
        // U and V are 16.16; the step is the block's change over 16 pixels, times 65536 / 16 =
        // 4096: u going from 2.0 to 4.0 gives du 8192, an eighth of a texel per pixel.
        const int32_t U = Trunc(u * 65536.0f), V = Trunc(v * 65536.0f);
        const int32_t du = Trunc((u2 - u) * 4096.0f), dv = Trunc((v2 - v) * 4096.0f);
        WalkPart<Keyed>(out, 16, U, V, du, dv, t);
        out += 16;
        u = u2;
        v = v2;
    }
    if (rest == 1) {
        // One pixel: the texel at the truncated u and v, held inside the texture.
        const int32_t tu = Trunc(u), tv = Trunc(v);
        const int32_t cu = tu < 0 ? 0 : (tu >= t.width ? t.width - 1 : tu);
        const int32_t cv = tv < 0 ? 0 : (tv >= t.height ? t.height - 1 : tv);
        const uint8_t texel = t.pixels[cv * t.width + cu];
        if (!Keyed || texel != 0) *out = t.palette[texel];
        return;
    }
    // The tail's end is taken at its last pixel, so its step is the change divided by rest - 1: 5
    // pixels with ue - u = 1.0 give 0.25 x 65536 = 16384, reaching ue on the fifth pixel.
    const int32_t last = rest - 1;
    const float fl = static_cast<float>(last);
    const float qe = q + fl * r.dqdx;
    const float uqe = uq + fl * r.duqdx;
    const float vqe = vq + fl * r.dvqdx;
    const float ze = 1.0f / qe;
    const float ve = ze * vqe;
    const float ue = ze * uqe;
    const float reciprocal = gSpanReciprocals[last];
    const int32_t U = Trunc(u * 65536.0f), V = Trunc(v * 65536.0f);
    const int32_t du = Trunc((ue - u) * reciprocal * 65536.0f);
    const int32_t dv = Trunc((ve - v) * reciprocal * 65536.0f);
    WalkPart<Keyed>(out, rest, U, V, du, dv, t);
}

template <bool Keyed, bool Lined>
void DrawSpans(SpanRecord& r) {
    // Nothing is drawn without targets, with a texture index outside the slot table, or with an
    // empty or sizeless slot.
    if (!gFrameBase || !gTextures || r.texture < 0 || r.texture >= kTextureSlots) return;
    const TextureSlot& slot = gTextures[r.texture];
    if (slot.Empty() || slot.width <= 0 || slot.height <= 0) return;
    const TexelWalk t{slot.pixels.get(), slot.palette.get(), slot.width, slot.height};
    CheckRegionAddressable(t.pixels, static_cast<size_t>(t.width) * t.height, "a texture");
    CheckRegionAddressable(t.palette, 256 * sizeof(uint16_t), "a texture's palette");
    // Steps for a 16-pixel block, shared by every row.
    const float dq16 = 16.0f * r.dqdx, duq16 = 16.0f * r.duqdx, dvq16 = 16.0f * r.dvqdx;
    // Scan-line mode draws only even rows: a polygon starting on row 7 first steps to 8, then
    // draws 8, 10, 12 and on.
    if (Lined && (r.row & 1) && !StepRow(r)) return;
    for (;;) {
        // Rows only grow: past the buffer's last row nothing more can be drawn.
        if (r.row >= gFrameHeight) return;
        // Rows above the buffer are stepped through without drawing.
        if (r.row >= 0) {
            uint16_t* rowStart = reinterpret_cast<uint16_t*>(
                reinterpret_cast<uint8_t*>(gFrameBase) + static_cast<ptrdiff_t>(r.row) * gPitch);
            DrawRow<Keyed>(r, rowStart, t, dq16, duq16, dvq16);
        }
        if (!StepRow(r)) return;
        if (Lined && !StepRow(r)) return;
    }
}

}  // namespace

// The four entry points: keyed spans skip texel 0, lined ones draw only even rows.
void DrawSpanOpaque(SpanRecord& record) {
    DrawSpans<false, false>(record);
}
void DrawSpanKeyed(SpanRecord& record) {
    DrawSpans<true, false>(record);
}
void DrawSpanOpaqueLined(SpanRecord& record) {
    DrawSpans<false, true>(record);
}
void DrawSpanKeyedLined(SpanRecord& record) {
    DrawSpans<true, true>(record);
}

// Fills a width x height rectangle at (x, y) with no clipping, so it must lie in the buffer; pitch
// is in bytes. A pixel at an address 2 past a 4-byte boundary is written alone first so the pairs
// fall on 4-byte boundaries: width 5 from such an address writes 1 pixel and 2 pairs.
void Fill16(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t pitch,
            uint16_t colour) {
    if (!buffer || width <= 0 || height <= 0) return;
    const uint32_t pair = uint32_t{colour} | (uint32_t{colour} << 16);
    for (int32_t row = 0; row < height; ++row) {
        uint16_t* p = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(buffer) +
                                                  static_cast<ptrdiff_t>(y + row) * pitch) +
                      x;
        int32_t left = width;
        if (reinterpret_cast<uintptr_t>(p) & 2) {
            *p++ = colour;
            --left;
        }
        for (; left >= 2; left -= 2, p += 2)
            std::memcpy(p, &pair, 4);
        if (left) *p = colour;
    }
}

// Draws from a to b inclusive, stepping one pixel along the longer axis and adding the short-axis
// slope to an accumulator, which steps the other axis each time it reaches 1. (0, 0) to (4, 2) has
// slope 0.5 and plots (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
void DrawLine16(uint16_t* frame, int32_t pitch, int32_t width, int32_t height,
                const ScreenVertex& a, const ScreenVertex& b, uint16_t colour) {
    if (!frame || width <= 0 || height <= 0) return;
    // Each coordinate is rounded up and held to 0 .. size - 1: with 640 columns, 700.3 becomes
    // 639.99, which converts to 639.
    auto end = [&](float f, int32_t size) {
        const float up = std::ceil(Limit(f));
        return static_cast<int32_t>(up < 0 ? 0
                                           : (up > float(size) - 0.01f ? float(size) - 0.01f : up));
    };
    int32_t x = end(a.sx, width), y = end(a.sy, height);
    const int32_t x1 = end(b.sx, width), y1 = end(b.sy, height);
    const int32_t dx = x1 - x, dy = y1 - y;
    const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool alongX = adx >= ady;
    const int32_t steps = alongX ? adx : ady;
    const float slope = steps ? static_cast<float>(alongX ? ady : adx) / float(steps) : 0;
    float accumulator = 0;
    for (int32_t i = 0; i <= steps; ++i) {
        reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(frame) +
                                    static_cast<ptrdiff_t>(y) * pitch)[x] = colour;
        accumulator += slope;
        const bool side = accumulator >= 1;
        if (side) accumulator -= 1;
        if (alongX) {
            x += sx;
            if (side) y += sy;
        } else {
            y += sy;
            if (side) x += sx;
        }
        // Every step is clamped again, so the walk stays inside the buffer.
        x = x < 0 ? 0 : (x >= width ? width - 1 : x);
        y = y < 0 ? 0 : (y >= height ? height - 1 : y);
    }
}
