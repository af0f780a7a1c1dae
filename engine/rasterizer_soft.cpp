/*
 * Draws textured polygons from a display list into a private 16-bit frame buffer, then copies the
 * viewport onto a locked DirectDraw back surface, paints border tiles around it, and flips.
 * Textures come from a World's library into a fixed slot table; each keeps 8-bit pixels and a
 * 256-entry palette packed to the surface's pixel format. The packing uses channel formats built
 * from the surface's colour masks. A frame runs SetViewport, BeginFrame, DrawPolygons (or
 * DrawWireframe), then Flip. SetViewport also sets the tile row and column counts that
 * PresentView's border painting reads.
 */
#include "engine/rasterizer_soft.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/debug_log.h"
#include "engine/world.h"
#include "engine/world_view.h"
#include "platform/clock.h"
#include "platform/memory_status.h"
#include "windows/dd_video.h"

namespace {

// Row 2 of the border picture (5-5-5): the top of its lighter frame.
constexpr uint16_t kBorderRow2[32] = {
    0x0C64, 0x1065, 0x14A5, 0x18A5, 0x18A5, 0x18A6, 0x1485, 0x18A6, 0x14A6, 0x18A6, 0x1CC9,
    0x18C9, 0x18A6, 0x1884, 0x1884, 0x18A5, 0x18A5, 0x1484, 0x14A4, 0x18A5, 0x18A5, 0x1885,
    0x18A5, 0x18A5, 0x1484, 0x18C6, 0x14A5, 0x14A6, 0x1486, 0x14A6, 0x1085, 0x1086};

// Components must already be 0..31, since nothing masks them; Rgb555(6, 5, 5) gives 0x18A5.
uint16_t Rgb555(int r, int g, int b) {
    return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

// The dark panel: a mottled dark-grey field (components 2-5 of 31) inside a lighter frame two
// pixels in from the tile's edge (rows 2 and 30, columns 2 and 30).
std::array<uint16_t, 32 * 32> MakeBorder555() {
    std::array<uint16_t, 32 * 32> tile{};
    // A fixed seed makes the noise the same on every run, so the tile never changes between frames
    // or sessions.
    uint32_t seed = 0x2545F491u;
    // Xorshift steps with shifts 13, 17 and 5, giving a cheap pseudo-random word per pixel.
    auto next = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            const uint32_t n = next();
            // Grey takes 2..4, and red and blue add bit 8 or bit 9 of the same word, so each
            // component lands in 2..5.
            const int grey = 2 + static_cast<int>(n % 3);
            const int red = grey + static_cast<int>((n >> 8) & 1);
            const int blue = grey + static_cast<int>((n >> 9) & 1);
            tile[32 * r + c] = Rgb555(red, grey, blue);
        }
    // The frame is written after the noise and overwrites it: row 30 is row 2 reversed, so the
    // frame reads the same from either corner.
    for (int c = 0; c < 32; ++c) {
        tile[32 * 2 + c] = kBorderRow2[c];
        tile[32 * 30 + c] = kBorderRow2[31 - c];
    }
    // Rows 3..29 only, because rows 2 and 30 already hold the frame's corners.
    for (int r = 3; r < 30; ++r) {
        tile[32 * r + 2] = kBorderRow2[r];
        tile[32 * r + 30] = kBorderRow2[31 - r];
    }
    return tile;
}

// Built on first call and kept for the program's life; C++ makes this first initialisation happen
// once even with several callers.
const std::array<uint16_t, 32 * 32>& Border555() {
    static const std::array<uint16_t, 32 * 32> tile = MakeBorder555();
    return tile;
}

// Derived from the 5-5-5 tile, so both formats show the same picture.
const std::array<uint16_t, 32 * 32>& Border565() {
    static const std::array<uint16_t, 32 * 32> tile = [] {
        std::array<uint16_t, 32 * 32> t{};
        const auto& s = Border555();
        for (size_t i = 0; i < t.size(); ++i) {
            const int r = (s[i] >> 10) & 31, g = (s[i] >> 5) & 31, b = s[i] & 31;
            // Green gains a sixth bit by doubling: 0x18A5 splits into r=6, g=5, b=5 and becomes
            // (6<<11)|(10<<5)|5.
            t[i] = static_cast<uint16_t>((r << 11) | ((2 * g) << 5) | b);
        }
        return t;
    }();
    return tile;
}

// Each of the 32 rows copies 64 bytes (32 two-byte pixels); pitch is in bytes, and the destination
// must hold 32 such rows.
void CopyTile(const std::array<uint16_t, 32 * 32>& tile, uint8_t* destination, int32_t pitch) {
    for (int r = 0; r < 32; ++r)
        std::memcpy(destination + static_cast<ptrdiff_t>(r) * pitch, &tile[32 * r], 64);
}

}  // namespace

