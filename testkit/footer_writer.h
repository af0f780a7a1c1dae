// Writes footer blocks and caption blocks as the format describes them: a block is its data,
// '!' padding and a trailer {size, padded size, tag, "FOOT"}, little-endian; a caption block's
// data is a 32-byte header (format value at offset 4), 16-byte index entries {offset, count,
// size, 0} from offset 32, then the records {length, start, end, speaker, track, text, 0}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

struct FooterBlockSpec {
    std::string tag = "Ttlr";  // four characters
    std::vector<uint8_t> data;
    // The padded size; default: the smallest multiple of 512 that leaves at least one byte of
    // padding before the trailer.
    std::optional<uint32_t> paddedSize;
    std::optional<uint32_t> sizeField;    // written in place of the data's size
    std::optional<uint32_t> paddedField;  // written in place of the padded size (no padding
                                          // is added for it)
    std::string mark = "FOOT";
};

// 'content' followed by the blocks in order (the last one ends the file).
std::vector<uint8_t> WriteFooterFile(const std::vector<uint8_t>& content,
                                     const std::vector<FooterBlockSpec>& blocks);

struct CaptionRecordSpec {
    int32_t start = 0;
    int32_t end = -1;
    int32_t speaker = 0;
    int32_t track = 0;
    std::string text;
    std::optional<int32_t> lengthField = std::nullopt;  // written in place of the real length
    bool terminate = true;                              // the text's zero byte
};

struct CaptionEntrySpec {
    std::vector<CaptionRecordSpec> records;
    std::optional<int32_t> offsetField, countField, sizeField;
};

// A caption block's data with its entries' records laid out one entry after another behind
// the index.
std::vector<uint8_t> WriteCaptionBlock(int32_t format,
                                       const std::vector<CaptionEntrySpec>& entries);

}  // namespace testkit
