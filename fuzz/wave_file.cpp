// libFuzzer entry point for sound files: the input is a RIFF/WAVE image; its header is parsed
// and every framed block of its data chunk decoded, as playback would (see docs/sound.md).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "media/sound_block.h"
#include "media/wave_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> image(data, size);
    WaveHeader header;
    const size_t offset = ParseWaveHeader(image, header);
    if (offset == 0 || offset > size) return 0;
    std::span<const uint8_t> sound = image.subspan(offset);
    sound = sound.first(std::min<size_t>(sound.size(), header.dataSize));
    std::vector<uint8_t> half(kSoundBlockMaxBytes);
    SoundBlockSpan block;
    for (size_t at = 0; at < sound.size() && NextSoundBlock(sound, at, block); at = block.next)
        DecodeSoundBlock(block.bytes, half);
    return 0;
}