void FillBorderTile555(uint8_t* destination, int32_t pitch) {
    CopyTile(Border555(), destination, pitch);
}

void FillBorderTile565(uint8_t* destination, int32_t pitch) {
    CopyTile(Border565(), destination, pitch);
}

// For a contiguous mask, shift is the lowest set bit's position: 0x07E0 gives bits 6, shift
// 11-6=5, limit 128; a zero mask gives bits 0.
ChannelFormat InitChannelFormat(uint32_t mask) {
    ChannelFormat f;
    f.bits = std::popcount(mask);
    f.limit = static_cast<uint16_t>(1u << (f.bits + 1));
    f.shift = std::bit_width(mask) - f.bits;
    return f;
}

// Each component keeps one bit more than its channel holds, rounds up by one unless that would
// overflow, then drops the extra bit.
uint16_t PackColor16(const ChannelFormat formats[3], int red, int green, int blue) {
    const int values[3] = {red, green, blue};
    uint32_t pixel = 0;
    for (int i = 0; i < 3; ++i) {
        const ChannelFormat& f = formats[i];
        // Channels with no bits or with eight or more contribute nothing to the pixel.
        if (f.bits <= 0 || f.bits > 7) continue;
        uint32_t t = static_cast<uint32_t>(values[i] & 0xFF) >> (7 - f.bits);
        // For 5 bits, limit is 64: 100>>2=25, 26 does not reach 64, so t becomes 26, then 13;
        // 255>>2=63, and 64 hits the limit, so t stays 63 and halves to 31.
        if (!((t + 1) & f.limit)) ++t;
        t >>= 1;
        pixel |= t << f.shift;
    }
    return static_cast<uint16_t>(pixel);
}

// The second argument is ignored; physicalMemory 0 means ask the platform. On any failure valid_
// is 0 and lastStatus_ holds the reason, which DrawPolygons and DrawWireframe then return.
RasterizerSoft::RasterizerSoft(DDVideo* video, int32_t, uint64_t physicalMemory) {
    video_ = video;
    if (!video_) {
        lastStatus_ = kRasterInvalidArguments;
        return;
    }
    // The back surface may still be null here; LockBackSurface asks for it again when needed.
    plat::IDirectDrawSurface* back = nullptr;
    (void)video_->GetBackBufferSurface(&back);
    backSurface_ = back;
    valid_ = 1;
    backBuffer_.reset(new (std::nothrow) uint16_t[kSoftBufferWidth * kSoftBufferHeight]);
    // A pool whose block was not obtained would be used unchecked: construction fails instead.
    if (!backBuffer_ || !spanPool_.Valid() || !edgePool_.Valid()) {
        valid_ = 0;
        lastStatus_ = kRasterOutOfMemory;
        return;
    }
    std::fill_n(backBuffer_.get(), kSoftBufferWidth * kSoftBufferHeight, uint16_t{0});
    lastStatus_ = kRasterOk;
    if (physicalMemory == 0) {
        plat::MemoryStatus status;
        plat::GlobalMemoryStatus(status);
        physicalMemory = status.totalPhys;
    }
    // Half the physical memory, capped at kMaxSoftTextureMemory, is the budget that
    // LoadLibraryTexture counts down.
    textureMemoryTotal_ =
        static_cast<uint32_t>(std::min<uint64_t>(physicalMemory / 2, kMaxSoftTextureMemory));
    textureMemoryFree_ = textureMemoryTotal_;
    slots_.reset(new (std::nothrow) TextureSlot[kTextureSlots]);
    if (!slots_) {
        valid_ = 0;
        lastStatus_ = kRasterOutOfMemory;
        return;
    }
    channels_[0] = InitChannelFormat(video_->GetRedMask());
    channels_[1] = InitChannelFormat(video_->GetGreenMask());
    channels_[2] = InitChannelFormat(video_->GetBlueMask());
    black_ = PackColor16(channels_, 0, 0, 0);
    // A green mask of 0x07E0 marks a 5-6-5 surface; every other format gets the 5-5-5 tile.
    borderPainter_ = video_->GetGreenMask() == 0x07E0 ? FillBorderTile565 : FillBorderTile555;
    // The starting state is Z on with kZLess, one of the two compare modes SetStateBlock accepts.
    RenderStateBlock block;
    block.values[RenderStateBlock::kZOn] = 1;
    block.values[RenderStateBlock::kZFunction] = kZLess;
    (void)SetStateBlock(&block);
    // The span drawers are handed the slot table and frame buffer; the destructor hands them nulls
    // again.
    SetSpanTargets(slots_.get(), backBuffer_.get(), kSoftBufferPitch, kSoftBufferWidth,
                   kSoftBufferHeight);
}

