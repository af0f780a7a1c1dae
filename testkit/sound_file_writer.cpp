/*
 * Cuts 16-bit samples into blocks, encodes each block with the default options and wraps the
 * framed blocks in a wave file; TestTone supplies varied samples.
 */
#include "testkit/sound_file_writer.h"

#include <algorithm>

#include "testkit/sound_block_writer.h"

namespace testkit {

std::vector<uint8_t> WriteSoundFile(std::span<const int16_t> samples, size_t samplesPerBlock,
                                    const WaveFileOptions& options) {
    // The clamp keeps a size of 0 from looping forever. 10000 samples at 4096 give blocks of 4096,
    // 4096 and 1808.
    samplesPerBlock = std::clamp<size_t>(samplesPerBlock, 1, 4096);
    std::vector<std::vector<uint8_t>> blocks;
    for (size_t at = 0; at < samples.size(); at += samplesPerBlock) {
        const size_t n = std::min(samplesPerBlock, samples.size() - at);
        std::vector<int32_t> wide(samples.begin() + at, samples.begin() + at + n);
        blocks.push_back(EncodeSoundBlock(wide));
    }
    const std::vector<uint8_t> data = FrameSoundBlocks(blocks);
    return WriteWaveFile(data, options);
}

std::vector<int16_t> TestTone(size_t count, int seed) {
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        // The period runs from 20 to 59 samples and changes every 1000 samples. Seed 1 at i = 0
        // gives period 27 and the value 1037.
        const int period = 20 + (seed * 7 + static_cast<int>(i / 1000)) % 40;
        const int phase = static_cast<int>(i % period);
        out[i] = static_cast<int16_t>((phase < period / 2 ? 1 : -1) * (1000 + 37 * seed) +
                                      static_cast<int>(i % 13));
    }
    return out;
}

}  // namespace testkit
