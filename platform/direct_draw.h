// The display interface the game's display object is written against: drivers, the display
// object with its second interface, modes, surfaces, palettes and the vertical blank. Numbers
// keep their historic values, because the game compares them. The objects behind it are the
// stand-ins of display_surfaces.h.
#pragma once

#include <cstdint>

#include "platform/direct_draw_surface.h"
#include "platform/win_types.h"

namespace plat {

constexpr HRESULT MakeDisplayResult(uint32_t code) {
    return static_cast<HRESULT>(0x88760000u + code);
}

// Result codes.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_CANNOTATTACHSURFACE = MakeDisplayResult(10);
constexpr HRESULT DDERR_INVALIDCAPS = MakeDisplayResult(100);
constexpr HRESULT DDERR_INVALIDMODE = MakeDisplayResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDisplayResult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDisplayResult(145);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDisplayResult(215);
constexpr HRESULT DDERR_NOTFOUND = MakeDisplayResult(255);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDisplayResult(380);
constexpr HRESULT DDERR_SURFACEALREADYATTACHED = MakeDisplayResult(410);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDisplayResult(430);
constexpr HRESULT DDERR_SURFACENOTATTACHED = MakeDisplayResult(460);
constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = MakeDisplayResult(561);
constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDisplayResult(563);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDisplayResult(564);
constexpr HRESULT DDERR_HWNDSUBCLASSED = MakeDisplayResult(570);
constexpr HRESULT DDERR_HWNDALREADYSET = MakeDisplayResult(571);
constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeDisplayResult(572);
constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = MakeDisplayResult(581);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDisplayResult(582);
constexpr HRESULT DDERR_NOTLOCKED = MakeDisplayResult(584);
constexpr HRESULT DDERR_WRONGMODE = MakeDisplayResult(587);
constexpr HRESULT DDERR_NOTPALETTIZED = MakeDisplayResult(589);
constexpr HRESULT DDERR_NOMIPMAPHW = MakeDisplayResult(591);
constexpr HRESULT DDERR_INVALIDSURFACETYPE = MakeDisplayResult(592);

// Enumeration callbacks answer these.
constexpr int DDENUMRET_CANCEL = 0;
constexpr int DDENUMRET_OK = 1;

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x2;
constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x4;
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;

// Which fields of a surface description are filled.
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSD_ZBUFFERBITDEPTH = 0x40;
constexpr DWORD DDSD_LPSURFACE = 0x800;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
constexpr DWORD DDSD_MIPMAPCOUNT = 0x20000;

// Surface capabilities.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_TEXTURE = 0x1000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x2000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr DWORD DDSCAPS_ZBUFFER = 0x20000;
constexpr DWORD DDSCAPS_MIPMAP = 0x400000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;
constexpr DWORD DDSCAPS_NONLOCALVIDMEM = 0x20000000;

// Driver capabilities.
constexpr DWORD DDCAPS_3D = 0x1;
constexpr DWORD DDCAPS2_NONLOCALVIDMEM = 0x200;

// Pixel formats.
constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
constexpr DWORD DDPF_ALPHA = 0x2;
constexpr DWORD DDPF_PALETTEINDEXED4 = 0x8;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;
constexpr DWORD DDPF_RGB = 0x40;
constexpr DWORD DDPF_ZBUFFER = 0x400;

constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDLOCK_NOWAIT = 0x0;
constexpr DWORD DDLOCK_NOSYSLOCK = 0x800;
constexpr DWORD DDPCAPS_8BIT = 0x4;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;
constexpr DWORD DDCKEY_SRCBLT = 0x8;
constexpr DWORD DDSCAPS_ALLOCONLOAD = 0x4000000;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;
constexpr DWORD DDWAITVB_BLOCKEND = 0x4;

// What a driver can do; two of these come from GetCaps, one for the hardware and one for the
// emulation layer. The size field must be set by the caller.
struct DDCAPS {
    uint32_t size = sizeof(DDCAPS);
    uint32_t caps = 0;   // DDCAPS_*
    uint32_t caps2 = 0;  // DDCAPS2_*
    uint32_t palCaps = 0;
    uint32_t zBufferBitDepths = 0;
    uint32_t vidMemTotal = 0;
    uint32_t vidMemFree = 0;
    DDSCAPS surfaceCaps;
};

struct PALETTEENTRY {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

class IDirectDrawPalette {
public:
    virtual ~IDirectDrawPalette() = default;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* out) = 0;
    virtual HRESULT SetEntries(DWORD flags, DWORD start, DWORD count,
                               const PALETTEENTRY* entries) = 0;
};

using LPDDENUMCALLBACKA = BOOL (*)(GUID* guid, char* description, char* name, void* context);
using LPDDENUMMODESCALLBACK = HRESULT (*)(DDSURFACEDESC* mode, void* context);

// The first display interface.
class IDirectDraw {
public:
    virtual ~IDirectDraw() = default;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
    virtual HRESULT GetCaps(DDCAPS* hardware, DDCAPS* emulation) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC* filter, void* context,
                                     LPDDENUMMODESCALLBACK callback) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void* outer) = 0;
    virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out,
                                  void* outer) = 0;
    virtual HRESULT GetGDISurface(IDirectDrawSurface** out) = 0;
    virtual HRESULT WaitForVerticalBlank(DWORD flags, void* event) = 0;
};

// The second display interface: a refresh rate for modes, and the video memory figures.
class IDirectDraw2 : public IDirectDraw {
public:
    using IDirectDraw::SetDisplayMode;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh,
                                   DWORD flags) = 0;
    virtual HRESULT GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) = 0;
};

extern const GUID IID_IDirectDraw;
extern const GUID IID_IDirectDraw2;
extern const GUID IID_IDirectDrawSurface;
extern const GUID IID_IDirectDrawSurface3;

// Calls back once per configured driver, the primary display driver with a null GUID; a
// callback answering DDENUMRET_CANCEL ends the enumeration.
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context);
// A display object on the driver with that GUID (null: the primary display driver).
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, void* outer);

}  // namespace plat
