// The display stand-ins behind direct_draw.h: configurable drivers, display objects, surfaces in
// memory and palettes. The primary surface is shown through the back end after every flip (and
// whenever PresentDisplay is called): the headless back end keeps it as its last frame, the SDL
// one shows it in the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/direct_3d_device.h"
#include "platform/direct_draw.h"

namespace plat {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits = 0;  // as enumerated; a 15-bit mode makes 5-5-5 surfaces
};

struct VideoMemoryFigures {
    DWORD localTotal = 0;
    DWORD localFree = 0;
    DWORD nonLocalTotal = 0;
    DWORD nonLocalFree = 0;
};

// One display driver of the simulated machine.
struct DisplayDriverConfig {
    bool hasGuid = false;  // false: the primary display driver
    GUID guid;
    std::string name = "display";
    std::string description = "Primary Display Driver";
    DDCAPS hardwareCaps;
    DDCAPS emulationCaps;
    bool failCreate = false;   // DirectDrawCreate on it fails
    bool failGetCaps = false;  // GetCaps fails
    std::vector<DisplayMode> modes = DefaultModes();
    DisplayMode desktopMode{640, 480, 16};
    // The masks of a 16-bit mode (a 15-bit mode is always 5-5-5).
    uint32_t redMask16 = 0xF800;
    uint32_t greenMask16 = 0x07E0;
    uint32_t blueMask16 = 0x001F;
    // Flipping exchanges the memory of front and back buffer (addresses swap), or copies the
    // back buffer to the front buffer (addresses stay).
    bool flipSwapsMemory = true;
    bool backBufferInVideoMemory = true;
    bool zBufferInVideoMemory = true;
    bool hasGdiSurface = true;
    bool restoreMovesMemory = false;  // a restored surface gets new memory
    int extraPitchBytes = 0;          // added to every row, to catch code that ignores the pitch
    VideoMemoryFigures videoMemory{4u << 20, 4u << 20, 0, 0};
    // Surfaces in video memory take their bytes from the free figures, which then limit them:
    // a surface that must be in video memory and does not fit fails with
    // DDERR_OUTOFVIDEOMEMORY, one that may be anywhere goes to system memory. Off: the figures
    // are only reported.
    bool trackVideoMemory = false;
    // The 3D device the display object offers.
    Direct3DConfig direct3d;
    int refreshHz = 60;

    static std::vector<DisplayMode> DefaultModes();
};

// Installs the drivers the display functions see (an empty list restores the default: one
// primary display driver without 3D hardware) and returns the previous list.
std::vector<DisplayDriverConfig> SetDisplayDrivers(std::vector<DisplayDriverConfig> drivers);
std::vector<DisplayDriverConfig> DisplayDrivers();

// Installs drivers for a scope, for tests.
class ScopedDisplayDrivers {
public:
    explicit ScopedDisplayDrivers(std::vector<DisplayDriverConfig> drivers);
    ~ScopedDisplayDrivers();
    ScopedDisplayDrivers(const ScopedDisplayDrivers&) = delete;
    ScopedDisplayDrivers& operator=(const ScopedDisplayDrivers&) = delete;

private:
    std::vector<DisplayDriverConfig> previous_;
};

class DisplaySurface;
struct Direct3DState;

