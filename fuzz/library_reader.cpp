// Library archives and their LZW members: the input is written as a library file of this
// process's own, opened through the file manager and every member is read; then the input is
// decoded as a bare LZW stream, scrambled or not.
#include <cstdint>
#include <vector>

#include "core/file_manager.h"
#include "core/lzw_decoder.h"
#include "fuzz/fuzz_support.h"
#include "platform/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool mapped = [] {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        return true;
    }();
    (void)mapped;
    fuzz::Temp().Put("FUZZ.LS", data, size);
    FileManager files(16);
    if (FileEntry* library = files.Open("C:\\FUZZ.LS", 0)) {
        for (const LibraryDirEntry& member : library->libraryDirectory) {
            uint8_t* buffer = nullptr;
            files.ReadMember(library, member.name.c_str(), &buffer);
            delete[] buffer;
        }
        files.CloseAll();
    }
    std::vector<uint8_t> out(1 << 16);
    LzwDecode(LzwSource::FromMemory({data, size}, size > 0 && (data[0] & 1)), out);
    return 0;
}
