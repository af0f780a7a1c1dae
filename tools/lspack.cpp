// Packs the files of a directory into a library archive, or lists a library.
//   lspack pack DIR OUT.LS [--stored] [--variant] [--scramble]
//   lspack list LIB.LS
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "core/lzw_decoder.h"
#include "platform/drives.h"
#include "testkit/library_writer.h"

namespace fs = std::filesystem;

namespace {

// Prints both forms of the command and returns 2, the exit code for bad arguments.
int Usage() {
    std::fprintf(stderr,
                 "usage: lspack pack DIR OUT.LS [--stored] [--variant] [--scramble]\n"
                 "       lspack list LIB.LS\n");
    return 2;
}

// Takes the regular files of DIR, skipping subdirectories, and sorts them by path so the member
// order does not depend on directory order. Each file becomes a member, LZW-compressed unless
// --stored is given. Nothing is written if the directory can't be read or any name is over 12
// characters.
int Pack(const fs::path& dir, const fs::path& out, bool lzw, bool variant, bool scramble) {
    std::vector<fs::path> paths;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(dir, error)) {
        if (item.is_regular_file()) paths.push_back(item.path());
    }
    // The error_code form of directory_iterator reports a failure to open DIR here instead of
    // throwing.
    if (error) {
        std::fprintf(stderr, "lspack: cannot read %s\n", dir.c_str());
        return 1;
    }
    std::sort(paths.begin(), paths.end());
    std::vector<testkit::LibraryMember> members;
    for (const fs::path& path : paths) {
        std::string name = path.filename().string();
        if (name.size() > 12) {
            std::fprintf(stderr, "lspack: %s: names hold at most 12 characters\n", name.c_str());
            return 1;
        }
        std::ifstream in(path, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        testkit::LzwOptions options;
        // --scramble has no effect on --variant archives.
        options.scramble = scramble && !variant;
        options.scrambleKey = kLzwScrambleKey;
        members.emplace_back(name, std::move(data), lzw, options);
    }
    if (!testkit::WriteLibraryFile(out.string(), members, variant)) {
        std::fprintf(stderr, "lspack: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%zu members in %s\n", members.size(), out.c_str());
    return 0;
}

int List(const fs::path& library) {
    std::error_code error;
    fs::path absolute = fs::absolute(library, error);
    // Clearing first leaves C as the only mapped drive.
    plat::ClearDrives();
    plat::MapDrive({'C', absolute.parent_path().string(), plat::DRIVE_FIXED, "WARDHALL"});
    FileManager files(16);
    FileEntry* entry = files.Open(("C:\\" + absolute.filename().string()).c_str(), 0);
    if (entry == nullptr) {
        std::fprintf(stderr, "lspack: cannot open %s\n", library.c_str());
        return 1;
    }
    int result = files.ListMembers(entry);
    files.CloseAll();
    return result == 0 ? 0 : 1;
}

}  // namespace

// "list" takes exactly one more argument. "pack" takes DIR and OUT, then only the three known
// flags, in any order. Anything else prints the usage.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
    if (argc < 4 || std::strcmp(argv[1], "pack") != 0) return Usage();
    bool lzw = true, variant = false, scramble = false;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stored") == 0) {
            lzw = false;
        } else if (std::strcmp(argv[i], "--variant") == 0) {
            variant = true;
        } else if (std::strcmp(argv[i], "--scramble") == 0) {
            scramble = true;
        } else {
            return Usage();
        }
    }
    return Pack(argv[2], argv[3], lzw, variant, scramble);
}
