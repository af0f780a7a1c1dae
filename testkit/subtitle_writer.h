// Movie files that carry subtitles: a 12-byte RIFF header ("RIFF", size, "AVI "), then the
// "SUBT" chunk: its id, its size, a 32-byte header (two words not used, the track-descriptor
// count T, the entry count N, sixteen bytes not used), T descriptors of 72 bytes, and the N
// entries. An entry is a 20-byte head (its size with the head, first frame, last frame, style,
// track) followed by its text and the text's zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

struct SubtitleEntrySpec {
    int32_t first = 0;
    int32_t last = 0;
    uint32_t style = 0;
    int32_t track = 0;
    std::string text;
    bool terminated = true;             // false: the zero is left out
    std::optional<uint32_t> sizeField;  // written in place of the real size
};

struct SubtitleFileSpec {
    bool subtitleChunk = true;  // false: another chunk id stands at offset 12
    uint32_t trackCount = 1;
    std::vector<SubtitleEntrySpec> entries;
    std::optional<uint32_t> entryCountField;  // written in place of entries.size()
    size_t cutAt = SIZE_MAX;                  // the file ends after this many bytes
};

std::vector<uint8_t> WriteSubtitledMovie(const SubtitleFileSpec& spec);

}  // namespace testkit
