#include "core/library_header.h"

#include <cstring>

LibraryHeader LibraryHeader::Parse(const uint8_t* bytes) {
    LibraryHeader header;
    std::memcpy(header.magic, bytes, 4);
    header.headerLength = ReadLe16(bytes + 6);
    header.entryCount = ReadLe16(bytes + 10);
    header.method = bytes[24];
    header.unpackedSize = ReadLe32(bytes + 25);
    header.packedSize = ReadLe32(bytes + 29);
    std::memcpy(header.name, bytes + 42, 12);
    header.scramble = bytes[54];
    return header;
}

// The directory's own name is followed by the scramble byte, which must be 0 and ends it.
bool LibraryHeader::IsIndex() const {
    return std::memcmp(name, "~INDEX~     ", 12) == 0 && scramble == 0;
}

LibraryDirEntry LibraryDirEntry::Parse(const uint8_t* bytes) {
    LibraryDirEntry entry;
    size_t length = 0;
    while (length < 13 && bytes[length] != 0)
        ++length;
    entry.name.assign(reinterpret_cast<const char*>(bytes), length);
    entry.offset = ReadLe32(bytes + 13);
    return entry;
}

int LibraryMagicKind(const uint8_t* fourBytes) {
    if (std::memcmp(fourBytes, "LSls", 4) == 0) return 1;
    if (std::memcmp(fourBytes, "MDmd", 4) == 0) return 2;
    return 0;
}
