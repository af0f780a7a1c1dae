// The drawing surface of the program: an abstract base that owns the fields, buffers and drawing
// state; six pixel-format classes derive from it and supply the addressing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "graphics/fixed_point.h"
#include "graphics/ink_key.h"
#include "graphics/rect.h"
#include "graphics/scale_tables.h"
#include "graphics/span_cache.h"

namespace plat {
class IDirectDrawSurface;
struct DDSURFACEDESC;
}  // namespace plat

class Canvas;
class Font;
class AAFont;
struct Point;
struct PolyVertex;
struct PolyEdge;
struct PolySpanRecord;
struct PolygonSpanRoutine;

// Lock record of a surface canvas, shared with its aliases.
struct SurfaceLock {
    int32_t enable = 1;
    int32_t nesting = 0;
};

// A canvas's rows by value: a loop that stores pixels holds it in locals, where its stores
// cannot alias it, so the row table is not read again from the canvas on every row.
struct CanvasRows {
    uint8_t* base = nullptr;
    const int32_t* offsets = nullptr;  // bit offsets for one-bit canvases
    uint8_t* Row(int32_t y) const { return base + offsets[y]; }
};

// Ownership flags: what a canvas does not free.
constexpr uint32_t kPixelsNotOwned = 0x1;
constexpr uint32_t kRowsNotOwned = 0x2;
constexpr uint32_t kPaletteNotOwned = 0x4;
constexpr uint32_t kLockNotOwned = 0x8;
constexpr uint32_t kNothingOwned = 0xF;

constexpr int kPaletteEntries = 256;

// The drawing state: what SaveState and RestoreState carry. Buffers, sizes and ownership are
// not part of it, so a restore never brings back a freed or moved pointer.
struct CanvasDrawingState {
    int32_t originX = 0;
    int32_t originY = 0;
    Rect clip;
    int32_t penX = 0;
    int32_t penY = 0;
    int32_t penDepth = 0;
    int32_t fillFlag = 0;
    int16_t lineStyle = -1;
    uint16_t inkKey = 0;
    int32_t polygonKey = 0;
    Font* font = nullptr;      // not owned
    AAFont* aaFont = nullptr;  // not owned
    // Row table of one 16-bit entry per pixel of the clip rectangle; not owned.
    uint16_t** maskBuffer = nullptr;
    uint16_t* maskPosition = nullptr;
    int32_t fogDensity = 0;
    int32_t fogMode = 0;
    uint32_t color = 0xFFFFFFFFu;
    Canvas* sourceCanvas = nullptr;  // not owned
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    Fixed xScale = kFixOne;
    Fixed xFraction = 0;
    Fixed xStep = kFixOne;
    Fixed yScale = kFixOne;
    Fixed yFraction = 0;
    Fixed yStep = kFixOne;
    int32_t xWrapMask = -1;
    int32_t yWrapMask = -1;
    uint32_t keyColor = 0;
    int32_t depthValue = 0;
    int32_t xStepFraction = 0;  // fraction of x step in the upper 16 bits
    int32_t xStepWhole = 1;
    int32_t xAccumulator = 0;  // running source fraction, upper 16 bits
    int32_t inkParameter = 0;
    PixelAddr sourcePosition = 0;
    const uint32_t* sourcePalette = nullptr;
    uint32_t sourcePaletteSize = 0;
    uint8_t* sourcePixels = nullptr;
};

class Canvas : public CanvasDrawingState {
public:
    Canvas& operator=(const Canvas& other);
    virtual ~Canvas();

