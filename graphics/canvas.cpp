/*
 * Implements the canvas base: construction over its own buffers, caller buffers or a DirectDraw
 * surface, deep copies and aliases, ink selection through span routines, and pattern addressing
 * with 16.16 fixed-point steps. Every constructor sets the size, format and buffers first and
 * calls InitCommon last, which resets the drawing state and sets the clip to the whole canvas.
 * Surface canvases register their pixel and surface cells with global registries. When a lock
 * returns a new address, it is passed to the registry with the old one. One drawing-state stack of
 * eight slots is shared by all canvases under a mutex.
 */
#include "graphics/canvas.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "core/debug_log.h"
#include "graphics/pointer_registry.h"
#include "platform/direct_draw_surface.h"

// Passed as monoForeground to every span routine that RunSpan calls.
uint32_t gMonoForeground = 0xFFFFFFFFu;
// MulTable[i][j] is i × j / 256 rounded down, so MulTable[255][255] is 254; BuildMultiplyTable
// fills it.
uint8_t MulTable[256][256];

namespace {

// Registration returns a negative index when every cell is taken, and that cell is then not
// tracked.
PointerRegistry<uint8_t, kPointerRegistryCells> gPixelRegistry;
PointerRegistry<plat::IDirectDrawSurface, kPointerRegistryCells> gSurfaceRegistry;

// Only a count, so relaxed ordering is enough.
std::atomic<int> gLiveCanvases{0};

// A SaveState beyond eight saved states is dropped without notice.
constexpr int kStateSlots = 8;
std::mutex gStateLock;
CanvasDrawingState gStateStack[kStateSlots];
int gStatesInUse = 0;

// Fractions wrap like the 32-bit registers they model, without signed overflow.
int32_t AddWrapped(int32_t a, int64_t b) {
    // For example, 0x7FFF0000 plus 0x20000 wraps to a negative value as the 32-bit sum would.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

bool IsPowerOfTwo(int32_t v) {
    // v & (v - 1) clears the lowest set bit, which leaves zero only for a single bit; zero and
    // negative values are rejected.
    return v > 0 && (v & (v - 1)) == 0;
}

int32_t BytesPerPixel(int32_t bits) {
    // 8 gives 1, 15 and 16 give 2, 24 gives 3 and 32 gives 4; 1-bit canvases are sized separately.
    return (bits + 1) / 8;
}

// Bytes a canvas's own buffer needs.
size_t BufferBytes(int32_t width, int32_t height, int32_t bits) {
    if (width <= 0 || height <= 0) return 0;
    // Each 1-bit row is rounded up to whole bytes, so a width of 10 takes 2 bytes per row.
    if (bits == 1) return static_cast<size_t>((width + 7) / 8) * height;
    return static_cast<size_t>(BytesPerPixel(bits)) * width * height;
}

// A row table of max(width, height) entries (a quarter turn fits), the first height filled.
std::unique_ptr<int32_t[]> MakeRowTable(int32_t width, int32_t height, int32_t stride) {
    // At least one entry, so a 0×0 canvas still has a row table.
    const int32_t entries = std::max({width, height, 1});
    auto rows = std::make_unique<int32_t[]>(static_cast<size_t>(entries));
    for (int32_t y = 0; y < height; ++y)
        rows[y] = y * stride;
    return rows;
}

void BuildScaleTable(ScaleTables& t, int bits) {
    // i is a scale of i/128 for i from 0 to 127. For 15- and 16-bit pixels, lo scales a low byte's
    // five blue bits and puts the scaled three low green bits back at bits 5-7. For byte formats,
    // lo is j × i / 128, so i 64 and j 200 give 100, and hi stays zero.
    for (int i = 0; i < 128; ++i) {
        for (int j = 0; j < 256; ++j) {
            if (bits == 15 || bits == 16) {
                t.lo[i][j] =
                    static_cast<uint8_t>((((j & 0x1F) * i) >> 7) + ((((j >> 5) * i) >> 2) & 0xE0));
            } else {
                t.lo[i][j] = static_cast<uint8_t>((j * i) >> 7);
            }
            if (bits == 15) {
                // hi scales a high byte's red field and its high green bits, and the result lies
                // in its place in the 16-bit pixel. The high byte's bits 0x7C hold red for 5-5-5
                // and its bits 0xF8 hold red for 5-6-5.
                t.hi[i][j] = static_cast<uint16_t>((((j & 0x7C) * i * 2) & 0x7C00) +
                                                   (((j & 3) * i * 2) & 0x3E0));
            } else if (bits == 16) {
                t.hi[i][j] = static_cast<uint16_t>((((j & 0xF8) * i * 2) & 0xF800) +
                                                   (((j & 7) * i * 2) & 0x7E0));
            } else {
                t.hi[i][j] = 0;
            }
        }
    }
}

}  // namespace

// call_once builds the table exactly once even when canvases are created on several threads;
// InitCommon calls this for every canvas.
void BuildMultiplyTable() {
    static std::once_flag built;
    std::call_once(built, [] {
        for (int i = 0; i < 256; ++i) {
            for (int j = 0; j < 256; ++j)
                MulTable[i][j] = static_cast<uint8_t>((i * j) >> 8);
        }
    });
}

// Any destination kind other than Dest555 and Dest565 gets the byte tables.
const ScaleTables& ScaleTablesFor(int destKind) {
    static ScaleTables tables555, tables565, tablesBytes;
    static std::once_flag built;
    std::call_once(built, [] {
        BuildScaleTable(tables555, 15);
        BuildScaleTable(tables565, 16);
        BuildScaleTable(tablesBytes, 24);
    });
    if (destKind == Dest555) return tables555;
    if (destKind == Dest565) return tables565;
    return tablesBytes;
}

int RegisterPixelPointer(uint8_t** cell) {
    const int index = gPixelRegistry.Register(cell);
    // The failure is only logged, and the caller gets the negative index.
    if (index < 0) DebugPrint(1, "Pixel pointer registry full\n");
    return index;
}
void UnregisterPixelPointer(uint8_t** cell) {
    gPixelRegistry.Unregister(cell);
}
void ReplacePixelPointer(uint8_t* now, uint8_t* old) {
    gPixelRegistry.Replace(now, old);
}
int RegisterSurfacePointer(plat::IDirectDrawSurface** cell) {
    const int index = gSurfaceRegistry.Register(cell);
    if (index < 0) DebugPrint(1, "Surface pointer registry full\n");
    return index;
}
void UnregisterSurfacePointer(plat::IDirectDrawSurface** cell) {
    gSurfaceRegistry.Unregister(cell);
}
void ReplaceSurfacePointer(plat::IDirectDrawSurface* now, plat::IDirectDrawSurface* old) {
    gSurfaceRegistry.Replace(now, old);
}

// ---- construction -------------------------------------------------------------------------

void Canvas::InitCommon() {
    // Resets every drawing-state field to its default, so it must run after width and height are
    // set. A 640×480 canvas gets a clip and extent of (0, 0, 639, 479).
    static_cast<CanvasDrawingState&>(*this) = CanvasDrawingState{};
    clip = Rect(0, 0, width - 1, height - 1, 0);
    extent = clip;
    BuildMultiplyTable();
    gLiveCanvases.fetch_add(1, std::memory_order_relaxed);
}

Canvas::Canvas(int32_t w, int32_t h, int32_t bits) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    bitsPerPixel = bits;
    // A 1-bit canvas's pitch and row offsets count bits, not bytes, as CopyFrom's bit addressing
    // shows.
    pitch = bits == 1 ? width : width * BytesPerPixel(bits);
    const size_t bytes = BufferBytes(width, height, bits);
    // At least one byte, so a canvas of zero size still has a buffer.
    ownedPixels_ = std::make_unique<uint8_t[]>(std::max<size_t>(bytes, 1));
    pixels_ = ownedPixels_.get();
    ownedRows_ = MakeRowTable(width, height, pitch);
    rowOffsets_ = ownedRows_.get();
    rowCapacity_ = std::max({width, height, 1});
    InitCommon();
}

