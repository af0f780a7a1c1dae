// The software rasterizer's polygon set-up and span routines: vertex snapping, gradients and
// edges of one convex projected polygon, and four routines that walk its rows with
// perspective-correct, point-sampled, palette-indexed texels (a division every 16 pixels, 16.16
// stepping between). The pixels depend on the roundings: the set-up computes in double and stores
// single precision; the spans run in single precision rounding toward zero (BeginSpanFPU); the
// snapping rounds upward. This unit is built with -frounding-math -ffp-contract=off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/rasterizer.h"

// One texture of the software rasterizer: 8-bit indices into a palette of display pixels.
struct TextureSlot {
    std::unique_ptr<uint8_t[]> pixels;    // width x height, rows of width bytes
    std::unique_ptr<uint16_t[]> palette;  // 256 pixels in the display's format
    int32_t width = 0;
    int32_t height = 0;
    int32_t flags = 0;   // the image's flags: bit 0 index 0 is transparent
    int32_t hidden = 0;  // flags bit 2: never drawn

    bool Empty() const { return !pixels || !palette; }
};

inline constexpr int kTextureSlots = 256;
inline constexpr int kSpanEdgeCapacity = 105;
inline constexpr int kMaxEdgesPerSide = 100;

struct SpanEdge {
    SpanEdge* next = nullptr;
    float x = 0;
    float xStep = 0;
    int32_t firstRow = 0;
    int32_t rows = 0;
    float q = 0, qStep = 0;
    float uq = 0, uqStep = 0;
    float vq = 0, vqStep = 0;
};

// The polygon as the span routines walk it.
struct SpanRecord {
    float dqdx = 0;
    float leftQ = 0;
    float leftX = 0;
    float rightX = 0;
    float leftXStep = 0;
    float duqdx = 0;
    float dvqdx = 0;
    int32_t row = 0;
    float rightXStep = 0;
    float leftUq = 0;
    float leftVq = 0;
    float leftQStep = 0;
    float leftUqStep = 0;
    float leftVqStep = 0;
    int32_t leftRows = 0;
    int32_t rightRows = 0;
    int32_t texture = 0;
    int32_t keyed = 0;
    SpanEdge* nextLeft = nullptr;
    SpanEdge* nextRight = nullptr;
    ScreenVertex* vertices = nullptr;

    void Init(ScreenVertex* polygonVertices) {
        nextLeft = nextRight = nullptr;
        vertices = polygonVertices;
    }
};

// The interpolants of one polygon, a temporary of the set-up.
struct SpanGradients {
    float q[3] = {}, uq[3] = {}, vq[3] = {};
    float dqdy = 0, duqdy = 0, dvqdy = 0;

    // 0, or -1 when the largest triangle of three consecutive vertices has an area measure
    // below 0.5. Writes the per-pixel gradients into the record.
    int Compute(SpanRecord& record, const ScreenVertex* vertices, int count);
    // Not called by the game: the same from three given vertices, however small their triangle.
    int ComputeTriangle(SpanRecord& record, const ScreenVertex& v0, const ScreenVertex& v1,
                        const ScreenVertex& v2);
    // Not called by the game: the same from vertices 0, 1 and 2 of the record's polygon
    // (SpanRecord::Init) with the caller's area measure in place of theirs: twice the signed
    // area, (x1 - x2)(y0 - y2) - (x0 - x2)(y1 - y2).
    int ComputeFromArea(SpanRecord& record, double area);

private:
    // The gradients of one triple with its area measure. -1, with the record untouched, when the
    // measure is 0 or not finite, or a gradient would not be a finite float: a degenerate
    // triangle has no plane to interpolate over.
    int FromTriple(SpanRecord& record, const ScreenVertex* const triple[3], double area);
};

// A fixed number of records in one block with room for two more, the first on the first 32-byte
// boundary strictly after the block's start. Taking counts the records in use.
template <typename T>
class AlignedPool {
public:
    explicit AlignedPool(int capacity) : capacity_(capacity) {
        block_.reset(new (std::nothrow) uint8_t[sizeof(T) * (capacity + 2)]);
        if (block_) {
            const uintptr_t at = reinterpret_cast<uintptr_t>(block_.get());
            records_ = reinterpret_cast<T*>(block_.get() + (32 - at % 32));
            for (int i = 0; i < capacity_; ++i)
                new (&records_[i]) T();
        }
    }
    bool Valid() const { return records_ != nullptr; }
    // Null when the pool is full or was not obtained.
    T* Take() { return records_ && used_ < capacity_ ? &records_[used_++] : nullptr; }
    void Empty() { used_ = 0; }
    int Used() const { return used_; }
    const T* First() const { return records_; }

private:
    std::unique_ptr<uint8_t[]> block_;
    T* records_ = nullptr;
    int capacity_ = 0;
    int used_ = 0;
};
static_assert(sizeof(SpanEdge) % 8 == 0 && sizeof(SpanRecord) % 8 == 0);

// Single-precision reciprocals of 0..15 (entry 0 is 0): 1/n to seven decimal places.
extern const float gSpanReciprocals[16];

// Where the spans draw: the texture table and a frame buffer of 16-bit pixels, 'pitch' bytes a
// row, 'width' x 'height' pixels (rows and columns outside it are never written).
void SetSpanTargets(const TextureSlot* textures, uint16_t* frameBase, int32_t pitch, int32_t width,
                    int32_t height);
// Not called by the game: moves the spans to another frame buffer of the same shape.
void SetFrameBase(uint16_t* frameBase);

// Moves every vertex half a pixel up and left (rounding upward) and keeps its pixel row in the
// specular field.
void SnapVertices(ScreenVertex* vertices, int count);

// Sets one snapped polygon up into the record and edges from the pool: false when it draws
// nothing (all on one row, too small, or more edges than the pool holds).
bool SetUpSpanPolygon(SpanRecord& record, AlignedPool<SpanEdge>& edges, ScreenVertex* vertices,
                      int count, int32_t texture, int32_t keyed);

// Single precision rounding toward zero while one polygon is drawn; the two do not nest.
void BeginSpanFPU();
void EndSpanFPU();

void DrawSpanOpaque(SpanRecord& record);
void DrawSpanKeyed(SpanRecord& record);
void DrawSpanOpaqueLined(SpanRecord& record);
void DrawSpanKeyedLined(SpanRecord& record);

// A line between two vertices of a snapped or projected list: each end rounded up to whole
// pixels and held inside the frame buffer, one pixel per step along the longer axis.
void DrawLine16(uint16_t* frame, int32_t pitch, int32_t width, int32_t height,
                const ScreenVertex& a, const ScreenVertex& b, uint16_t colour);

// Fills a rectangle of 16-bit pixels: a leading pixel to reach a 4-byte boundary, pairs as 32-bit
// words, then a trailing pixel.
void Fill16(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t pitch,
            uint16_t colour);