// A display object. Both interfaces are this one object with one reference count; when it
// reaches 0 the object destroys every surface it made that is still alive.
class DisplayDevice final : public IDirectDraw2 {
public:
    explicit DisplayDevice(const DisplayDriverConfig& config);
    ~DisplayDevice() override;
    DisplayDevice(const DisplayDevice&) = delete;
    DisplayDevice& operator=(const DisplayDevice&) = delete;

    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT GetCaps(DDCAPS* hardware, DDCAPS* emulation) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh,
                           DWORD flags) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC* filter, void* context,
                             LPDDENUMMODESCALLBACK callback) override;
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer) override;
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out,
                          void* outer) override;
    HRESULT GetGDISurface(IDirectDrawSurface** out) override;
    HRESULT WaitForVerticalBlank(DWORD flags, void* event) override;
    HRESULT GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) override;

    // What tests and the back ends look at.
    const DisplayDriverConfig& Config() const { return config_; }
    DisplayMode CurrentMode() const { return mode_; }
    DWORD CooperativeFlags() const { return cooperativeFlags_; }
    HWND CooperativeWindow() const { return window_; }
    int ModeChanges() const { return modeChanges_; }
    DisplaySurface* Primary() const { return primary_; }
    int LiveSurfaces() const { return static_cast<int>(surfaces_.size()); }
    // Loses every surface, as when the application loses the screen.
    void LoseSurfaces();
    // Shows the primary surface's front buffer through the back end.
    bool PresentPrimary();
    // Video memory in use by surfaces (with trackVideoMemory).
    DWORD LocalVideoMemoryUsed() const { return localUsed_; }
    DWORD NonLocalVideoMemoryUsed() const { return nonLocalUsed_; }
    // The tables the 3D objects of this display share (made by them on first use).
    std::shared_ptr<Direct3DState>& Direct3DShared() { return direct3d_; }

private:
    friend class DisplaySurface;
    HRESULT CreatePrimary(const DDSURFACEDESC& desc, DisplaySurface** out);
    HRESULT CreateZBufferSurface(const DDSURFACEDESC& desc, DisplaySurface** out);
    HRESULT CreatePlainSurface(const DDSURFACEDESC& desc, DisplaySurface** out);
    void ModeFormat(DDSURFACEDESC& shape) const;
    void FormatOfMode(const DisplayMode& mode, DDSURFACEDESC& shape) const;
    void Forget(DisplaySurface* surface);
    // The bytes a surface of that shape takes (as AllocateMemory lays it out).
    size_t SurfaceBytes(const DDSURFACEDESC& shape) const;
    // Takes bytes from the free figure of a pool; false when they do not fit.
    bool Reserve(bool nonLocal, size_t bytes);
    void GiveBack(bool nonLocal, size_t bytes);
    // With trackVideoMemory, decides where a surface chain of 'bytes' asking for 'caps' lands:
    // video (reserved) or system memory, or fails when it must be in video memory.
    HRESULT PlaceInMemory(DWORD& caps, bool mustBeVideo, size_t bytes, bool* reserved);

    DisplayDriverConfig config_;
    uint32_t refs_ = 1;
    DisplayMode mode_;
    DWORD cooperativeFlags_ = 0;
    HWND window_ = nullptr;
    int modeChanges_ = 0;
    DisplaySurface* primary_ = nullptr;
    uint8_t* gdiMemory_ = nullptr;  // the memory the primary was made with, where GDI draws
    std::vector<DisplaySurface*> surfaces_;  // every surface made here that is a chain's root
    std::vector<uint16_t> scratch_;          // a frame converted to 16 bits for the back end
    DWORD localUsed_ = 0;
    DWORD nonLocalUsed_ = 0;
    std::shared_ptr<Direct3DState> direct3d_;
};

