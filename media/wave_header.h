// The RIFF/WAVE header of the game's sound files: the "fmt " chunk's fields and where the
// "data" chunk's bytes start. Playback ignores most of it (every sound plays as 16-bit mono at
// 22050 Hz), but the data offset and sizes frame the compressed blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The canonical 44-byte header, as native fields with its defaults.
struct WaveHeader {
    uint32_t riffSize = 0;  // bytes of the file after the RIFF size field
    uint32_t formatSize = 16;
    uint16_t formatTag = 1;  // PCM
    uint16_t channels = 1;
    uint32_t samplesPerSecond = 22050;
    uint32_t bytesPerSecond = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    uint32_t dataSize = 0;
};

constexpr size_t kWaveCanonicalHeaderSize = 44;

// Fills 'header' from the first bytes of a RIFF/WAVE image and returns the offset of the first
// data byte, or 0 when the image is not usable: no "WAVE" at offset 8, a chunk missing within
// the RIFF size, a format chunk shorter than its 16 bytes of fields, or a chunk header outside
// the image. On failure 'header' holds the defaults.
[[nodiscard]] size_t ParseWaveHeader(std::span<const uint8_t> image, WaveHeader& header);
