#include "testkit/smacker_writer.h"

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
    std::vector<uint8_t> Take() {
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
        return bytes_;
    }

private:
    std::vector<uint8_t> bytes_;
    int count_ = 0;
};

// The trees, each a presence bit: the block-map, colour and full-block trees left out (their
// values are all 0), and the block-type tree present with both of its byte trees left out, the
// three escape codes, and a single leaf (value 0), then its closing bit.
std::vector<uint8_t> Trees() {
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
    return bits.Take();
}

constexpr int kPaletteFlag = 0x01;

}  // namespace

std::vector<uint8_t> WriteSmackerFile(int width, int height, int msPerFrame,
                                      const std::vector<SmackerColor>& frames) {
    const std::vector<uint8_t> trees = Trees();
    // A frame: the palette chunk (size byte in units of 4, then 256 literal entries) and a
    // picture of a few bytes the empty trees never read.
    std::vector<std::vector<uint8_t>> bodies;
    for (const SmackerColor& c : frames) {
        ByteWriter body;
        const size_t paletteBytes = 1 + 256 * 3;
        const size_t paletteChunk = (paletteBytes + 3) / 4 * 4;
        body.U8(static_cast<uint32_t>(paletteChunk / 4));
        for (int i = 0; i < 256; ++i) {
            body.U8(c.red & 0x3F);
            body.U8(c.green & 0x3F);
            body.U8(c.blue & 0x3F);
        }
        body.Fill(paletteChunk - paletteBytes, 0);
        body.Fill(8, 0);
        bodies.push_back(body.Take());
    }
    ByteWriter out;
    out.Text("SMK2");
    out.U32(static_cast<uint32_t>(width));
    out.U32(static_cast<uint32_t>(height));
    out.U32(static_cast<uint32_t>(frames.size()));
    out.U32(static_cast<uint32_t>(msPerFrame));
    out.U32(0);  // no ring frame, no interlacing
    for (int i = 0; i < 7; ++i)
        out.U32(0);  // largest audio chunk of each track
    out.U32(static_cast<uint32_t>(trees.size()));
    for (int i = 0; i < 4; ++i)
        out.U32(16);  // decoded table sizes
    for (int i = 0; i < 7; ++i)
        out.U32(0);  // no audio tracks
    out.U32(0);
    for (size_t i = 0; i < bodies.size(); ++i)
        out.U32(static_cast<uint32_t>(bodies[i].size()) | (i == 0 ? 1u : 0u));
    for (size_t i = 0; i < bodies.size(); ++i)
        out.U8(kPaletteFlag);
    out.Bytes(trees);
    for (const std::vector<uint8_t>& body : bodies)
        out.Bytes(body);
    return out.Take();
}

}  // namespace testkit
