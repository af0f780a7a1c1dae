#include "engine/anim_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "core/byte_reader.h"
#include "core/debug_log.h"

namespace {

// A look-up entry's bytes field is 2, 4 or 6 for symbols (kAnimFastNone puts 1 there).
constexpr uint64_t kHasSymbols = 0xE000;

// The walk of one code from its first 32 bits (the top of 'bits'), one length at a time as the
// canonical lengths are laid out: the symbol and its length, or false for a code without one.
bool WalkCode(uint64_t bits, const AnimCodeTable& table, uint16_t& symbol, int& length) {
    const auto prefix = [bits](int n) { return static_cast<int64_t>(bits >> (32 - n)); };
    length = table.shortest;
    int64_t number = prefix(length);
    while (number > table.lengths[static_cast<size_t>(length)].last) {
        if (length == table.longest) return false;
        ++length;
        number = prefix(length);
    }
    const AnimCodeLength& entry = table.lengths[static_cast<size_t>(length)];
    if (number < entry.first) return false;
    const size_t index = entry.start + static_cast<size_t>(number - entry.first);
    if (index >= table.symbols.size()) return false;
    symbol = table.symbols[index];
    return true;
}

// A look-up entry of one symbol.
uint64_t SymbolEntry(uint16_t symbol, int length) {
    return (uint64_t{symbol} << 16) | (uint64_t{2} << 12) | (static_cast<uint64_t>(length) << 8) |
           static_cast<uint64_t>(length);
}

// Fills the look-up's prefixes that begin with 'code' ('used' bits, 'count' symbols) with
// 'entry', then those where one more code follows within the look-up's bits with its symbol
// added, up to three symbols. Each length's codes are those the walk ends at: a code it reaches
// has passed every shorter length, so the codes' prefixes never overlap.
void FillEntries(AnimCodeTable& table, uint32_t code, int used, int count, uint64_t entry) {
    const int k = table.fastBits;
    std::fill_n(table.fast.begin() + (static_cast<std::ptrdiff_t>(code) << (k - used)),
                size_t{1} << (k - used), entry);
    if (count == 3) return;
    for (int length = table.shortest; length <= k - used; ++length) {
        const AnimCodeLength& codes = table.lengths[static_cast<size_t>(length)];
        // More codes than the length holds: those past its last number are never reached.
        const int64_t last = std::min(codes.last, (int64_t{1} << length) - 1);
        for (int64_t number = codes.first; number <= last; ++number) {
            const uint64_t symbol =
                table.symbols[codes.start + static_cast<size_t>(number - codes.first)];
            const uint64_t more = count == 0 ? SymbolEntry(static_cast<uint16_t>(symbol), length)
                                             : (entry & ~uint64_t{0xF0FF}) |
                                                   (static_cast<uint64_t>(2 * count + 2) << 12) |
                                                   static_cast<uint64_t>(used + length) |
                                                   (symbol << (16 + 16 * count));
            FillEntries(table, (code << length) | static_cast<uint32_t>(number), used + length,
                        count + 1, more);
        }
    }
}

// The look-up: for each prefix of fastBits bits, the symbols of the codes it begins with, as
// the walk would find them; a code without a symbol where the walk fails within those bits (no
// code is longer), and 0 where it goes on past them.
void BuildFastCodes(AnimCodeTable& table) {
    const int k = std::min(table.longest, kAnimFastBits);
    table.fast.clear();
    table.fastBits = 0;
    // The largest code at each length is the one walked furthest: if it finds a symbol, every
    // string of bits does.
    uint16_t symbol = 0;
    int length = 0;
    table.neverFails = WalkCode(0xFFFFFFFFu, table, symbol, length);
    if (table.shortest > k) return;
    table.fastBits = k;
    table.fast.resize(size_t{1} << k);
    FillEntries(table, 0, 0, 0, table.longest > k ? 0 : kAnimFastNone);
}

}  // namespace

