// The members of library archives, read through the file manager's entries.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/file_manager.h"
#include "core/lzw_decoder.h"
#include "platform/paths.h"

namespace {

// No member of the game comes near this; a larger size in a header is damage.
constexpr int32_t kMaxUnpackedSize = 64 << 20;

// A damaged member makes its library one the player is told of.
int32_t Refuse(const FileEntry* entry, const char* name, const char* why) {
    // Logs the failure and, when the member came from an open file, notes its library as damaged;
    // the -1 lets a caller return this call's result directly.
    ReportFailure("FileManager: member %s %s\n", name, why);
    if (entry != nullptr) NoteFileFault(FileFault::kNotRead, entry->name, FaultReason::kDamaged);
    return -1;
}

uint8_t* Allocate(int32_t size) {
    // A member of 0 bytes still gets a one-byte array, so a null result means only that the
    // nothrow allocation failed.
    return new (std::nothrow) uint8_t[size > 0 ? size : 1];
}

// A stream that ends before the unpacked size leaves no unwritten bytes behind: the rest is 0.
void ZeroShortTail(const FileEntry* entry, const char* name, uint8_t* buffer, int32_t got,
                   int32_t unpacked) {
    if (got >= unpacked) return;
    ReportFailure("FileManager: member %s unpacked to %d of %d bytes\n", name, got, unpacked);
    if (entry != nullptr) NoteFileFault(FileFault::kNotRead, entry->name, FaultReason::kDamaged);
    // Example: 900 bytes unpacked of 1,000 clears the last 100, so the caller still gets all 1,000
    // bytes defined.
    std::memset(buffer + got, 0, static_cast<size_t>(unpacked - got));
}

}  // namespace