// Textures go first, the lock is released, and the span targets are cleared so no drawer keeps
// pointers into this object.
RasterizerSoft::~RasterizerSoft() {
    if (slots_) ReleaseAllTextures();
    UnlockBackSurface();
    SetSpanTargets(nullptr, nullptr, 0, 0, 0);
}

// Only kZNever and kZLess pass; a rejected block leaves the current state as it was.
int32_t RasterizerSoft::SetStateBlock(const RenderStateBlock* block) {
    if (!block) return kRasterInvalidArguments;
    const int32_t function = block->values[RenderStateBlock::kZFunction];
    if (function != kZNever && function != kZLess) return kRasterBadZCompare;
    block_ = *block;
    return kRasterOk;
}

int32_t RasterizerSoft::SetZBufferZFunc(int32_t function) {
    if (function != kZNever && function != kZLess) return kRasterBadZCompare;
    block_.values[RenderStateBlock::kZFunction] = function;
    return kRasterOk;
}

// Both pools are reset; RasterizePolygons also empties them after every polygon.
int32_t RasterizerSoft::BeginFrame() {
    spanPool_.Empty();
    edgePool_.Empty();
    return kRasterOk;
}

// Any code without a case, such as an HRESULT passed on by Flip, gets the default text.
const char* RasterizerSoft::GetErrorText(int32_t status) {
    switch (status) {
        case kRasterOk:
            return "No error.";
        case kRasterInvalidArguments:
            return "Invalid arguments passed to function.";
        case kRasterOutOfMemory:
            return "Memory allocation failed.";
        case kRasterBadZCompare:
            return "Unsupported Z Compare mode requested.";
        default:
            return "Unknown error code.";
    }
}

// Bytes 0..2 are red, green and blue; the fourth byte of each entry is not read.
uint16_t RasterizerSoft::PackPaletteEntry(const uint8_t entry[4]) const {
    return PackColor16(channels_, entry[0], entry[1], entry[2]);
}