Canvas::Canvas(int32_t w, int32_t h, int32_t bits, uint8_t* callerPixels) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    bitsPerPixel = bits;
    pitch = bits == 1 ? width : width * BytesPerPixel(bits);
    // The caller keeps ownership, so Ownership reports kPixelsNotOwned.
    pixels_ = callerPixels;
    ownedRows_ = MakeRowTable(width, height, pitch);
    rowOffsets_ = ownedRows_.get();
    rowCapacity_ = std::max({width, height, 1});
    InitCommon();
}

Canvas::Canvas(int32_t w, int32_t h, int32_t bits, std::unique_ptr<uint8_t[]> handed)
    : Canvas(w, h, bits, handed.get()) {
    ownedPixels_ = std::move(handed);
}

Canvas::Canvas(int32_t w, int32_t h, int32_t bits, int32_t* callerRows, uint8_t* callerPixels) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    bitsPerPixel = bits;
    pitch = width * ((bits + 7) / 8);
    pixels_ = callerPixels;
    rowOffsets_ = callerRows;
    // The caller's table is not resized, so rotations that need max(width, height) rows are
    // limited to height.
    rowCapacity_ = height;  // all the caller's table is known to hold
    InitCommon();
}

Canvas::Canvas(plat::IDirectDrawSurface* drawSurface) {
    surface = drawSurface;
    ownedLock_ = std::make_unique<SurfaceLock>();
    lockBlock = ownedLock_.get();
    InitFromSurface();
}

