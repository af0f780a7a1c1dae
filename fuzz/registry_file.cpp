// The registry file: the input is the registry's store, a file of this process's own, loaded
// afresh. Every key its lines name is opened below both roots and every value its lines name
// is read through buffers of several sizes; then a value is set (which rewrites the file), the
// file is loaded again and the value must read back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/registry.h"

namespace {

struct Names {
    std::vector<std::string> keys = {"Software", "Software\\Wardhall"};
    std::vector<std::string> values = {"", "Path"};
};

// Keys from "[ROOT\a\b]" lines (the part after the root) and value names from what stands
// before '=' (quotes dropped), at most 'limit' of each.
Names NamesIn(std::string_view text, size_t limit) {
    Names names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.find('\0') != std::string_view::npos || line.empty()) continue;
        if (line.front() == '[' && names.keys.size() < limit) {
            const size_t slash = line.find('\\');
            if (slash != std::string_view::npos)
                names.keys.emplace_back(line.substr(slash + 1, line.find(']') - slash - 1));
        } else if (names.values.size() < limit) {
            std::string name(line.substr(0, line.find('=')));
            std::erase(name, '"');
            names.values.push_back(name);
        }
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Temp().Put("registry.txt", data, size);
    plat::SetRegistryFile(path);
    const Names names = NamesIn(std::string_view(reinterpret_cast<const char*>(data), size), 12);
    uint8_t buffer[64];
    for (plat::HKEY root : {plat::HKEY_CURRENT_USER, plat::HKEY_LOCAL_MACHINE}) {
        for (const std::string& subKey : names.keys) {
            plat::HKEY key = 0;
            if (plat::RegOpenKeyEx(root, subKey.c_str(), 0, plat::KEY_READ, &key) !=
                plat::ERROR_SUCCESS)
                continue;
            for (const std::string& value : names.values) {
                for (plat::DWORD bufferSize : {0u, 1u, 8u, 64u}) {
                    plat::DWORD type = 0, got = bufferSize;
                    (void)plat::RegQueryValueEx(key, value.c_str(), nullptr, &type,
                                                bufferSize ? buffer : nullptr, &got);
                }
            }
            plat::RegCloseKey(key);
        }
    }
    const std::string& subKey = names.keys.back();
    const std::string& valueName = names.values.back();
    const std::string value = "fuzzed \"value\"\\";
    // A key path holding a line end or a bracket cannot be written as a key line; any other
    // must read back as it was set.
    bool plain = true;
    for (const char c : subKey)
        plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != '[' && c != ']';
    if (plat::RegistrySetString(plat::HKEY_CURRENT_USER, subKey, valueName, value) && plain) {
        plat::SetRegistryFile(path);
        if (plat::RegistryGetString(plat::HKEY_CURRENT_USER, subKey, valueName) != value)
            std::abort();
    }
    return 0;
}