// Handles are slot indices handed out in load order, so loading textures 0, 1, 2... in turn gives
// handle n for texture n.
int32_t RasterizerSoft::LoadLibraryTexture(World* world, int32_t n, uint32_t* handle) {
    if (!world || !handle || n < 0 || n >= kTextureSlots) return kRasterInvalidArguments;
    // The slot table is full until the textures are released.
    if (!slots_ || slotCount_ >= kTextureSlots) return kRasterInvalidArguments;
    const TextureLibrary& library = world->Library();
    if (n >= library.TextureCount()) return kRasterInvalidArguments;
    // Refused textures still use up a slot, which keeps later handles lined up with texture
    // numbers.
    if (!library.Usable(n)) {
        // The library refused the texture: its slot stays empty, so the slots keep the texture
        // numbers, and no polygon is drawn with it.
        *handle = static_cast<uint32_t>(slotCount_++);
        return kRasterOk;
    }
    const TextureRecord& record = library.Textures()[n];
    const int32_t levels = record.levelCount, chosen = record.chosenLevel;
    if (levels < 1 || levels > 3 || chosen < 0) return kRasterInvalidArguments;
    // A level past the stored ones uses the last stored image, shrunk: 2 levels with chosen 3 use
    // image 1 with shift 2, so 64x64 becomes 16x16.
    const int32_t stored = std::min(chosen, levels - 1);
    const int32_t image = record.images[stored];
    if (image < 0 || static_cast<size_t>(image) >= library.Images().size())
        return kRasterInvalidArguments;
    const TextureImage& info = library.Images()[image];
    const int32_t shift = chosen - stored;
    if (shift > kMaxExtraLevels) return kRasterInvalidArguments;
    const int32_t width = info.width >> shift, height = info.height >> shift;
    if (width <= 0 || height <= 0) return kRasterInvalidArguments;
    TextureSlot& slot = slots_[slotCount_];
    const uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    slot.pixels.reset(new (std::nothrow) uint8_t[bytes]);
    // On failure slotCount_ is unchanged, so the next load reuses this slot.
    if (!slot.pixels) return kRasterOutOfMemory;
    slot.palette.reset(new (std::nothrow) uint16_t[256]);
    if (!slot.palette) {
        slot.pixels.reset();
        return kRasterOutOfMemory;
    }
    // 512 bytes counts the 256 two-byte palette entries; the min keeps the unsigned budget from
    // wrapping below zero.
    textureMemoryFree_ -= std::min(textureMemoryFree_, bytes + 512);
    slot.width = width;
    slot.height = height;
    slot.flags = info.flags;
    slot.hidden = (info.flags & kImageNotSoftware) ? 1 : 0;
    std::vector<uint8_t> palette(kTexturePaletteSize, 0);
    // Pixels are zeroed first, so anything the read leaves unwritten holds index 0; the read's
    // result is not checked.
    std::memset(slot.pixels.get(), 0, bytes);
    (void)world->ReadTextureImage(n, chosen, palette, std::span(slot.pixels.get(), bytes), width);
    for (int i = 0; i < 256; ++i)
        slot.palette[i] = PackPaletteEntry(&palette[4 * i]);
    *handle = static_cast<uint32_t>(slotCount_);
    ++slotCount_;
    return kRasterOk;
}

// Each slot is reset to its default, freeing its buffers, and the whole texture budget is free
// again.
int32_t RasterizerSoft::ReleaseAllTextures() {
    if (slots_)
        for (int i = 0; i < kTextureSlots; ++i)
            slots_[i] = TextureSlot{};
    slotCount_ = 0;
    textureMemoryFree_ = textureMemoryTotal_;
    return kRasterOk;
}

// Pixels are one byte each, so the pitch returned is the width; empty slots, including refused
// textures, give null.
uint8_t* RasterizerSoft::LockRegisteredTexture(int32_t key, int32_t* pitch) {
    if (!slots_ || key < 0 || key >= kTextureSlots || slots_[key].Empty()) return nullptr;
    if (pitch) *pitch = slots_[key].width;
    return slots_[key].pixels.get();
}

int32_t RasterizerSoft::ChangeTexturePalette(int32_t key, std::span<const uint8_t> entries) {
    if (!slots_ || key < 0 || key >= kTextureSlots || slots_[key].Empty())
        return kRasterInvalidArguments;
    // Only whole four-byte entries count, up to 256; palette entries past that keep their values.
    const size_t count = std::min<size_t>(entries.size() / 4, 256);
    for (size_t i = 0; i < count; ++i)
        slots_[key].palette[i] = PackPaletteEntry(&entries[4 * i]);
    return kRasterOk;
}

// Any handle below the count of issued slots maps to itself, even when that slot is empty; the
// rest give -1.
int32_t RasterizerSoft::FindTexture(uint32_t handle) {
    return handle < static_cast<uint32_t>(slotCount_) ? static_cast<int32_t>(handle) : -1;
}

// The whole frame buffer, not only the view, is cleared to black.
void RasterizerSoft::SetScanlineMode(int32_t on) {
    scanlineMode_ = on;
    if (backBuffer_)
        Fill16(backBuffer_.get(), 0, 0, kSoftBufferWidth, kSoftBufferHeight, kSoftBufferPitch,
               black_);
}

