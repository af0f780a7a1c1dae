// The 3-D device rasterizer: draws the frame's display list as pre-transformed, pre-clipped
// textured triangles into the display's back buffer with a 16-bit z-buffer, one texture at a
// time, and presents the frame by flipping. The device, its viewport and background material
// are made by Init; textures are device texture surfaces (with their mip levels, palette and
// colour key) registered under their texture key.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/bit_set.h"
#include "engine/rasterizer.h"
#include "platform/direct_3d.h"

class DDVideo;

// Device modes: the bits of the start-up's hardware mask.
inline constexpr int32_t kDeviceEmulation = 1;  // software emulation, textures in system memory
inline constexpr int32_t kDeviceAgp = 2;        // hardware, textures in AGP memory
inline constexpr int32_t kDeviceLocal = 4;      // hardware, textures in local video memory

inline constexpr int32_t kMaxTextureFormats = 20;
inline constexpr int32_t kTextureRegistrations = 256;
inline constexpr int32_t kTriangleBufferTriangles = 1500;
inline constexpr int32_t kTrianglesPerDraw = 256;
inline constexpr int32_t kVerticesPerDraw = 3 * kTrianglesPerDraw;
// The far end of the viewport's depth range.
inline constexpr float kViewportMaxZ = 3000.0f;

// An owned reference on a reference-counted device object: released when reset or destroyed.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* object) : object_(object) {}
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : object_(other.Detach()) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }

    void Reset(T* object = nullptr) {
        if (object_) object_->Release();
        object_ = object;
    }
    T* Detach() {
        T* object = object_;
        object_ = nullptr;
        return object;
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Where a creating call stores the new reference; anything held is released first.
    T** Out() {
        Reset();
        return &object_;
    }

private:
    T* object_ = nullptr;
};

// One enumerated texture format.
struct TextureFormat {
    plat::DDSURFACEDESC desc;
    int32_t palettized = 0;
    int32_t redBits = 0;
    int32_t blueBits = 0;
    int32_t greenBits = 0;
    int32_t alphaBits = 0;
    int32_t paletteBits = 0;  // 8, 4 or 0
    int32_t colourBits = 0;   // 8 or 4 when palettized, else red + green + blue
};

// Records a reported format into 'format'; false for a format that is not kept (8-bit
// palettized with alpha, or an RGB format with an empty colour mask).
[[nodiscard]] bool RecordTextureFormat(const plat::DDSURFACEDESC& reported, TextureFormat* format);
// The format all textures use: 8-bit palettized, else 15-bit without a single alpha bit, else
// 16-bit, else 1-5-5-5. -1 when none fits.
int32_t ChooseTextureFormat(std::span<const TextureFormat> formats);

// A device texture under its texture key.
struct TextureRegistration {
    int32_t key = -1;
    ComRef<plat::IDirectDrawSurface> surface;
    ComRef<plat::IDirectDrawPalette> palette;
    ComRef<plat::IDirect3DTexture2> texture;
    uint32_t handle = 0;
    uint8_t* lockedAddress = nullptr;
    int32_t lockedPitch = 0;
    uint32_t bytes = 0;  // texels of every level, for the emulation device's memory figure

    bool Used() const { return static_cast<bool>(surface); }
};

// Not called by the game: ReplaceTexture's copy of 'rows' rows of 'rowBytes' bytes,
// 'sourcePitch' apart in 'source', into a locked surface at its pitch. The copy stops at the
// surface's height and pitch and at the end of the source. The rows copied.
int32_t CopyRowsToLockedSurface(const plat::DDSURFACEDESC& locked, std::span<const uint8_t> source,
                                int32_t sourcePitch, int32_t rowBytes, int32_t rows);

class RasterizerD3D : public Rasterizer {
public:
    // 'deviceMode' 1, 2 or 4. 'physicalMemory' 0 asks the system; tests give a figure.
    RasterizerD3D(DDVideo* video, int32_t deviceMode, uint64_t physicalMemory = 0);
    ~RasterizerD3D() override;

    [[nodiscard]] int32_t Init() override;
    int32_t GetTextureBitDepth() override;
    int32_t RequiresSquareTextures() override { return squareOnly_; }
    int32_t GetMaxTextureWidth() override { return maxTextureWidth_; }
    int32_t GetMaxTextureHeight() override { return maxTextureHeight_; }
    int32_t SetStateBlock(const RenderStateBlock* block) override;
    int32_t SetZBufferOn(int32_t on) override;
    int32_t SetZBufferZFunc(int32_t function) override;
    int32_t SetFilterSettings(int32_t trilinear, int32_t bilinear, int32_t mipMapping) override;
    [[nodiscard]] int32_t BeginFrame() override;
    int32_t DrawTriangleBatches(std::span<const ScreenVertex> triangleVertices,
                                std::span<const TriangleBatch> batches) override;
    [[nodiscard]] int32_t DrawPolygons(DisplayList& list) override;
    [[nodiscard]] int32_t Flip() override;
    [[nodiscard]] int32_t LoadLibraryTexture(World* world, int32_t texture,
                                             uint32_t* handle) override;
    int32_t ReleaseAllTextures() override;
    [[nodiscard]] int32_t RestoreSurfaces() override;
    const char* GetErrorText(int32_t status) override;
    uint32_t GetTextureMemoryTotal() override;
    uint32_t GetTextureMemoryFree() override;
    uint8_t* LockRegisteredTexture(int32_t key, int32_t* pitch) override;
    int32_t UnlockRegisteredTexture(int32_t key) override;
    int32_t ChangeTexturePalette(int32_t key, std::span<const uint8_t> entries) override;
    int32_t FindTexture(uint32_t handle) override;
    int32_t ReplaceTexture(uint32_t handle, const ReplacementImage& image) override;
    int32_t ResetRenderTarget() override;
    int32_t AreTexturesReadable() override { return deviceMode_ == kDeviceLocal ? 0 : 1; }

