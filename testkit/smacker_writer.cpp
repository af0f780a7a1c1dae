#include "testkit/smacker_writer.h"

#include <algorithm>
#include <functional>

#include "testkit/byte_writer.h"

namespace testkit {
namespace {

// Bits written lowest first into bytes, as the format reads them.
class BitWriter {
public:
    void Bit(int b) {
        if (count_ % 8 == 0) bytes_.push_back(0);
        if (b) bytes_.back() |= static_cast<uint8_t>(1u << (count_ % 8));
        ++count_;
    }
    void Bits(uint32_t value, int n) {
        for (int i = 0; i < n; ++i)
            Bit((value >> i) & 1);
    }
    std::vector<uint8_t> Take(size_t align) {
        while (bytes_.size() % align != 0)
            bytes_.push_back(0);
        return bytes_;
    }

private:
    std::vector<uint8_t> bytes_;
    int count_ = 0;
};

// The picture trees, each a presence bit: the block-map, colour and full-block trees left out
// (their values are all 0), and the block-type tree present with both of its byte trees left
// out, the three escape codes, and a single leaf (value 0), then its closing bit.
std::vector<uint8_t> PictureTrees() {
    BitWriter bits;
    for (int tree = 0; tree < 3; ++tree)
        bits.Bit(0);
    bits.Bit(1);
    bits.Bit(0);  // low byte tree left out
    bits.Bit(0);  // high byte tree left out
    bits.Bits(0x1111, 16);
    bits.Bits(0x2222, 16);
    bits.Bits(0x3333, 16);
    bits.Bit(0);  // a leaf
    bits.Bit(0);  // end of the tree
    return bits.Take(4);
}

constexpr int kPaletteFlag = 0x01;
// Sound rate word: the rate in the low 24 bits and the kind above.
constexpr uint32_t kSoundPacked = 0x80000000u;
constexpr uint32_t kSoundPresent = 0x40000000u;
constexpr uint32_t kSound16Bits = 0x20000000u;
constexpr uint32_t kSoundStereo = 0x10000000u;

// A byte tree for packed sound, written as a presence bit, the tree (1: a node followed by its
// 0 branch and its 1 branch; 0: a leaf followed by its 8-bit value) and a closing bit. When
// every symbol is the same byte the tree is that one leaf and a symbol takes no bits; else
// the tree is complete, eight levels deep, and a symbol's code is its bits, highest first.
class ByteTree {
public:
    explicit ByteTree(const std::vector<uint8_t>& symbols) {
        single_ = !symbols.empty() && std::all_of(symbols.begin(), symbols.end(),
                                                  [&](uint8_t s) { return s == symbols.front(); });
        value_ = symbols.empty() ? 0 : symbols.front();
    }
    void WriteTree(BitWriter& bits) const {
        bits.Bit(1);
        if (single_) {
            bits.Bit(0);
            bits.Bits(value_, 8);
        } else {
            Node(bits, 0, 0);
        }
        bits.Bit(0);
    }
    void WriteSymbol(BitWriter& bits, uint8_t symbol) const {
        if (single_) return;
        for (int b = 7; b >= 0; --b)
            bits.Bit((symbol >> b) & 1);
    }

private:
    static void Node(BitWriter& bits, int depth, uint32_t prefix) {
        if (depth == 8) {
            bits.Bit(0);
            bits.Bits(prefix, 8);
            return;
        }
        bits.Bit(1);
        Node(bits, depth + 1, prefix << 1);
        Node(bits, depth + 1, (prefix << 1) | 1);
    }

