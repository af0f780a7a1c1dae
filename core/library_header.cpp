/*
 * Decodes the archive's fixed-size records from bytes: a member header field by field at fixed
 * offsets, a directory entry as a zero-cut name and an offset, and four magic bytes as library,
 * variant or neither.
 */
#include "core/library_header.h"

#include <cstring>

#include "core/byte_reader.h"

LibraryHeader LibraryHeader::Parse(std::span<const uint8_t, kLibraryHeaderSize> bytes) {
    LibraryHeader header;
    ByteReader in(bytes);
    std::memcpy(header.magic, in.Take(4), 4);
    in.Skip(2);
    header.headerLength = in.I16();
    in.Skip(2);
    header.entryCount = in.I16();
    // Bytes 12 to 23 are passed over; the method is byte 24 and the two sizes follow at 25 and 29.
    in.Seek(24);
    header.method = in.U8();
    header.unpackedSize = in.I32();
    header.packedSize = in.I32();
    // The name fills bytes 42 to 53, and the scramble byte at 54 is the last of the 55.
    in.Seek(42);
    std::memcpy(header.name, in.Take(12), 12);
    header.scramble = in.U8();
    return header;
}

// The directory's own name is followed by the scramble byte, which must be 0 and ends it.
bool LibraryHeader::IsIndex() const {
    return std::memcmp(name, "~INDEX~     ", 12) == 0 && scramble == 0;
}

LibraryDirEntry LibraryDirEntry::Parse(std::span<const uint8_t, kLibraryDirEntrySize> bytes) {
    LibraryDirEntry entry;
    size_t length = 0;
    while (length < 13 && bytes[length] != 0)
        ++length;
    entry.name.assign(reinterpret_cast<const char*>(bytes.data()), length);
    entry.offset = static_cast<int32_t>(LeU32At(bytes, 13));
    return entry;
}

int LibraryMagicKind(std::span<const uint8_t, 4> fourBytes) {
    if (std::memcmp(fourBytes.data(), "LSls", 4) == 0) return 1;
    if (std::memcmp(fourBytes.data(), "MDmd", 4) == 0) return 2;
    return 0;
}
