/*
 * Builds a DIB in one pass. It works out sizes first, then writes the optional file header, the
 * core or info header, the colour table for indexed depths, and the pixel rows.
 */
#include "testkit/dib_writer.h"

#include "testkit/byte_writer.h"

namespace testkit {

std::vector<uint8_t> WriteDib(int width, int height, const std::vector<uint32_t>& values,
                              const DibOptions& options) {
    const int bits = options.bits;
    const bool indexed = bits <= 8;
    const size_t entry = options.coreHeader ? 3 : 4;
    const size_t headerSize = options.coreHeader ? 12 : 40;
    const size_t tableBytes = indexed ? options.palette.size() * entry : 0;
    // Each row rounds up to whole 32-bit units: width 10 at 4 bits is 40 bits, (40 + 31) / 32 = 2
    // units, 8 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;

    ByteWriter out;
    if (options.fileHeader) {
        // The pixels begin after the 14-byte file header, the info header and the colour table.
        const size_t offset = 14 + headerSize + tableBytes;
        out.Text("BM");
        out.U32(static_cast<uint32_t>(offset + stride * height));
        out.U16(0);
        out.U16(0);
        out.U32(static_cast<uint32_t>(offset));
    }
    out.U32(static_cast<uint32_t>(headerSize));
    if (options.coreHeader) {
        out.U16(static_cast<uint32_t>(width));
        out.U16(static_cast<uint32_t>(height));
        out.U16(options.planes);
        out.U16(static_cast<uint32_t>(bits));
    } else {
        out.U32(static_cast<uint32_t>(width));
        out.U32(static_cast<uint32_t>(options.topDown ? -height : height));
        out.U16(options.planes);
        out.U16(static_cast<uint32_t>(bits));
        out.U32(options.compression);
        out.U32(static_cast<uint32_t>(stride * height));
        // 2835 pixels per metre, about 72 dpi, both ways.
        out.U32(2835);
        out.U32(2835);
        out.U32(indexed && options.countColours ? static_cast<uint32_t>(options.palette.size())
                                                : 0);
        out.U32(0);
    }
    if (indexed) {
        for (uint32_t colour : options.palette) {
            out.U8(colour);        // blue
            out.U8(colour >> 8);   // green
            out.U8(colour >> 16);  // red
            if (entry == 4) out.U8(0);
        }
    }
    for (int stored = 0; stored < height; ++stored) {
        // Bottom-up bitmaps store the image's last row first; top-down ones keep the order of
        // 'values'.
        const int y = options.topDown ? stored : height - 1 - stored;
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = values[static_cast<size_t>(y) * width + x];
            if (indexed) {
                const size_t bit = static_cast<size_t>(x) * bits;
                // Indices pack from the high bits down: at 4 bits, pixel 0 shifts by 4 into the
                // high nibble, pixel 1 by 8 - 4 - 4 = 0 into the low one.
                row[bit / 8] |=
                    static_cast<uint8_t>((v & ((1u << bits) - 1)) << (8 - bits - bit % 8));
            } else {
                uint8_t* p = row.data() + static_cast<size_t>(x) * (bits / 8);
                // The bytes go blue, green, red; at 32 bits the fourth byte keeps the row's zero
                // fill.
                p[0] = static_cast<uint8_t>(v);
                p[1] = static_cast<uint8_t>(v >> 8);
                p[2] = static_cast<uint8_t>(v >> 16);
            }
        }
        out.Bytes(row);
    }
    return out.Take();
}

}  // namespace testkit
