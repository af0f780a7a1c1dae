/*
 * Splits a path into drive, directory, name and extension, builds a world file's name from a stem
 * and an extension, and reads a whole file into memory. WorldFileName goes through SplitPath, so
 * the stem's own extension never reaches the result.
 */
#include "engine/world_files.h"

#include <cstdio>

#include "platform/files.h"

PathParts SplitPath(std::string_view path) {
    PathParts parts;
    // Only the second character is checked, so "C:\ROOMS\HALL" gives the drive "C:" and any other
    // path gives none.
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos) {
        parts.directory = std::string(path.substr(0, slash + 1));
        path.remove_prefix(slash + 1);
    }
    // The dot is searched only after the directory has been cut off, so a dot in a directory name
    // such as "a.b\hall" gives no extension.
    const size_t dot = path.find_last_of('.');
    if (dot != std::string_view::npos) {
        parts.extension = std::string(path.substr(dot));
        path = path.substr(0, dot);
    }
    parts.name = std::string(path);
    return parts;
}

// For example, "rooms\hall.xyz" with ".SND" gives "rooms\hall.SND".
std::string WorldFileName(std::string_view stem, std::string_view extension) {
    const PathParts parts = SplitPath(stem);
    return parts.drive + parts.directory + parts.name + std::string(extension);
}

std::optional<std::vector<uint8_t>> ReadWholeWorldFile(const std::string& path) {
    std::FILE* file = plat::OpenStdioFile(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes;
    // The size comes from seeking to the end. A failed seek or an ftell of -1 gives nothing, while
    // an empty file gives an empty vector.
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    ok = ok && length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(length));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok) return std::nullopt;
    return bytes;
}
