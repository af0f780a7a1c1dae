/*
 * Builds the byte pieces of animated-texture streams for tests. AtmImageSymbols collects 16-bit
 * image symbols through chained calls, splitting counts too large for one symbol, and Bytes writes
 * them out through ByteWriter. AtmCodeTablePart and AtmEncode write a canonical code table and
 * pack a message with that same code, while AtmPalettePart and AtmFrameBytes assemble palette
 * parts and whole frames. KitAnimation combines the symbol builders into a fixed three-frame
 * fixture.
 */
#include "testkit/atm_writer.h"

#include <algorithm>

#include "testkit/byte_writer.h"

namespace testkit {

// Greedy split: for example, 300 blocks give h 60 (256 blocks, the largest power-of-two size that
// fits), then h 43 for the other 44. The colour goes in the low byte; a count of zero or less adds
// nothing.
AtmImageSymbols& AtmImageSymbols::Fill(uint8_t colour, int blocks) {
    // A fill symbol's high byte h covers h + 1 blocks below 59, else 128 << (h - 59).
    while (blocks > 0) {
        int h = -1;
        for (int k = 63; k >= 59; --k)
            if (blocks >= (128 << (k - 59))) {
                h = k;
                break;
            }
        if (h < 0) h = std::min(blocks, 59) - 1;
        symbols_.push_back(static_cast<uint16_t>((h << 8) | colour));
        blocks -= h < 59 ? h + 1 : 128 << (h - 59);
    }
    return *this;
}

AtmImageSymbols& AtmImageSymbols::Skip(int blocks) {
    while (blocks > 0) {
        // At most 4096 blocks per symbol, stored minus one: 5000 blocks give 0x6FFF, then 0x6387
        // for the other 904.
        const int n = std::min(blocks, 4096);
        symbols_.push_back(static_cast<uint16_t>(0x6000 | (n - 1)));
        blocks -= n;
    }
    return *this;
}

AtmImageSymbols& AtmImageSymbols::TwoColour(const std::vector<TwoColourBlock>& blocks) {
    for (size_t at = 0; at < blocks.size(); at += 4096) {
        // Each group of up to 4096 blocks gets its own 0x4000 header with count minus one,
        // followed by two symbols per block: the mask, then the low colour in the low byte and the
        // high colour in the high byte.
        const size_t n = std::min<size_t>(blocks.size() - at, 4096);
        symbols_.push_back(static_cast<uint16_t>(0x4000 | (n - 1)));
        for (size_t i = at; i < at + n; ++i) {
            symbols_.push_back(blocks[i].mask);
            symbols_.push_back(static_cast<uint16_t>(blocks[i].low | (blocks[i].high << 8)));
        }
    }
    return *this;
}

AtmImageSymbols& AtmImageSymbols::Literal(const std::vector<LiteralBlock>& blocks) {
    for (size_t at = 0; at < blocks.size(); at += 4096) {
        const size_t n = std::min<size_t>(blocks.size() - at, 4096);
        // Same grouping as TwoColour under a 0x5000 header. A block with pixels {4} adds its mask,
        // then the symbol 0x0004.
        symbols_.push_back(static_cast<uint16_t>(0x5000 | (n - 1)));
        for (size_t i = at; i < at + n; ++i) {
            symbols_.push_back(blocks[i].mask);
            // The pixels go two to a symbol, the first in the low byte; an odd one is padded.
            const std::vector<uint8_t>& p = blocks[i].pixels;
            for (size_t k = 0; k < p.size(); k += 2)
                symbols_.push_back(
                    static_cast<uint16_t>(p[k] | (k + 1 < p.size() ? p[k + 1] << 8 : 0)));
        }
    }
    return *this;
}

AtmImageSymbols& AtmImageSymbols::Raw(uint16_t symbol) {
    symbols_.push_back(symbol);
    return *this;
}

std::vector<uint8_t> AtmImageSymbols::Bytes() const {
    ByteWriter w;
    for (uint16_t s : symbols_)
        w.U16(s);
    return w.Take();
}

std::vector<uint8_t> AtmCodeTablePart(const AtmCanonicalCode& code) {
    ByteWriter w;
    w.U8(static_cast<uint8_t>(code.shortest));
    // Lmax is derived from the number of length lists: shortest 2 with three lists writes 2, 4.
    // With no lists it comes out as shortest - 1.
    w.U8(static_cast<uint8_t>(code.shortest + static_cast<int>(code.lengths.size()) - 1));
    for (const std::vector<uint16_t>& symbols : code.lengths) {
        w.U16(static_cast<uint32_t>(symbols.size()));
        for (uint16_t s : symbols)
            w.U16(s);
    }
    return w.Take();
}

std::vector<uint8_t> AtmEncode(const AtmCanonicalCode& code, const std::vector<uint16_t>& message) {
    // Canonical assignment: the shortest length starts at code 0, each symbol takes the next
    // code, and a longer length starts at the code after the last one, doubled.
    struct Code {
        uint64_t bits = 0;
        int length = 0;
    };
    std::vector<std::pair<uint16_t, Code>> table;
    uint64_t next = 0;
    // For example, shortest 1 with lengths {{A}, {B, C}} gives A code 0 of length 1; next becomes
    // 1, doubles to 2, so B gets 10 and C gets 11.
    for (size_t i = 0; i < code.lengths.size(); ++i) {
        for (uint16_t s : code.lengths[i])
            table.push_back({s, Code{next++, code.shortest + static_cast<int>(i)}});
        next <<= 1;
    }
    std::vector<uint32_t> words;
    // Starting at 32 forces a new word before the first bit. Bits fill each word from bit 31 down,
    // the last word is padded with zeros, and an empty message writes no bytes.
    int used = 32;
    for (uint16_t s : message) {
        auto found = std::find_if(table.begin(), table.end(),
                                  [s](const auto& entry) { return entry.first == s; });
        // A symbol listed twice in the code keeps the first code found for it.
        if (found == table.end()) continue;
        for (int b = found->second.length - 1; b >= 0; --b) {
            if (used == 32) {
                words.push_back(0);
                used = 0;
            }
            if ((found->second.bits >> b) & 1) words.back() |= 1u << (31 - used);
            ++used;
        }
    }
    ByteWriter w;
    for (uint32_t word : words)
        w.U32(word);
    return w.Take();
}

std::vector<uint8_t> AtmPalettePart(const std::vector<AtmRawRun>& runs) {
    ByteWriter w;
    // Skip and count are written as they are, and no check ties count to the number of entries, so
    // tests can build inconsistent runs.
    w.U16(static_cast<uint32_t>(runs.size()));
    for (const AtmRawRun& run : runs) {
        w.U8(static_cast<uint8_t>(run.skip));
        w.U8(static_cast<uint8_t>(run.count));
        for (const std::array<uint8_t, 3>& e : run.entries) {
            w.U8(e[0]);
            w.U8(e[1]);
            w.U8(e[2]);
        }
    }
    return w.Take();
}

std::vector<uint8_t> AtmFrameBytes(const AtmRawFrame& frame) {
    ByteWriter w;
    // Only the flags' low byte survives the shift into the top byte of the first word.
    w.U32(frame.flags << 24);
    // Each part is written with its size word only when its flag is set, in code table, palette,
    // image order; a part whose flag is clear is left out even if it has bytes.
    auto part = [&](uint32_t flag, const std::vector<uint8_t>& bytes) {
        if (!(frame.flags & flag)) return;
        w.U32(static_cast<uint32_t>(bytes.size()));
        w.Bytes(bytes);
    };
    part(0x40, frame.codeTable);
    part(0x01, frame.palette);
    part(0x02, frame.image);
    return w.Take();
}

AtmAnimation KitAnimation(int32_t side, int32_t periodMs, int32_t texture) {
    // Blocks are 4x4 pixels, so a side of 16 gives 16 blocks. Frames 1 and 2 skip the rest so that
    // each frame's symbols cover exactly that many blocks.
    const int blocks = (side / 4) * (side / 4);
    AtmFrame first;
    first.codeTable = true;
    first.palette = {AtmPaletteRun{1, {{10, 20, 30}, {20, 40, 60}, {30, 60, 45}, {40, 16, 8}}}};
    first.symbols = AtmImageSymbols().Fill(1, blocks).Symbols();
    AtmFrame second;
    second.symbols =
        AtmImageSymbols().Fill(2, 1).TwoColour({{0x0001, 3, 4}}).Skip(blocks - 2).Symbols();
    AtmFrame third;
    third.symbols = AtmImageSymbols().Literal({{0x0001, {4}}}).Skip(blocks - 1).Symbols();
    AtmAnimation a;
    a.width = side;
    a.height = side;
    a.playFlags = 1;
    a.textureNumber = texture;
    a.stream.width = side;
    a.stream.height = side;
    a.stream.periodMs = periodMs;
    a.stream.frames = {first, second, third};
    return a;
}

}  // namespace testkit