bool ReadCodeTable(std::span<const uint8_t> part, AnimCodeTable& table) {
    ByteReader in(part);
    const int shortest = static_cast<int8_t>(in.U8());
    const int longest = static_cast<int8_t>(in.U8());
    if (in.Failed() || shortest < 0 || longest < shortest || longest > kAnimMaxCodeLength) {
        DebugPrint(1, "Animated texture: code lengths %d to %d\n", shortest, longest);
        return false;
    }
    AnimCodeTable read;
    read.present = true;
    read.shortest = shortest;
    read.longest = longest;
    // Canonical codes: each length's first code follows the previous length's codes, doubled.
    int64_t code = 0;
    for (int length = shortest; length <= longest; ++length) {
        const uint16_t count = in.U16();
        std::span<const uint8_t> symbols = in.TakeSpan(2 * size_t{count});
        if (in.Failed()) {
            DebugPrint(1, "Animated texture: code table runs past its part\n");
            return false;
        }
        AnimCodeLength& entry = read.lengths[static_cast<size_t>(length)];
        entry.first = code;
        entry.last = code + count - 1;
        entry.start = read.symbols.size();
        for (size_t i = 0; i < count; ++i)
            read.symbols.push_back(
                static_cast<uint16_t>(symbols[2 * i] | (symbols[2 * i + 1] << 8)));
        code = (code + count) << 1;
    }
    BuildFastCodes(read);
    table = std::move(read);
    return true;
}

namespace {

// Bits of the coded bytes from the top of each little-endian 32-bit word; words that start
// beyond the coded bytes read as zeros and are remembered.
class CodeBits {
public:
    explicit CodeBits(std::span<const uint8_t> coded) : coded_(coded) {}
    uint32_t Next() {
        if (left_ == 0) Load();
        --left_;
        return (word_ >> left_) & 1u;
    }
    bool PastEnd() const { return pastEnd_; }

private:
    void Load() {
        word_ = 0;
        if (at_ >= coded_.size()) pastEnd_ = true;
        for (size_t i = 0; i < 4; ++i)
            if (at_ + i < coded_.size()) word_ |= static_cast<uint32_t>(coded_[at_ + i]) << (8 * i);
        at_ += 4;
        left_ = 32;
    }
    std::span<const uint8_t> coded_;
    size_t at_ = 0;
    uint32_t word_ = 0;
    int left_ = 0;
    bool pastEnd_ = false;
};

}  // namespace

