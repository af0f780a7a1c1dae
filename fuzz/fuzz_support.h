// What the libFuzzer targets share: a temporary folder of this process (so that parallel runs
// never write over each other's files), removed when the process ends, and the canvases of
// every depth that text and pictures are drawn into.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/canvas1.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"

namespace fuzz {

class TempFolder {
public:
    TempFolder() {
        // A memory file system where there is one: the settings writers flush every file they
        // replace, which on a disk would take most of a run's time.
        std::error_code error;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        path_ = base / ("wardhall-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }
    // Writes the bytes to a file of the folder, replacing it; its host path.
    std::string Put(const std::string& name, const uint8_t* data, size_t size) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// The folder of this process, made on first use.
inline const TempFolder& Temp() {
    static const TempFolder folder;
    return folder;
}

// One small canvas of each depth the game draws into: 1, 8, 15, 16, 24 and 32 bits.
inline std::vector<std::unique_ptr<Canvas>> CanvasesOfEveryDepth(int width, int height) {
    std::vector<std::unique_ptr<Canvas>> canvases;
    canvases.emplace_back(new Canvas1(width, height));
    canvases.emplace_back(new Canvas8(width, height));
    canvases.emplace_back(new Canvas15(width, height));
    canvases.emplace_back(new Canvas16(width, height));
    canvases.emplace_back(new Canvas24(width, height));
    canvases.emplace_back(new Canvas32(width, height));
    return canvases;
}

// Every character 1-255 once, and a text with hot-key marks.
inline const char* EveryCharacter() {
    static const std::string text = [] {
        std::string t;
        for (int c = 1; c < 256; ++c)
            t.push_back(static_cast<char>(c));
        return t;
    }();
    return text.c_str();
}
inline constexpr const char* kHotKeyText = "&Open && &close\xE9&";

}  // namespace fuzz
