/*
 * Writes a GIF in this order: signature, screen descriptor, optional global colour table,
 * extensions, one optional image, and an optional trailer. The image's pixels are reordered for
 * interlacing by StoredPixels, turned into codes by GifLzwCodes, packed into bits by GifPackCodes
 * and split into length-prefixed blocks by GifSubBlocks. Each stage is also callable alone.
 * GifOptions can replace most header values, which lets tests write streams that do not agree with
 * themselves.
 */
#include "testkit/gif_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "testkit/byte_writer.h"

namespace testkit {
namespace {

constexpr int kMaxCodes = 4096;

// Finds the smallest bits for which 2 << bits holds the entries, capped at 7: 5 entries give 2 (an
// 8-entry table), and 0 to 2 entries give 0.
int BitsFor(size_t entries) {
    int bits = 0;
    while ((size_t{2} << bits) < entries && bits < 7)
        ++bits;
    return bits;
}

void WriteColorTable(ByteWriter& out, const std::vector<uint32_t>& palette, int bits) {
    // Entries past the palette are written as colour 0.
    const size_t entries = size_t{2} << bits;
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t rgb = i < palette.size() ? palette[i] : 0;
        out.U8(RedOf(rgb));
        out.U8(GreenOf(rgb));
        out.U8(BlueOf(rgb));
    }
}

void WriteExtension(ByteWriter& out, const GifExtension& extension) {
    // Writes '!', the label, each block after its length byte, and a zero terminator.
    out.U8('!');
    out.U8(extension.label);
    for (const auto& block : extension.blocks) {
        out.U8(static_cast<uint32_t>(block.size()));
        out.Bytes(block);
    }
    out.U8(0);
}

std::vector<uint8_t> StoredPixels(const IndexedImage& image, bool interlaced) {
    // Interlaced rows are stored in pass order, so that a reader placing rows by pass gets the
    // image back.
    if (!interlaced) return image.indices;
    std::vector<uint8_t> stored;
    stored.reserve(image.indices.size());
    for (int y : GifInterlacedRowOrder(image.height)) {
        const auto row = image.indices.begin() + static_cast<ptrdiff_t>(y) * image.width;
        stored.insert(stored.end(), row, row + image.width);
    }
    return stored;
}

}  // namespace

std::vector<int> GifLzwCodes(const std::vector<uint8_t>& pixels, int codeSize,
                             const GifLzwOptions& options) {
    // `leadingClears` clear codes come first; a negative count gives none.
    const int clear = 1 << codeSize;
    std::vector<int> codes(static_cast<size_t>(std::max(options.leadingClears, 0)), clear);
    // A string is known by (code of the string without its last byte) << 8 | last byte; the
    // table holds its code, 0 for none (no string gets a code below clear + 2). A flat table,
    // kept for the next picture with only the entries used put back: the tests code thousands
    // of pictures, most of them small.
    thread_local std::vector<uint16_t> table(static_cast<size_t>(kMaxCodes) << 8, 0);
    std::vector<uint32_t> used;
    // The first free code follows clear and end: for codeSize 2, clear is 4, end is 5 and the next
    // code is 6.
    int next = clear + 2;
    if (!pixels.empty()) {
        int prefix = pixels[0];
        for (size_t i = 1; i < pixels.size(); ++i) {
            const uint32_t key = static_cast<uint32_t>(prefix) << 8 | pixels[i];
            if (table[key] != 0) {
                prefix = table[key];
                continue;
            }
            // No longer string is known, so the code for the longest match is emitted and the new
            // string is given a code if one is free.
            codes.push_back(prefix);
            if (next < kMaxCodes) {
                table[key] = static_cast<uint16_t>(next++);
                used.push_back(key);
            } else if (options.clearWhenFull) {
                codes.push_back(clear);
                for (uint32_t known : used)
                    table[known] = 0;
                used.clear();
                next = clear + 2;
            }
            prefix = pixels[i];
        }
        codes.push_back(prefix);
    }
    // Resets the entries this call set, so the next call on this thread starts from an empty
    // table.
    for (uint32_t known : used)
        table[known] = 0;
    if (options.endCode) codes.push_back(clear + 1);
    return codes;
}

// Packs codes least-significant bit first. The code width follows the reader's table: it starts at
// codeSize + 1 and grows by one bit when the next code reaches 1 << width, up to 12 bits. A clear
// resets both.
std::vector<uint8_t> GifPackCodes(const std::vector<int>& codes, int codeSize) {
    const int clear = 1 << codeSize;
    std::vector<uint8_t> out;
    uint32_t buffer = 0;
    int buffered = 0;
    int width = codeSize + 1;
    int next = clear + 2;
    bool first = true;
    for (int code : codes) {
        // A code wider than the current width keeps only its low bits.
        buffer |= static_cast<uint32_t>(code & ((1 << width) - 1)) << buffered;
        buffered += width;
        while (buffered >= 8) {
            out.push_back(static_cast<uint8_t>(buffer));
            buffer >>= 8;
            buffered -= 8;
        }
        if (code == clear) {
            width = codeSize + 1;
            next = clear + 2;
            first = true;
        } else if (code != clear + 1) {
            // The reader defines a code with every code but the first after a clear.
            if (first) {
                first = false;
            } else {
                if (next < kMaxCodes) ++next;
                // For codeSize 2 the width is 3 and next is 6. The first code after a clear
                // defines nothing, the second takes next to 7 and the third to 8, so the width
                // becomes 4.
                if (next == (1 << width) && width < 12) ++width;
            }
        }
    }
    // Any leftover bits go out in one last byte, with zero high bits.
    if (buffered > 0) out.push_back(static_cast<uint8_t>(buffer));
    return out;
}

