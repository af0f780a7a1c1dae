// Lays out the sample game for scripts/play.
//   make_sample SOURCES OUT
// writes the game the test kit makes into OUT, then copies every file of SOURCES (but its
// README.md) over it, so that a file put in sample/ replaces the written one.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "testkit/sample_game.h"

namespace fs = std::filesystem;

namespace {

bool CopySources(const fs::path& sources, const fs::path& out) {
    std::error_code error;
    if (!fs::is_directory(sources, error)) return true;
    for (const auto& item : fs::recursive_directory_iterator(sources, error)) {
        const fs::path relative = fs::relative(item.path(), sources, error);
        if (relative == "README.md") continue;
        if (item.is_directory()) {
            fs::create_directories(out / relative, error);
        } else if (item.is_regular_file()) {
            fs::copy_file(item.path(), out / relative, fs::copy_options::overwrite_existing, error);
        }
        if (error) {
            std::fprintf(stderr, "make_sample: cannot copy %s\n", item.path().c_str());
            return false;
        }
    }
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sample SOURCES OUT\n");
        return 2;
    }
    const fs::path out = argv[2];
    testkit::SampleGameOptions options;
    options.outlineFonts = true;
    if (!testkit::WriteSampleGame(out, options)) {
        std::fprintf(stderr, "make_sample: the sample game cannot be written to %s\n", argv[2]);
        return 1;
    }
    if (!CopySources(argv[1], out)) return 1;
    std::printf("make_sample: the sample game is in %s; its drive table is drives.txt\n", argv[2]);
    return 0;
}
