// Frames without a background at unit step are written straight into 8- and 15/16-bit targets.
// Over random packets, whole, cut short or damaged, at random positions and clips, the direct
// form must leave every pixel as drawing the runs through the spans does.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "flic_fixture.h"
#include "graphics/canvas8.h"
#include "media/flic_lines.h"

namespace {

using namespace flictest;

// Collects generated chunk bytes in out, drawing every random choice from the test's single engine
// so that a round is fixed by the seed alone.
struct Bytes {
    std::mt19937& random;
    std::vector<uint8_t> out;

    // Returns a value in [0, n); n must be nonzero.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random() % n); }
    void U8(uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
    // Little-endian: 0x8005 is stored as 05 then 80.
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    // About half the colour bytes are 0 or 1 (one chance in four of picking from {0, 1}, plus the
    // rare uniform hits).
    void Colours(uint32_t n) {
        for (uint32_t k = 0; k < n; ++k)
            U8(Below(4) == 0 ? Below(2) : Below(256));  // 0 and 1 often, as edges hold them
    }
};

// Builds a byte-run chunk line by line: a random leading byte, then packets until the column count
// passes the width.
std::vector<uint8_t> ByteRunChunk(std::mt19937& random, int32_t width, int32_t height) {
    Bytes b{random, {}};
    for (int32_t line = 0; line < height; ++line) {
        b.U8(b.Below(256));
        // The bound adds 0 to 2 on every check, so a line often overruns the width by a packet.
        for (int32_t column = 0; column < width + static_cast<int32_t>(b.Below(3));) {
            if (b.Below(2) == 0) {
                // A count byte of 256 - n (n from 1 to 20) followed by n colour bytes; for n = 5
                // the byte is 251.
                const uint32_t n = 1 + b.Below(20);
                b.U8(256 - n);
                b.Colours(n);
                column += static_cast<int32_t>(n);
            } else {
                // A count byte n from 0 to 29 followed by a single colour; n = 0 leaves the column
                // unchanged, so the loop simply draws another packet.
                const uint32_t n = b.Below(30);
                b.U8(n);
                b.Colours(1);
                column += static_cast<int32_t>(n);
            }
        }
    }
    return b.out;
}

// Builds a word-oriented delta chunk whose line count may exceed the height by up to 2, so the
// decoder meets lines beyond the frame.
std::vector<uint8_t> DeltaChunk(std::mt19937& random, int32_t width, int32_t height) {
    Bytes b{random, {}};
    const uint32_t lines = b.Below(static_cast<uint32_t>(height) + 3);
    b.U16(lines);
    for (uint32_t k = 0; k < lines; ++k) {
        // 0xFFFF, 0xFFFE or 0xFFFD; read as signed 16-bit words these are -1, -2 and -3.
        if (b.Below(4) == 0) b.U16(0x10000 - 1 - b.Below(3));  // skip lines
        if (b.Below(4) == 0) b.U16(0x8000 | b.Below(256));     // the line's last pixel
        const uint32_t packets = b.Below(6);
        b.U16(packets);
        for (uint32_t p = 0; p < packets; ++p) {
            // The skip byte usually stays within half the width, but one time in four it can be
            // any byte.
            b.U8(b.Below(4) == 0 ? b.Below(256) : b.Below(static_cast<uint32_t>(width) / 2 + 1));
            const uint32_t n = b.Below(12);
            // Either n words of literal data (2n bytes), or 256 - n and one word; when n is 0 both
            // forms write a count byte of 0.
            if (b.Below(2) == 0) {
                b.U8(n);
                b.Colours(2 * n);
            } else {
                b.U8(256 - n);
                b.Colours(2);
            }
        }
    }
    return b.out;
}

// Half of the chunks stay whole; case 0 always yields something strictly shorter, and a one-byte
// chunk becomes empty.
void Damage(std::mt19937& random, std::vector<uint8_t>& bytes) {
    switch (random() % 4) {
        case 0:  // cut short
            bytes.resize(bytes.empty() ? 0 : random() % bytes.size());
            break;
        case 1:  // a few bytes changed
            for (int k = 0; k < 3 && !bytes.empty(); ++k)
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            break;
        default:
            break;
    }
}

TEST(FlicDirect, WritesThePixelsTheSpansDraw) {
    // The fixed seed makes any failing round reproducible.
    std::mt19937 random(85);
    // A 1x1 canvas used only for its palette, which the drawer receives for colour conversion.
    Canvas8 paletteCanvas(1, 1);
    ASSERT_NE(paletteCanvas.palette, nullptr);
    for (int round = 0; round < 1500; ++round) {
        const int bits = std::vector<int>{8, 15, 16}[round % 3];
        const int32_t width = 1 + static_cast<int32_t>(random() % 40);
        const int32_t height = 1 + static_cast<int32_t>(random() % 12);
        const int32_t canvasWidth = 1 + static_cast<int32_t>(random() % 48);
        const int32_t canvasHeight = 1 + static_cast<int32_t>(random() % 16);
        // x runs from -8 to 11 and y from -4 to 5, so frames often start off the canvas.
        const int32_t x = static_cast<int32_t>(random() % 20) - 8;
        const int32_t y = static_cast<int32_t>(random() % 10) - 4;
        // Kind 0 is byte run, 3 is a raw copy of width * height bytes, and 1 and 2 are delta,
        // differing only in the flag passed to Delta.
        const int kind = static_cast<int>(random() % 4);
        std::vector<uint8_t> chunk;
        if (kind == 0) {
            chunk = ByteRunChunk(random, width, height);
        } else if (kind == 3) {
            chunk.resize(static_cast<size_t>(width * height));
            for (uint8_t& v : chunk)
                v = static_cast<uint8_t>(random());
        } else {
            chunk = DeltaChunk(random, width, height);
        }
        Damage(random, chunk);
        // A fresh random palette each round, so 15/16-bit targets are checked against many
        // colours.
        uint32_t entries[256];
        for (uint32_t& e : entries)
            e = static_cast<uint32_t>(random());
        paletteCanvas.SetPaletteEntries(entries, 0, 256);

        std::unique_ptr<Canvas> targets[2] = {MakeCanvas(bits, canvasWidth, canvasHeight),
                                              MakeCanvas(bits, canvasWidth, canvasHeight)};
        // Left ranges from -2 to 3 and right from canvasWidth - 6 to canvasWidth - 1, so on narrow
        // canvases the clip can be empty or inverted.
        const Rect clip(static_cast<int32_t>(random() % 6) - 2, static_cast<int32_t>(random() % 4),
                        canvasWidth - 1 - static_cast<int32_t>(random() % 6),
                        canvasHeight - static_cast<int32_t>(random() % 4), 0);
        for (int t = 0; t < 2; ++t) {
            // Both targets start identical, so any difference comes from the drawer.
            FillDistinct(*targets[t], static_cast<uint32_t>(round));
            targets[t]->clip = clip;
            std::vector<uint8_t> scratch(static_cast<size_t>(width));
            // The two drawers differ only in the final flag, so the comparison sets the two paths
            // it selects against each other.
            flic::FrameDrawer drawer(targets[t].get(), nullptr, &paletteCanvas, x, y, width, 1,
                                     scratch.data(), t == 0);
            drawer.Begin(0x10000, height);
            if (kind == 0)
                drawer.ByteRun(chunk, height);
            else if (kind == 3)
                drawer.Copy(chunk, height);
            else
                drawer.Delta(chunk, height, kind == 2);
        }
        // Every pixel is compared, clipped ones included, and the first mismatch ends the test
        // with round, depth, kind and position.
        for (int32_t py = 0; py < canvasHeight; ++py)
            for (int32_t px = 0; px < canvasWidth; ++px)
                ASSERT_EQ(At(*targets[0], px, py), At(*targets[1], px, py))
                    << "round " << round << " bits " << bits << " kind " << kind << " at " << px
                    << "," << py;
    }
}

}  // namespace
