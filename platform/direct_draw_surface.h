// The display-surface calls a canvas makes: describe, lock and unlock. The display layer supplies
// the surfaces; a canvas never owns or releases one.
#pragma once

#include <cstdint>

namespace plat {

using HRESULT = int32_t;

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);

constexpr uint32_t DDLOCK_WAIT = 0x1;

// An interface or driver identifier: 16 bytes compared as they stand.
struct GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};
inline bool operator==(const GUID& a, const GUID& b) {
    for (int i = 0; i < 8; ++i) {
        if (a.data4[i] != b.data4[i]) return false;
    }
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3;
}

// What a surface reports about itself, and where its memory lies while locked. The fields after
// `surface` describe a surface to be created; `flags` says which fields a caller filled (DDSD_*).
struct DDSURFACEDESC {
    uint32_t size = sizeof(DDSURFACEDESC);
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t pitch = 0;
    uint32_t bitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    void* surface = nullptr;
    uint32_t flags = 0;
    uint32_t caps = 0;  // DDSCAPS_*
    uint32_t backBufferCount = 0;
    uint32_t zBufferBitDepth = 0;
    uint32_t mipMapCount = 0;
    // Pixel format flags (DDPF_*) and the alpha mask, for texture formats.
    uint32_t pixelFlags = 0;
    uint32_t alphaMask = 0;
};

struct DDSCAPS {
    uint32_t caps = 0;
};

struct DDPIXELFORMAT {
    uint32_t size = sizeof(DDPIXELFORMAT);
    uint32_t flags = 0;  // DDPF_*
    uint32_t rgbBitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
};

// A source colour key: texels from low to high (raw values) are not drawn.
struct DDCOLORKEY {
    uint32_t low = 0;
    uint32_t high = 0;
};

class IDirectDrawPalette;

class IDirectDrawSurface {
public:
    virtual ~IDirectDrawSurface() = default;
    // Fills size, pitch, bit count and colour masks.
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
    // Locks the whole surface; on success desc->surface is the memory, which may differ from
    // one lock to the next.
    virtual HRESULT Lock(DDSURFACEDESC* desc, uint32_t flags) = 0;
    virtual HRESULT Unlock(void* pointer) = 0;

    // The rest of the surface calls, which the display object makes. A surface that only
    // describes and locks itself (a test's memory surface) answers them as unsupported.
    virtual uint32_t AddRef() { return 1; }
    virtual uint32_t Release() { return 1; }
    virtual HRESULT QueryInterface(const GUID&, void**) { return DDERR_UNSUPPORTED; }
    virtual HRESULT GetCaps(DDSCAPS*) { return DDERR_UNSUPPORTED; }
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT*) { return DDERR_UNSUPPORTED; }
    virtual HRESULT GetAttachedSurface(DDSCAPS*, IDirectDrawSurface**) { return DDERR_UNSUPPORTED; }
    virtual HRESULT AddAttachedSurface(IDirectDrawSurface*) { return DDERR_UNSUPPORTED; }
    virtual HRESULT DeleteAttachedSurface(uint32_t, IDirectDrawSurface*) {
        return DDERR_UNSUPPORTED;
    }
    virtual HRESULT Flip(IDirectDrawSurface*, uint32_t) { return DDERR_UNSUPPORTED; }
    virtual HRESULT IsLost() { return DD_OK; }
    virtual HRESULT Restore() { return DD_OK; }
    virtual HRESULT SetSurfaceDesc(DDSURFACEDESC*, uint32_t) { return DDERR_UNSUPPORTED; }
    virtual HRESULT SetPalette(IDirectDrawPalette*) { return DDERR_UNSUPPORTED; }
    virtual HRESULT GetPalette(IDirectDrawPalette**) { return DDERR_UNSUPPORTED; }
    // DDCKEY_SRCBLT only; a null key removes it.
    virtual HRESULT SetColorKey(uint32_t, DDCOLORKEY*) { return DDERR_UNSUPPORTED; }
    virtual HRESULT GetColorKey(uint32_t, DDCOLORKEY*) { return DDERR_UNSUPPORTED; }
};

}  // namespace plat
