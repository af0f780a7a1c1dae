#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace plat {
namespace {

std::string& CommandLine() {
    static std::string line;
    return line;
}

}  // namespace

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (!line.empty()) line += ' ';
        line += argv[i];
    }
    return line;
}

void SetCommandLine(int argc, const char* const* argv) {
    CommandLine() = JoinCommandLine(argc, argv);
}

void SetCommandLine(std::string line) {
    CommandLine() = std::move(line);
}

const char* GetCommandLine() {
    return CommandLine().c_str();
}

uint32_t GetCurrentDirectory(uint32_t bufferLength, char* buffer) {
    std::error_code error;
    const std::string dir = std::filesystem::current_path(error).string();
    if (error || dir.empty() || dir.size() >= UINT32_MAX) return 0;
    const auto length = static_cast<uint32_t>(dir.size());
    if (!buffer || bufferLength <= length) return length + 1;
    std::memcpy(buffer, dir.c_str(), length + 1);
    return length;
}

void ExitProcess(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace plat
