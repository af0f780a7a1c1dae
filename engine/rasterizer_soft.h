// The software rasterizer: draws the frame's display list into its own 16-bit memory frame buffer
// polygon after polygon (perspective-correct, point-sampled, palette-indexed textures; no depth
// buffer, the list's order decides what is hidden), then copies the view rectangle onto the
// display's back buffer, paints a 32 x 32 border picture into every screen tile the view does not
// cover, and flips. Pixel double draws the view at half size and doubles it on the way out;
// scan-line mode draws only the even rows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/rasterizer.h"
#include "engine/soft_spans.h"
#include "platform/direct_draw.h"

class DDVideo;

// The frame buffer holds the largest view of every display mode the game sets.
inline constexpr int32_t kSoftBufferWidth = 800;
inline constexpr int32_t kSoftBufferHeight = 600;
inline constexpr int32_t kSoftBufferPitch = kSoftBufferWidth * 2;
inline constexpr int32_t kBorderTileSide = 32;
// Window messages are dispatched before every this many polygons.
inline constexpr int32_t kPolygonsPerPump = 300;
// Texture memory is half the machine's memory, but never more than this.
inline constexpr uint32_t kMaxSoftTextureMemory = 0x40000000u;
inline constexpr plat::HRESULT kDdErrWasStillDrawing = plat::MakeDisplayResult(540);

// One colour channel of the display's pixel format.
struct ChannelFormat {
    int32_t shift = 0;
    int32_t bits = 0;
    uint16_t limit = 0;
};

ChannelFormat InitChannelFormat(uint32_t mask);
// Rounds each 8-bit channel to its width (halves up) without overflowing it.
uint16_t PackColor16(const ChannelFormat formats[3], int red, int green, int blue);
// The two border pictures, 32 x 32, row r at destination + r x pitch bytes.
void FillBorderTile555(uint8_t* destination, int32_t pitch);
void FillBorderTile565(uint8_t* destination, int32_t pitch);

class RasterizerSoft : public Rasterizer {
public:
    // 'rendererMode' is not consulted. 'physicalMemory' 0 asks the system; tests give a figure.
    RasterizerSoft(DDVideo* video, int32_t rendererMode, uint64_t physicalMemory = 0);
    ~RasterizerSoft() override;

    int32_t Init() override { return kRasterOk; }
    int32_t GetTextureBitDepth() override { return 8; }
    int32_t RequiresSquareTextures() override { return 0; }
    int32_t GetMaxTextureWidth() override { return 512; }
    int32_t GetMaxTextureHeight() override { return 512; }
    int32_t SetStateBlock(const RenderStateBlock* block) override;
    int32_t SetZBufferZFunc(int32_t function) override;
    int32_t BeginFrame() override;
    int32_t DrawTriangleBatches(std::span<const ScreenVertex>,
                                std::span<const TriangleBatch>) override {
        return kRasterOk;
    }
    int32_t DrawPolygons(DisplayList& list) override;
    int32_t Flip() override;
    int32_t LoadLibraryTexture(World* world, int32_t texture, uint32_t* handle) override;
    int32_t ReleaseAllTextures() override;
    const char* GetErrorText(int32_t status) override;
    uint8_t* LockRegisteredTexture(int32_t key, int32_t* pitch) override;
    int32_t ChangeTexturePalette(int32_t key, std::span<const uint8_t> entries) override;
    int32_t FindTexture(uint32_t handle) override;
    void SetPixelDouble(int32_t on) override { pixelDouble_ = on; }
    void SetScanlineMode(int32_t on) override;
    void SetViewport(const Rect& view) override;

    // Dispatches pending window messages, leaving left-button messages queued; set by the start-up.
    void SetMessagePump(std::function<void()> pump) { pump_ = std::move(pump); }

    // Not called by the game: prepares every polygon without drawing it (u, v scaled by the size
    // less one, no offset).
    void SetUpPolygons(DisplayList& list);
    // Not called by the game: every polygon's edges in colour 0x7FE0, at most one frame per 16 ms,
    // then the present's result.
    [[nodiscard]] int32_t DrawWireframe(DisplayList& list);
    // Not called by the game: 'value' in 5 x 7 digits over a cleared box of 'digits' x 7 pixels at
    // (x, y) of the view.
    void DrawNumber(int32_t digits, int32_t value, int32_t x, int32_t y, uint16_t colour);

    int32_t Valid() const { return valid_; }
    int32_t SlotCount() const { return slotCount_; }
    const TextureSlot& Slot(int32_t n) const { return slots_[n]; }
    uint16_t* BackBuffer() { return backBuffer_.get(); }
    uint16_t Black() const { return black_; }
    uint16_t PackPaletteEntry(const uint8_t entry[4]) const;
    struct ViewRect {
        int32_t top = 0, bottom = 479, left = 0, right = 639, width = 640, height = 480;
    };
    const ViewRect& View() const { return view_; }

private:
    void RasterizePolygons(DisplayList& list);
    [[nodiscard]] int32_t PresentView();
    void DrawBorderTiles(uint8_t* surface, int32_t pitch, int32_t width, int32_t height);
    [[nodiscard]] bool LockBackSurface();
    void UnlockBackSurface();
    void PaintTile(uint8_t* surface, int32_t pitch, int32_t width, int32_t height, int32_t row,
                   int32_t column);

    AlignedPool<SpanRecord> spanPool_{1};
    AlignedPool<SpanEdge> edgePool_{kSpanEdgeCapacity};
    std::unique_ptr<TextureSlot[]> slots_;
    int32_t slotCount_ = 0;
    int32_t valid_ = 0;
    DDVideo* video_ = nullptr;
    plat::IDirectDrawSurface* backSurface_ = nullptr;
    plat::DDSURFACEDESC lockDesc_;
    int32_t locked_ = 0;
    ChannelFormat channels_[3];
    uint16_t black_ = 0;
    ViewRect view_;
    int32_t topTileRows_ = 0;
    int32_t bottomTileRow_ = 0;
    int32_t leftTileColumns_ = 0;
    int32_t rightTileColumn_ = 0;
    void (*borderPainter_)(uint8_t*, int32_t) = FillBorderTile555;
    std::unique_ptr<uint16_t[]> backBuffer_;
    std::function<void()> pump_;
};
