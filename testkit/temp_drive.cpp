/*
 * Maps a fresh host directory as a drive for a test, with optional extra drives, and removes every
 * directory on destruction. saved_ is declared first, so it is built before the constructor clears
 * the drive table and destroyed after the directories are gone.
 */
#include "testkit/temp_drive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/paths.h"

namespace testkit {

namespace fs = std::filesystem;

TempDrive::TempDrive(char letter, uint32_t type, std::string label) {
    std::string pattern = (fs::temp_directory_path() / "wardhall-drive-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place. Without a directory no test can run, so the process
    // aborts.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    // After clearing, 'letter' is the only mapped drive, and both the current and program
    // directories point at its root.
    plat::ClearDrives();
    plat::MapDrive({letter, dir_, type, std::move(label), true});
    plat::detail::StoreCurrentDirectory(std::string(1, letter) + ":\\");
    plat::detail::StoreProgramDirectory(std::string(1, letter) + ":\\");
}

TempDrive::~TempDrive() {
    std::error_code error;
    // The error_code overloads keep a failed removal from throwing out of the destructor.
    fs::remove_all(dir_, error);
    for (const std::string& extra : extraDirs_)
        fs::remove_all(extra, error);
}

std::string TempDrive::AddDrive(char letter, uint32_t type, std::string label, bool present) {
    // The extra directory is a sibling of this one, named after it with "-" and the drive letter.
    std::string host = dir_ + "-" + std::string(1, letter);
    extraDirs_.push_back(host);
    fs::create_directories(host);
    plat::MapDrive({letter, host, type, std::move(label), present});
    return host;
}

std::string TempDrive::Host(std::string_view relative) const {
    if (!relative.empty() && relative[0] == '/') return std::string(relative);
    return dir_ + "/" + std::string(relative);
}

void TempDrive::Put(std::string_view relative, std::string_view bytes) const {
    fs::path path = Host(relative);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDrive::Get(std::string_view relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    // A missing file leaves the stream failed, so the result is an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDrive::Exists(std::string_view relative) const {
    return fs::exists(Host(relative));
}

}  // namespace testkit
