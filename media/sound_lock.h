// The sound manager's lock for one scope. Re-entrant: an operation that calls another (a free
// stops, a play fills halves) takes it again.
#pragma once

#include "media/sound_3d.h"

class SoundLock {
public:
    explicit SoundLock(const Sound3D& manager) : lock_(manager.lock_) {
        plat::EnterCriticalSection(&lock_);
    }
    ~SoundLock() { plat::LeaveCriticalSection(&lock_); }
    SoundLock(const SoundLock&) = delete;
    SoundLock& operator=(const SoundLock&) = delete;

private:
    plat::CRITICAL_SECTION& lock_;
};