void Canvas::InitFromSurface() {
    plat::DDSURFACEDESC desc;
    // With no description the desc is zeroed, giving a 0×0 canvas with zero bits per pixel.
    if (surface == nullptr || surface->GetSurfaceDesc(&desc) != plat::DD_OK) {
        DebugPrint(1, "Canvas: surface description unavailable\n");
        desc = plat::DDSURFACEDESC{};
    }
    width = static_cast<int32_t>(desc.width);
    height = static_cast<int32_t>(desc.height);
    bitsPerPixel = static_cast<int32_t>(desc.bitCount);
    const uint32_t bit15 = 0x8000;
    // A 16-bit surface whose colour masks leave bit 15 unused is 5-5-5, so it is recorded as 15
    // bits.
    if (bitsPerPixel == 16 && !(desc.redMask & bit15) && !(desc.greenMask & bit15) &&
        !(desc.blueMask & bit15)) {
        bitsPerPixel = 15;
    }
    pitch = desc.pitch;
    RegisterSurfaceCells();
    plat::DDSURFACEDESC locked;
    // Lock only locks while enable is nonzero, and here it can fetch the pixel address. Clearing
    // enable afterwards makes later Lock calls return 1 without locking the surface.
    Lock(&locked);
    lockBlock->enable = 0;
    // Balances this Lock's nesting count, which grows even when the lock fails.
    Unlock(pixels_);
    ownedRows_ = std::make_unique<int32_t[]>(static_cast<size_t>(std::max(height, 1)));
    rowOffsets_ = ownedRows_.get();
    rowCapacity_ = std::max(height, 1);
    // Rows follow the surface's pitch, which can be wider than width × bytes per pixel.
    for (int32_t y = 0; y < height; ++y)
        rowOffsets_[y] = y * pitch;
    InitCommon();
}

void Canvas::RegisterSurfaceCells() {
    // Lets the registries re-point these cells when the surface memory moves.
    RegisterPixelPointer(&pixels_);
    RegisterSurfacePointer(&surface);
}

Canvas::Canvas(const Canvas& other) : CanvasDrawingState() {
    CopyFrom(other);
}

