/*
 * Reads the whole library file and steps from member to member by each header's length plus packed
 * size. It returns the first member whose trimmed name matches, but only when that member is
 * stored plain.
 */
#include "testkit/stored_member.h"

#include <fstream>
#include <iterator>
#include <span>

#include "core/library_header.h"

namespace testkit {

std::optional<std::string> StoredMember(const std::filesystem::path& path,
                                        const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Member after member: its header, then its stored bytes.
    for (size_t at = 0; at + kLibraryHeaderSize <= bytes.size();) {
        const auto* start = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
        const LibraryHeader header = LibraryHeader::Parse(
            std::span<const uint8_t, kLibraryHeaderSize>(start, kLibraryHeaderSize));
        // Rejects a header shorter than its fixed part, a negative size, or a member that runs
        // past the file. Subtracting from the remaining size avoids overflow.
        if (header.headerLength < static_cast<int>(kLibraryHeaderSize) || header.packedSize < 0 ||
            bytes.size() - at < static_cast<size_t>(header.headerLength) ||
            bytes.size() - at - header.headerLength < static_cast<size_t>(header.packedSize))
            return std::nullopt;
        std::string member(header.name, sizeof header.name);
        // The two-character string makes NUL one of the trimmed characters. A name that is all
        // blanks becomes empty.
        member.erase(member.find_last_not_of(std::string(" \0", 2)) + 1);
        if (member == name) {
            if (header.method == kMethodLzw || header.scramble != 0) return std::nullopt;
            return bytes.substr(at + header.headerLength, static_cast<size_t>(header.packedSize));
        }
        at += header.headerLength + static_cast<size_t>(header.packedSize);
    }
    return std::nullopt;
}

}  // namespace testkit
