// Writes RIFF/WAVE sound files: "RIFF", size, "WAVE", a "fmt " chunk and a "data" chunk, with
// optional extra chunks and damaged fields for tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testkit {

struct WaveChunk {
    std::string tag;  // four characters
    std::vector<uint8_t> bytes;
};

struct WaveFileOptions {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t samplesPerSecond = 22050;
    uint32_t bytesPerSecond = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    std::vector<uint8_t> formatExtra;     // bytes after the 16 of the format chunk
    std::vector<WaveChunk> beforeFormat;  // chunks between "WAVE" and "fmt "
    std::vector<WaveChunk> beforeData;    // chunks between "fmt " and "data"
    std::string waveTag = "WAVE";
    int64_t riffSizeOverride = -1;    // written in place of the true RIFF size when >= 0
    int64_t formatSizeOverride = -1;  // written in place of the format chunk's size when >= 0
    int64_t dataSizeOverride = -1;    // written in place of the data chunk's size when >= 0
};

std::vector<uint8_t> WriteWaveFile(std::span<const uint8_t> data,
                                   const WaveFileOptions& options = {});

}  // namespace testkit
