// Whole sound files as the game stores them: 16-bit mono samples cut into compressed blocks,
// framed by length words in the data chunk of a RIFF/WAVE file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "testkit/wave_writer.h"

namespace testkit {

// The samples in blocks of 'samplesPerBlock' (at most 4096, one half of a channel).
std::vector<uint8_t> WriteSoundFile(std::span<const int16_t> samples, size_t samplesPerBlock = 4096,
                                    const WaveFileOptions& options = {});

// 'count' samples of a square-ish wave that changes with 'seed', so that every block differs.
std::vector<int16_t> TestTone(size_t count, int seed = 1);

}  // namespace testkit