namespace {

// Word 'k' of the coded bytes (little-endian), zeros past their end.
uint32_t CodedWord(std::span<const uint8_t> coded, size_t k) {
    uint32_t word = 0;
    const size_t at = 4 * k;
    if (at + 4 <= coded.size()) {
        std::memcpy(&word, coded.data() + at, 4);
        return word;  // little-endian hosts; others assemble below
    }
    for (size_t i = 0; i < 4; ++i)
        if (at + i < coded.size()) word |= static_cast<uint32_t>(coded[at + i]) << (8 * i);
    return word;
}

// A code the look-up leaves to the walk, out of the loop's way: an entry of one symbol.
[[gnu::noinline, gnu::cold]] uint64_t WalkedEntry(uint64_t bits, const AnimCodeTable& table) {
    uint16_t symbol = 0;
    int length = 0;
    if (!WalkCode(bits, table, symbol, length)) return kAnimFastNone;
    // Bits 8-11 stay clear: the length can be up to 32.
    return SymbolEntry(symbol, 0) | static_cast<uint64_t>(length);
}

// The bits of unpacking: they wait at the top of a 64-bit buffer, 'have' of them counted, and
// 'next' is the next word to add. Bits below the counted ones are the coded bits that follow
// them or zeros, so adding a word again over them changes nothing.
struct BitState {
    uint64_t buffer = 0;
    int have = 0;
    size_t next = 0;
    size_t written = 0;
};

// Whole entries of up to three symbols, three look-ups to a refill, while the coded bytes hold
// 16 more past the next word and the work area 20 more bytes: no stop is tested per symbol, as
// none can come. A pass adds at most two words (two at the refill only when no bit was left,
// and then no walked code needs another), so every word read lies in the coded bytes and 64
// or more bits are left after this loop. Each entry stores 8 bytes, its symbols and zeros
// after them, which the next symbols cover; the unpacking after this loop writes at least
// three symbols (codes are at most 32 bits) or fills the work area, so no byte past the last
// symbol is left changed. For codes that cannot fail, with a shortest length of 1 or more (each
// look-up takes a bit); false if a code had no symbol all the same.
bool UnpackWholeEntries(std::span<const uint8_t> coded, const AnimCodeTable& table,
                        std::span<uint8_t> work, BitState& state) {
    const int drop = 64 - table.fastBits;
    const uint64_t* fast = table.fast.data();
    const uint8_t* in = coded.data();
    uint8_t* out = work.data();
    const size_t capacity = work.size() & ~size_t{1};
    uint64_t buffer = state.buffer;
    int have = state.have;
    size_t next = state.next, written = state.written;
    while (4 * next + 16 <= coded.size() && written + 20 <= capacity) {
        // Whole words after the counted bits: one or two, to 33-64 counted.
        uint64_t pair;
        std::memcpy(&pair, in + 4 * next, 8);
        buffer |= std::rotl(pair, 32) >> have;
        const int added = (64 - have) >> 5;
        next += static_cast<size_t>(added);
        have += 32 * added;
        for (int i = 0; i < 3; ++i) {
            uint64_t entry = fast[buffer >> drop];
            if (!(entry & kHasSymbols)) [[unlikely]] {
                // A code longer than the look-up: walked from its first 32 bits.
                if (have < 32) {
                    buffer |= uint64_t{CodedWord(coded, next++)} << (32 - have);
                    have += 32;
                }
                entry = WalkedEntry(buffer >> 32, table);
                if (!(entry & kHasSymbols)) return false;
                const int length = static_cast<int>(entry & 0xFF);
                buffer <<= length;
                have -= length;
                const auto symbol = static_cast<uint16_t>(entry >> 16);
                std::memcpy(out + written, &symbol, 2);
                written += 2;
                break;
            }
            buffer <<= (entry & 63);
            have -= static_cast<int>(entry & 0xFF);
            const uint64_t symbols = entry >> 16;
            std::memcpy(out + written, &symbols, 8);
            written += (entry >> 12) & 15;
        }
    }
    state = BitState{buffer, have, next, written};
    return true;
}

// With the table's look-up: a symbol's first bits find it at once, longer codes are walked.
// The bits wait at the top of a 64-bit buffer, 32 or more of them, a word added as they run
// low. Bits are counted: the unpacking stops after the symbol whose bits reach into a word that
// starts past the coded bytes, as the plain loop's word loads do.
int64_t UnpackByLookUp(std::span<const uint8_t> coded, const AnimCodeTable& table,
                       std::span<uint8_t> work) {
    BitState state;
    if (table.neverFails && table.shortest > 0 && !UnpackWholeEntries(coded, table, work, state))
        return -1;
    const uint64_t validBits = 32 * ((uint64_t{coded.size()} + 3) / 4);
    const int drop = 64 - table.fastBits;
    const uint64_t* fast = table.fast.data();
    uint64_t buffer = state.buffer;
    int have = state.have;
    size_t next = state.next;  // the next word to add
    uint8_t* out = work.data();
    const size_t capacity = work.size() & ~size_t{1};
    size_t written = state.written;
    while (written < capacity) {
        if (have < 32) {
            buffer |= uint64_t{CodedWord(coded, next++)} << (32 - have);
            have += 32;
        }
        // The entry's first symbol only: the stops below are per symbol.
        uint64_t entry = fast[buffer >> drop];
        int length = static_cast<int>((entry >> 8) & 15);
        if (!(entry & kHasSymbols)) [[unlikely]] {
            if (entry & kAnimFastNone) return -1;
            entry = WalkedEntry(buffer >> 32, table);
            if (!(entry & kHasSymbols)) return -1;
            length = static_cast<int>(entry & 0xFF);
        }
        buffer <<= length;  // at most 32 of the 32 or more waiting
        have -= length;
        const auto symbol = static_cast<uint16_t>(entry >> 16);  // low byte first
        std::memcpy(out + written, &symbol, 2);
        written += 2;
        // Bits taken so far: the words added less those still waiting.
        if (32 * uint64_t{next} - static_cast<uint64_t>(have) > validBits) break;
    }
    return static_cast<int64_t>(written);
}

}  // namespace

