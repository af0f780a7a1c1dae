// Profile (INI) files: the input is a profile file of this process's own. Every section and key
// that its lines name, and a few fixed ones, are read as text and as numbers through buffers of
// several sizes; then a key is set, one removed and a section removed (each rewrites the file)
// and the value set must read back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/drives.h"
#include "platform/profile.h"

namespace {

// Up to 'limit' names: what follows '[' on a line, and what stands before '=' on one.
std::vector<std::string> NamesIn(std::string_view text, size_t limit) {
    std::vector<std::string> names = {"Settings", "Game", "", "x"};
    size_t start = 0;
    while (start < text.size() && names.size() < limit) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        if (line.front() == '[')
            line = line.substr(1, line.find(']') - 1);
        else
            line = line.substr(0, line.find('='));
        if (line.find('\0') == std::string_view::npos) names.emplace_back(line);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The game names its profile files by drive letter; C: is this process's folder.
    static const bool mapped = [] {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        return true;
    }();
    (void)mapped;
    fuzz::Temp().Put("FUZZ.INI", data, size);
    const std::string path = "C:\\FUZZ.INI";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = NamesIn(text, 8);
    char buffer[64];
    for (const std::string& section : names) {
        for (const std::string& key : names) {
            for (unsigned bufferSize : {1u, 64u})
                plat::GetPrivateProfileString(section.c_str(), key.c_str(), "default", buffer,
                                              bufferSize, path.c_str());
            (void)plat::GetPrivateProfileInt(section.c_str(), key.c_str(), -7, path.c_str());
        }
    }
    const std::string& section = names.back();
    const std::string& key = names[names.size() / 2];
    if (plat::WritePrivateProfileString(section.c_str(), key.c_str(), "fuzzed value",
                                        path.c_str())) {
        plat::GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer, sizeof buffer,
                                      path.c_str());
        // The key may be blank, or a name the lines cannot hold; those need not read back.
        const bool plain = !key.empty() && key.find_first_of("=[;\r\n \t") == std::string::npos &&
                           key.front() != ';' && !section.empty() &&
                           section.find_first_of("[]\r\n \t") == std::string::npos;
        if (plain && std::string(buffer) != "fuzzed value") std::abort();
    }
    (void)plat::WritePrivateProfileString(section.c_str(), names.front().c_str(), nullptr,
                                          path.c_str());
    (void)plat::WritePrivateProfileString(names.front().c_str(), nullptr, nullptr, path.c_str());
    return 0;
}