    // Per-class operations. The five addressing operations never clip and never add the origin.
    virtual void RegisterSpecialSpans() {}
    virtual PixelAddr PixelAddress(int32_t x, int32_t y) const = 0;
    virtual PixelAddr StepLeft(PixelAddr address, int32_t n) const = 0;
    virtual PixelAddr StepRight(PixelAddr address, int32_t n) const = 0;
    // From the end of an n-pixel span to the start of the same span one row down.
    virtual PixelAddr NextRow(PixelAddr address, int32_t n) const = 0;
    virtual uint32_t ReadPixel(PixelAddr address) const = 0;
    virtual std::unique_ptr<Canvas> CreateCompatible(int32_t, int32_t, int32_t*, uint8_t*) {
        return nullptr;
    }
    virtual std::unique_ptr<Canvas> CreateCompatible(int32_t, int32_t) { return nullptr; }
    virtual void SetColorIndex(int32_t) {}
    virtual uint32_t SetColorRGB(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual uint32_t SetColor(uint32_t rgb) = 0;
    // -1 outside the canvas; else 1 when the pixel (as GetPixel reads it) equals the current
    // colour (or the key colour) over the pixel's bytes, 0 when not.
    virtual int IsPixelColor(int32_t x, int32_t y);
    virtual int IsPixelKey(int32_t x, int32_t y);
    // Red, green, blue of entry i on a 0-63 scale, in out[0..2].
    virtual void GetPaletteEntry(int32_t i, uint8_t out[3]) const = 0;
    virtual void SetPaletteEntries(const uint32_t*, int32_t, int32_t) {}
    virtual void SetPaletteRGB(const uint8_t*, int32_t, int32_t) {}

    // Ink: makes mode (0-14) the ink mode; parameter ≥ 0 is stored for modes 5, 7, 10, 13, 14.
    // Returns the previous mode. Mode 15 is refused and changes nothing.
    int SetInk(int mode, int parameter);
    int InkMode() const { return InkModeOf(inkKey); }
    // Sets (on non-zero) or clears the skipping of source pixels of the key colour and
    // re-applies the ink; returns the previous setting (1 or 0).
    int SetKeySkip(int on);
    // Makes source (or nothing) the ink's source canvas and re-selects the span routine.
    void SetPattern(Canvas* source);
    // Runs the span routine over count pixels; returns the destination past the run.
    PixelAddr RunSpan(PixelAddr source, PixelAddr destination, int32_t count);

    // Drawing with the source canvas as a pattern.
    PixelAddr PatternStart(int32_t x, int32_t y);
    PixelAddr PatternRowDown(PixelAddr address, int32_t n);
    PixelAddr PatternRowUp(PixelAddr address, int32_t n);
    PixelAddr PatternStepRight(PixelAddr address, int32_t n);
    PixelAddr PatternStepLeft(PixelAddr address, int32_t n);
    PixelAddr PatternSpan(PixelAddr source, PixelAddr destination, int32_t n);

    // Drawing-state stack shared by all canvases (8 slots).
    void SaveState();
    void RestoreState();
    static int SavedStateCount();

    // Surface locking: 1 on success or when nothing had to be locked, 0 when the surface refused.
    // Every Lock is paired with one Unlock, whatever it returned.
    int Lock(plat::DDSURFACEDESC* description);
    void Unlock(void* pointer);

    // A second canvas of the same class over the same buffers, with its own drawing state.
    std::unique_ptr<Canvas> CreateAlias();

    static int LiveCount();

    // The pixel value at (x, y) plus the origin; -1 without pixels or outside the clip.
    uint32_t GetPixel(int32_t x, int32_t y) const;
    uint32_t GetPixel() const { return GetPixel(penX, penY); }
    // Every pixel of the whole canvas becomes 0; colour, ink and source are kept.
    void Clear();

    // ---- drawing operations (canvas_draw.cpp) ----
    // One pixel with the current ink and colour at (x, y) plus the origin, inside the clip.
    void Plot(int32_t x, int32_t y);
    // The same at the pen: the pixel's value before drawing, or -1 when nothing was drawn.
    uint32_t Plot();
    // Filled or outlined by the fill flag; corners in either order.
    void Rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Not called by the game: as Rectangle, but the filled form draws every second row only.
    void FillAlternateRows(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void Ellipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // form: 1 top to bottom, 2 left to right, 4 diagonal, 8 diagonal band; colours 0xRRGGBB.
    void GradientFill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour1,
                      uint32_t colour2, int form);
    // Not called by the game: mixes the colour into the rectangle with a weight that changes
    // across it; form bits: 1 strongest at the top, 0x10 bottom, 2 left, 0x20 right.
    void TintGradient(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int form);
    // Copies a block inside the canvas, overlap-safe; no origin; cut to the canvas.
    virtual void CopyArea(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t w, int32_t h);
    // A quarter turn (clockwise for direction >= 0) through scratch pixels; 0 when refused.
    int Rotate(Canvas* scratch, int direction);
    // scratch holds at least width × height × bytes per pixel.
    int Rotate(void* scratch, int direction);
    // A new size over the existing pixel memory; 0 when the row table has no room.
    int SetSize(int32_t newWidth, int32_t newHeight);
    // Not called by the game: uses the caller's palette of 256 four-byte entries (1,024 bytes),
    // converted in place.
    void AdoptPalette(uint32_t* entries, int format, int blueFirst, int shift);

    // ---- text (canvas_text.cpp) ----
    // The text in the canvas's Font at (x, y) with the current ink; the pen stays.
    void DrawFontText(int32_t x, int32_t y, const char* text);
    // Not called by the game: the same at the pen, which moves right by the text's width.
    void DrawFontText(const char* text);
    // The text in the Font at the pen, which moves right; with hotKeys '&' is not drawn and
    // underlines the next drawn character. The pixel-format classes write their own.
    virtual void DrawHotKeyText(const char* text, int hotKeys);
    // DrawHotKeyText(text, 1) at (x, y); the pen is put back.
    void DrawHotKeyTextAt(int32_t x, int32_t y, const char* text);
    // The text in the canvas's AAFont at the pen; nothing without one.
    void DrawText(const char* text, int hotKeys);
    // Not called by the game: the same for text of 16-bit characters.
    void DrawText(const uint16_t* text, int hotKeys);

    // ---- lines (canvas_line.cpp) ----
    // Line from the pen to (x, y); the pen moves first, also when nothing is drawn.
    void LineTo(int32_t x, int32_t y);
    // Cuts the segment to the clip rectangle in place; 0 when nothing remains.
    int ClipLine(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
    int ClipLineAttr(int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1, Fixed& a0,
                     Fixed& a1) const;
    static int32_t InterpolateEdge(int32_t s, int32_t s0, int32_t s1, int32_t w0, int32_t w1);
    static Fixed InterpolateFixed(Fixed s, Fixed s0, Fixed s1, Fixed w0, Fixed w1);
    // Not called by the game: a depth-tested line to (x, y) (16.16) with depth z at the end,
    // over the mask buffer.
    void DepthLineTo(Fixed x, Fixed y, Fixed z, int erase);

    // ---- polygons (canvas_polygon.cpp, canvas_layered.cpp) ----
    // Not called by the game: fills (fill flag set) or outlines the polygon through count
    // points, closing it; canvas coordinates without the origin. More than 396 points are
    // refused.
    void FillPolygon(int count, const Point* points);
    // Not called by the game: fills or outlines the convex clockwise polygon of count 16.16
    // vertices; flags: bit 0 depth, bit 1 shading, bit 2 perspective texture; 16 or more draws
    // nothing. More than 60 refused.
    void DrawPolygon(int count, const PolyVertex* vertices, int flags);
    // Clips to the clip rectangle into out (room for 400): the count, 0 when nothing remains,
    // -1 when every point was inside (out untouched).
    int ClipPolygon(int count, const Point* points, Point* out) const;
    // The same for vertices against the clip rectangle in 16.16 (out: room for 64); flags not 0
    // carry U, V and S along.
    int ClipPolygonFixed(int count, const PolyVertex* vertices, PolyVertex* out, int flags) const;
    // Clips against depth (the third field) = 1.0: -1 when no vertex is nearer than 1.0, 0 when
    // every one is, else the count in out (room for 64).
    static int ClipPolygonNear(int count, const PolyVertex* vertices, PolyVertex* out, int flags);
    // One row between two edges through the polygon span routine; record holds the x steps.
    void DrawPolygonSpan(const PolyEdge& left, const PolyEdge& right, int32_t y, int flags,
                         PolySpanRecord& record);
    // Not called by the game: layered runs. Fill flag 0 outlines in magenta; with points adds a
    // layer drawn from source; without points flushes (count >= 0) or resets with source as the
    // background.
    void FillPolygonLayered(int count, const Point* points, Canvas* source);

    // ---- blits (canvas_blit.cpp) ----
    // Stores the scales and sets the source steps from them.
    void SetScales(Fixed newXScale, Fixed newYScale);
    void Blit(int32_t x, int32_t y, Canvas* source);
    int BlitPart(int32_t x, int32_t y, Canvas* source, int32_t sx0, int32_t sy0, int32_t sx1,
                 int32_t sy1);
    // A new canvas of this class holding the clipped rectangle; the caller owns it.
    std::unique_ptr<Canvas> Grab(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void StretchBlit(int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, Canvas* source,
                     int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1);
    // Not called by the game: the depth-tested group for a depth-buffered view, from here to
    // DrawSprite: the doubled blit, the blit that marks the mask buffer, the depth-tested blit,
    // the fog tables and the run-coded sprites.
    void BlitDoubled(int32_t x, int32_t y, Canvas* source, int32_t sx0, int32_t sy0, int32_t sx1,
                     int32_t sy1);
    void StretchBlitMarked(int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, Canvas* source,
                           int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1);
    void DepthBlit(int32_t x, int32_t y, int depth, Canvas* source, int32_t sx0, int32_t sy0,
                   int32_t sx1, int32_t sy1);

    // ---- fog and sprites (canvas_fog.cpp, canvas_sprite.cpp) ----
    // FogLevel for a fog density and this canvas's fog mode (rebuilt only when either changed).
    void BuildFogTables(int density);
    // Fogs palette entries 1-255 of this canvas with inkCanvas's fog ink at its depth value.
    void FogPalette(Canvas* inkCanvas, int density);
    // A run-coded sprite of length bytes at the pen (16.16), through paletteCanvas's palette;
    // anchored: scaled, the pen at its bottom centre. Damaged data stops the drawing.
    void DrawSprite(const uint8_t* sprite, size_t length, Canvas* paletteCanvas, int anchored);

    // Geometry and buffers. The pointers are views: what the canvas owns is held privately
    // (see Ownership), so nothing outside can make it free a buffer it was only lent. The pixel
    // memory itself is reached through the accessors below.
    SurfaceLock* lockBlock = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t pitch = 0;  // bytes; for one-bit canvases the width in bits
    Rect extent;
    int32_t paletteFormat = 18;                   // 15, 16, 18, 24 or 32
    plat::IDirectDrawSurface* surface = nullptr;  // not owned
    SpanCache* spanCache = nullptr;
    uint32_t* palette = nullptr;
    uint32_t paletteSize = 0;  // entries in palette
    int32_t swapFlag = 0;
    int32_t highColorFlag = 0;
    const SpanRoutine* spanRoutine = nullptr;
    const PolygonSpanRoutine* polygonSpan = nullptr;

    // Which buffers this canvas does not own and so will not free (kPixelsNotOwned, ...); an
    // absent buffer counts as not owned.
    uint32_t Ownership() const;

    // ---- pixel memory ----
    // Row y sits RowOffset(y) from the start of the memory: bytes, bits on one-bit canvases.
    // Nothing here clips or adds the origin; y must lie in 0 .. height - 1.
    bool HasPixels() const { return pixels_ != nullptr && rowOffsets_ != nullptr; }
    // The first byte of row y; for canvases of whole-byte pixels (8 bits and more).
    uint8_t* Row(int32_t y) { return pixels_ + rowOffsets_[y]; }
    const uint8_t* Row(int32_t y) const { return pixels_ + rowOffsets_[y]; }
    int32_t RowOffset(int32_t y) const { return rowOffsets_[y]; }
    CanvasRows Rows() { return {pixels_, rowOffsets_}; }
    // The whole memory, height rows one pitch apart (empty without pixels): for copying,
    // comparing or showing the picture at once, and for telling which memory a canvas is over.
    std::span<uint8_t> PixelBytes() { return {pixels_, PixelByteCount()}; }
    std::span<const uint8_t> PixelBytes() const { return {pixels_, PixelByteCount()}; }
    // Points the canvas at memory the caller lends, laid out as the canvas's own (height rows
    // one pitch apart); it must outlive the canvas's use of it. An own buffer is kept until the
    // canvas goes, so aliases over it stay valid.
    void AttachPixels(uint8_t* lent) { pixels_ = lent; }

protected:
    Canvas(int32_t width, int32_t height, int32_t bits);
    // Over pixels the caller lends (they must outlive the canvas).
    Canvas(int32_t width, int32_t height, int32_t bits, uint8_t* pixels);
    // Over pixels handed to the canvas, which frees them.
    Canvas(int32_t width, int32_t height, int32_t bits, std::unique_ptr<uint8_t[]> pixels);
    Canvas(int32_t width, int32_t height, int32_t bits, int32_t* rowOffsets, uint8_t* pixels);
    explicit Canvas(plat::IDirectDrawSurface* surface);
    Canvas(const Canvas& other);

    // Allocates an owned palette of count zeroed entries, freeing an owned one first.
    void AllocatePalette(uint32_t count);
    void FreeOwned();

private:
    size_t PixelByteCount() const {
        if (pixels_ == nullptr || pitch <= 0 || height <= 0) return 0;
        const size_t units = static_cast<size_t>(pitch) * static_cast<size_t>(height);
        return bitsPerPixel == 1 ? (units + 7) / 8 : units;  // one-bit pitch counts bits
    }

    uint8_t* pixels_ = nullptr;      // a cell of the pixel registry on surface canvases
    int32_t* rowOffsets_ = nullptr;  // bit offsets for one-bit canvases
    int32_t rowCapacity_ = 0;        // entries rowOffsets_ has room for
    std::unique_ptr<uint8_t[]> ownedPixels_;
    std::unique_ptr<int32_t[]> ownedRows_;
    std::unique_ptr<uint32_t[]> ownedPalette_;
    std::unique_ptr<SurfaceLock> ownedLock_;

    // Fog ink (mode 10) at level over entries 1-255 in place, the depth test, key skip, depth
    // value and source set aside meanwhile.
    void FogEntries(uint32_t* entries, uint32_t count, int level);
    void InitCommon();
    void InitFromSurface();
    void CopyFrom(const Canvas& other);
    void BecomeAliasOf(const Canvas& source);
    void RegisterSurfaceCells();
};

// Pointer registries: the cells are the pixels (or surface) fields of surface canvases and their
// aliases, so that a moved surface re-points every canvas over it. Register returns the cell's
// index, or -1 when all 799 cells are in use.
int RegisterPixelPointer(uint8_t** cell);
void UnregisterPixelPointer(uint8_t** cell);
void ReplacePixelPointer(uint8_t* now, uint8_t* old);
int RegisterSurfacePointer(plat::IDirectDrawSurface** cell);
void UnregisterSurfacePointer(plat::IDirectDrawSurface** cell);
void ReplaceSurfacePointer(plat::IDirectDrawSurface* now, plat::IDirectDrawSurface* old);
constexpr int kPointerRegistryCells = 799;

// The 1-bits of a one-bit source take this value (the bitmap text sets it); all bits at start.
extern uint32_t gMonoForeground;

// Copies a palette of 256 four-byte entries.
void CopyPalette(const uint32_t* source, uint32_t* destination);

// Not called by the game: scatters pixels across the steps between the colour bands of row y of
// a gradient.
void DitherBandEdges(Canvas* canvas, int32_t y, int32_t width, int32_t spread);