Canvas& Canvas::operator=(const Canvas& other) {
    if (this == &other) return *this;
    // A canvas's class fixes its pixel format; taking another format would misaddress pixels.
    if (other.bitsPerPixel != bitsPerPixel) {
        DebugPrint(1, "Canvas: assignment across pixel formats refused\n");
        return *this;
    }
    // The cells must be unregistered before CopyFrom forgets the surface, since the copy gets no
    // surface.
    if (surface != nullptr) {
        UnregisterPixelPointer(&pixels_);
        UnregisterSurfacePointer(&surface);
    }
    FreeOwned();
    // Offsets the increment that CopyFrom's InitCommon makes, so the live count does not grow.
    gLiveCanvases.fetch_sub(1, std::memory_order_relaxed);
    CopyFrom(other);
    // Reselects the span routine for the copied ink key.
    SetInk(InkMode(), -1);
    return *this;
}

// Own buffers filled from other; its size, rectangles, colour, pen, fill, line style and ink
// mode; everything else as in a new canvas.
void Canvas::CopyFrom(const Canvas& other) {
    // A copy never shares a lock, surface or span routine with its source; the routines are chosen
    // again later.
    lockBlock = nullptr;
    surface = nullptr;
    spanRoutine = nullptr;
    polygonSpan = nullptr;
    bitsPerPixel = other.bitsPerPixel;
    const bool hasPixels = other.HasPixels();
    // A source without pixels gives a 0×0 copy with an empty clip.
    width = hasPixels ? other.width : 0;
    height = hasPixels ? other.height : 0;
    pitch = bitsPerPixel == 1 ? width : width * BytesPerPixel(bitsPerPixel);
    ownedPixels_ =
        std::make_unique<uint8_t[]>(std::max<size_t>(BufferBytes(width, height, bitsPerPixel), 1));
    pixels_ = ownedPixels_.get();
    ownedRows_ = MakeRowTable(width, height, pitch);
    rowOffsets_ = ownedRows_.get();
    rowCapacity_ = std::max({width, height, 1});
    // Copying row by row through both row tables makes the copy's rows contiguous even when the
    // source's rows are not.
    for (int32_t y = 0; y < height; ++y) {
        if (bitsPerPixel == 1) {
            for (int32_t x = 0; x < width; ++x) {
                // Bit offsets are read first bit highest: offset 13 is byte 1 under mask 0x80 >>
                // 5, which is 0x04. Only set bits are written, since the new buffer starts zeroed.
                const int64_t from = int64_t{other.rowOffsets_[y]} + x;
                const int64_t to = int64_t{rowOffsets_[y]} + x;
                const int bit = (other.pixels_[from >> 3] >> (7 - (from & 7))) & 1;
                if (bit) pixels_[to >> 3] |= static_cast<uint8_t>(0x80 >> (to & 7));
            }
        } else {
            // Copies this canvas's pitch of width × bytes, not the source's pitch, which can be
            // wider.
            std::memcpy(pixels_ + rowOffsets_[y], other.pixels_ + other.rowOffsets_[y],
                        static_cast<size_t>(pitch));
        }
    }
    palette = nullptr;
    paletteSize = 0;
    paletteFormat = other.paletteFormat;
    // The palette is copied into a new, owned block.
    if (other.palette != nullptr && other.paletteSize > 0) {
        AllocatePalette(other.paletteSize);
        std::memcpy(palette, other.palette, other.paletteSize * sizeof(uint32_t));
    }
    swapFlag = other.swapFlag;
    highColorFlag = other.highColorFlag;
    // Runs after the buffers are built and resets the state; the fields below are then restored
    // from other.
    InitCommon();
    if (hasPixels) {
        clip = other.clip;
        extent = other.extent;
    } else {
        clip = Rect(0, 0, -1, -1, 0);
        extent = clip;
    }
    color = other.color;
    penX = other.penX;
    penY = other.penY;
    fillFlag = other.fillFlag;
    lineStyle = other.lineStyle;
    // Only the bits under kInkModeMask are kept. The pattern is not copied, so its source bits are
    // dropped.
    inkKey = static_cast<uint16_t>(other.inkKey & kInkModeMask);
    inkParameter = other.inkParameter;
}

