// The display object: chooses a display driver by weighted criteria, sets the mode, makes the
// primary surface as a flip chain with one back buffer, a z-buffer and other surfaces, flips and
// restores them, and keeps the memory addresses of front and back buffer so that the screen
// canvas can draw into them without locking every frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/direct_draw.h"
#include "platform/gdi.h"
#include "platform/win_types.h"

// One enumerated display driver.
struct DriverInfo {
    plat::GUID* guid = nullptr;  // owned copy; null for the primary display driver
    char name[255] = {};
    char description[255] = {};
    plat::DDCAPS hardwareCaps;  // both all zero when the driver's caps were not queried
    plat::DDCAPS emulationCaps;
};

// One entry of a caller's list of what it wants of a driver (see DDVideo::ScoreDriver).
struct DriverCriterion {
    int32_t type = 0;
    const char* string = nullptr;  // read by type 100 only
    int32_t weight = 0;
};

struct DisplayModeInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
};

class DDVideo {
public:
    static constexpr int kMaxDrivers = 5;
    static constexpr int kMaxModes = 40;
    static constexpr int kMaxNameLength = 254;

    DDVideo();
    ~DDVideo();
    DDVideo(const DDVideo&) = delete;
    DDVideo& operator=(const DDVideo&) = delete;

    // Set-up and teardown.
    plat::HRESULT Init(plat::HWND window, const DriverCriterion* criteria, int count,
                       plat::DWORD cooperativeFlags, plat::DWORD driverCapsFlags);
    plat::HRESULT CreateDirectDraw(int useChosenDriver);
    plat::HRESULT SetCooperativeLevel(plat::DWORD flags);
    // Not called by the game: the same through the second interface.
    plat::HRESULT SetCooperativeLevel2(plat::DWORD flags);
    plat::HRESULT SetDisplayMode(int width, int height, int bits, int refresh, plat::DWORD flags);
    // Not called by the game: sets the current mode-table entry again.
    plat::HRESULT ResetDisplayMode();
    plat::HRESULT CreatePrimarySurface(plat::IDirectDrawSurface** out, plat::DWORD flags);
    plat::HRESULT CreateZBuffer(int depthBits, int width, int height, plat::DWORD extraCaps,
                                plat::IDirectDrawSurface** out);
    plat::HRESULT CreateSurface(plat::DDSURFACEDESC* desc, plat::IDirectDrawSurface** out,
                                void* outer);
    plat::HRESULT CreateMipmapSurface(plat::IDirectDrawSurface** out, plat::DDSURFACEDESC* desc,
                                      int levels);
    // Not called by the game: the two client surface forms, and the z-buffer detached and
    // released.
    plat::HRESULT CreateClientSurface(plat::DDSURFACEDESC* desc, plat::IDirectDrawSurface** out,
                                      void* outer);
    plat::HRESULT CreateClientMipmapSurface(plat::IDirectDrawSurface** out,
                                            plat::DDSURFACEDESC* desc, int levels);
    void ReleaseZBuffer();
    void ReleaseAll();

    // Frames and surfaces.
    plat::HRESULT Flip(plat::DWORD flags);
    plat::HRESULT ShowGdiSurface(plat::DWORD flags);
    plat::HRESULT RestoreSurfaces();
    plat::HRESULT UpdateSurfacePointers();
    plat::HRESULT CheckFlipSwap();
    plat::HRESULT ReadPixelFormat();

    // Getters: a result code, the value through the out pointer.
    plat::HRESULT GetDD1Interface(plat::IDirectDraw** out);
    plat::HRESULT GetDD2Interface(plat::IDirectDraw2** out);
    plat::HRESULT GetPrimarySurface(plat::IDirectDrawSurface** out);
    plat::HRESULT GetBackBufferSurface(plat::IDirectDrawSurface** out);
    plat::HRESULT GetZBufferSurface(plat::IDirectDrawSurface** out);
    plat::HRESULT GetGDISurface(plat::IDirectDrawSurface** out);
    // Not called by the game: the primary's row pitch, 1 without a primary.
    int GetPrimaryPitch();
    uint32_t GetRedMask() const { return redMask; }
    uint32_t GetGreenMask() const { return greenMask; }
    uint32_t GetBlueMask() const { return blueMask; }
    // Not called by the game: driver 'index' of the list, null outside it.
    DriverInfo* GetDriverInfo(int index);
    int HasDriverCaps2(plat::DWORD bits);
    int HasSurfaceCaps(plat::DWORD bits);
    plat::HRESULT QueryVideoMemory(plat::DDSCAPS* caps, plat::DWORD* total, plat::DWORD* free);
    // Not called by the game: the 16-bit z-buffer value at (x, y), and a surface filled with
    // bytes of 0x7F (1 for a null surface, 0 otherwise).
    int ReadZBufferValue(int x, int y);
    int FillSurfaceGrey(plat::IDirectDrawSurface* surface);

