// The drawing back end of the 3-D view. The engine view draws every frame, loads and releases the
// world's textures and sets render states only through this interface; the software rasterizer
// and the Direct3D rasterizer implement it. Also the two records that pass from the camera to a
// rasterizer every frame (ScreenVertex, DisplayList) and the numbering every rasterizer shares:
// status codes, Z compare functions, texture filters and the RenderStateBlock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/world_records.h"
#include "graphics/rect.h"

class World;

// Status codes of the rasterizers; every other nonzero value is a platform result passed on.
inline constexpr int32_t kRasterOk = 0;
inline constexpr int32_t kRasterInvalidArguments = static_cast<int32_t>(0x89000001u);
inline constexpr int32_t kRasterOutOfMemory = static_cast<int32_t>(0x89000002u);
inline constexpr int32_t kRasterBadZCompare = static_cast<int32_t>(0x89000003u);
// A present whose surface could not be locked (software rasterizer).
inline constexpr int32_t kRasterLockFailed = static_cast<int32_t>(0x89000007u);

// Z compare functions (a pixel is drawn when its depth compared with the stored one passes).
enum ZCompare : int32_t {
    kZNever = 1,
    kZLess = 2,
    kZEqual = 3,
    kZLessEqual = 4,
    kZGreater = 5,
    kZNotEqual = 6,
    kZGreaterEqual = 7,
    kZAlways = 8,
};

// Texture filters: magnification uses the first two only.
enum TextureFilter : int32_t {
    kFilterNearest = 1,
    kFilterLinear = 2,
    kFilterMipNearest = 3,
    kFilterMipLinear = 4,
    kFilterLinearMipNearest = 5,
    kFilterLinearMipLinear = 6,
};

// Eleven values copied as a whole. Values 3 and 6-10 are carried but applied by no rasterizer.
struct RenderStateBlock {
    enum Index {
        kZOn = 0,
        kZFunction = 1,
        kPerspective = 2,
        kMinFilter = 4,
        kMagFilter = 5,
    };
    int32_t values[11] = {};
};

// One projected vertex, field for field the 32-byte transformed-and-lit vertex of the 3-D
// device, so that arrays of them go to the device unchanged.
struct ScreenVertex {
    float sx = 0;   // screen x in pixels
    float sy = 0;   // screen y in pixels, down the screen
    float sz = 0;   // depth 0 at the near plane to 1 at the far distance (hardware path only)
    float rhw = 0;  // 1 / camera-space depth
    // Hardware path: opaque white. Software path: 0, and 1 on a polygon's first vertex once the
    // software rasterizer has turned its u, v into texel units (picking reads the mark).
    uint32_t colour = 0;
    // Hardware path: 0xFF000000. Software path: the vertex's pixel row, written by the snapping.
    uint32_t specular = 0;
    float u = 0;
    float v = 0;
};
static_assert(sizeof(ScreenVertex) == 32);

inline constexpr int32_t kDisplayListVertices = 20500;
inline constexpr int32_t kDisplayListPolygons = 6500;

// One frame's projected polygons, filled by the camera and drawn by a rasterizer. Polygon i uses
// vertices first[i] .. first[i] + count[i] - 1 (at least three, in corner order) and came from
// polygons[i] of the world's visible list; polygons stand in back-to-front order. The arrays are
// allocated once at their capacities.
struct DisplayList {
    DisplayList();
    std::unique_ptr<ScreenVertex[]> vertices;
    std::unique_ptr<int32_t[]> first;
    std::unique_ptr<int32_t[]> count;
    std::unique_ptr<const WorldPolygon*[]> polygons;
    int32_t vertexCount = 0;
    int32_t polygonCount = 0;

    void Clear() { vertexCount = polygonCount = 0; }
};

// A batch of the unused triangle-batch operation: a device texture handle and triangle count.
struct TriangleBatch {
    uint32_t textureHandle = 0;
    int32_t triangleCount = 0;
};

// An 8-bit image with its palette (4 bytes per entry: red, green, blue, flags), borrowed.
struct ReplacementImage {
    int32_t width = 0;
    int32_t height = 0;
    std::span<const uint8_t> pixels;   // width x height, rows of width bytes
    std::span<const uint8_t> palette;  // 256 x 4 bytes
};

