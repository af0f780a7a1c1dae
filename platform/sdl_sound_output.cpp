/*
 * Plays the mix through an SDL audio device whose callback pulls samples. Each callback first
 * fills the buffer with MixSoundFrames, then passes the same frames to the source set by
 * SetSdlOutputSource, if any. The source and its user pointer are swapped together under a mutex.
 * gOpen tells other code whether an SDL output exists now. OpenSdlSoundOutput starts the subsystem
 * and unpauses the device, and the destructor undoes both.
 */
#include <SDL.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/debug_output.h"
#include "platform/sound_output.h"
#include "platform/sound_runtime.h"

namespace plat {
namespace {

std::atomic<bool> gOpen{false};
std::mutex gSourceMutex;
SoundOutputSource gSource = nullptr;
void* gSourceUser = nullptr;

class SdlSoundOutput final : public SoundOutput {
public:
    explicit SdlSoundOutput(SDL_AudioDeviceID device) : device_(device) { gOpen = true; }
    ~SdlSoundOutput() override {
        gOpen = false;
        // Closing waits for a callback that is running; the mixer's lock is not held here.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool Headless() const override { return false; }

    static void Pull(void*, Uint8* stream, int length) {
        auto* mix = reinterpret_cast<int16_t*>(stream);
        // Four bytes per frame, two 16-bit channels: a 4096-byte buffer is 1024 frames.
        const size_t frames = static_cast<size_t>(length) / 4;
        MixSoundFrames(mix, frames);
        // Taken after mixing, so only the source call is held under the lock, and the source and
        // user pointer are read as one pair.
        std::lock_guard lock(gSourceMutex);
        if (gSource != nullptr) gSource(gSourceUser, mix, frames);
    }

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

void SetSdlOutputSource(SoundOutputSource source, void* user) {
    std::lock_guard lock(gSourceMutex);
    gSource = source;
    gSourceUser = user;
}

bool SdlOutputOpen() {
    return gOpen.load();
}

std::unique_ptr<SoundOutput> OpenSdlSoundOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        OutputDebugString(std::string("SDL audio: ") + SDL_GetError() + "\n");
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kSoundRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlSoundOutput::Pull;
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts to the wanted format itself, so the callback always
    // sees 16-bit stereo.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        OutputDebugString(std::string("SDL audio device: ") + SDL_GetError() + "\n");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Devices open paused; this starts the callbacks.
    SDL_PauseAudioDevice(device, 0);
    return std::make_unique<SdlSoundOutput>(device);
}

}  // namespace plat
