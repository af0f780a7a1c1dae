// The description of PCM samples that sound devices and movie streams share. Its defaults are
// the only format the 3D sound runtime's emitters take: mono, 22,050 Hz, 16 bits.
#pragma once

#include <cstdint>

namespace plat {

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    uint16_t formatTag = WAVE_FORMAT_PCM;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;
};

}  // namespace plat