void RasterizerSoft::SetViewport(const Rect& view) {
    // The rectangle is held inside the frame buffer, so no fill or span can leave it.
    int32_t left = std::clamp(view.left, 0, kSoftBufferWidth - 1);
    int32_t top = std::clamp(view.top, 0, kSoftBufferHeight - 1);
    // Right and bottom are held at least one below left and top, so width and height are never
    // below zero.
    int32_t right = std::clamp(view.right, left - 1, kSoftBufferWidth - 1);
    int32_t bottom = std::clamp(view.bottom, top - 1, kSoftBufferHeight - 1);
    view_.top = top;
    view_.bottom = bottom;
    view_.left = left;
    view_.right = right;
    view_.width = right - left + 1;
    view_.height = bottom - top + 1;
    // Tile rows and columns are rounded outwards: with 32-pixel tiles, top 40 gives 2 rows (pixels
    // 0..63) and bottom 439 gives row 13 (416..447) onwards. PresentView copies the view after the
    // tiles, covering the overlap.
    topTileRows_ = top / kBorderTileSide + (top % kBorderTileSide ? 1 : 0);
    bottomTileRow_ = (bottom + 1) / kBorderTileSide;
    leftTileColumns_ = left / kBorderTileSide + (left % kBorderTileSide ? 1 : 0);
    rightTileColumn_ = (right + 1) / kBorderTileSide;
    // The new view area starts black; pixels outside it are left alone.
    if (backBuffer_)
        Fill16(backBuffer_.get(), left, top, view_.width, view_.height, kSoftBufferPitch, black_);
}

// Presenting is skipped when a pump abandons the frame, leaving the back surface unchanged.
int32_t RasterizerSoft::DrawPolygons(DisplayList& list) {
    if (!valid_) return lastStatus_;
    if (list.polygonCount > 0) {
        RasterizePolygons(list);
        if (gFrameAbandoned) return kRasterOk;
    }
    return PresentView();
}

void RasterizerSoft::RasterizePolygons(DisplayList& list) {
    const int32_t polygons = std::clamp(list.polygonCount, 0, kDisplayListPolygons);
    if (polygons == 0) return;
    // The vertex range ends where the last polygon's vertices end, held to the list's capacity.
    const int64_t end = int64_t{list.first[polygons - 1]} + list.count[polygons - 1];
    const int32_t vertexCount =
        static_cast<int32_t>(std::clamp<int64_t>(end, 0, kDisplayListVertices));
    SnapVertices(list.vertices.get(), vertexCount);
    int32_t countdown = kPolygonsPerPump;
    for (int32_t p = 0; p < polygons; ++p) {
        // The pre-decrement makes the first pump come before polygon kPolygonsPerPump-1, then
        // after every kPolygonsPerPump more.
        if (--countdown == 0) {
            // With no pump installed nothing waits for messages during a frame.
            if (pump_) pump_();
            countdown = kPolygonsPerPump;
            if (gFrameAbandoned) return;
        }
        const WorldPolygon* polygon = list.polygons[p];
        const int32_t first = list.first[p], count = list.count[p];
        // Polygons with fewer than three vertices, or vertices outside the snapped range, are
        // skipped.
        if (!polygon || first < 0 || count < 3 || int64_t{first} + count > vertexCount) continue;
        // A texture index naming no loaded texture has no pixels to draw with.
        const int32_t texture = polygon->textureIndex;
        if (texture < 0 || texture >= kTextureSlots || slots_[texture].Empty()) continue;
        const TextureSlot& slot = slots_[texture];
        if (slot.hidden) continue;
        const int32_t keyed = slot.flags & kImageColourKeyed;
        ScreenVertex* v = &list.vertices[first];
        v[0].colour = 1;
        // u and v are rewritten in place into texel units 1..size-1: for a 64-wide texture, u 0
        // becomes 1 and u 1 becomes 63.
        const float uScale = static_cast<float>(slot.width - 2);
        const float vScale = static_cast<float>(slot.height - 2);
        for (int32_t k = 0; k < count; ++k) {
            // Coordinates outside 0..1 would walk outside the texture.
            v[k].u = std::clamp(v[k].u, 0.0f, 1.0f) * uScale + 1;
            v[k].v = std::clamp(v[k].v, 0.0f, 1.0f) * vScale + 1;
        }
        // A null record from an exhausted pool skips the polygon.
        SpanRecord* record = spanPool_.Take();
        if (record && SetUpSpanPolygon(*record, edgePool_, v, count, texture, keyed)) {
            // Every span drawer runs between BeginSpanFPU and EndSpanFPU; the four drawers cover
            // colour-keyed or opaque, each with or without scanline mode.
            BeginSpanFPU();
            if (!scanlineMode_)
                (keyed ? DrawSpanKeyed : DrawSpanOpaque)(*record);
            else
                (keyed ? DrawSpanKeyedLined : DrawSpanOpaqueLined)(*record);
            EndSpanFPU();
        }
        // Emptying after each polygon means one record and its edges are enough, whatever the
        // polygon count.
        spanPool_.Empty();
        edgePool_.Empty();
    }
}

