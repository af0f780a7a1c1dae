// The records of a library archive (.LS): the header before every member and the entries of
// the directory that the first member, "~INDEX~", holds. Read from little-endian bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/byte_reader.h"

constexpr size_t kLibraryHeaderSize = 55;
// The "MDmd" variant puts 67 more bytes after every header.
constexpr size_t kVariantHeaderSize = 122;
constexpr size_t kLibraryDirEntrySize = 17;
constexpr uint8_t kMethodLzw = 1;

struct LibraryHeader {
    char magic[4] = {};
    int16_t headerLength = 0;  // from the header's first byte to the member's data
    int16_t entryCount = 0;    // directory entries, in the "~INDEX~" header
    uint8_t method = 0;        // 1: LZW, anything else: stored
    int32_t unpackedSize = 0;
    int32_t packedSize = 0;
    char name[12] = {};  // blank-padded
    uint8_t scramble = 0;

    // Reads the 55 bytes of a header.
    static LibraryHeader Parse(std::span<const uint8_t, kLibraryHeaderSize> bytes);
    bool IsIndex() const;
};

struct LibraryDirEntry {
    std::string name;  // at most 12 characters, cut at its zero
    int32_t offset = 0;

    // Reads the 17 bytes of an entry; a name without its zero ends after 13 characters' room.
    static LibraryDirEntry Parse(std::span<const uint8_t, kLibraryDirEntrySize> bytes);
};

// "LSls" for a library, "MDmd" for the variant; 0 for neither, 1 for the first, 2 the variant.
int LibraryMagicKind(std::span<const uint8_t, 4> fourBytes);
