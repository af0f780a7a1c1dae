// libFuzzer entry point for files with footer blocks: the input is a whole file; its trailers
// are walked for the caption block and a second tag, and entries 0 and 1 of the caption block
// are read and their records walked, as the caption readers do (see docs/footer_blocks.md).
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/footer_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    FindFooterBlockIn(file, FooterTag("AAAA"));
    const auto place = FindFooterBlockIn(file, kCaptionTag);
    if (!place || place->start + place->trailer.size > size) return 0;
    const std::span<const uint8_t> block = file.subspan(place->start, place->trailer.size);
    for (int entry = 0; entry < 2; ++entry) {
        CaptionRecords records;
        if (ParseCaptionBlock(block, entry, records) == 0) continue;
        const std::span<const uint8_t> bytes(records.bytes.get(), records.size);
        size_t at = 0;
        CaptionRecord record;
        for (int i = 0; i < records.count && CaptionRecordAt(bytes, at, record); ++i)
            at += static_cast<size_t>(record.length);
    }
    return 0;
}