int64_t UnpackSymbols(std::span<const uint8_t> coded, const AnimCodeTable& table,
                      std::span<uint8_t> work) {
    if (!table.present) return -1;
    if (std::endian::native == std::endian::little && table.fastBits > 0 &&
        table.fast.size() == (size_t{1} << table.fastBits))
        return UnpackByLookUp(coded, table, work);
    CodeBits bits(coded);
    size_t written = 0;
    while (written + 2 <= work.size()) {
        int64_t number = 0;
        for (int i = 0; i < table.shortest; ++i)
            number = (number << 1) | bits.Next();
        int length = table.shortest;
        while (number > table.lengths[static_cast<size_t>(length)].last) {
            // Longer than the longest length: no symbol has this code.
            if (length == table.longest) return -1;
            number = (number << 1) | bits.Next();
            ++length;
        }
        const AnimCodeLength& entry = table.lengths[static_cast<size_t>(length)];
        if (number < entry.first) return -1;
        const size_t index = entry.start + static_cast<size_t>(number - entry.first);
        if (index >= table.symbols.size()) return -1;
        const uint16_t symbol = table.symbols[index];
        work[written] = static_cast<uint8_t>(symbol);
        work[written + 1] = static_cast<uint8_t>(symbol >> 8);
        written += 2;
        if (bits.PastEnd()) break;
    }
    return static_cast<int64_t>(written);
}

bool ReadPaletteRuns(std::span<const uint8_t> part, std::array<uint8_t, 768>& rgb,
                     std::array<bool, 256>& changed) {
    ByteReader in(part);
    const uint16_t runs = in.U16();
    int position = 0;
    for (uint32_t run = 0; run < runs && !in.Failed(); ++run) {
        const int skip = static_cast<int8_t>(in.U8());
        int count = static_cast<int8_t>(in.U8());
        if (count == 0) count = 256;
        position = std::clamp(position + skip, 0, 256);
        // A negative count has no entries; entries past 255 are read but not written.
        for (int i = 0; i < count; ++i) {
            const uint8_t* e = in.Take(3);
            if (!e) break;
            const int at = position + i;
            if (at > 255) continue;
            rgb[3 * at] = static_cast<uint8_t>(e[0] * 4);
            rgb[3 * at + 1] = static_cast<uint8_t>(e[1] * 4);
            rgb[3 * at + 2] = static_cast<uint8_t>(e[2] * 4);
            changed[at] = true;
        }
        position = std::clamp(position + count, 0, 256);
    }
    if (in.Failed()) DebugPrint(1, "Animated texture: palette runs past their part\n");
    return !in.Failed();
}

int32_t FillCount(uint16_t symbol) {
    const int32_t h = symbol >> 8;
    return h < 59 ? h + 1 : 128 << (h - 59);
}

