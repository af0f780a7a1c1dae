// Pieces of animated-texture (.ATM) streams for tests and seeds, written from the format's
// description: the symbols of an image as block runs, canonical code tables of any lengths with
// the coded bytes of a message, and palette-run parts with raw skip and count bytes. Whole files
// come from WriteAtm (testkit/world_writer.h); these pieces let tests build frames it does not.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "testkit/world_writer.h"

namespace testkit {

// The symbols of one frame's image, run by run. Counts too large for one symbol are split.
class AtmImageSymbols {
public:
    // Blocks filled with one colour.
    AtmImageSymbols& Fill(uint8_t colour, int blocks);
    // Blocks left as they are.
    AtmImageSymbols& Skip(int blocks);
    struct TwoColourBlock {
        uint16_t mask = 0;  // bit 4 x row + column
        uint8_t low = 0;    // colour of clear bits
        uint8_t high = 0;   // colour of set bits
    };
    AtmImageSymbols& TwoColour(const std::vector<TwoColourBlock>& blocks);
    struct LiteralBlock {
        uint16_t mask = 0;
        std::vector<uint8_t> pixels;  // one per set bit, in row order
    };
    AtmImageSymbols& Literal(const std::vector<LiteralBlock>& blocks);
    // Any symbol as it is.
    AtmImageSymbols& Raw(uint16_t symbol);
    const std::vector<uint16_t>& Symbols() const { return symbols_; }
    // The symbols as the decoder's work area holds them: two bytes each, low byte first.
    std::vector<uint8_t> Bytes() const;

private:
    std::vector<uint16_t> symbols_;
};

// A canonical code: lengths[i] lists the symbols of code length shortest + i in code order.
struct AtmCanonicalCode {
    int shortest = 1;
    std::vector<std::vector<uint16_t>> lengths;
};

// The code-table part after its size word: Lmin, Lmax, then per length a count and symbols.
std::vector<uint8_t> AtmCodeTablePart(const AtmCanonicalCode& code);
// The codes of 'message' packed from the top bit down into 32-bit words stored low byte first;
// a symbol the code does not have is left out.
std::vector<uint8_t> AtmEncode(const AtmCanonicalCode& code, const std::vector<uint16_t>& message);

// One palette run with its skip and count bytes as given (count 0 means 256 entries follow).
struct AtmRawRun {
    int8_t skip = 0;
    int8_t count = 0;
    std::vector<std::array<uint8_t, 3>> entries;
};
// The palette part after its size word: the run count and the runs.
std::vector<uint8_t> AtmPalettePart(const std::vector<AtmRawRun>& runs);

// A frame from parts given whole (each written with its size word when present); 'flags' is
// written in the top byte of the first word.
struct AtmRawFrame {
    uint32_t flags = 0;
    std::vector<uint8_t> codeTable;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> image;
};
std::vector<uint8_t> AtmFrameBytes(const AtmRawFrame& frame);

// A kit animation of 'side' x 'side' pixels (a multiple of 8) in three frames of 'periodMs':
// frame 0 carries the code table and a palette run setting entries 1-4 to the components
// (10, 20, 30), (20, 40, 60), (30, 60, 45), (40, 16, 8) and fills every block with colour 1; frame
// 1 fills the top-left block with colour 2 and draws the next as two colours (mask 0x0001, low 3,
// high 4); frame 2 sets pixel 0 of the top-left block to 4 by a literal and leaves the rest. Shown
// by texture 'texture'.
AtmAnimation KitAnimation(int32_t side, int32_t periodMs, int32_t texture);

}  // namespace testkit