    bool single_ = false;
    uint8_t value_ = 0;
};

std::vector<uint8_t> PlainSound(const std::vector<int16_t>& samples, int bits) {
    ByteWriter out;
    for (int16_t s : samples) {
        if (bits == 8)
            out.U8(static_cast<uint32_t>(s) & 0xFF);
        else
            out.U16(static_cast<uint16_t>(s));
    }
    return out.Take();
}

uint32_t RateWord(const SmackerTrack& t) {
    return (t.rate & 0xFFFFFF) | kSoundPresent | (t.packed ? kSoundPacked : 0) |
           (t.bits == 16 ? kSound16Bits : 0) | (t.channels == 2 ? kSoundStereo : 0);
}

}  // namespace

std::vector<uint8_t> PackSmackerSound(const std::vector<int16_t>& samples, int channels, int bits) {
    const int stereo = channels == 2 ? 1 : 0;
    const bool wide = bits == 16;
    const size_t bytesPerSample = wide ? 2 : 1;
    // The differences, each channel from its own previous sample, split into the byte each
    // tree codes: tree 2c (low byte) and 2c + 1 (high byte) for 16 bits, tree c for 8 bits.
    const int treeCount = 1 << ((wide ? 1 : 0) + stereo);
    std::vector<std::vector<uint8_t>> symbols(static_cast<size_t>(treeCount));
    struct Coded {
        int tree;
        uint8_t byte;
    };
    std::vector<Coded> stream;
    const size_t first = static_cast<size_t>(stereo) + 1;
    for (size_t i = first; i < samples.size(); ++i) {
        const int c = static_cast<int>(i) & stereo;
        const uint32_t delta = static_cast<uint32_t>(samples[i] - samples[i - first]);
        if (wide) {
            stream.push_back({2 * c, static_cast<uint8_t>(delta)});
            stream.push_back({2 * c + 1, static_cast<uint8_t>(delta >> 8)});
        } else {
            stream.push_back({c, static_cast<uint8_t>(delta)});
        }
    }
    for (const Coded& c : stream)
        symbols[static_cast<size_t>(c.tree)].push_back(c.byte);
    std::vector<ByteTree> trees;
    for (const std::vector<uint8_t>& s : symbols)
        trees.emplace_back(s);

    BitWriter out;
    out.Bit(1);  // there is sound
    out.Bit(stereo);
    out.Bit(wide ? 1 : 0);
    for (const ByteTree& t : trees)
        t.WriteTree(out);
    // The first sample of each channel, the last channel first; 16-bit ones high byte first.
    for (int c = stereo; c >= 0; --c) {
        const auto first16 =
            static_cast<uint16_t>(static_cast<size_t>(c) < samples.size() ? samples[c] : 0);
        if (wide) {
            out.Bits(first16 >> 8, 8);
            out.Bits(first16 & 0xFF, 8);
        } else {
            out.Bits(first16 & 0xFF, 8);
        }
    }
    for (const Coded& c : stream)
        trees[static_cast<size_t>(c.tree)].WriteSymbol(out, c.byte);

    ByteWriter chunk;
    chunk.U32(static_cast<uint32_t>(samples.size() * bytesPerSample));  // unpacked size
    chunk.Bytes(out.Take(1));
    return chunk.Take();
}

namespace {

// The parts of a file that differ between the movies this writer makes.
struct SmackerLayout {
    int width = 0, height = 0, frameTime = 0;
    uint32_t flags = 0;  // bit 0: a ring frame; no interlacing
    uint32_t largest[7] = {};
    uint32_t tableSizes[4] = {};
    uint32_t rates[7] = {};
};

// Header, frame sizes (the first frame marked a key frame), frame types, trees, then the frames.
std::vector<uint8_t> AssembleSmacker(const SmackerLayout& layout, const std::vector<uint8_t>& trees,
                                     const std::vector<std::vector<uint8_t>>& bodies,
                                     const std::vector<uint8_t>& kinds) {
    ByteWriter out;
    out.Text("SMK2");
    out.U32(static_cast<uint32_t>(layout.width));
    out.U32(static_cast<uint32_t>(layout.height));
    out.U32(static_cast<uint32_t>(bodies.size() - (layout.flags & 1)));
    out.U32(static_cast<uint32_t>(layout.frameTime));
    out.U32(layout.flags);
    for (uint32_t size : layout.largest)
        out.U32(size);
    out.U32(static_cast<uint32_t>(trees.size()));
    for (uint32_t size : layout.tableSizes)
        out.U32(size);
    for (uint32_t rate : layout.rates)
        out.U32(rate);
    out.U32(0);
    for (size_t i = 0; i < bodies.size(); ++i)
        out.U32(static_cast<uint32_t>(bodies[i].size()) | (i == 0 ? 1u : 0u));
    for (uint8_t kind : kinds)
        out.U8(kind);
    out.Bytes(trees);
    for (const std::vector<uint8_t>& body : bodies)
        out.Bytes(body);
    return out.Take();
}

}  // namespace

std::vector<uint8_t> WriteSmackerFile(int width, int height, int frameTime,
                                      const std::vector<SmackerColor>& frames,
                                      const std::vector<SmackerTrack>& tracks, bool ringFrame) {
    const std::vector<uint8_t> trees = PictureTrees();
    SmackerLayout layout{width, height, frameTime, ringFrame ? 1u : 0u};
    for (const SmackerTrack& t : tracks) {
        if (t.index < 0 || t.index > 6) continue;
        layout.rates[t.index] = RateWord(t);
        for (const std::vector<int16_t>& s : t.frames)
            layout.largest[t.index] = std::max(
                layout.largest[t.index], static_cast<uint32_t>(s.size() * (t.bits == 16 ? 2 : 1)));
    }
    // A frame: the palette chunk (size byte in units of 4, then 256 literal entries), the sound
    // chunks (a length that counts itself, then the sound), and a picture of a few bytes the
    // empty trees never read, as long as it takes to make the frame a whole number of words.
    std::vector<std::vector<uint8_t>> bodies;
    std::vector<uint8_t> kinds;
    for (size_t f = 0; f < frames.size(); ++f) {
        const SmackerColor& c = frames[f];
        ByteWriter body;
        uint8_t kind = kPaletteFlag;
        const size_t paletteBytes = 1 + 256 * 3;
        const size_t paletteChunk = (paletteBytes + 3) / 4 * 4;
        body.U8(static_cast<uint32_t>(paletteChunk / 4));
        for (int i = 0; i < 256; ++i) {
            body.U8(c.red & 0x3F);
            body.U8(c.green & 0x3F);
            body.U8(c.blue & 0x3F);
        }
        body.Fill(paletteChunk - paletteBytes, 0);
        for (int index = 0; index < 7; ++index) {
            for (const SmackerTrack& t : tracks) {
                if (t.index != index || f >= t.frames.size() || t.frames[f].empty()) continue;
                const std::vector<uint8_t> sound =
                    t.packed ? PackSmackerSound(t.frames[f], t.channels, t.bits)
                             : PlainSound(t.frames[f], t.bits);
                body.U32(static_cast<uint32_t>(sound.size() + 4));
                body.Bytes(sound);
                kind = static_cast<uint8_t>(kind | (2 << index));
            }
        }
        body.Fill(8 + (4 - body.Size() % 4) % 4, 0);
        bodies.push_back(body.Take());
        kinds.push_back(kind);
    }
    if (ringFrame && !bodies.empty()) {
        const std::vector<uint8_t> first = bodies.front();
        bodies.push_back(first);
        kinds.push_back(kinds.front());
    }
    for (uint32_t& size : layout.tableSizes)
        size = 16;
    return AssembleSmacker(layout, trees, bodies, kinds);
}

namespace {

// Block types and the runs a type value's bits 2-7 pick.
constexpr uint32_t kBlockSkip = 2;
constexpr uint32_t kBlockFill = 3;
constexpr int kBlockRuns[64] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,  17,  18,  19,   20,  21, 22,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,  39,  40,  41,   42,  43, 44,
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048};

// The type values of one frame: runs of blocks of one colour, or (fill -1) kept from before.
std::vector<uint32_t> BlockRuns(const std::vector<int>& fills) {
    std::vector<uint32_t> values;
    for (size_t at = 0; at < fills.size();) {
        size_t end = at;
        while (end < fills.size() && fills[end] == fills[at])
            ++end;
        int left = static_cast<int>(end - at);
        while (left > 0) {
            int index = 63;
            while (kBlockRuns[index] > left)
                --index;
            const uint32_t type = fills[at] < 0 ? kBlockSkip : kBlockFill;
            const uint32_t colour = fills[at] < 0 ? 0 : static_cast<uint32_t>(fills[at]);
            values.push_back(type | static_cast<uint32_t>(index) << 2 | colour << 8);
            left -= kBlockRuns[index];
        }
        at = end;
    }
    return values;
}

// The block-type tree: a complete tree, 'depth' levels deep, whose leaves hold 'values' in order
// (the last repeated to fill it), each leaf's value coded by the low and high byte trees.
void WriteTypeTree(BitWriter& bits, const std::vector<uint32_t>& values, int depth) {
    std::vector<uint8_t> lows, highs;
    for (uint32_t v : values) {
        lows.push_back(static_cast<uint8_t>(v));
        highs.push_back(static_cast<uint8_t>(v >> 8));
    }
    const ByteTree low(lows), high(highs);
    bits.Bit(1);
    low.WriteTree(bits);
    high.WriteTree(bits);
    // Escape values no leaf holds (type 1, full blocks, is never written).
    for (uint32_t escape : {0x0001u, 0x0005u, 0x0009u})
        bits.Bits(escape, 16);
    const size_t leaves = size_t{1} << depth;
    const std::function<void(int, size_t)> node = [&](int level, size_t prefix) {
        if (level == depth) {
            const uint32_t v = values[std::min(prefix, values.size() - 1)];
            bits.Bit(0);
            low.WriteSymbol(bits, static_cast<uint8_t>(v));
            high.WriteSymbol(bits, static_cast<uint8_t>(v >> 8));
            return;
        }
        bits.Bit(1);
        node(level + 1, prefix << 1);
        node(level + 1, prefix << 1 | 1);
    };
    (void)leaves;
    node(0, 0);
    bits.Bit(0);
}

}  // namespace