// Runs the same snapping, filtering and span setup as RasterizePolygons without drawing or
// pumping; the records are dropped, so the list's rewritten vertices are what remains.
void RasterizerSoft::SetUpPolygons(DisplayList& list) {
    const int32_t polygons = std::clamp(list.polygonCount, 0, kDisplayListPolygons);
    if (polygons == 0 || !slots_) return;
    const int64_t end = int64_t{list.first[polygons - 1]} + list.count[polygons - 1];
    const int32_t vertexCount =
        static_cast<int32_t>(std::clamp<int64_t>(end, 0, kDisplayListVertices));
    SnapVertices(list.vertices.get(), vertexCount);
    for (int32_t p = 0; p < polygons; ++p) {
        const WorldPolygon* polygon = list.polygons[p];
        const int32_t first = list.first[p], count = list.count[p];
        if (!polygon || first < 0 || count < 3 || int64_t{first} + count > vertexCount) continue;
        const int32_t texture = polygon->textureIndex;
        if (texture < 0 || texture >= kTextureSlots || slots_[texture].Empty()) continue;
        const TextureSlot& slot = slots_[texture];
        if (slot.hidden) continue;
        ScreenVertex* v = &list.vertices[first];
        v[0].colour = 1;
        for (int32_t k = 0; k < count; ++k) {
            // Here texel coordinates run 0..size-1: for a 64-wide texture, u 1 becomes 63.
            v[k].u = std::clamp(v[k].u, 0.0f, 1.0f) * static_cast<float>(slot.width - 1);
            v[k].v = std::clamp(v[k].v, 0.0f, 1.0f) * static_cast<float>(slot.height - 1);
        }
        SpanRecord* record = spanPool_.Take();
        if (record)
            (void)SetUpSpanPolygon(*record, edgePool_, v, count, texture,
                                   slot.flags & kImageColourKeyed);
        spanPool_.Empty();
        edgePool_.Empty();
    }
}

// Outlines are drawn straight into the frame buffer, with no texture or state checks.
int32_t RasterizerSoft::DrawWireframe(DisplayList& list) {
    if (!valid_) return lastStatus_;
    const uint32_t start = plat::timeGetTime();
    const int32_t polygons = std::clamp(list.polygonCount, 0, kDisplayListPolygons);
    for (int32_t p = 0; p < polygons; ++p) {
        const int32_t first = list.first[p], count = list.count[p];
        // Each outline is closed: the last vertex joins the first through k+1 modulo count.
        if (first < 0 || count < 2 || int64_t{first} + count > kDisplayListVertices) continue;
        const ScreenVertex* v = &list.vertices[first];
        for (int32_t k = 0; k < count; ++k)
            DrawLine16(backBuffer_.get(), kSoftBufferPitch, kSoftBufferWidth, kSoftBufferHeight,
                       v[k], v[(k + 1) % count], 0x7FE0);
    }
    // Waits until at least 17 ms have passed since the start; the unsigned difference stays right
    // if the timer wraps.
    while (plat::timeGetTime() - start <= 16)
        plat::Sleep(1);
    return PresentView();
}

namespace {

// Rows top to bottom, bit 4 the leftmost pixel.
constexpr uint8_t kDigitGlyphs[10][7] = {
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x06, 0x08, 0x10, 0x1F}, {0x0E, 0x11, 0x01, 0x03, 0x01, 0x11, 0x0E},
    {0x02, 0x12, 0x12, 0x12, 0x1F, 0x02, 0x02}, {0x1E, 0x10, 0x10, 0x0E, 0x01, 0x11, 0x0E},
    {0x0E, 0x10, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0E, 0x01, 0x01, 0x1E}};

}  // namespace

