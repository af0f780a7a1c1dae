// The labelled library members as a test reads them: by name, and each GIF as 0xRRGGBB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graphics/gif_reader.h"
#include "testkit/library_writer.h"

namespace testkit {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb.at(static_cast<size_t>(y) * width + x); }
};

// An empty picture when the data is no GIF.
inline Picture Decode(const std::string& data) {
    GifReader reader;
    GifPicture picture;
    Picture out;
    if (!reader.DecodePicture(reinterpret_cast<const uint8_t*>(data.data()), data.size(), picture))
        return out;
    out.width = picture.width;
    out.height = picture.height;
    for (int i = 0; i < picture.width * picture.height; ++i) {
        const uint8_t v = picture.pixels[static_cast<size_t>(i)];
        out.rgb.push_back(uint32_t{picture.colorMap[3 * v]} << 16 |
                          uint32_t{picture.colorMap[3 * v + 1]} << 8 | picture.colorMap[3 * v + 2]);
    }
    return out;
}

inline std::map<std::string, std::string> ByName(const std::vector<LibraryMember>& members) {
    std::map<std::string, std::string> out;
    for (const LibraryMember& m : members)
        out[m.name] = m.data;
    return out;
}

}  // namespace testkit