class Rasterizer {
public:
    Rasterizer() = default;
    virtual ~Rasterizer() = default;
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    // The operations, in the order of the game's table.
    [[nodiscard]] virtual int32_t Init() { return kRasterOk; }
    virtual int32_t GetTextureBitDepth() { return 8; }
    virtual int32_t RequiresSquareTextures() { return 0; }
    virtual int32_t GetMaxTextureWidth() { return 512; }
    virtual int32_t GetMaxTextureHeight() { return 512; }
    // Null keeps the current block.
    virtual int32_t SetStateBlock(const RenderStateBlock* block);
    virtual int32_t SetZBufferOn(int32_t on);
    virtual int32_t SetZBufferZFunc(int32_t function);
    virtual int32_t SetFilterSettings(int32_t trilinear, int32_t bilinear, int32_t mipMapping);
    [[nodiscard]] virtual int32_t BeginFrame() = 0;
    // Not called by the game: triangles drawn in batches, each with its texture.
    virtual int32_t DrawTriangleBatches(std::span<const ScreenVertex> triangleVertices,
                                        std::span<const TriangleBatch> batches) = 0;
    [[nodiscard]] virtual int32_t DrawPolygons(DisplayList& list) = 0;
    [[nodiscard]] virtual int32_t Flip() = 0;
    [[nodiscard]] virtual int32_t LoadLibraryTexture(World* world, int32_t texture,
                                                     uint32_t* handle) = 0;
    virtual int32_t ReleaseAllTextures() = 0;
    [[nodiscard]] virtual int32_t RestoreSurfaces() { return kRasterOk; }
    virtual const char* GetErrorText(int32_t status);
    virtual uint32_t GetTextureMemoryTotal() { return textureMemoryTotal_; }
    virtual uint32_t GetTextureMemoryFree() { return textureMemoryFree_; }
    // The texels of the texture with that key and the row pitch in bytes; null on failure.
    virtual uint8_t* LockRegisteredTexture(int32_t key, int32_t* pitch);
    virtual int32_t UnlockRegisteredTexture(int32_t key);
    // Replaces entries 0 .. entries.size() / 4 - 1 of the texture's palette (red, green, blue,
    // flags per entry).
    virtual int32_t ChangeTexturePalette(int32_t key, std::span<const uint8_t> entries);
    // The key of the texture with that handle, -1 when none has it.
    virtual int32_t FindTexture(uint32_t handle);
    // Not called by the game: an 8-bit image and its palette copied into the texture.
    virtual int32_t ReplaceTexture(uint32_t handle, const ReplacementImage& image);
    virtual void SetPixelDouble(int32_t) {}
    virtual void SetScanlineMode(int32_t) {}
    // The view rectangle in screen pixels, both edges inside.
    virtual void SetViewport(const Rect&) {}
    // Not called by the game: the device's render target and textures set up again.
    virtual int32_t ResetRenderTarget() { return kRasterOk; }
    virtual int32_t AreTexturesReadable() { return 1; }

    // Stores the status and the text "message\r\nstatus text\r\n\r\n", and writes it to the
    // debugger output after "Rasterizer: " with one more line end.
    void ReportError(int32_t status, const char* message);

    int32_t LastStatus() const { return lastStatus_; }
    const char* LastErrorText() const { return lastError_; }
    int32_t PixelDouble() const { return pixelDouble_; }
    int32_t ScanlineMode() const { return scanlineMode_; }
    const RenderStateBlock& StateBlock() const { return block_; }
    int32_t Trilinear() const { return trilinear_; }
    int32_t Bilinear() const { return bilinear_; }
    int32_t MipMapping() const { return mipMapping_; }

    // The minification filter for these settings (0 for values mip-mapping does not allow).
    static int32_t MinFilterFor(int32_t trilinear, int32_t bilinear, int32_t mipMapping);

protected:
    int32_t lastStatus_ = 0;
    int32_t pixelDouble_ = 0;
    int32_t scanlineMode_ = 0;
    RenderStateBlock block_;
    char lastError_[256] = {};
    int32_t trilinear_ = 0;
    int32_t bilinear_ = 0;
    int32_t mipMapping_ = 0;
    uint32_t textureMemoryFree_ = 0;
    uint32_t textureMemoryTotal_ = 0;
};