Canvas::~Canvas() {
    if (surface != nullptr) {
        UnregisterPixelPointer(&pixels_);
        UnregisterSurfacePointer(&surface);
    }
    gLiveCanvases.fetch_sub(1, std::memory_order_relaxed);
    FreeOwned();
}

// Each set bit names one of the four blocks that this canvas does not own; zero means it owns them
// all.
uint32_t Canvas::Ownership() const {
    uint32_t notOwned = 0;
    if (ownedPixels_ == nullptr) notOwned |= kPixelsNotOwned;
    if (ownedRows_ == nullptr) notOwned |= kRowsNotOwned;
    if (ownedPalette_ == nullptr) notOwned |= kPaletteNotOwned;
    if (ownedLock_ == nullptr) notOwned |= kLockNotOwned;
    return notOwned;
}

void Canvas::FreeOwned() {
    ownedPixels_.reset();
    ownedRows_.reset();
    ownedPalette_.reset();
    ownedLock_.reset();
    pixels_ = nullptr;
    rowOffsets_ = nullptr;
    palette = nullptr;
    paletteSize = 0;
    lockBlock = nullptr;
}

void Canvas::AllocatePalette(uint32_t count) {
    // At least one element is allocated, but paletteSize keeps the requested count, zero included.
    ownedPalette_ = std::make_unique<uint32_t[]>(std::max<uint32_t>(count, 1));
    palette = ownedPalette_.get();
    paletteSize = count;
}

int Canvas::LiveCount() {
    return gLiveCanvases.load(std::memory_order_relaxed);
}

// ---- ink ------------------------------------------------------------------------------------

int Canvas::SetInk(int mode, int parameter) {
    // Returns the previous mode in every case, including rejection.
    const int previous = InkMode();
    const int m = mode & 15;
    // Mode 15 is refused and nothing changes.
    if (m == 15) {
        DebugPrint(2, "SetInk: no ink mode 15\n");
        return previous;
    }
    // A negative parameter keeps the current one, which is why every reselect passes -1. Only
    // modes 5, 7, 10, 13 and 14 take a parameter.
    if (parameter >= 0 && (m == 5 || m == 7 || m == 10 || m == 13 || m == 14)) {
        inkParameter = parameter;
    }
    // Keeps the key's other bits, such as the source format and key skip, and replaces the mode
    // bits.
    const uint16_t key =
        static_cast<uint16_t>(((inkKey & ~kInkModeMask) | (m << kInkModeShift)) & kInkStoredMask);
    spanRoutine = nullptr;
    // This can be null; RunSpan then skips drawing.
    spanRoutine = SelectSpanRoutine(spanCache, key, bitsPerPixel);
    inkKey = key;
    return previous;
}

int Canvas::SetKeySkip(int on) {
    const int previous = (inkKey & kInkKeySkip) != 0 ? 1 : 0;
    inkKey = static_cast<uint16_t>(on ? (inkKey | kInkKeySkip) : (inkKey & ~kInkKeySkip));
    SetInk(InkMode(), -1);
    return previous;
}

void Canvas::SetPattern(Canvas* source) {
    int code = SrcNone;
    if (source != nullptr) {
        const bool paletteSource =
            source->bitsPerPixel == 8 || (source->bitsPerPixel == 16 && source->palette != nullptr);
        if (paletteSource) {
            sourcePalette = source->palette;
            sourcePaletteSize = source->palette != nullptr ? source->paletteSize : 0;
        }
        sourcePixels = source->pixels_;
        // A power-of-two width wraps: width 64 gives mask 63, so x 70 becomes 6. Any other width
        // gives -1, which leaves x unchanged.
        xWrapMask = IsPowerOfTwo(source->width) ? source->width - 1 : -1;
        yWrapMask = IsPowerOfTwo(source->height) ? source->height - 1 : -1;
        code = SourceFormatOf(source->bitsPerPixel, source->palette != nullptr);
    }
    // A null source sets SrcNone, so the routine draws without a pattern.
    inkKey = static_cast<uint16_t>((inkKey & ~kInkSourceMask) | code);
    SetInk(InkMode(), -1);
    // sourceCanvas is set after SetInk has run; pattern addressing uses it from here on.
    sourceCanvas = source;
}

