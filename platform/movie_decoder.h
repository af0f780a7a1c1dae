// A movie file read for the media commands: its length, frame rate and picture size, the
// picture at a position, and its sound. Built over FFmpeg where it is installed
// (platform/ffmpeg_movie_decoder.cpp); without it no file opens.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/movie_file_check.h"

namespace plat {

struct MovieFileInfo {
    uint32_t lengthMs = 0;
    int32_t frames = -1;  // -1: no picture
    double framesPerSecond = 0;
    int width = 0;
    int height = 0;
    bool hasSound = false;
};

class MovieDecoder {
public:
    virtual ~MovieDecoder() = default;
    virtual const MovieFileInfo& Info() const = 0;
    // Decodes on to the last picture due at 'ms' (and the sound read on the way); true when
    // the picture changed.
    virtual bool AdvanceTo(uint32_t ms) = 0;
    // Starts again from the picture at or before 'ms'.
    virtual void Seek(uint32_t ms) = 0;
    // The current picture as 5-6-5 pixels, rows packed (empty before the first).
    virtual const std::vector<uint16_t>& Picture() const = 0;
    // Takes the sound decoded so far: 16-bit stereo at 22,050 Hz, interleaved.
    virtual void TakeSound(std::vector<int16_t>& out) = 0;
};

// Null when the file is none of the accepted containers, its header does not fit the file, it
// cannot be read as a movie or sound, or no decoder is built in. The file is opened with its
// container's demuxer alone.
std::unique_ptr<MovieDecoder> OpenMovieDecoder(const std::string& hostPath,
                                               std::initializer_list<MovieContainer> accepted);

}  // namespace plat