int32_t FileManager::FindMemberIndex(FileEntry* entry, const char* name) {
    // A linear, case-insensitive search of the directory; with duplicate names the first entry
    // wins.
    if (entry == nullptr || name == nullptr) return -1;
    for (size_t i = 0; i < entry->libraryDirectory.size(); ++i) {
        if (plat::EqualsNoCase(entry->libraryDirectory[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

bool FileManager::HasMember(FileEntry* entry, const char* name) {
    // Unlike FindMember, a missing name here is neither reported nor noted.
    return FindMemberIndex(entry, name) >= 0;
}

int32_t FileManager::FindMember(FileEntry* entry, const char* name, int32_t* storedSize) {
    int32_t index = FindMemberIndex(entry, name);
    if (index < 0) {
        // Asked of a library that lacks it: the player is told which. A file without a
        // directory was told of when it was opened.
        if (entry != nullptr && name != nullptr && !entry->libraryDirectory.empty()) {
            ReportFailure("FileManager: %s holds no member %s\n", entry->name.c_str(), name);
            NoteFileFault(FileFault::kNotRead, entry->name, FaultReason::kMemberMissing, name);
        }
        return -1;
    }
    const auto& directory = entry->libraryDirectory;
    int64_t offset = directory[index].offset;
    // A member's bytes run from its own offset to the next entry's offset, or to the end of the
    // file for the last entry, so the directory's order is taken as the file's order.
    int64_t end = static_cast<size_t>(index) + 1 < directory.size() ? directory[index + 1].offset
                                                                    : entry->fileSize;
    if (offset < 0 || offset > entry->fileSize)
        return Refuse(entry, name, "lies outside its library");
    // Example: offsets 1,000 and 1,500 give 1,500 - 1,000 - 55 = 445 stored bytes.
    if (storedSize != nullptr) {
        // The next member's offset is the directory's word: one before this member (a damaged
        // directory) leaves no room at all, -1, which nothing fits and nothing overflows.
        const int64_t span = end - offset - int64_t{kLibraryHeaderSize};
        *storedSize = static_cast<int32_t>(std::clamp<int64_t>(span, -1, INT32_MAX));
    }
    return static_cast<int32_t>(offset);
}

int32_t FileManager::SeekMember(FileEntry* entry, const char* name) {
    int32_t offset = FindMember(entry, name, nullptr);
    if (offset < 0) return -1;
    // The offset is returned only when the seek lands exactly there, leaving the file at the
    // member's header.
    return Seek(entry, offset, plat::FILE_BEGIN) == offset ? offset : -1;
}

int32_t FileManager::ReadMember(FileEntry* entry, const char* name, uint8_t** buffer) {
    // Capacity -1 lets ReadMemberData allocate, with new[], a buffer the caller left null, sized
    // to the member's unpacked size.
    if (buffer == nullptr) return -1;
    return ReadMemberData(entry, name, buffer, -1);
}

int32_t FileManager::ReadMemberInto(FileEntry* entry, const char* name, uint8_t* buffer,
                                    int32_t capacity) {
    if (buffer == nullptr || capacity < 0) return -1;
    return ReadMemberData(entry, name, &buffer, capacity);
}

// Every size in the header is checked against the member's span in the file before anything
// is allocated or read: a damaged header fails instead of reading past its member.
int32_t FileManager::ReadMemberData(FileEntry* entry, const char* name, uint8_t** buffer,
                                    int32_t capacity) {
    int32_t room = 0;
    int32_t offset = FindMember(entry, name, &room);
    uint8_t raw[kLibraryHeaderSize];
    if (offset < 0) return -1;
    // The header is read from the member's offset, leaving the file just after its 55 bytes, which
    // is where a plain library's data is read from.
    if (Seek(entry, offset, plat::FILE_BEGIN) != offset ||
        Read(entry, raw, kLibraryHeaderSize) != kLibraryHeaderSize) {
        return Refuse(entry, name, "has no whole header");
    }
    LibraryHeader header = LibraryHeader::Parse(raw);
    // Every header counts at least its own bytes; one that does not (zeroed, overwritten) says
    // nothing true of its member.
    if (header.headerLength < int32_t{kLibraryHeaderSize})
        return Refuse(entry, name, "has a damaged header");
    bool scramble = header.scramble != 0;
    // A variant header takes 122 bytes, so its member has 67 fewer bytes of data, and the data
    // starts 122 bytes in.
    if (entry->variant) {
        room -= static_cast<int32_t>(kVariantHeaderSize - kLibraryHeaderSize);
        scramble = false;  // the variant never scrambles
        if (Seek(entry, offset + kVariantHeaderSize, plat::FILE_BEGIN) < 0) return -1;
    }
    bool lzw = header.method == kMethodLzw;
    int32_t unpacked = header.unpackedSize;
    // Sizes are checked before anything is allocated: a negative size or one over 64 MiB counts as
    // damage.
    if (unpacked < 0 || unpacked > kMaxUnpackedSize) return Refuse(entry, name, "has a bad size");
    // A packed member must fit its packed bytes in the room; a stored member copies its unpacked
    // bytes straight from the file, so those must fit instead.
    if (lzw && (header.packedSize < 0 || header.packedSize > room)) {
        return Refuse(entry, name, "runs past its span");
    }
    if (!lzw && unpacked > room) return Refuse(entry, name, "runs past its span");
    // A null buffer is allocated here at the unpacked size, and its capacity becomes that size, so
    // the next check passes.
    if (*buffer == nullptr) {
        if ((*buffer = Allocate(unpacked)) == nullptr) return -1;
        capacity = unpacked;
    }
    if (capacity >= 0 && unpacked > capacity) return Refuse(entry, name, "does not fit the buffer");
    if (!lzw) {
        // A stored member is copied with one read of its unpacked size; fewer bytes means the file
        // ended early.
        if (Read(entry, *buffer, unpacked) == unpacked) return unpacked;
        return Refuse(entry, name, "is cut short");
    }
    // The decoder reads packed bytes from the file's current position, where the seeks above left
    // it, and undoes the scramble when the header asks for it.
    int32_t got = LzwDecode(LzwSource::FromFile(entry->handle, header.packedSize, scramble),
                            {*buffer, static_cast<size_t>(unpacked)});
    if (got <= 0 && unpacked > 0) return Refuse(entry, name, "does not unpack");
    if (got <= 0) return -1;
    // A short stream still returns the full unpacked size, with its tail zeroed and its library
    // noted.
    ZeroShortTail(entry, name, *buffer, got, unpacked);
    return unpacked;
}

int32_t FileManager::MemberSize(FileEntry* entry, const char* name) {
    uint8_t raw[kLibraryHeaderSize];
    if (SeekMember(entry, name) < 0 || Read(entry, raw, kLibraryHeaderSize) != kLibraryHeaderSize) {
        return -1;
    }
    // The size is the header's own word, taken as stored; -1 when the member is missing or its
    // header is cut short.
    return LibraryHeader::Parse(raw).unpackedSize;
}

int FileManager::ReadRawMember(FileEntry* entry, const char* name, uint8_t** buffer) {
    int32_t stored = 0;
    int32_t offset = FindMember(entry, name, &stored);
    if (offset < 0 || buffer == nullptr) return -1;
    // The member is copied whole, header included and nothing unpacked: 445 stored bytes are read
    // as 500.
    int64_t size = int64_t{stored} + kLibraryHeaderSize;
    // A stored size of -1 (a damaged directory) or a copy past the file's end is refused before
    // anything is allocated.
    if (stored < 0 || offset + size > entry->fileSize)
        return Refuse(entry, name, "runs past its span");
    if (*buffer == nullptr && (*buffer = Allocate(static_cast<int32_t>(size))) == nullptr) {
        return -1;
    }
    if (Seek(entry, offset, plat::FILE_BEGIN) != offset) return -1;
    return Read(entry, *buffer, static_cast<int32_t>(size)) == size ? 0 : -1;
}

int FileManager::DecodeMember(const uint8_t* member, int32_t memberSize, uint8_t** buffer) {
    if (member == nullptr || buffer == nullptr || memberSize < int32_t{kLibraryHeaderSize}) {
        return -1;
    }
    LibraryHeader header = LibraryHeader::Parse(
        std::span<const uint8_t, kLibraryHeaderSize>(member, kLibraryHeaderSize));
    // In memory the data starts headerLength bytes in, and room is what the copy holds after that.
    int32_t room = memberSize - header.headerLength;
    int32_t unpacked = header.unpackedSize;
    bool lzw = header.method == kMethodLzw;
    if (header.headerLength < int32_t{kLibraryHeaderSize} || room < 0 || unpacked < 0 ||
        unpacked > kMaxUnpackedSize ||
        (lzw && (header.packedSize < 0 || header.packedSize > room)) || (!lzw && unpacked > room)) {
        return Refuse(nullptr, "in memory", "has a bad header");
    }
    // The allocation is sized to the unpacked size only when the caller passes null; a caller's
    // own buffer must hold that many bytes.
    if (*buffer == nullptr && (*buffer = Allocate(unpacked)) == nullptr) return -1;
    const uint8_t* data = member + header.headerLength;
    if (!lzw) {
        std::memcpy(*buffer, data, static_cast<size_t>(unpacked));
        return 0;
    }
    int32_t got = LzwDecode(
        LzwSource::FromMemory({data, static_cast<size_t>(header.packedSize)}, header.scramble != 0),
        {*buffer, static_cast<size_t>(unpacked)});
    // Unlike the file path, a decode that yields nothing is not reported, and success returns 0
    // instead of the size.
    if (got <= 0) return -1;
    ZeroShortTail(nullptr, "in memory", *buffer, got, unpacked);
    return 0;
}

int FileManager::ListMembers(FileEntry* entry) {
    if (entry == nullptr || entry->libraryDirectory.empty()) {
        // A file without a directory is not a library; this reports on the console rather than in
        // the debug log.
        std::printf("\n\nNot an LZ file...\n");
        std::fflush(stdout);
        return -1;
    }
    std::printf("\n\n%ld Compressed files in %c:%s%s..\n", static_cast<long>(entry->memberCount),
                entry->drive, entry->directory.c_str(), entry->name.c_str());
    for (const LibraryDirEntry& member : entry->libraryDirectory) {
        int32_t stored = 0;
        // Each line shows a member's name, offset and stored size; a member whose offset lies
        // outside the file is refused, noted and shown with 0.
        FindMember(entry, member.name.c_str(), &stored);
        std::printf("%-13s %10ld %10ld\n", member.name.c_str(), static_cast<long>(member.offset),
                    static_cast<long>(stored));
    }
    std::fflush(stdout);
    return 0;
}
