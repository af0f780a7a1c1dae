// The sound of a movie played by a media device: 16-bit stereo at 22,050 Hz queued to an
// audio device of its own. Only the SDL back end has one (platform/sdl_movie_sound.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class MovieSoundOut {
public:
    virtual ~MovieSoundOut() = default;
    virtual void Queue(const std::vector<int16_t>& samples) = 0;
    virtual void Pause(bool paused) = 0;
    // Drops what is queued.
    virtual void Clear() = 0;
};

// Null when there is no audio device to play on.
std::unique_ptr<MovieSoundOut> OpenMovieSound();

}  // namespace plat
