// A display surface held in memory: what the headless back end and tests draw into.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/direct_draw_surface.h"

namespace plat {

class MemorySurface final : public IDirectDrawSurface {
public:
    // bits 15 gives a 16-bit surface with 5-5-5 masks, 16 one with 5-6-5 masks; 24 and 32 carry
    // 8-bit components. The pitch is the row size rounded up to 4 bytes.
    MemorySurface(int width, int height, int bits);

    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
    HRESULT Lock(DDSURFACEDESC* desc, uint32_t flags) override;
    HRESULT Unlock(void* pointer) override;

    // The next lock moves the contents to new memory, as a restored surface may.
    void MoveMemoryOnNextLock() { moveOnNextLock_ = true; }
    // While set, every lock fails with DDERR_SURFACELOST.
    void SetLockFailure(bool fail) { failLocks_ = fail; }

    uint8_t* Memory() { return memory_.back().get(); }
    int Pitch() const { return pitch_; }
    int LockCount() const { return lockCount_; }
    int UnlockCount() const { return unlockCount_; }
    bool IsLocked() const { return locked_; }
    void* LastUnlockPointer() const { return lastUnlockPointer_; }

private:
    DDSURFACEDESC desc_;
    int pitch_ = 0;
    size_t bytes_ = 0;
    // Earlier blocks stay allocated so that a canvas still pointing at one never reads freed
    // memory.
    std::vector<std::unique_ptr<uint8_t[]>> memory_;
    bool moveOnNextLock_ = false;
    bool failLocks_ = false;
    bool locked_ = false;
    int lockCount_ = 0;
    int unlockCount_ = 0;
    void* lastUnlockPointer_ = nullptr;
};

}  // namespace plat
