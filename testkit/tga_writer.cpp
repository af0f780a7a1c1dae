/*
 * Writes TGA images. WriteTgaRaw lays out the 18-byte header, the id, the colour map, the pixel
 * values in stored row order (plain or as run-length packets) and the optional footer. The two
 * WriteTga overloads only turn an image into those values: grey levels, packed colours or palette
 * indices. Image types, depths, options or sizes that do not match give an empty vector.
 */
#include "testkit/tga_writer.h"

#include <algorithm>

#include "testkit/byte_writer.h"

namespace testkit {
namespace {

int BytesPerPixel(int depth) {
    // 15 bits round up to 2 bytes, and 24 bits to 3.
    return (depth + 7) / 8;
}

bool IsRunLength(uint8_t type) {
    return type == 9 || type == 10 || type == 11;
}

// A colour in a pixel or map entry of the given depth: 5-5-5, B G R or B G R A.
uint32_t EncodeColor(uint32_t argb, int bits) {
    switch (bits) {
        case 15:
            return TgaPixel555(argb, false);
        case 16:
            return TgaPixel555(argb, true);
        case 24:
            return argb & 0xFFFFFFu;
        case 32:
            return argb;
        default:
            // Unknown depths give 0; ValidOptions rejects them before any output is kept.
            return 0;
    }
}

void WriteHeader(ByteWriter& out, int width, int height, const TgaOptions& o) {
    // An attributeBits below 0 selects the default: 8 for 32-bit pixels, 1 for 16-bit pixels, and
    // 0 otherwise.
    const int attributes = o.attributeBits >= 0 ? o.attributeBits
                           : o.depth == 32      ? 8
                           : o.depth == 16      ? 1
                                                : 0;
    out.U8(static_cast<uint32_t>(o.id.size()));
    out.U8(o.colorMap.empty() ? 0 : 1);
    out.U8(o.imageType);
    // Without a colour map, the map's first index and entry size are written as 0.
    out.U16(o.colorMap.empty() ? 0 : o.colorMapFirst);
    out.U16(static_cast<uint32_t>(o.colorMap.size()));
    out.U8(o.colorMap.empty() ? 0 : o.colorMapEntryBits);
    out.U16(o.xOrigin);
    out.U16(o.yOrigin);
    out.U16(width);
    out.U16(height);
    out.U8(o.depth);
    out.U8((o.topDown ? 0x20 : 0) | (attributes & 0x0F));
}

// Packets of up to 128 pixels: a run (bit 7 set) repeats one value, a raw packet lists values.
void WriteRunLength(ByteWriter& out, const std::vector<uint32_t>& values, int width,
                    const TgaOptions& o) {
    const int bpp = BytesPerPixel(o.depth);
    // Packets stop at row ends unless rlePacketsCrossRows makes the whole image one segment.
    const size_t segment = o.rlePacketsCrossRows ? values.size() : static_cast<size_t>(width);
    for (size_t start = 0; start < values.size(); start += segment) {
        const size_t end = std::min(values.size(), start + segment);
        size_t i = start;
        while (i < end) {
            size_t run = 1;
            while (i + run < end && run < 128 && values[i + run] == values[i])
                ++run;
            if (run >= 2) {
                out.U8(0x80 | (run - 1));
                out.Le(values[i], bpp);
                i += run;
                continue;
            }
            // A raw packet stops before a pair of equal values so that the pair can start a run. A
            // B C C goes out as a raw packet of A and B (header 1) and a run of C (header 0x81).
            size_t raw = 1;
            while (i + raw < end && raw < 128 &&
                   !(i + raw + 1 < end && values[i + raw] == values[i + raw + 1])) {
                ++raw;
            }
            out.U8(raw - 1);
            for (size_t k = 0; k < raw; ++k)
                out.Le(values[i + k], bpp);
            i += raw;
        }
    }
}

bool ValidOptions(const TgaOptions& o) {
    const bool depthOk =
        o.depth == 8 || o.depth == 15 || o.depth == 16 || o.depth == 24 || o.depth == 32;
    const bool mapOk =
        o.colorMap.empty() || (o.colorMapEntryBits == 15 || o.colorMapEntryBits == 16 ||
                               o.colorMapEntryBits == 24 || o.colorMapEntryBits == 32);
    // The id length and the map length must fit their one-byte and two-byte header fields.
    return depthOk && mapOk && o.id.size() <= 255 && o.colorMap.size() <= 0xFFFF;
}

}  // namespace

uint16_t TgaPixel555(uint32_t argb, bool alphaBit) {
    uint32_t value = (static_cast<uint32_t>(RedOf(argb) >> 3) << 10) |
                     (static_cast<uint32_t>(GreenOf(argb) >> 3) << 5) | (BlueOf(argb) >> 3);
    // Bit 15 is set only when alphaBit is requested and the top bit of the alpha is set.
    if (alphaBit && (AlphaOf(argb) & 0x80)) value |= 0x8000;
    return static_cast<uint16_t>(value);
}

std::vector<uint8_t> WriteTgaRaw(int width, int height, const std::vector<uint32_t>& values,
                                 const TgaOptions& options) {
    if (!ValidOptions(options) || width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF ||
        values.size() != static_cast<size_t>(width) * height) {
        return {};
    }
    ByteWriter out;
    WriteHeader(out, width, height, options);
    out.Text(options.id);
    for (uint32_t entry : options.colorMap) {
        out.Le(EncodeColor(entry, options.colorMapEntryBits),
               BytesPerPixel(options.colorMapEntryBits));
    }
    // Rows in stored order: bottom row first unless the descriptor says top-down.
    std::vector<uint32_t> stored;
    stored.reserve(values.size());
    for (int row = 0; row < height; ++row) {
        // With three rows stored bottom-up, the rows go out in the order 2, 1, 0.
        const int y = options.topDown ? row : height - 1 - row;
        const auto first = values.begin() + static_cast<ptrdiff_t>(y) * width;
        stored.insert(stored.end(), first, first + width);
    }
    if (IsRunLength(options.imageType)) {
        WriteRunLength(out, stored, width, options);
    } else {
        for (uint32_t v : stored)
            out.Le(v, BytesPerPixel(options.depth));
    }
    if (options.footer) {
        // The 26-byte footer: two zero offsets, then the signature and its NUL.
        out.U32(0);  // no extension area
        out.U32(0);  // no developer directory
        out.Text("TRUEVISION-XFILE.");
        out.U8(0);
    }
    return out.Take();
}

std::vector<uint8_t> WriteTga(const RgbImage& image, const TgaOptions& options) {
    // Only the low three type bits count, so types 3 and 11 both produce grey, and types 2 and 10
    // both produce colour.
    const uint8_t kind = options.imageType & 0x07;
    std::vector<uint32_t> values;
    values.reserve(image.pixels.size());
    if (kind == 3 && options.depth == 8) {
        for (uint32_t p : image.pixels) {
            // The weights are per thousand, and the +500 rounds to the nearest value; white gives
            // 255.
            values.push_back((RedOf(p) * 299u + GreenOf(p) * 587u + BlueOf(p) * 114u + 500u) /
                             1000u);
        }
    } else if (kind == 2 && options.depth >= 15) {
        for (uint32_t p : image.pixels)
            values.push_back(EncodeColor(p, options.depth));
    } else {
        return {};
    }
    return WriteTgaRaw(image.width, image.height, values, options);
}

std::vector<uint8_t> WriteTga(const IndexedImage& image, const TgaOptions& options) {
    if ((options.imageType & 0x07) != 1 || options.depth != 8) return {};
    TgaOptions withMap = options;
    // An empty map is filled from the image palette, with full alpha on each entry. With neither a
    // map nor a palette, nothing is written.
    if (withMap.colorMap.empty()) {
        for (uint32_t rgb : image.palette)
            withMap.colorMap.push_back(0xFF000000u | rgb);
    }
    if (withMap.colorMap.empty()) return {};
    std::vector<uint32_t> values(image.indices.begin(), image.indices.end());
    return WriteTgaRaw(image.width, image.height, values, withMap);
}

}  // namespace testkit