    // Not called by the game: one texture given back, found by its device handle or by its
    // entry among the registrations (0 .. count - 1); its handle-table entry is cleared and its
    // interfaces released. E_INVALIDARG when no used entry matches.
    int32_t ReleaseTexture(uint32_t handle);
    int32_t ReleaseTextureEntry(int32_t entry);

    // Applies the whole render-state block to the device.
    int32_t SetRenderState();
    // Not called by the game: a bitmap copied onto the back buffer.
    int32_t LoadBitmapToBackbuffer(const char* name);

    // Texture creation, called by LoadLibraryTexture.
    int32_t LoadTexture(ComRef<plat::IDirectDrawSurface>* surface,
                        ComRef<plat::IDirectDrawPalette>* palette, World* world, int32_t key,
                        int32_t* keyed);
    // A checkerboard of one-texel squares, in place of a texture that has no format to go in.
    int32_t LoadCheckerTexture(ComRef<plat::IDirectDrawSurface>* surface,
                               ComRef<plat::IDirectDrawPalette>* palette, int32_t width,
                               int32_t height, int32_t bits, int32_t mipLevels);
    // Not called by the game: a one-level system-memory texture of one-texel squares.
    int32_t LoadSolidTexture(ComRef<plat::IDirectDrawSurface>* surface,
                             ComRef<plat::IDirectDrawPalette>* palette, int32_t width,
                             int32_t height, int32_t bits);
    // Not called by the game: bitmaps need the system's picture calls, which do not exist here.
    int32_t LoadBitmapTexture(ComRef<plat::IDirectDrawSurface>* surface, const char* name);
    // Makes the surface a device texture and records it under 'key'. Takes the references it
    // is given: on failure they are released.
    int32_t RegisterTexture(uint32_t* handle, ComRef<plat::IDirectDrawSurface> surface,
                            ComRef<plat::IDirectDrawPalette> palette, int32_t key, int32_t keyed);

    // What tests and the start-up look at.
    int32_t DeviceMode() const { return deviceMode_; }
    int32_t ScreenWidth() const { return screenWidth_; }
    int32_t ScreenHeight() const { return screenHeight_; }
    int32_t ScreenBits() const { return screenBits_; }
    int32_t FormatCount() const { return formatCount_; }
    const TextureFormat& Format(int32_t n) const { return formats_[n]; }
    int32_t ChosenFormat() const { return chosenFormat_; }
    int32_t RegistrationCount() const { return registrationCount_; }
    const TextureRegistration& Registration(int32_t n) const { return registrations_[n]; }
    uint32_t HandleOf(int32_t key) const;
    bool HasDevice() const { return static_cast<bool>(device_); }
    bool HasDirect3D() const { return static_cast<bool>(direct3d_); }
    bool HasViewport() const { return static_cast<bool>(viewport_); }
    bool HasMaterial() const { return static_cast<bool>(material_); }
    const plat::D3DVIEWPORT2& ViewportDesc() const { return viewportDesc_; }

    // Not called by the game: the display's bit-depth flag for a depth of 1, 2, 4, 8, 16, 24 or
    // 32 bits; -100 for any other.
    static int32_t BitDepthFlag(int32_t bits);

private:
    static plat::HRESULT RecordFormatCallback(plat::DDSURFACEDESC* format, void* context);
    int32_t QueryMemory();
    int32_t CreateZBuffer();
    void AttachBackground();
    void ReleaseDevice();
    int32_t ClearViewport();
    int32_t DrawTriangles(const ScreenVertex* vertices, int32_t triangles);
    int32_t Run512Test();
    // The surface caps a texture is made with in this device mode (the local-video device
    // copies its textures from system memory).
    uint32_t TextureCaps() const;
    TextureRegistration* FindRegistration(int32_t key);
    // The first enumerated format of these colour bits (palettized when 8); null when none.
    const TextureFormat* FormatWithBits(int32_t bits) const;
    void ReleaseRegistration(TextureRegistration& entry);

    DDVideo* video_ = nullptr;
    plat::IDirectDraw2* directDraw_ = nullptr;  // the display object's, borrowed
    uint64_t physicalMemory_ = 0;
    int32_t maxVertices_ = 0;
    int32_t maxTriangles_ = 0;
    std::unique_ptr<ScreenVertex[]> triangles_;
    BitSet drawn_;
    ComRef<plat::IDirect3D2> direct3d_;
    ComRef<plat::IDirect3DDevice2> device_;
    ComRef<plat::IDirect3DViewport2> viewport_;
    ComRef<plat::IDirect3DMaterial2> material_;
    plat::D3DVIEWPORT2 viewportDesc_;
    int32_t deviceMode_ = kDeviceEmulation;
    int32_t screenWidth_ = 0;
    int32_t screenHeight_ = 0;
    int32_t screenBits_ = 0;
    int32_t formatCount_ = 0;
    TextureFormat formats_[kMaxTextureFormats];
    int32_t chosenFormat_ = -1;
    const TextureFormat* format_ = nullptr;
    std::unique_ptr<TextureRegistration[]> registrations_;
    int32_t registrationCount_ = 0;
    uint32_t handles_[kTextureRegistrations] = {};
    int32_t squareOnly_ = 0;
    int32_t maxTextureWidth_ = 512;
    int32_t maxTextureHeight_ = 512;
};

// The one Direct3D rasterizer while it is the one in use; null otherwise.
extern RasterizerD3D* pgRasterizerD3D;
