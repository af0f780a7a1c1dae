#include "media/wave_header.h"

#include <cstring>

#include "core/debug_log.h"
#include "core/library_header.h"

namespace {

bool TagAt(std::span<const uint8_t> image, uint64_t offset, const char* tag) {
    return offset + 4 <= image.size() && std::memcmp(image.data() + offset, tag, 4) == 0;
}

// Walks chunks from 'o' (relative to the canonical position, chunk tag at base + o, its size at
// base + 4 + o) until 'tag' is found within the RIFF size; false when it is not.
bool FindChunk(std::span<const uint8_t> image, uint64_t base, uint64_t riffSize, const char* tag,
               uint64_t& o) {
    for (;;) {
        if (base + o + 8 > image.size()) return false;
        if (TagAt(image, base + o, tag)) return o <= riffSize;
        // Past the RIFF size the search ends unfound, never on whatever chunk lies there.
        if (o >= riffSize) return false;
        o += static_cast<uint32_t>(ReadLe32(image.data() + base + 4 + o)) + uint64_t{8};
    }
}

}  // namespace

size_t ParseWaveHeader(std::span<const uint8_t> image, WaveHeader& header) {
    header = WaveHeader{};
    if (!TagAt(image, 8, "WAVE")) {
        DebugPrint(2, "ParseWaveHeader: no WAVE tag\n");
        return 0;
    }
    if (image.size() < 12) return 0;
    const uint64_t riffSize = static_cast<uint32_t>(ReadLe32(image.data() + 4));

    uint64_t o = 0;
    if (!FindChunk(image, 12, riffSize, "fmt ", o)) {
        DebugPrint(2, "ParseWaveHeader: no format chunk within the RIFF size\n");
        return 0;
    }
    const uint32_t formatSize = static_cast<uint32_t>(ReadLe32(image.data() + 16 + o));
    if (formatSize < 16 || 36 + o > image.size()) {
        DebugPrint(2, "ParseWaveHeader: format chunk of %u bytes is too short\n", formatSize);
        return 0;
    }
    const uint8_t* format = image.data() + 20 + o;
    WaveHeader parsed;
    parsed.channels = static_cast<uint16_t>(ReadLe16(format + 2));
    parsed.samplesPerSecond = static_cast<uint32_t>(ReadLe32(format + 4));
    parsed.bytesPerSecond = static_cast<uint32_t>(ReadLe32(format + 8));
    parsed.blockAlign = static_cast<uint16_t>(ReadLe16(format + 12));
    parsed.bitsPerSample = static_cast<uint16_t>(ReadLe16(format + 14));

    o += formatSize - 16;
    if (!FindChunk(image, 36, riffSize, "data", o)) {
        DebugPrint(2, "ParseWaveHeader: no data chunk within the RIFF size\n");
        return 0;
    }
    parsed.dataSize = static_cast<uint32_t>(ReadLe32(image.data() + 40 + o));
    parsed.riffSize = static_cast<uint32_t>(riffSize);
    header = parsed;
    return static_cast<size_t>(o + 44);
}
