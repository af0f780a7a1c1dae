// The file-level footer readers and writers: the input is written as a movie file of this
// process's own, its trailers walked on the open file for the caption block and another tag,
// entries 0 and 1 of its caption block read as the caption track does, and every block read
// whole. Then a block is written (it must read back equal), written again larger, and removed
// (it must be gone).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/footer_blocks.h"
#include "fuzz/fuzz_support.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr const char* kName = "MOVIE.AVI";

bool ReadsBack(uint32_t tag, const std::vector<uint8_t>& expected) {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    if (!ReadFooterBlock(kName, &data, &size, tag)) return false;
    return size == expected.size() &&
           (size == 0 || std::memcmp(data.get(), expected.data(), size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        // The readers take names relative to the current directory.
        if (!plat::SetCurrentDirectory("C:\\")) std::abort();
        return true;
    }();
    (void)ready;
    fuzz::Temp().Put(kName, data, size);

    const plat::FileHandle file =
        plat::CreateFile(kName, plat::GENERIC_READ, plat::FILE_SHARE_READ, plat::OPEN_EXISTING);
    if (file == plat::INVALID_HANDLE_VALUE) std::abort();
    for (uint32_t tag : {kCaptionTag, FooterTag("AAAA")}) {
        FooterTrailer trailer;
        int follows = 0;
        (void)FindFooterBlock(file, tag, &trailer, &follows);
    }
    plat::CloseHandle(file);

    for (int entry = 0; entry < 2; ++entry) {
        CaptionRecords records;
        if (ReadTtlrRecord(kName, records, entry) == 0) continue;
        const std::span<const uint8_t> bytes(records.bytes.get(), records.size);
        size_t at = 0;
        CaptionRecord record;
        for (int i = 0; i < records.count && CaptionRecordAt(bytes, at, record); ++i)
            at += static_cast<size_t>(record.length);
    }
    for (uint32_t tag : {kCaptionTag, FooterTag("AAAA")}) {
        std::unique_ptr<uint8_t[]> block;
        uint32_t blockSize = 0;
        (void)ReadFooterBlock(kName, &block, &blockSize, tag);
    }

    // What is written reads back, whatever blocks the file held; a removed block is gone.
    const uint32_t tag = FooterTag("Fuzz");
    const std::vector<uint8_t> small(data, data + (size < 40 ? size : 40));
    if (WriteFooterBlock(kName, small, tag) == 1 && !ReadsBack(tag, small)) std::abort();
    std::vector<uint8_t> large(700, 0x5A);
    if (WriteFooterBlock(kName, large, tag) == 1 && !ReadsBack(tag, large)) std::abort();
    // A second block of the tag that the input brought may remain.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool brought = text.find("Fuzz") != text.npos || text.find("zzuF") != text.npos;
    if (RemoveFooterBlock(kName, tag) == 1 && !brought) {
        std::unique_ptr<uint8_t[]> block;
        uint32_t blockSize = 0;
        if (ReadFooterBlock(kName, &block, &blockSize, tag) == 1) std::abort();
    }
    return 0;
}
