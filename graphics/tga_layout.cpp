/*
 * Reads a TGA header into TgaLayout, derives where the colour map and pixels lie, and checks those
 * against the data size. UnpackTgaRuns and ReadTgaColorMap work from that layout, so ReadTgaLayout
 * must succeed first: the other two rely on its offset checks. Each refusal logs a reason through
 * Refuse and returns false.
 */
#include "graphics/tga_layout.h"

#include <algorithm>
#include <cstring>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "graphics/picture_limits.h"

namespace {

// Always false, so callers can write both return Refuse(...) and ... || Refuse(...).
bool Refuse(const char* why) {
    DebugPrint(1, "TGA: %s\n", why);
    return false;
}

}  // namespace

bool ReadTgaLayout(const uint8_t* data, size_t size, TgaLayout& t) {
    // The record is reset first, so a refused header leaves no earlier fields behind.
    t = TgaLayout{};
    if (data == nullptr || size < kTgaHeaderBytes) return Refuse("shorter than its header");
    ByteReader in(data, kTgaHeaderBytes);
    t.idLength = in.U8();
    t.mapType = in.U8();
    t.imageType = in.U8();
    // mapFirst is kept but takes no part in any offset.
    t.mapFirst = in.U16();
    t.mapLength = in.U16();
    t.mapEntryBits = in.U8();
    in.Skip(4);  // the picture's origin
    t.width = in.U16();
    t.height = in.U16();
    t.depth = in.U8();
    t.descriptor = in.U8();
    t.mapOffset = kTgaHeaderBytes + t.idLength;
    // Entries take whole bytes: 15-bit ones are stored in 2 bytes like 16-bit ones.
    if (t.mapType != 0) t.mapBytes = t.MapEntryBytes() * t.mapLength;
    // The pixels follow the map whatever the image type, as the format places them.
    t.pixelOffset = t.mapOffset + t.mapBytes;
    if (t.pixelOffset > size) return Refuse("ID field or colour map past the end");
    // The product is taken in size_t, so 65535 × 65535 does not wrap.
    const size_t count = size_t{t.width} * t.height;
    if (count == 0) return Refuse("empty picture");
    if (!PictureSidesFit("TGA", t.width, t.height)) return false;
    // For a run-length picture this is the unpacked size; its packed length is not checked here
    // but packet by packet in UnpackTgaRuns.
    t.pixelBytes = count * static_cast<size_t>(t.BytesPerPixel());
    // The subtraction cannot wrap, because pixelOffset <= size was checked above.
    if (!t.RunLength() && t.pixelBytes > size - t.pixelOffset) return Refuse("pixels past the end");
    return true;
}

// Packet headers: bit 7 set, one pixel repeated (low 7 bits + 1) times; clear, that many pixels
// as they are. Packets may cross row ends.
bool UnpackTgaRuns(const uint8_t* data, size_t size, const TgaLayout& t,
                   std::vector<uint8_t>& pixels) {
    const size_t bpp = static_cast<size_t>(t.BytesPerPixel());
    // A depth of 0 would leave the loop dividing by zero and never advancing.
    if (bpp == 0) return Refuse("run-length picture of depth 0");
    pixels.assign(t.pixelBytes, 0);
    size_t at = t.pixelOffset, out = 0;
    while (out < t.pixelBytes) {
        if (at >= size) return Refuse("run-length data ends early");
        const uint8_t head = data[at++];
        // Packets are clipped to the whole pixels still wanted; for example, with 3 pixels left,
        // head 0x85 asks for 6 and gets 3. A repeat packet reads one pixel, a literal one n
        // pixels.
        const size_t n = std::min<size_t>((head & 0x7F) + 1u, (t.pixelBytes - out) / bpp);
        const size_t take = (head & 0x80) ? bpp : n * bpp;
        // take is compared with the bytes left after the head, so the copies stay inside the data.
        if (n == 0 || take > size - at) return Refuse("run-length packet past the end");
        if (head & 0x80) {
            for (size_t k = 0; k < n; ++k, out += bpp)
                std::memcpy(&pixels[out], data + at, bpp);
        } else {
            std::memcpy(&pixels[out], data + at, take);
            out += take;
        }
        at += take;
    }
    return true;
}

bool ReadTgaColorMap(const uint8_t* data, const TgaLayout& t, std::vector<uint8_t>& bgr) {
    // Relies on ReadTgaLayout having checked that mapOffset + mapBytes lies within the data; the
    // reader is bounded by mapBytes.
    bgr.assign(size_t{t.mapLength} * 3, 0);
    ByteReader map(data + t.mapOffset, t.mapBytes);
    // Widens five bits to eight by repeating the top bits in the low three; for example, 31 gives
    // 255 and 16 gives 132.
    const auto widen = [](uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
    for (size_t i = 0; i < t.mapLength; ++i) {
        uint8_t* out = &bgr[3 * i];
        switch (t.mapEntryBits) {
            case 24:
            case 32:
                // The bytes are copied in file order, and a 32-bit entry's fourth byte is read and
                // dropped.
                out[0] = map.U8(), out[1] = map.U8(), out[2] = map.U8();
                if (t.mapEntryBits == 32) map.U8();
                break;
            case 15:
            case 16: {
                // 5-5-5 with each 5-bit component widened by its top bits.
                const uint16_t v = map.U16();
                // out[0] comes from the lowest five bits, then the middle and top five.
                out[0] = widen(v & 31), out[1] = widen((v >> 5) & 31),
                out[2] = widen((v >> 10) & 31);
                break;
            }
            default:
                return Refuse("colour-map entry size not 15, 16, 24 or 32 bits");
        }
    }
    // A read past mapBytes marks the reader failed; for example, a header with mapType 0 but a
    // nonzero mapLength has mapBytes 0 and is refused here.
    return !map.Failed() || Refuse("colour map past the end");
}