uint16_t PackRgb555(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

uint16_t PackRgb565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

namespace {

// Symbols and literal bytes of one frame, read in order and never past the end.
class SymbolReader {
public:
    explicit SymbolReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Symbol(uint16_t* out) {
        if (at_ + 2 > bytes_.size()) return false;
        *out = static_cast<uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    bool Byte(uint8_t* out) {
        if (at_ >= bytes_.size()) return false;
        *out = bytes_[at_++];
        return true;
    }
    void SkipByte() { at_ = std::min(at_ + 1, bytes_.size()); }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

struct Pixels8 {
    static constexpr int32_t kBytes = 1;
    void Put(uint8_t* at, uint8_t index) const { *at = index; }
};

struct Pixels16 {
    static constexpr int32_t kBytes = 2;
    const uint16_t* palette = nullptr;
    void Put(uint8_t* at, uint8_t index) const {
        const uint16_t colour = palette[index];
        std::memcpy(at, &colour, sizeof colour);
    }
};

// The blocks are (width / 4) x (height / 4); a run starts at the current block and continues on
// the next block row when a row ends. Every block lies inside the checked target.
template <typename Pixel>
bool DrawBlocks(std::span<const uint8_t> symbols, const BlockTarget& target, const Pixel& pixel) {
    if (target.width < 0 || target.height < 0 || target.pitch < 0) return false;
    const int64_t across = target.width / 4, down = target.height / 4;
    if (across == 0 || down == 0) return true;
    const int64_t rowBytes = int64_t{target.width} * Pixel::kBytes;
    if (target.pitch < rowBytes || static_cast<int64_t>(target.pixels.size()) <
                                       int64_t{target.pitch} * (target.height - 1) + rowBytes)
        return false;
    const int64_t total = across * down;
    const size_t pitch = static_cast<size_t>(target.pitch);
    SymbolReader in(symbols);
    auto blockAt = [&](int64_t block) {
        const size_t x = static_cast<size_t>(block % across) * 4 * Pixel::kBytes;
        const size_t y = static_cast<size_t>(block / across) * 4;
        return target.pixels.data() + y * pitch + x;
    };
    int64_t block = 0;
    while (block < total) {
        uint16_t symbol = 0;
        if (!in.Symbol(&symbol)) return false;
        int64_t count;
        if (symbol < 0x4000)
            count = FillCount(symbol);
        else
            count = (symbol & 0xFFF) + 1;
        count = std::min(count, total - block);
        if (symbol >= 0x6000) {
            block += count;
            continue;
        }
        for (int64_t n = 0; n < count; ++n, ++block) {
            uint8_t* at = blockAt(block);
            if (symbol < 0x4000) {
                const uint8_t colour = static_cast<uint8_t>(symbol);
                for (size_t r = 0; r < 4; ++r)
                    for (size_t c = 0; c < 4; ++c)
                        pixel.Put(at + r * pitch + c * Pixel::kBytes, colour);
            } else if (symbol < 0x5000) {
                uint16_t mask = 0, colours = 0;
                if (!in.Symbol(&mask) || !in.Symbol(&colours)) return false;
                const uint8_t low = static_cast<uint8_t>(colours);
                const uint8_t high = static_cast<uint8_t>(colours >> 8);
                for (size_t r = 0; r < 4; ++r)
                    for (size_t c = 0; c < 4; ++c)
                        pixel.Put(at + r * pitch + c * Pixel::kBytes,
                                  (mask >> (4 * r + c)) & 1 ? high : low);
            } else {
                uint16_t mask = 0;
                if (!in.Symbol(&mask)) return false;
                int read = 0;
                for (size_t r = 0; r < 4; ++r)
                    for (size_t c = 0; c < 4; ++c) {
                        if (!((mask >> (4 * r + c)) & 1)) continue;
                        uint8_t literal = 0;
                        if (!in.Byte(&literal)) return false;
                        pixel.Put(at + r * pitch + c * Pixel::kBytes, literal);
                        ++read;
                    }
                // The literals are padded to whole symbols.
                if (read % 2) in.SkipByte();
            }
        }
    }
    return true;
}

}  // namespace

bool DrawBlocks8(std::span<const uint8_t> symbols, const BlockTarget& target) {
    return DrawBlocks(symbols, target, Pixels8{});
}

bool DrawBlocks16(std::span<const uint8_t> symbols, const BlockTarget& target,
                  std::span<const uint16_t, 256> palette) {
    return DrawBlocks(symbols, target, Pixels16{palette.data()});
}
