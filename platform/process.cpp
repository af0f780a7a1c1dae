#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace plat {
namespace {

std::string& CommandLine() {
    static std::string& line = *new std::string;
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

void ExitProcess(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace plat
