// libFuzzer entry point for the library reader and the LZW decoder: the input is written as a
// library file, opened through the file manager and every member is read; then the input is
// decoded as a bare LZW stream. Build with -fsanitize=fuzzer,address over the game library.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/file_manager.h"
#include "core/lzw_decoder.h"
#include "platform/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "wardhall-fuzz";
        std::filesystem::create_directories(path);
        plat::ClearDrives();
        plat::MapDrive({'C', path.string(), plat::DRIVE_FIXED, "FUZZ"});
        return path;
    }();
    {
        std::ofstream out(dir / "FUZZ.LS", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileManager files(16);
    if (FileEntry* library = files.Open("C:\\FUZZ.LS", 0)) {
        for (const LibraryDirEntry& member : library->libraryDirectory) {
            uint8_t* buffer = nullptr;
            files.ReadMember(library, member.name.c_str(), &buffer);
            delete[] buffer;
        }
        files.CloseAll();
    }
    std::vector<uint8_t> window(kLzwWindowSize), table(kLzwTableSize), out(1 << 16);
    LzwDecode(plat::INVALID_HANDLE_VALUE, static_cast<int32_t>(size), out.data(),
              static_cast<int32_t>(out.size()), window.data(), table.data(), data, true,
              size > 0 && (data[0] & 1));
    return 0;
}
