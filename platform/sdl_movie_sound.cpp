/*
 * Opens an SDL audio device for movie sound at 22050 Hz, 16-bit native-order stereo, with no
 * callback, so samples reach it only through Queue. Each opened device holds one reference on
 * SDL's audio subsystem, which the destructor releases after closing the device.
 */
#include <SDL.h>

#include "platform/movie_sound.h"

namespace plat {
namespace {

class SdlMovieSound final : public MovieSoundOut {
public:
    explicit SdlMovieSound(SDL_AudioDeviceID device) : device_(device) {}
    ~SdlMovieSound() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void Queue(const std::vector<int16_t>& samples) override {
        // The size counts 16-bit samples, so doubling it gives bytes.
        SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * 2));
    }
    void Pause(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }
    void Clear() override { SDL_ClearQueuedAudio(device_); }

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<MovieSoundOut> OpenMovieSound() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        // Balances the subsystem init above when no device opens.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlMovieSound>(device);
}

}  // namespace plat
