// Names and whole-file reads of a world's files. A world is named by a stem such as
// "C:\ROOMS\HALL" or "rooms\hall.xyz"; each file is the stem's drive, directory and name with the
// kind's extension in capitals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The parts of a path, split the way the game splits them: "X:", the directory up to and with
// the last '\' or '/', the name, and the extension from the last '.' of the name on.
struct PathParts {
    std::string drive;
    std::string directory;
    std::string name;
    std::string extension;
};
PathParts SplitPath(std::string_view path);

// drive + directory + name + extension ("." and capitals, e.g. ".XYZ"); the stem's own
// extension is dropped.
std::string WorldFileName(std::string_view stem, std::string_view extension);

// The whole file, found without regard to case; nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadWholeWorldFile(const std::string& path);