// x and y are relative to the view's top-left corner; the box and the digits are clipped only to
// the frame buffer.
void RasterizerSoft::DrawNumber(int32_t digits, int32_t value, int32_t x, int32_t y,
                                uint16_t colour) {
    if (!backBuffer_ || digits <= 0 || digits > 11) return;
    const int32_t left = view_.left + x, top = view_.top + y;
    auto put = [&](int32_t px, int32_t py, uint16_t c) {
        if (px >= 0 && px < kSoftBufferWidth && py >= 0 && py < kSoftBufferHeight)
            backBuffer_[py * kSoftBufferWidth + px] = c;
    };
    // A box digits*7 wide and 7 high is cleared to zero before the digits are drawn.
    for (int32_t r = 0; r < 7; ++r)
        for (int32_t c = 0; c < digits * 7; ++c)
            put(left + c, top + r, 0);
    char text[16];
    // Negative values are shown as 0; ten digits plus the terminator fit in the 16 bytes.
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value < 0 ? 0 : value));
    // Digits sit 7 pixels apart, and a number longer than the field keeps only its leading digits:
    // 12345 in 3 digits shows 123.
    for (int32_t d = 0; text[d] && d < digits; ++d) {
        const uint8_t* glyph = kDigitGlyphs[text[d] - '0'];
        for (int32_t r = 0; r < 7; ++r)
            for (int32_t c = 0; c < 5; ++c)
                if (glyph[r] & (0x10 >> c)) put(left + 7 * d + c, top + r, colour);
    }
}

// A second call while locked returns at once, so the surface is never locked twice.
bool RasterizerSoft::LockBackSurface() {
    if (locked_) return true;
    if (!backSurface_ && video_) {
        plat::IDirectDrawSurface* back = nullptr;
        (void)video_->GetBackBufferSurface(&back);
        backSurface_ = back;
    }
    if (!backSurface_) return false;
    lockDesc_ = plat::DDSURFACEDESC{};
    // The first try does not wait; only a busy or lost surface leads to a waiting retry.
    plat::HRESULT result = backSurface_->Lock(&lockDesc_, plat::DDLOCK_NOWAIT);
    if (result == plat::DDERR_SURFACEBUSY || result == kDdErrWasStillDrawing) {
        result = backSurface_->Lock(&lockDesc_, plat::DDLOCK_WAIT);
    } else if (result == plat::DDERR_SURFACELOST) {
        // A lost surface is restored before the retry, and a failed restore ends the attempt.
        if (backSurface_->Restore() != plat::DD_OK) return false;
        result = backSurface_->Lock(&lockDesc_, plat::DDLOCK_WAIT);
    }
    // Every other failure: the view is never written through a surface that is not locked.
    if (result != plat::DD_OK || !lockDesc_.surface) return false;
    locked_ = 1;
    return true;
}

// Unlocking is a no-op unless a lock succeeded, so both the destructor and Flip can call it
// freely.
void RasterizerSoft::UnlockBackSurface() {
    if (!locked_) return;
    if (backSurface_) (void)backSurface_->Unlock(nullptr);
    locked_ = 0;
}

// row and column count tiles, and pitch is in bytes; a tile starting outside the surface is not
// painted.
void RasterizerSoft::PaintTile(uint8_t* surface, int32_t pitch, int32_t width, int32_t height,
                               int32_t row, int32_t column) {
    const int32_t x = column * kBorderTileSide, y = row * kBorderTileSide;
    if (x >= width || y >= height || x < 0 || y < 0) return;
    // Two bytes per pixel, so the byte offset of column x is 2*x.
    uint8_t* at = surface + static_cast<ptrdiff_t>(y) * pitch + 2 * x;
    if (x + kBorderTileSide <= width && y + kBorderTileSide <= height) {
        borderPainter_(at, pitch);
        return;
    }
    // A tile cut by the surface's edge is painted aside and copied in part.
    uint8_t tile[kBorderTileSide * kBorderTileSide * 2];
    borderPainter_(tile, 2 * kBorderTileSide);
    // With width 600, column 18 starts at x 576 and copies 24 pixels (48 bytes) per row from the
    // side buffer.
    const int32_t rows = std::min(kBorderTileSide, height - y);
    const int32_t bytes = 2 * std::min(kBorderTileSide, width - x);
    for (int32_t r = 0; r < rows; ++r)
        std::memcpy(at + static_cast<ptrdiff_t>(r) * pitch, tile + r * 2 * kBorderTileSide,
                    static_cast<size_t>(bytes));
}

