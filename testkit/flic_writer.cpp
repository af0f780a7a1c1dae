// The FLC layout as published: a 128-byte header (size, type, frames, width, height, depth,
// flags, speed, ..., offsets of frames 1 and 2 at 80 and 84), then frames of a 16-byte header
// (size, 0xF1FA, chunk count, delay, reserved, width and height overrides) and chunks of a
// 6-byte header (size including it, type) padded to an even length.
#include "testkit/flic_writer.h"

#include <algorithm>

#include "testkit/byte_writer.h"

namespace testkit {

namespace {

// Second word of every frame header; a reader can use it to tell a frame from other data.
constexpr uint16_t kFrameMagic = 0xF1FA;

// The size field counts the 6-byte header plus the data rounded up to even, and odd data gets one
// zero pad byte so the next chunk starts on an even offset: 5 data bytes give a size of 12 and one
// pad byte.
void PutChunk(ByteWriter& out, const FlicChunk& chunk) {
    const size_t padded = chunk.data.size() + (chunk.data.size() & 1);
    out.U32(static_cast<uint32_t>(6 + padded));
    out.U16(chunk.type);
    out.Bytes(chunk.data);
    if (chunk.data.size() & 1) out.U8(0);
}

}  // namespace

// Writes a size placeholder and then the rest of the 16-byte header: magic, chunk count, delay and
// three zero words. The chunks follow, and the placeholder is then patched with the finished
// frame's length.
std::vector<uint8_t> WriteFlicFrame(const FlicFrame& frame) {
    ByteWriter out;
    out.U32(0);
    out.U16(kFrameMagic);
    out.U16(static_cast<uint32_t>(frame.chunks.size()));
    out.U16(frame.delay);
    out.U16(0);
    out.U16(0);  // width and height overrides: none
    out.U16(0);
    for (const FlicChunk& chunk : frame.chunks)
        PutChunk(out, chunk);
    // The frame size covers the 16-byte header and every chunk with its padding.
    out.PatchU32(0, static_cast<uint32_t>(out.Size()));
    return out.Take();
}

// Writes the header up to byte 128 with zero placeholders for file size and the two frame offsets,
// and appends each frame while recording where it starts. The optional ring frame is appended
// after them and is not in the frame count. The file size and offsets are patched once the end is
// known.
std::vector<uint8_t> WriteFlic(uint16_t width, uint16_t height,
                               const std::vector<FlicFrame>& frames, const FlicOptions& options) {
    ByteWriter out;
    out.U32(0);  // file size, patched below
    out.U16(options.type);
    out.U16(options.frameCountOverride.value_or(static_cast<uint16_t>(frames.size())));
    out.U16(width);
    out.U16(height);
    out.U16(8);  // depth
    out.U16(3);  // flags: written completely
    out.U32(options.speed);
    // The fields so far take 20 bytes, so this writes 60 zero bytes to reach the frame 1 offset at
    // byte 80.
    out.Fill(80 - out.Size(), 0);  // reserved, dates, creator, aspect, extension fields
    out.U32(0);                    // frame 1, patched below
    out.U32(0);                    // frame 2
    // After the two offsets at 80 and 84 the header stands at 88 bytes, so 40 zero bytes complete
    // the 128.
    out.Fill(128 - out.Size(), 0);
    std::vector<uint32_t> offsets;
    for (const FlicFrame& frame : frames) {
        offsets.push_back(static_cast<uint32_t>(out.Size()));
        out.Bytes(WriteFlicFrame(frame));
    }
    if (options.ringFrame) out.Bytes(WriteFlicFrame(*options.ringFrame));
    const uint32_t end = static_cast<uint32_t>(out.Size());
    out.PatchU32(0, end);
    // With frames, the first one always starts at 128. With no frames the offset points at the end
    // of the file, which already includes any ring frame.
    out.PatchU32(80, options.frame1Override.value_or(offsets.empty() ? end : offsets[0]));
    // Frame 2's offset is the end of the file when there are fewer than two counted frames.
    out.PatchU32(84, offsets.size() > 1 ? offsets[1] : end);
    return out.Take();
}

// Writes the packet count, then for each packet its skip byte, its colour count and its RGB bytes.
// Type 11 marks 6-bit components and type 4 marks 8-bit ones.
FlicChunk PaletteChunk(const std::vector<PalettePacket>& packets, bool sixBit) {
    ByteWriter out;
    out.U16(static_cast<uint32_t>(packets.size()));
    for (const PalettePacket& packet : packets) {
        out.U8(packet.skip);
        out.U8(static_cast<uint32_t>(packet.triples.size() / 3));  // 256 colours wrap to 0
        out.Bytes(packet.triples);
    }
    return {static_cast<uint16_t>(sixBit ? 11 : 4), out.Take()};
}

FlicChunk FullPaletteChunk(const std::vector<uint8_t>& triples, bool sixBit) {
    return PaletteChunk({PalettePacket{0, triples}}, sixBit);
}

// Each line starts with a packet-count byte capped at 255, but every packet of the line is still
// written. A literal is written as its negated length and its bytes; a repeat as its count and
// colour. The chunk type is 15.
FlicChunk ByteRunChunk(const std::vector<std::vector<ByteRunPacket>>& lines) {
    ByteWriter out;
    for (const auto& line : lines) {
        out.U8(static_cast<uint32_t>(std::min<size_t>(line.size(), 255)));
        for (const ByteRunPacket& packet : line) {
            if (packet.literal) {
                // A literal's count is its length negated, so 3 literal bytes give -3, which is
                // 0xFD as a byte.
                out.U8(static_cast<uint32_t>(-static_cast<int32_t>(packet.bytes.size())));
                out.Bytes(packet.bytes);
            } else {
                out.U8(packet.count);
                out.U8(packet.color);
            }
        }
    }
    return {15, out.Take()};
}

// `pixels` is read row by row as `width` x `height` indices.
FlicChunk ByteRunImage(const std::vector<uint8_t>& pixels, int width, int height) {
    std::vector<std::vector<ByteRunPacket>> lines(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * width;
        auto& packets = lines[y];
        int x = 0;
        while (x < width) {
            int run = 1;
            // Counts the pixels equal to the one at x, up to 127. For the row 5,5,5,5,1,2 this
            // gives 4 at x = 0, and the row is coded as repeat(4, 5) followed by literal [1, 2].
            while (x + run < width && run < 127 && row[x + run] == row[x])
                ++run;
            // Runs of one or two pixels go into literals instead, since a repeat packet always
            // costs two bytes.
            if (run >= 3) {
                packets.push_back({false, {}, static_cast<uint8_t>(run), row[x]});
                x += run;
                continue;
            }
            // A literal up to the next run of three or more, at most 128 pixels.
            int end = x;
            while (end < width && end - x < 128) {
                // Stops just before a run of three or more, so that the next pass codes it as a
                // repeat.
                if (end + 2 < width && row[end] == row[end + 1] && row[end] == row[end + 2]) break;
                ++end;
            }
            // Makes sure each literal holds at least one pixel, so x always advances.
            if (end == x) end = x + 1;
            packets.push_back({true, std::vector<uint8_t>(row + x, row + end), 0, 0});
            x = end;
        }
    }
    return ByteRunChunk(lines);
}

// Writes the line count. For each line it writes an optional skip word, an optional last-pixel
// word and the packet count. Each packet is a column-skip byte followed by either a negated word
// count and one pixel pair, or a count and the literal bytes. That count is in words for type 7
// and in bytes for type 19.
FlicChunk DeltaChunk(const std::vector<DeltaLine>& lines, bool byteCounted) {
    ByteWriter out;
    out.U16(static_cast<uint32_t>(lines.size()));
    for (const DeltaLine& line : lines) {
        if (line.skipBefore > 0)
            out.U16(static_cast<uint32_t>(-static_cast<int32_t>(line.skipBefore)) & 0xFFFF);
        // The high bit set, 0x8000 | pixel, marks the word that carries the line's last pixel.
        if (line.lastPixel) out.U16(0x8000u | *line.lastPixel);
        out.U16(static_cast<uint32_t>(line.packets.size()));
        for (const DeltaPacket& packet : line.packets) {
            out.U8(packet.columnSkip);
            if (packet.repeat) {
                // A repeat's count is its word count negated: 4 words give 0xFC.
                out.U8(static_cast<uint32_t>(-static_cast<int32_t>(packet.words)));
                out.U8(packet.first);
                out.U8(packet.second);
            } else {
                const size_t n = byteCounted ? packet.bytes.size() : packet.bytes.size() / 2;
                out.U8(static_cast<uint32_t>(n));
                out.Bytes(packet.bytes);
            }
        }
    }
    return {static_cast<uint16_t>(byteCounted ? 19 : 7), out.Take()};
}

// Unchanged rows are counted and given to the next changed row as skipBefore, and unchanged rows
// after the last change are written nowhere. Packets compare pixel pairs, and each column skip is
// measured from where the previous packet ended.
FlicChunk DeltaImage(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                     int width, int height, bool byteCounted) {
    std::vector<DeltaLine> lines;
    // Packets only cover whole pairs; on odd widths the final column travels in lastPixel.
    const int even = width & ~1;
    uint16_t skipped = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* a = before.data() + static_cast<size_t>(y) * width;
        const uint8_t* b = after.data() + static_cast<size_t>(y) * width;
        if (std::equal(a, a + width, b)) {
            ++skipped;
            continue;
        }
        DeltaLine line;
        line.skipBefore = skipped;
        skipped = 0;
        // On odd widths every changed line carries its final pixel, whether or not that pixel
        // changed.
        if (width & 1) line.lastPixel = b[width - 1];
        int column = 0;  // where the previous packet ended
        int x = 0;
        while (x < even) {
            if (a[x] == b[x] && a[x + 1] == b[x + 1]) {
                x += 2;
                continue;
            }
            // Changed words from x on; gaps wider than 255 columns need an empty packet.
            while (x - column > 255) {
                line.packets.push_back({255, false, {}, 0, 0, 0});
                column += 255;
            }
            const uint8_t skip = static_cast<uint8_t>(x - column);
            int words = 1;
            // Counts the pairs in 'after' that equal the pair at x, up to 127 words.
            while (x + 2 * words < even && words < 127 && b[x + 2 * words] == b[x] &&
                   b[x + 2 * words + 1] == b[x + 1])
                ++words;
            // A single changed pair is written as a two-byte literal rather than a repeat.
            if (words >= 2) {
                line.packets.push_back(
                    {skip, true, {}, b[x], b[x + 1], static_cast<uint8_t>(words)});
                x += 2 * words;
            } else {
                int end = x + 2;
                // Keeps the literal's count inside a positive byte: 126 bytes for type 19, or 254
                // pixels (127 words) for type 7. The literal extends over changed pairs until it
                // meets an unchanged pair.
                const int maxPixels = byteCounted ? 126 : 254;
                while (end < even && end - x < maxPixels &&
                       !(a[end] == b[end] && a[end + 1] == b[end + 1]))
                    end += 2;
                line.packets.push_back(
                    {skip, false, std::vector<uint8_t>(b + x, b + end), 0, 0, 0});
                x = end;
            }
            column = x;
        }
        lines.push_back(std::move(line));
    }
    return DeltaChunk(lines, byteCounted);
}

FlicChunk CopyChunk(const std::vector<uint8_t>& pixels) {
    return {16, pixels};
}

// Type 13, with no data.
FlicChunk BlackChunk() {
    return {13, {}};
}

}  // namespace testkit