std::vector<uint8_t> GifSubBlocks(const std::vector<uint8_t>& data, int blockSize) {
    // 600 bytes in blocks of 255 give blocks of 255, 255 and 90 followed by the zero block. Empty
    // data gives only the zero block.
    blockSize = std::clamp(blockSize, 1, 255);
    std::vector<uint8_t> out;
    for (size_t at = 0; at < data.size(); at += blockSize) {
        const size_t n = std::min(data.size() - at, static_cast<size_t>(blockSize));
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    out.push_back(0);
    return out;
}

std::vector<int> GifInterlacedRowOrder(int height) {
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    std::vector<int> order;
    for (int pass = 0; pass < 4; ++pass) {
        // The passes are every 8th row from 0, every 8th from 4, every 4th from 2, then every 2nd
        // from 1: a height of 5 gives 0, 4, 2, 1, 3.
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            order.push_back(y);
    }
    return order;
}

GifExtension GifGraphicControl(int delayHundredths, int transparentIndex) {
    // A negative index means no transparency. The packed byte's bit 0 is the transparency flag,
    // and the delay is written low byte first.
    const bool transparent = transparentIndex >= 0;
    std::vector<uint8_t> block = {static_cast<uint8_t>(transparent ? 1 : 0),
                                  static_cast<uint8_t>(delayHundredths),
                                  static_cast<uint8_t>(delayHundredths >> 8),
                                  static_cast<uint8_t>(transparent ? transparentIndex : 0)};
    return {0xF9, {block}};
}

GifExtension GifComment(std::string_view text) {
    GifExtension extension{0xFE, {}};
    // Splits the text into blocks of at most 255 bytes; empty text gives no blocks.
    for (size_t at = 0; at < text.size(); at += 255) {
        const std::string_view part = text.substr(at, 255);
        extension.blocks.emplace_back(part.begin(), part.end());
    }
    return extension;
}

std::vector<uint8_t> WriteGif(const IndexedImage& image, const GifOptions& o) {
    const bool global = o.table != GifColorTable::kLocal;
    const bool local = o.table != GifColorTable::kGlobal;
    // A given tableBits is capped at 7; otherwise it is computed from the image palette's size.
    const int bits = o.tableBits >= 0 ? std::min(o.tableBits, 7) : BitsFor(image.palette.size());
    const std::vector<uint32_t>& globalEntries =
        o.table == GifColorTable::kBoth && !o.globalPalette.empty() ? o.globalPalette
                                                                    : image.palette;
    const int globalBits = o.table == GifColorTable::kBoth && !o.globalPalette.empty()
                               ? BitsFor(o.globalPalette.size())
                               : bits;
    ByteWriter out;
    out.Text(o.version89a ? "GIF89a" : "GIF87a");
    out.U16(o.screenWidth >= 0 ? o.screenWidth : image.width);
    out.U16(o.screenHeight >= 0 ? o.screenHeight : image.height);
    // The global-table flag and size go in the low bits and the colour resolution in bits 4 to 6.
    // The resolution is written even when there is no global table.
    out.U8((global ? 0x80 | globalBits : 0) | (globalBits << 4));
    out.U8(o.background);
    out.U8(o.aspect);
    if (global) WriteColorTable(out, globalEntries, globalBits);
    for (const GifExtension& extension : o.extensions)
        WriteExtension(out, extension);
    if (o.image) {
        out.U8(',');
        out.U16(o.left);
        out.U16(o.top);
        out.U16(image.width);
        out.U16(image.height);
        out.U8((local ? 0x80 : 0) | (o.interlaced ? 0x40 : 0) | (local ? bits : 0));
        if (local) WriteColorTable(out, image.palette, bits);
        // The LZW code size is at least 2, otherwise bits + 1: 2 colours (bits 0) give 2, and 256
        // colours (bits 7) give 8.
        const int codeSize = o.codeSize >= 0 ? o.codeSize : std::max(2, bits + 1);
        // `codeSizeByte` changes only the byte written to the file; the data is still coded with
        // `codeSize`.
        out.U8(o.codeSizeByte >= 0 ? o.codeSizeByte : codeSize);
        const auto codes = GifLzwCodes(StoredPixels(image, o.interlaced), codeSize, o.lzw);
        out.Bytes(GifSubBlocks(GifPackCodes(codes, codeSize), o.subBlockSize));
    }
    if (o.trailer) out.U8(';');
    return out.Take();
}

}  // namespace testkit
