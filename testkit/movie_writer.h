// Short movie files for the media tests: an MPEG-1 system stream (.MPG), or the same streams in
// an AVI file, whose every frame is one flat colour that tells its number, with a steady tone.
// Written through FFmpeg's encoders where the build has them.
#pragma once

#include <cstdint>
#include <string>

namespace testkit {

struct TestMovieOptions {
    int width = 160;
    int height = 120;
    int framesPerSecond = 25;
    int frames = 25;
    bool sound = true;               // a 440 Hz tone in MPEG audio layer 2
    int channels = 2;                // 1 or 2
    const char* container = "mpeg";  // FFmpeg's name of the container: "mpeg" or "avi"
    bool cornerOnly = false;  // only the top-left quarter carries the colour, the rest is black
};

// The colour (5-6-5) of frame n: its red and blue carry n, green is full.
uint16_t TestMovieFrameColour(int frame);

// Writes the movie to a host path; false when it cannot be written or FFmpeg is not built in.
bool WriteTestMovie(const std::string& hostPath, const TestMovieOptions& options = {});

}  // namespace testkit