    // Driver choice.
    static int ScoreDriver(const DriverInfo* record, const DriverCriterion* criteria, int count);
    int ChooseDriver(const DriverCriterion* criteria, int count) const;

    // Read directly by the rest of the program.
    plat::HWND window = nullptr;
    plat::IDirectDraw* directDraw = nullptr;
    plat::IDirectDraw2* directDraw2 = nullptr;
    plat::IDirectDrawSurface* primarySurface = nullptr;
    plat::IDirectDrawSurface* backBufferSurface = nullptr;
    plat::IDirectDrawSurface* zBufferSurface = nullptr;
    int backBufferInVideoMemory = 0;
    int zBufferInVideoMemory = 0;
    int fullScreen = 0;
    int driverCount = 0;
    int chosenDriver = 0;
    DriverInfo drivers[kMaxDrivers];
    int modeCount = 0;
    int currentMode = 0;
    DisplayModeInfo modes[kMaxModes];
    int bitCount = 0;
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint8_t* frontMemory = nullptr;
    uint8_t* backMemory = nullptr;
    int addressesSwap = 0;
    int swapKnown = 0;
    plat::DWORD cooperativeFlags = 0;
    plat::DWORD driverCapsFlags = 3;

private:
    static plat::BOOL EnumDriverCallback(plat::GUID* guid, char* description, char* name,
                                         void* context);
    static plat::HRESULT EnumModeCallback(plat::DDSURFACEDESC* mode, void* context);
    void AddDriver(const plat::GUID* guid, const char* description, const char* name);
    plat::HRESULT FlipPrimary(plat::DWORD flags);
    // The checks and changes a mip-mapped surface's description gets before creation.
    plat::HRESULT PrepareMipmapDesc(plat::IDirectDrawSurface** out, plat::DDSURFACEDESC* desc,
                                    int levels);
    void ReleaseSurface(plat::IDirectDrawSurface*& surface);
};

// The one display object; null before the start-up makes it and after the shutdown.
extern DDVideo* pgDDVideo;

// The criteria the start-up hands to DDVideo::Init for a raster mode (-1 automatic, 1, 2, and
// every other); `videoDevice` is the named display device, empty or null for none. Fills at
// most 4 entries and the driver caps flags; returns the count.
int DriverCriteriaForRasterMode(int rasterMode, const char* videoDevice,
                                DriverCriterion criteria[4], plat::DWORD* driverCapsFlags);

// The bitmap 'name' as a DIB section: the program's own bitmap resource of that name, else the
// .bmp file of that game path. Null when neither can be read; the caller deletes it.
plat::HBITMAP LoadNamedBitmap(const char* name);

// Copy a Windows bitmap onto a surface, stretched over the whole of it, and build a palette from
// a bitmap's colour table. The copies answer E_FAIL for a missing bitmap or surface, else the
// result of the surface's device context.
plat::HRESULT LoadBitmapToSurface(plat::IDirectDrawSurface* surface, const char* name);
plat::HRESULT DDCopyBitmap(plat::IDirectDrawSurface* surface, plat::HBITMAP bitmap, int x, int y,
                           int width, int height);
plat::IDirectDrawPalette* LoadBitmapPalette(plat::IDirectDraw* directDraw, const char* name);

// Fills 256 entries from the colour table of a bitmap file's bytes (file header, info header,
// table); the entries it does not reach keep their values. False when the bytes are no bitmap.
[[nodiscard]] bool ReadBitmapFilePalette(const uint8_t* data, size_t size,
                                         plat::PALETTEENTRY* entries);
// Fills the first entries from the colour table of a bitmap resource's bytes (info header,
// table), as many as the header's colour count and the bytes hold, red from each entry's third
// byte; the others keep their values. False when the bytes cannot hold their info header.
[[nodiscard]] bool ReadBitmapResourcePalette(const uint8_t* data, size_t size,
                                             plat::PALETTEENTRY* entries);