PixelAddr Canvas::RunSpan(PixelAddr source, PixelAddr destination, int32_t count) {
    if (spanRoutine == nullptr) {
        DebugPrint(3, "RunSpan: no routine for ink key %04X\n", inkKey);
        // Without a routine the destination is only advanced by count pixels.
        return StepRight(destination, count);
    }
    SpanArgs args;
    args.dst = destination;
    args.src = source;
    args.count = count;
    args.color = color;
    args.mask = maskPosition;
    args.accumulator = static_cast<uint32_t>(xAccumulator);
    args.keyColor = keyColor;
    args.depth = static_cast<uint16_t>(depthValue);
    args.inkParameter = inkParameter;
    args.stepWhole = xStepWhole;
    args.stepFraction = static_cast<uint32_t>(xStepFraction);
    args.palette = sourcePalette;
    args.paletteSize = sourcePalette != nullptr ? sourcePaletteSize : 0;
    args.monoForeground = gMonoForeground;
    // The routine updates args in place; the source, accumulator and destination are read back
    // from them.
    spanRoutine->run(*spanRoutine, args);
    sourcePosition = args.src;
    xAccumulator = static_cast<int32_t>(args.accumulator);
    xFraction = xAccumulator >> 16;
    return args.dst;
}

// ---- pattern addressing ------------------------------------------------------------------

PixelAddr Canvas::PatternStart(int32_t x, int32_t y) {
    // Without a pattern, 0 is returned.
    if (sourceCanvas == nullptr) return 0;
    // xStep is a 16.16 step per destination pixel. With xStep 0x8000 and x 5, fx is 0x28000: 2
    // whole source pixels and a fraction of 0x8000.
    const int32_t fx = static_cast<int32_t>(int64_t{xStep} * x);
    const int32_t fy = static_cast<int32_t>(int64_t{yStep} * y);
    xFraction = fx & 0xFFFF;
    yFraction = fy & 0xFFFF;
    sourceX = (sourceCanvas->originX + (fx >> 16)) & xWrapMask;
    sourceY = (sourceCanvas->originY + (fy >> 16)) & yWrapMask;
    // The accumulator holds the fraction in its upper 16 bits.
    xAccumulator = static_cast<int32_t>(static_cast<uint32_t>(xFraction) << 16);
    return sourceCanvas->PixelAddress(sourceX, sourceY);
}

PixelAddr Canvas::PatternRowDown(PixelAddr address, int32_t n) {
    if (sourceCanvas == nullptr) return address;
    yFraction = AddWrapped(yFraction, int64_t{n} * yStep);
    const int32_t newY = ((yFraction >> 16) + sourceY) & yWrapMask;
    yFraction &= 0xFFFF;
    // A wrap makes newY smaller than sourceY and moves the address back. With height 64, sourceY
    // 62, a step of 1.0 and n 3, newY is 1 and the address moves 61 rows up.
    address += static_cast<PixelAddr>(static_cast<intptr_t>(newY - sourceY) * sourceCanvas->pitch);
    sourceY = newY;
    return address;
}

PixelAddr Canvas::PatternRowUp(PixelAddr address, int32_t n) {
    return PatternRowDown(address, -n);
}

PixelAddr Canvas::PatternStepRight(PixelAddr address, int32_t n) {
    if (sourceCanvas == nullptr) return address;
    xFraction = AddWrapped(xFraction, int64_t{n} * xStep);
    const int32_t newX = ((xFraction >> 16) + sourceX) & xWrapMask;
    xFraction &= 0xFFFF;
    // A wrapped column lies to the left, so the address steps left by the difference.
    address = newX >= sourceX ? sourceCanvas->StepRight(address, newX - sourceX)
                              : sourceCanvas->StepLeft(address, sourceX - newX);
    sourceX = newX;
    xAccumulator = static_cast<int32_t>(static_cast<uint32_t>(xFraction) << 16);
    return address;
}

