// The display-surface calls a canvas makes: describe, lock and unlock. The display layer supplies
// the surfaces; a canvas never owns or releases one.
#pragma once

#include <cstdint>

namespace plat {

using HRESULT = int32_t;

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);

constexpr uint32_t DDLOCK_WAIT = 0x1;

// What a surface reports about itself, and where its memory lies while locked.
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
};

class IDirectDrawSurface {
public:
    virtual ~IDirectDrawSurface() = default;
    // Fills size, pitch, bit count and colour masks.
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
    // Locks the whole surface; on success desc->surface is the memory, which may differ from
    // one lock to the next.
    virtual HRESULT Lock(DDSURFACEDESC* desc, uint32_t flags) = 0;
    virtual HRESULT Unlock(void* pointer) = 0;
};

}  // namespace plat
