/*
 * Backs a surface with heap blocks: the constructor sets pitch and masks, Lock hands out the
 * newest block and counts calls, and Unlock records the pointer returned.
 */
#include "platform/memory_surface.h"

#include <algorithm>
#include <cstring>

namespace plat {

MemorySurface::MemorySurface(int width, int height, int bits) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int bytesPerPixel = (bits + 7) / 8;
    // Rounds each row up to 4 bytes: width 3 at 24 bits is 9 bytes, giving pitch 12.
    pitch_ = (width * bytesPerPixel + 3) & ~3;
    bytes_ = static_cast<size_t>(pitch_) * height;
    desc_.width = width;
    desc_.height = height;
    desc_.pitch = pitch_;
    // A 15-bit request reports 16 bits; only the masks distinguish 5-5-5 from 5-6-5.
    desc_.bitCount = bits == 15 ? 16 : bits;
    if (bits == 15) {
        desc_.redMask = 0x7C00, desc_.greenMask = 0x03E0, desc_.blueMask = 0x001F;
    } else if (bits == 16) {
        desc_.redMask = 0xF800, desc_.greenMask = 0x07E0, desc_.blueMask = 0x001F;
    } else if (bits >= 24) {
        desc_.redMask = 0xFF0000, desc_.greenMask = 0x00FF00, desc_.blueMask = 0x0000FF;
    }
    // At least one byte, so Memory() has a block even when empty.
    memory_.push_back(std::make_unique<uint8_t[]>(std::max<size_t>(bytes_, 1)));
}

HRESULT MemorySurface::GetSurfaceDesc(DDSURFACEDESC* desc) {
    if (desc == nullptr || desc->size != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    *desc = desc_;
    desc->surface = nullptr;
    return DD_OK;
}

HRESULT MemorySurface::Lock(DDSURFACEDESC* desc, uint32_t) {
    if (desc == nullptr) return DDERR_INVALIDPARAMS;
    if (failLocks_) return DDERR_SURFACELOST;
    if (moveOnNextLock_) {
        // Copies into a fresh block and keeps the old one, so an earlier pointer stays readable
        // but no longer sees writes.
        auto moved = std::make_unique<uint8_t[]>(std::max<size_t>(bytes_, 1));
        std::memcpy(moved.get(), Memory(), bytes_);
        memory_.push_back(std::move(moved));
        moveOnNextLock_ = false;
    }
    *desc = desc_;
    desc->surface = Memory();
    locked_ = true;
    ++lockCount_;
    return DD_OK;
}

HRESULT MemorySurface::Unlock(void* pointer) {
    lastUnlockPointer_ = pointer;
    locked_ = false;
    ++unlockCount_;
    return DD_OK;
}

}  // namespace plat