PixelAddr Canvas::PatternStepLeft(PixelAddr address, int32_t n) {
    return PatternStepRight(address, -n);
}

PixelAddr Canvas::PatternSpan(PixelAddr source, PixelAddr destination, int32_t n) {
    if (sourceCanvas == nullptr) return RunSpan(source, destination, n);
    const int32_t w = sourceCanvas->width;
    xFraction = AddWrapped(xFraction, int64_t{n} * xStep);
    // end is the source column reached after n destination pixels, before wrapping.
    const int32_t end = (xFraction >> 16) + sourceX;
    xFraction &= 0xFFFF;
    xAccumulator = static_cast<int32_t>(static_cast<uint32_t>(int64_t{xStep} * sourceX) << 16);
    const int32_t perRow = FixMul(xScale, w);
    // When the span crosses the source's right edge, it is drawn in parts: the rest of the current
    // row, then whole rows of perRow pixels, each from the row's start, then what remains from the
    // row start.
    if (end >= w) {
        const int32_t first = std::min(n, FixMul(w - sourceX, xScale));
        if (first > 0) {
            destination = RunSpan(source, destination, first);
            n -= first;
        }
        const PixelAddr rowStart = sourceCanvas->PixelAddress(0, sourceY);
        // A zero-wide row would never use up n.
        while (perRow > 0 && n >= perRow) {
            destination = RunSpan(rowStart, destination, perRow);
            n -= perRow;
        }
        source = rowStart;
    }
    if (n > 0) destination = RunSpan(source, destination, n);
    sourceX = end & xWrapMask;
    return destination;
}

// ---- drawing-state stack -------------------------------------------------------------------

void Canvas::SaveState() {
    std::lock_guard<std::mutex> hold(gStateLock);
    // The stack is shared by all canvases, so RestoreState pops the most recent save, whichever
    // canvas made it.
    if (gStatesInUse < kStateSlots) gStateStack[gStatesInUse++] = *this;
}

void Canvas::RestoreState() {
    {
        std::lock_guard<std::mutex> hold(gStateLock);
        // An empty stack leaves the state unchanged and does not reselect the routine.
        if (gStatesInUse == 0) return;
        static_cast<CanvasDrawingState&>(*this) = gStateStack[--gStatesInUse];
    }
    // The routine follows this canvas's own format, whichever canvas saved the state.
    SetInk(InkMode(), -1);
}

int Canvas::SavedStateCount() {
    std::lock_guard<std::mutex> hold(gStateLock);
    return gStatesInUse;
}

// ---- surface locking ---------------------------------------------------------------------

int Canvas::Lock(plat::DDSURFACEDESC* description) {
    // A canvas without a surface or lock block, or with locking disabled, returns 1 and does not
    // count nesting.
    if (surface == nullptr || lockBlock == nullptr || lockBlock->enable == 0) return 1;
    int result = 1;
    // Only the outermost lock locks the surface; nested calls only count and return 1.
    if (lockBlock->nesting == 0) {
        plat::DDSURFACEDESC local;
        plat::DDSURFACEDESC* desc = description != nullptr ? description : &local;
        desc->size = sizeof(plat::DDSURFACEDESC);
        if (surface->Lock(desc, plat::DDLOCK_WAIT) != plat::DD_OK) {
            // A failed lock returns 0 but still counts nesting, so the caller's Unlock stays
            // balanced.
            result = 0;
        } else {
            uint8_t* now = static_cast<uint8_t*>(desc->surface);
            // With no address yet, re-pointing every other null cell would be wrong.
            if (pixels_ == nullptr) {
                pixels_ = now;
            } else if (now != pixels_) {
                ReplacePixelPointer(now, pixels_);
            }
        }
    }
    ++lockBlock->nesting;
    return result;
}

void Canvas::Unlock(void* pointer) {
    // An unlock without a matching lock does nothing.
    if (lockBlock == nullptr || lockBlock->nesting <= 0) return;
    // The surface is unlocked only when the outermost lock is released.
    if (--lockBlock->nesting == 0 && surface != nullptr) surface->Unlock(pointer);
}

