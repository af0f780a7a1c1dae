// libFuzzer entry point for the compressed sound block decoder: the input is one block,
// decoded into an exactly sized half. Build with -fsanitize=fuzzer,address (see docs/sound.md).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/sound_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> half(kSoundBlockMaxBytes);
    DecodeSoundBlock({data, size}, half);
    return 0;
}
