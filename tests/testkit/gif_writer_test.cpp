/*
 * Checks WriteGif and its helpers GifLzwCodes, GifPackCodes and GifInterlacedRowOrder against
 * readers written here. Parse walks the GIF blocks into a ParsedGif, ReadBlocks joins sub-blocks,
 * and DecodeLzw is a plain reference decoder that also records the widest code and the largest
 * dictionary it reached. RandomImage supplies seeded, repeatable indexed images whose palettes
 * hold exactly the requested number of distinct colours. The tests move from one hand-worked
 * stream through table placement, extensions, interlacing and full-table handling to deliberately
 * malformed files, and end by comparing pixels with giflib's gif2rgb when that tool is installed.
 */
#include "testkit/gif_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "testkit/scoped_temp_dir.h"

namespace testkit {
namespace {

uint32_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8;
}

// A reference decoder kept as plain as possible: strings in a vector, bits read one by one.
struct LzwResult {
    bool ok = false;
    std::vector<uint8_t> pixels;
    int maxWidth = 0;    // the widest code read
    size_t maxDict = 0;  // the most codes defined at once
};

// Codes are packed least significant bit first; clear is 2^codeSize and end is one above it. The
// dictionary begins with clear + 2 entries, so the first new string gets code clear + 2 and each
// index equals its code.
LzwResult DecodeLzw(const std::vector<uint8_t>& stream, int codeSize) {
    LzwResult result;
    const int clear = 1 << codeSize;
    std::vector<std::vector<uint8_t>> dict;
    int width = 0;
    int prev = -1;
    auto reset = [&] {
        dict.clear();
        for (int i = 0; i < clear + 2; ++i)
            dict.push_back({static_cast<uint8_t>(i)});
        width = codeSize + 1;
        prev = -1;
    };
    reset();
    size_t bit = 0;
    while (true) {
        if (bit + width > stream.size() * 8) return result;  // ran out without an end code
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((stream[bit / 8] >> (bit % 8)) & 1) << i;
        result.maxWidth = std::max(result.maxWidth, width);
        if (code == clear) {
            reset();
            continue;
        }
        if (code == clear + 1) break;
        std::vector<uint8_t> entry;
        if (code < static_cast<int>(dict.size())) {
            entry = dict[code];
        } else if (code == static_cast<int>(dict.size()) && prev >= 0) {
            entry = dict[prev];
            entry.push_back(dict[prev][0]);
        } else {
            // A code beyond the next one to be defined, or that code straight after a clear,
            // leaves ok false.
            return result;
        }
        result.pixels.insert(result.pixels.end(), entry.begin(), entry.end());
        // Each code after the first since a clear defines the previous string plus this entry's
        // first byte; at 4096 entries definitions stop, but decoding goes on with 12-bit codes.
        if (prev >= 0 && dict.size() < 4096) {
            dict.push_back(dict[prev]);
            dict.back().push_back(entry[0]);
            result.maxDict = std::max(result.maxDict, dict.size());
        }
        prev = code;
        // Width grows once the dictionary holds 2^width entries; with codeSize 2, the eighth entry
        // makes the next code 4 bits wide.
        if (dict.size() == (size_t{1} << width) && width < 12) ++width;
    }
    result.ok = true;
    return result;
}

struct ParsedGif {
    std::string signature;
    int screenWidth = 0, screenHeight = 0, screenFlags = 0;
    std::vector<uint8_t> globalTable;
    std::vector<std::pair<int, std::vector<uint8_t>>> extensions;  // label, joined data
    int left = 0, top = 0, width = 0, height = 0, imageFlags = 0;
    std::vector<uint8_t> localTable;
    int codeSize = 0;
    std::vector<uint8_t> stream;
    std::vector<size_t> blockSizes;
    bool trailer = false;
};

std::vector<uint8_t> ReadBlocks(const std::vector<uint8_t>& f, size_t& at,
                                std::vector<size_t>* sizes = nullptr) {
    std::vector<uint8_t> data;
    // Sub-blocks are a length byte followed by that many bytes, ended by a zero length; sizes,
    // when given, records each length.
    for (size_t n = f.at(at++); n != 0; n = f.at(at++)) {
        if (sizes) sizes->push_back(n);
        data.insert(data.end(), f.begin() + at, f.begin() + at + n);
        at += n;
    }
    return data;
}

ParsedGif Parse(const std::vector<uint8_t>& f) {
    ParsedGif g;
    g.signature.assign(f.begin(), f.begin() + 6);
    g.screenWidth = Le16(f, 6);
    g.screenHeight = Le16(f, 8);
    g.screenFlags = f.at(10);
    // Bytes 11 and 12, background and aspect, are skipped here; the tests read them from the raw
    // bytes.
    size_t at = 13;
    if (g.screenFlags & 0x80) {
        // The low three flag bits n give 2^(n+1) entries of 3 bytes each, so 3 means 16 entries
        // and 48 bytes.
        const size_t n = 3 * (size_t{2} << (g.screenFlags & 7));
        g.globalTable.assign(f.begin() + at, f.begin() + at + n);
        at += n;
    }
    while (f.at(at) == '!') {
        const int label = f.at(at + 1);
        at += 2;
        g.extensions.emplace_back(label, ReadBlocks(f, at));
    }
    if (f.at(at) == ',') {
        g.left = Le16(f, at + 1);
        g.top = Le16(f, at + 3);
        g.width = Le16(f, at + 5);
        g.height = Le16(f, at + 7);
        g.imageFlags = f.at(at + 9);
        at += 10;
        if (g.imageFlags & 0x80) {
            const size_t n = 3 * (size_t{2} << (g.imageFlags & 7));
            g.localTable.assign(f.begin() + at, f.begin() + at + n);
            at += n;
        }
        g.codeSize = f.at(at++);
        g.stream = ReadBlocks(f, at, &g.blockSizes);
    }
    // The trailer counts only when it is the file's last byte, so stray data after it fails the
    // check.
    g.trailer = at < f.size() && f[at] == ';' && at + 1 == f.size();
    return g;
}

IndexedImage RandomImage(int width, int height, int colours, uint32_t seed) {
    IndexedImage image(width, height);
    std::mt19937 random(seed);
    for (auto& index : image.indices)
        index = static_cast<uint8_t>(random() % colours);
    for (int i = 0; i < colours; ++i)
        image.palette.push_back(0x010101u * i ^ 0x00A050u);
    return image;
}

TEST(GifWriterTest, TinyStreamMatchesTheHandWorkedBytes) {
    // Codes clear 4, 0, 1, 1, end 5: three 3-bit codes define 6 and 7, which makes the end 4 bits.
    EXPECT_EQ(GifLzwCodes({0, 1, 1}, 2), (std::vector<int>{4, 0, 1, 1, 5}));
    // Bits fill from the low end: 4, 0 and 1 as 3-bit codes give 0x44; the next 1 in 3 bits and 5
    // in 4 bits give 0x52.
    EXPECT_EQ(GifPackCodes({4, 0, 1, 1, 5}, 2), (std::vector<uint8_t>{0x44, 0x52}));
    IndexedImage image(3, 1);
    image.indices = {0, 1, 1};
    image.palette = {0x000000, 0xFFFFFF};
    GifOptions o;
    o.version89a = false;
    // Even two colours use code size 2, and the screen flags 0x80 with size bits 0 mean a 2-entry
    // global table.
    const std::vector<uint8_t> expected = {
        'G', 'I', 'F',  '8',  '7',  'a',  3, 0, 1, 0, 0x80, 0, 0,  // screen, 2-entry table
        0,   0,   0,    0xFF, 0xFF, 0xFF,                          // global table
        ',', 0,   0,    0,    0,    3,    0, 1, 0, 0,              // image descriptor
        2,   2,   0x44, 0x52, 0,    ';'};                          // code size, data, trailer
    EXPECT_EQ(WriteGif(image, o), expected);
}

TEST(GifWriterTest, ColourTablesAndDescriptorsSitWhereTheFormatPutsThem) {
    IndexedImage image = RandomImage(5, 4, 16, 1);
    struct Case {
        GifColorTable table;
        int tableBits;
        bool interlaced;
    };
    for (Case c : {Case{GifColorTable::kGlobal, -1, false}, Case{GifColorTable::kLocal, -1, true},
                   Case{GifColorTable::kBoth, 7, false}}) {
        GifOptions o;
        o.table = c.table;
        o.tableBits = c.tableBits;
        o.interlaced = c.interlaced;
        o.screenWidth = 20;
        o.left = 7;
        o.top = 9;
        o.background = 3;
        o.aspect = 49;
        const ParsedGif g = Parse(WriteGif(image, o));
        // tableBits -1 sizes the table to fit the palette, so 16 colours need 3 bits; kBoth with 7
        // forces 256 entries, padded with black.
        const int bits = c.tableBits >= 0 ? c.tableBits : 3;
        const size_t tableBytes = 3 * (size_t{2} << bits);
        EXPECT_EQ(g.signature, "GIF89a");
        EXPECT_EQ(g.screenWidth, 20);
        EXPECT_EQ(g.screenHeight, 4);
        const auto f = WriteGif(image, o);
        EXPECT_EQ(f[11], 3);
        EXPECT_EQ(f[12], 49);
        const bool global = c.table != GifColorTable::kLocal;
        const bool local = c.table != GifColorTable::kGlobal;
        // The colour resolution bits, shifted left by 4, are set in every case; the table flag and
        // size bits appear only when a global table is present.
        EXPECT_EQ(g.screenFlags, (global ? 0x80 | bits : 0) | bits << 4);
        EXPECT_EQ(g.globalTable.size(), global ? tableBytes : 0);
        EXPECT_EQ(g.localTable.size(), local ? tableBytes : 0);
        const auto& table = local ? g.localTable : g.globalTable;
        for (size_t i = 0; i < tableBytes / 3; ++i) {
            const uint32_t rgb = i < image.palette.size() ? image.palette[i] : 0;
            EXPECT_EQ(table[3 * i], RedOf(rgb));
            EXPECT_EQ(table[3 * i + 1], GreenOf(rgb));
            EXPECT_EQ(table[3 * i + 2], BlueOf(rgb));
        }
        EXPECT_EQ(g.left, 7);
        EXPECT_EQ(g.top, 9);
        EXPECT_EQ(g.width, 5);
        EXPECT_EQ(g.height, 4);
        EXPECT_EQ(g.imageFlags, (local ? 0x80 | bits : 0) | (c.interlaced ? 0x40 : 0));
        // The minimum code size follows the table: 4 for 16 entries and 8 for 256.
        EXPECT_EQ(g.codeSize, bits + 1);
        EXPECT_TRUE(g.trailer);
    }
}

TEST(GifWriterTest, ExtensionsPrecedeTheImage) {
    GifOptions o;
    o.extensions = {GifGraphicControl(300, 5), GifComment(std::string(300, 'c'))};
    const auto f = WriteGif(RandomImage(2, 2, 4, 2), o);
    const ParsedGif g = Parse(f);
    ASSERT_EQ(g.extensions.size(), 2u);
    EXPECT_EQ(g.extensions[0].first, 0xF9);
    // The graphic control data is a flags byte of 1, then 300 as little-endian 0x2C 0x01, then 5.
    EXPECT_EQ(g.extensions[0].second, (std::vector<uint8_t>{1, 0x2C, 0x01, 5}));
    EXPECT_EQ(g.extensions[1].first, 0xFE);
    EXPECT_EQ(g.extensions[1].second.size(), 300u);
    EXPECT_EQ(g.width, 2);
    // The comment is split into sub-blocks of 255 and 45 bytes.
    const size_t comment = 13 + 6 * 2 + 8;  // header, 4-entry table, control extension
    EXPECT_EQ(f[comment], '!');
    EXPECT_EQ(f[comment + 2], 255);
    EXPECT_EQ(f[comment + 3 + 255], 45);
}

TEST(GifWriterTest, InterlacedRowsAreStoredPassByPass) {
    // Pass order is every eighth row from 0, every eighth row from 4, every fourth row from 2,
    // then the odd rows.
    EXPECT_EQ(GifInterlacedRowOrder(10), (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
    EXPECT_EQ(GifInterlacedRowOrder(1), (std::vector<int>{0}));
    IndexedImage image(3, 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 3; ++x)
            image.Set(x, y, static_cast<uint8_t>(y));
    }
    image.palette.assign(16, 0);
    GifOptions o;
    o.interlaced = true;
    const ParsedGif g = Parse(WriteGif(image, o));
    const LzwResult decoded = DecodeLzw(g.stream, g.codeSize);
    ASSERT_TRUE(decoded.ok);
    const std::vector<int> order = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    ASSERT_EQ(decoded.pixels.size(), 30u);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(decoded.pixels[row * 3], order[row]);
}

TEST(GifWriterTest, CodeStreamsDecodeToThePixels) {
    struct Case {
        const char* name;
        int width, height, colours;
        GifLzwOptions lzw;
        int subBlock;
        int expectWidth;
    };
    const Case cases[] = {
        {"two colours", 9, 7, 2, {}, 255, 0},
        {"sixteen, tiny blocks", 40, 30, 16, {}, 1, 0},
        {"256 colours fill the table and clear", 160, 120, 256, {}, 255, 12},
        {"table kept full", 160, 120, 256, {1, false, true}, 7, 12},
        {"no leading clear", 33, 3, 4, {0, true, true}, 255, 0},
        {"clears in a row", 5, 5, 8, {3, true, true}, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IndexedImage image = RandomImage(c.width, c.height, c.colours, 7);
        GifOptions o;
        o.lzw = c.lzw;
        o.subBlockSize = c.subBlock;
        const ParsedGif g = Parse(WriteGif(image, o));
        // Every sub-block except the last is full; the last holds whatever remains.
        for (size_t i = 0; i + 1 < g.blockSizes.size(); ++i)
            EXPECT_EQ(g.blockSizes[i], size_t(c.subBlock));
        const LzwResult decoded = DecodeLzw(g.stream, g.codeSize);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.pixels, image.indices);
        // Cases that reach 12-bit codes must also have filled the dictionary to 4096 entries.
        if (c.expectWidth) {
            EXPECT_EQ(decoded.maxWidth, c.expectWidth);
            EXPECT_EQ(decoded.maxDict, 4096u);
        }
    }
}

TEST(GifWriterTest, FullTableStaysFullWithoutAClear) {
    const IndexedImage image = RandomImage(160, 120, 256, 3);
    const auto kept = GifLzwCodes(image.indices, 8, {1, false, true});
    // With code size 8, 256 is the clear code; under these options only the leading clear appears.
    EXPECT_EQ(std::count(kept.begin(), kept.end(), 256), 1);
    const auto cleared = GifLzwCodes(image.indices, 8, {});
    EXPECT_GT(std::count(cleared.begin(), cleared.end(), 256), 1);
    // A clear comes exactly when the reader has defined code 4,095.
    const auto second = std::find(cleared.begin() + 1, cleared.end(), 256);
    const std::vector<int> head(cleared.begin(), second);
    const LzwResult decoded = DecodeLzw(GifPackCodes(head, 8), 8);
    EXPECT_FALSE(decoded.ok);  // no end code in the cut stream
    EXPECT_EQ(decoded.maxDict, 4096u);
    // The dictionary starts with 258 entries. After the leading clear and the first code, which
    // defines nothing, each code defines one entry, so 4096 - 258 codes fill it.
    EXPECT_EQ(head.size() - 2, 4096u - 258u);  // the leading clear, one code without a definition
}

TEST(GifWriterTest, DamagedFormsCanBeWritten) {
    const IndexedImage image = RandomImage(4, 4, 4, 5);
    GifOptions o;
    // The code size byte claims 12 while the codes are packed at the image's real size of 2, and
    // no end code is written.
    o.codeSizeByte = 12;
    o.lzw.endCode = false;
    const ParsedGif g = Parse(WriteGif(image, o));
    EXPECT_EQ(g.codeSize, 12);
    EXPECT_FALSE(DecodeLzw(g.stream, 2).ok);  // no end code
    o = {};
    o.image = false;
    const auto noImage = WriteGif(image, o);
    // The file holds only the header, a 4-entry global table and the trailer, with no descriptor
    // or image data.
    EXPECT_EQ(noImage.size(), 13u + 12 + 1);
    EXPECT_EQ(noImage.back(), ';');
}

// Cross-check with giflib's converter when it is installed.
TEST(GifWriterTest, GiflibReadsTheSamePixels) {
    // command -v succeeds only when gif2rgb is on the shell's path.
    if (std::system("command -v gif2rgb >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "gif2rgb is not installed";
    }
    const ScopedTempDir dir;
    struct Case {
        int colours;
        bool interlaced;
        GifColorTable table;
    };
    for (Case c :
         {Case{2, false, GifColorTable::kGlobal}, Case{16, true, GifColorTable::kLocal},
          Case{256, true, GifColorTable::kGlobal}, Case{256, false, GifColorTable::kBoth}}) {
        SCOPED_TRACE(testing::Message() << c.colours << " colours");
        const IndexedImage image = RandomImage(67, 45, c.colours, c.colours);
        GifOptions o;
        o.interlaced = c.interlaced;
        o.table = c.table;
        const auto bytes = WriteGif(image, o);
        ASSERT_TRUE(WriteTextFile(dir.File("in.gif"), std::string(bytes.begin(), bytes.end())));
        // Output is expected as three interleaved bytes per pixel in row order, which the size
        // check and the per-pixel comparison against the palette colour rely on.
        const std::string command =
            "gif2rgb -1 -o " + dir.File("out.rgb") + " " + dir.File("in.gif") + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string out = ReadTextFile(dir.File("out.rgb"));
        ASSERT_EQ(out.size(), image.indices.size() * 3);
        for (size_t i = 0; i < image.indices.size(); ++i) {
            const uint32_t rgbValue = image.palette[image.indices[i]];
            ASSERT_EQ(static_cast<uint8_t>(out[3 * i]), RedOf(rgbValue)) << i;
            ASSERT_EQ(static_cast<uint8_t>(out[3 * i + 1]), GreenOf(rgbValue)) << i;
            ASSERT_EQ(static_cast<uint8_t>(out[3 * i + 2]), BlueOf(rgbValue)) << i;
        }
    }
}

}  // namespace
}  // namespace testkit
