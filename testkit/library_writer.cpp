/*
 * Builds a library archive in memory. Each member's stored bytes (an override, LZW output or the
 * raw data) are fixed first, because directory offsets depend on every earlier size. The output is
 * the index header, then the directory of 17-byte entries, then each member's header followed by
 * its stored bytes. WriteLibraryFile writes those bytes to a host file.
 */
#include "testkit/library_writer.h"

#include <algorithm>
#include <fstream>

namespace testkit {
namespace {

// Writes the low byte first and keeps only the lowest 'bytes' bytes of value; the caller must have
// sized 'out' to hold them.
void PutLe(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// One member header: magic, header length at 6, entry count at 10, method at 24, unpacked and
// packed size at 25 and 29, the name blank-padded at 42, the scramble flag at 54; zeros
// elsewhere, and 67 more zero bytes in the variant.
std::vector<uint8_t> Header(bool variant, int16_t entries, uint8_t method, uint32_t unpacked,
                            uint32_t packed, const std::string& name, uint8_t scramble) {
    std::vector<uint8_t> header(variant ? 122 : 55, 0);
    std::copy_n(variant ? "MDmd" : "LSls", 4, header.begin());
    // The length field holds the header's own size, either 55 or 122.
    PutLe(header, 6, static_cast<uint32_t>(header.size()), 2);
    PutLe(header, 10, static_cast<uint16_t>(entries), 2);
    header[24] = method;
    PutLe(header, 25, unpacked, 4);
    PutLe(header, 29, packed, 4);
    // Names are cut to 12 characters and padded with blanks here, while the directory pads them
    // with zeros.
    std::string padded = name.substr(0, 12);
    padded.resize(12, ' ');
    std::copy(padded.begin(), padded.end(), header.begin() + 42);
    header[54] = scramble;
    return header;
}

}  // namespace

std::vector<uint8_t> WriteLibrary(const std::vector<LibraryMember>& members, bool variant) {
    size_t headerSize = variant ? 122 : 55;
    std::vector<std::vector<uint8_t>> stored;
    for (const LibraryMember& member : members) {
        if (!member.packedOverride.empty()) {
            stored.push_back(member.packedOverride);
        } else if (member.lzw) {
            stored.push_back(LzwEncode(member.data, member.lzwOptions));
        } else {
            stored.emplace_back(member.data.begin(), member.data.end());
        }
    }
    // The directory: a 13-byte zero-terminated name and the offset of the member's header.
    std::vector<uint8_t> directory(members.size() * 17, 0);
    // The first member header follows the index header and the directory: with two members in the
    // plain form, it is at 55 + 34 = 89 and the second at 89 + 55 + the first's stored size.
    size_t offset = headerSize + directory.size();
    for (size_t i = 0; i < members.size(); ++i) {
        std::string name = members[i].name.substr(0, 12);
        std::copy(name.begin(), name.end(), directory.begin() + i * 17);
        PutLe(directory, i * 17 + 13, static_cast<uint32_t>(offset), 4);
        offset += headerSize + stored[i].size();
    }
    // The index member's unpacked and packed sizes are both the directory's size, and its entry
    // count is the number of members.
    std::vector<uint8_t> out = Header(variant, static_cast<int16_t>(members.size()), 0,
                                      directory.size(), directory.size(), "~INDEX~", 0);
    out.insert(out.end(), directory.begin(), directory.end());
    for (size_t i = 0; i < members.size(); ++i) {
        const LibraryMember& member = members[i];
        uint32_t unpacked = member.unpackedOverride >= 0
                                ? static_cast<uint32_t>(member.unpackedOverride)
                                : static_cast<uint32_t>(member.data.size());
        // The method is 1 for LZW even when packedOverride supplies the bytes. The scramble flag
        // is the explicit value when given, otherwise 1 only for a scrambled LZW member.
        std::vector<uint8_t> header =
            Header(variant, 0, member.lzw ? 1 : 0, unpacked, stored[i].size(), member.name,
                   member.scrambleFlag >= 0 ? static_cast<uint8_t>(member.scrambleFlag)
                   : member.lzw && member.lzwOptions.scramble ? 1
                                                              : 0);
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), stored[i].begin(), stored[i].end());
    }
    return out;
}

bool WriteLibraryFile(const std::string& hostPath, const std::vector<LibraryMember>& members,
                      bool variant) {
    std::vector<uint8_t> bytes = WriteLibrary(members, variant);
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Returns false when the file cannot be opened or the write fails.
    return static_cast<bool>(out);
}

}  // namespace testkit