// A surface in memory. The members of a complex surface (the back buffer of a flip chain, the
// levels of a mip map) belong to the chain's root and go with it.
class DisplaySurface final : public IDirectDrawSurface {
public:
    ~DisplaySurface() override;
    DisplaySurface(const DisplaySurface&) = delete;
    DisplaySurface& operator=(const DisplaySurface&) = delete;

    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
    HRESULT Lock(DDSURFACEDESC* desc, uint32_t flags) override;
    HRESULT Unlock(void* pointer) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT GetCaps(DDSCAPS* caps) override;
    HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) override;
    HRESULT AddAttachedSurface(IDirectDrawSurface* surface) override;
    HRESULT DeleteAttachedSurface(uint32_t flags, IDirectDrawSurface* surface) override;
    HRESULT Flip(IDirectDrawSurface* target, uint32_t flags) override;
    HRESULT IsLost() override;
    HRESULT Restore() override;
    HRESULT SetSurfaceDesc(DDSURFACEDESC* desc, uint32_t flags) override;
    HRESULT SetPalette(IDirectDrawPalette* palette) override;
    HRESULT GetPalette(IDirectDrawPalette** out) override;
    HRESULT SetColorKey(uint32_t flags, DDCOLORKEY* key) override;
    HRESULT GetColorKey(uint32_t flags, DDCOLORKEY* key) override;

    // What the 3D device reads when it draws.
    const DDSURFACEDESC& Shape() const { return shape_; }
    DisplaySurface* NextLevel() const { return next_.get(); }
    IDirectDrawPalette* Palette() const { return palette_; }
    const DDCOLORKEY* ColorKey() const { return hasColorKey_ ? &colorKey_ : nullptr; }
    bool Lost() const { return lost_; }
    DisplayDevice* Device() const { return device_; }
    // The z-buffer attached to this surface, or null.
    DisplaySurface* AttachedZBuffer() const;

    // Test switches and views.
    void MoveMemoryOnNextLock() { moveOnNextLock_ = true; }
    void SetLockFailure(bool fail) { failLocks_ = fail; }
    void MarkLost() { lost_ = true; }
    uint8_t* Memory() const { return memory_; }
    int Pitch() const { return pitch_; }
    int Width() const { return static_cast<int>(shape_.width); }
    int Height() const { return static_cast<int>(shape_.height); }
    DWORD Caps() const { return shape_.caps; }
    int LockCount() const { return locks_; }
    int FlipCount() const { return flips_; }
    int AttachedCount() const { return static_cast<int>(attached_.size()); }

private:
    friend class DisplayDevice;
    DisplaySurface(DisplayDevice* device, const DDSURFACEDESC& shape, DisplaySurface* root);
    void AllocateMemory();
    void MoveMemory();
    void FillDesc(DDSURFACEDESC* desc) const;
    void DropAttachments(bool release);
    bool ChainBusy() const;
    void CopyRowsFrom(const DisplaySurface& other);

    DisplayDevice* device_;
    DisplaySurface* root_;  // the owner when this is a member of a complex surface
    DDSURFACEDESC shape_;   // size, format and caps; `surface` unused
    int pitch_ = 0;
    uint32_t refs_ = 1;
    uint8_t* memory_ = nullptr;
    // Memory this surface has had; earlier blocks stay allocated so that a canvas still
    // pointing at one never touches freed memory.
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    bool clientMemory_ = false;                  // memory_ is the caller's (SetSurfaceDesc)
    std::unique_ptr<DisplaySurface> next_;       // back buffer, or the next mip level
    std::vector<IDirectDrawSurface*> attached_;  // explicit attachments, each holding a reference
    IDirectDrawPalette* palette_ = nullptr;
    DisplayMode madeInMode_;
    bool lost_ = false;
    bool failLocks_ = false;
    bool moveOnNextLock_ = false;
    int locks_ = 0;
    int flips_ = 0;
    DDCOLORKEY colorKey_;
    bool hasColorKey_ = false;
    size_t videoBytes_ = 0;  // reserved for the whole chain (roots only)
    bool nonLocal_ = false;
};

// The display surface behind a surface interface, or null when it is another kind.
DisplaySurface* AsDisplaySurface(IDirectDrawSurface* surface);
DisplayDevice* AsDisplayDevice(IDirectDraw* directDraw);

// Shows the front buffer of the display that made the last primary surface; false when there is
// none or it cannot be shown. The message pump calls it so that drawing made straight into the
// primary surface, without a flip, reaches the screen.
bool PresentDisplay();
// The front buffer PresentDisplay shows, or null; media devices draw their pictures into it.
IDirectDrawSurface* ShownPrimarySurface();

}  // namespace plat
