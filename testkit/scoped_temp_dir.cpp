/*
 * Makes a uniquely named folder with mkdtemp and removes it with everything in it on destruction;
 * the helpers write and read whole files in binary mode.
 */
#include "testkit/scoped_temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testkit {

ScopedTempDir::ScopedTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wardhall-XXXXXX").string();
    // On failure path_ stays empty, so Path() is "" and the destructor removes nothing.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
}

bool WriteTextFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // The stream's state after the write reports both a failed open and a failed write.
    return static_cast<bool>(out);
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testkit
