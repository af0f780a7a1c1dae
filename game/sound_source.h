// The records a caller hands to the sound manager: a RIFF/WAVE image in memory whose data chunk
// holds compressed blocks, and for sounds placed in a 3-D room where and how they are heard. The
// engine builds the positioned ones from a room's sound-source file, the puzzle screens build
// plain ones around the sounds of their libraries; the sound manager only reads them. They live
// here, below both, so that neither has to include the other.
#pragma once

#include <cstdint>
#include <span>

// Flag bit: play on the positioned emitter with the SoundSource3D fields.
inline constexpr uint32_t kSoundPositioned = 2;

struct SoundVector {
    float x = 0;
    float y = 0;
    float z = 0;
};

struct SoundSource {
    uint32_t flags = 0;
    // The whole RIFF/WAVE image, borrowed: its owner keeps it alive while the sound plays.
    std::span<const uint8_t> data;
};

struct SoundSource3D : SoundSource {
    SoundVector position;
    SoundVector direction{0, 0, 1};
    float gain = 1;
    float ranges[4] = {1, 10, 10, 10};
    float unused = 1;  // stored in the file, read by nobody
    // The world object id of the moving object the sound follows; -1 none.
    int32_t object = -1;
};
