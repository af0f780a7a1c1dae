// Several files in one run of bytes, for fuzz targets whose reader takes files together (a
// world's files, a song and its segment table): each file is its length (4 bytes,
// little-endian) and its bytes, in a fixed order. A length running past the end takes what is
// left; files after the end are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testkit {

inline std::vector<uint8_t> PackFileBundle(const std::vector<std::vector<uint8_t>>& files) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& file : files) {
        const uint32_t size = static_cast<uint32_t>(file.size());
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(size >> (8 * i)));
        out.insert(out.end(), file.begin(), file.end());
    }
    return out;
}

inline std::vector<std::vector<uint8_t>> UnpackFileBundle(const uint8_t* data, size_t size,
                                                          size_t count) {
    std::vector<std::vector<uint8_t>> files(count);
    size_t at = 0;
    for (std::vector<uint8_t>& file : files) {
        if (size - at < 4) break;
        const uint32_t length =
            static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
            static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
        at += 4;
        const size_t take = length < size - at ? length : size - at;
        file.assign(data + at, data + at + take);
        at += take;
    }
    return files;
}

}  // namespace testkit