// ---- aliases -------------------------------------------------------------------------------

std::unique_ptr<Canvas> Canvas::CreateAlias() {
    // A 0×0 canvas of this class, which is then pointed at this canvas's buffers.
    std::unique_ptr<Canvas> alias = CreateCompatible(0, 0);
    if (alias == nullptr) return nullptr;
    alias->BecomeAliasOf(*this);
    return alias;
}

void Canvas::BecomeAliasOf(const Canvas& source) {
    // The alias owns nothing afterwards, so its pointers dangle once the source frees its buffers.
    FreeOwned();
    static_cast<CanvasDrawingState&>(*this) = source;
    // Sharing the lock block means locks through the alias and the source count against one
    // nesting level.
    lockBlock = source.lockBlock;
    width = source.width;
    height = source.height;
    bitsPerPixel = source.bitsPerPixel;
    pitch = source.pitch;
    extent = source.extent.Intersect(0, 0, width - 1, height - 1);
    // clip is the source's clip, copied with the drawing state above, trimmed to the extent.
    clip = clip.Intersect(extent);
    pixels_ = source.pixels_;
    rowOffsets_ = source.rowOffsets_;
    rowCapacity_ = source.rowCapacity_;
    paletteFormat = source.paletteFormat;
    surface = source.surface;
    spanCache = source.spanCache;
    palette = source.palette;
    paletteSize = source.paletteSize;
    swapFlag = source.swapFlag;
    highColorFlag = source.highColorFlag;
    spanRoutine = source.spanRoutine;
    polygonSpan = source.polygonSpan;
    // The alias's own cells are registered too, and its destructor unregisters them because it has
    // a surface.
    if (surface != nullptr) RegisterSurfaceCells();
}

// ---- pixel access ----------------------------------------------------------------------------

uint32_t Canvas::GetPixel(int32_t x, int32_t y) const {
    // Coordinates are relative to the origin; the clip test uses the shifted values.
    x += originX;
    y += originY;
    if (pixels_ == nullptr || x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) {
        // This value cannot be told apart from a 32-bit pixel that holds 0xFFFFFFFF.
        return 0xFFFFFFFFu;
    }
    return ReadPixel(PixelAddress(x, y));
}

namespace {

bool SameLowBytes(uint32_t a, uint32_t b, int32_t bits) {
    const int bytes = (bits + 7) / 8;
    // Only the bytes a pixel holds are compared: 15- and 16-bit pixels compare under 0xFFFF, and
    // 32-bit pixels compare in full.
    const uint32_t mask = bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
    return (a & mask) == (b & mask);
}

}  // namespace

int Canvas::IsPixelColor(int32_t x, int32_t y) {
    // The bounds test uses unshifted coordinates, while GetPixel adds the origin and tests the
    // clip.
    if (x < 0 || x >= width || y < 0 || y >= height) return -1;
    return SameLowBytes(GetPixel(x, y), color, bitsPerPixel) ? 1 : 0;
}

int Canvas::IsPixelKey(int32_t x, int32_t y) {
    if (x < 0 || x >= width || y < 0 || y >= height) return -1;
    return SameLowBytes(GetPixel(x, y), keyColor, bitsPerPixel) ? 1 : 0;
}

void Canvas::Clear() {
    if (!HasPixels()) return;
    const uint32_t savedColor = color;
    const uint16_t savedKey = inkKey;
    Canvas* const savedSource = sourceCanvas;
    // Colour 0 with the copy ink and no source bits fills every row of the whole canvas and
    // ignores the clip.
    color = 0;
    inkKey = 0;
    SetInk(InkCopy, -1);
    for (int32_t y = 0; y < height; ++y) {
        const PixelAddr row = PixelAddress(0, y);
        RunSpan(row, row, width);
    }
    color = savedColor;
    inkKey = savedKey;
    // The pattern is restored before SetInk rebuilds the routine for the restored key.
    sourceCanvas = savedSource;
    SetInk(InkMode(), -1);
}