std::vector<uint8_t> WriteSmackerBlockMovie(int width, int height, int frameTime,
                                            const std::vector<SmackerBlockFrame>& frames) {
    const size_t blocks = static_cast<size_t>(width / 4) * static_cast<size_t>(height / 4);
    // Each frame's runs, then every value any frame uses, each with its leaf.
    std::vector<std::vector<uint32_t>> runs;
    for (size_t f = 0; f < frames.size(); ++f) {
        std::vector<int> fills(blocks, 0);
        for (size_t b = 0; b < blocks; ++b) {
            const int colour = b < frames[f].blocks.size() ? frames[f].blocks[b] : 0;
            const bool kept =
                f > 0 && b < frames[f - 1].blocks.size() && frames[f - 1].blocks[b] == colour;
            fills[b] = kept ? -1 : colour;
        }
        runs.push_back(BlockRuns(fills));
    }
    std::vector<uint32_t> values;
    for (const std::vector<uint32_t>& frame : runs)
        values.insert(values.end(), frame.begin(), frame.end());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (values.empty()) values.push_back(kBlockFill);
    int depth = 1;
    while ((size_t{1} << depth) < values.size())
        ++depth;
    BitWriter treeBits;
    for (int tree = 0; tree < 3; ++tree)
        treeBits.Bit(0);
    WriteTypeTree(treeBits, values, depth);
    const std::vector<uint8_t> trees = treeBits.Take(4);

    std::vector<std::vector<uint8_t>> bodies;
    for (size_t f = 0; f < frames.size(); ++f) {
        ByteWriter body;
        const size_t paletteBytes = 1 + 256 * 3;
        const size_t paletteChunk = (paletteBytes + 3) / 4 * 4;
        body.U8(static_cast<uint32_t>(paletteChunk / 4));
        for (size_t i = 0; i < 256; ++i) {
            const SmackerColor c =
                i < frames[f].palette.size() ? frames[f].palette[i] : SmackerColor{};
            body.U8(c.red & 0x3F);
            body.U8(c.green & 0x3F);
            body.U8(c.blue & 0x3F);
        }
        body.Fill(paletteChunk - paletteBytes, 0);
        BitWriter picture;
        for (uint32_t v : runs[f]) {
            const size_t leaf = static_cast<size_t>(
                std::lower_bound(values.begin(), values.end(), v) - values.begin());
            for (int b = depth - 1; b >= 0; --b)
                picture.Bit(static_cast<int>((leaf >> b) & 1));
        }
        body.Bytes(picture.Take(1));
        body.Fill(8 + (4 - body.Size() % 4) % 4, 0);
        bodies.push_back(body.Take());
    }
    // The decoded table sizes, in bytes of four per entry: the type tree's nodes and leaves.
    SmackerLayout layout{width, height, frameTime};
    layout.tableSizes[0] = layout.tableSizes[1] = layout.tableSizes[2] = 16;
    layout.tableSizes[3] = static_cast<uint32_t>(4 * ((size_t{2} << depth) + 8));
    return AssembleSmacker(layout, trees, bodies,
                           std::vector<uint8_t>(bodies.size(), kPaletteFlag));
}

}  // namespace testkit