// Full rows above and below the view go first; side columns cover only the tile rows between them,
// so no corner tile is painted twice.
void RasterizerSoft::DrawBorderTiles(uint8_t* surface, int32_t pitch, int32_t width,
                                     int32_t height) {
    const int32_t columns = (width + kBorderTileSide - 1) / kBorderTileSide;
    const int32_t rows = (height + kBorderTileSide - 1) / kBorderTileSide;
    for (int32_t r = 0; r < topTileRows_; ++r)
        for (int32_t c = 0; c < columns; ++c)
            PaintTile(surface, pitch, width, height, r, c);
    for (int32_t r = bottomTileRow_; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            PaintTile(surface, pitch, width, height, r, c);
    for (int32_t c = 0; c < leftTileColumns_; ++c)
        for (int32_t r = topTileRows_; r < bottomTileRow_; ++r)
            PaintTile(surface, pitch, width, height, r, c);
    for (int32_t c = rightTileColumn_; c < columns; ++c)
        for (int32_t r = topTileRows_; r < bottomTileRow_; ++r)
            PaintTile(surface, pitch, width, height, r, c);
}

int32_t RasterizerSoft::PresentView() {
    if (!LockBackSurface()) {
        lastStatus_ = kRasterLockFailed;
        return kRasterLockFailed;
    }
    uint8_t* surface = static_cast<uint8_t*>(lockDesc_.surface);
    const int32_t pitch = lockDesc_.pitch;
    // The painted area: the surface, as far as the frame buffer reaches.
    const int32_t width = std::min<int32_t>(
        lockDesc_.width ? static_cast<int32_t>(lockDesc_.width) : 640, kSoftBufferWidth);
    const int32_t height = std::min<int32_t>(
        lockDesc_.height ? static_cast<int32_t>(lockDesc_.height) : 480, kSoftBufferHeight);
    // Tiles go first, so the view copied next covers any tile the rounded counts laid over it.
    DrawBorderTiles(surface, pitch, width, height);
    const uint16_t* source = backBuffer_.get();
    // Each view pixel becomes a 2x2 block, centred on the surface.
    if (pixelDouble_) {
        const int32_t rows = std::min(view_.height, height / 2);
        const int32_t columns = std::min(view_.width, width / 2);
        // With height 480 and a view 200 high, 200 rows fit, and the block starts at row
        // (480-400)/2 = 40.
        const int32_t top = (height - 2 * rows) / 2, left = (width - 2 * columns) / 2;
        for (int32_t r = 0; r < rows; ++r) {
            const uint16_t* in = source + (view_.top + r) * kSoftBufferWidth + view_.left;
            for (int twice = 0; twice < 2; ++twice) {
                uint16_t* out = reinterpret_cast<uint16_t*>(
                                    surface + static_cast<ptrdiff_t>(top + 2 * r + twice) * pitch) +
                                left;
                for (int32_t c = 0; c < columns; ++c)
                    out[2 * c] = out[2 * c + 1] = in[c];
            }
        }
    } else {
        // Without doubling the view keeps its position and is clipped to the surface; no rows or
        // columns means nothing is copied.
        const int32_t rows = std::min(view_.bottom + 1, height) - view_.top;
        const int32_t columns = std::min(view_.right + 1, width) - view_.left;
        for (int32_t r = 0; r < rows && columns > 0; ++r)
            std::memcpy(surface + static_cast<ptrdiff_t>(view_.top + r) * pitch + 2 * view_.left,
                        source + (view_.top + r) * kSoftBufferWidth + view_.left,
                        2 * static_cast<size_t>(columns));
    }
    // The lock is released at once so Flip finds the surface unlocked.
    UnlockBackSurface();
    return kRasterOk;
}

int32_t RasterizerSoft::Flip() {
    // The back surface must not stay locked across the flip.
    UnlockBackSurface();
    if (!video_) return kRasterInvalidArguments;
    const plat::HRESULT result = video_->Flip(plat::DDFLIP_WAIT);
    if (result == plat::DD_OK) return kRasterOk;
    // A lost surface is restored and counted as success; that frame is simply not shown.
    if (result == plat::DDERR_SURFACELOST) {
        (void)video_->RestoreSurfaces();
        return kRasterOk;
    }
    // Other failures are logged and the raw HRESULT is returned, not a kRaster status.
    ReportError(result, "Flipping surface failed.");
    return result;
}
