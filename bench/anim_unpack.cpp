// The animated textures' symbol unpacking (UnpackSymbols) against a table-driven canonical
// decoder written here over the same bits: a look-up of the first ten bits for short codes, the
// canonical first code of each longer length for the rest, bits from a 64-bit buffer. In
// alternated slices (alternate.h); the counter "ratio" is our time over the reference's (lower
// is better, goal <= 1). "LengthWalk" runs our unpacking without the table's look-up (the code
// walked one length at a time, as it was before the look-up). Both are first checked to give
// the reference's symbols.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/alternate.h"
#include "engine/anim_codec.h"
#include "testkit/atm_writer.h"

namespace {

// A complete canonical code of lengths 3 to 16, three quarters of each length's codes used and
// the rest split into the next: about 40 % of the symbols are 3-5 bits, as a frame's block
// symbols are skewed.
testkit::AtmCanonicalCode MakeCode() {
    testkit::AtmCanonicalCode code;
    code.shortest = 3;
    std::mt19937 rng(85);
    int64_t free = 8;
    for (int length = 3; length <= 16; ++length) {
        const int64_t count = length == 16 ? free : free - (free + 3) / 4;
        std::vector<uint16_t> symbols;
        for (int64_t i = 0; i < count; ++i)
            symbols.push_back(static_cast<uint16_t>(rng()));
        code.lengths.push_back(symbols);
        free = 2 * (free - count);
    }
    return code;
}

// The reference: canonical first codes and symbol offsets per length, a 10-bit look-up.
class Reference {
public:
    explicit Reference(const testkit::AtmCanonicalCode& code) {
        int64_t first = 0;
        for (size_t i = 0; i < code.lengths.size(); ++i) {
            const int length = code.shortest + static_cast<int>(i);
            first_[length] = first;
            count_[length] = static_cast<int64_t>(code.lengths[i].size());
            offset_[length] = symbols_.size();
            for (size_t k = 0; k < code.lengths[i].size(); ++k) {
                const uint16_t s = code.lengths[i][k];
                symbols_.push_back(s);
                if (length <= kLookBits) {
                    const int64_t c = first + static_cast<int64_t>(k);
                    for (int64_t fill = 0; fill < (int64_t{1} << (kLookBits - length)); ++fill)
                        look_[static_cast<size_t>((c << (kLookBits - length)) | fill)] =
                            static_cast<uint32_t>(s) | static_cast<uint32_t>(length) << 16;
                }
            }
            first = (first + count_[length]) << 1;
        }
    }

    // Symbols of 'coded' (little-endian 32-bit words, bits from the top) into 'out'.
    size_t Decode(const std::vector<uint8_t>& coded, std::vector<uint16_t>& out) const {
        size_t word = 0, n = 0;
        uint64_t buffer = 0;  // bits at the top
        int have = 0;
        const size_t words = coded.size() / 4;
        while (n < out.size()) {
            if (have < 32) {
                uint32_t w = 0;
                if (word < words) std::memcpy(&w, coded.data() + 4 * word, 4);
                ++word;
                buffer |= uint64_t{w} << (32 - have);
                have += 32;
            }
            const uint32_t entry = look_[buffer >> (64 - kLookBits)];
            if (entry != 0) {
                out[n++] = static_cast<uint16_t>(entry);
                const int length = static_cast<int>(entry >> 16);
                buffer <<= length;
                have -= length;
                continue;
            }
            int length = kLookBits + 1;
            int64_t c = static_cast<int64_t>(buffer >> (64 - length));
            while (c - first_[length] >= count_[length]) {
                ++length;
                c = static_cast<int64_t>(buffer >> (64 - length));
            }
            out[n++] = symbols_[offset_[length] + static_cast<size_t>(c - first_[length])];
            buffer <<= length;
            have -= length;
        }
        return n;
    }

private:
    static constexpr int kLookBits = 10;
    int64_t first_[33] = {}, count_[33] = {};
    size_t offset_[33] = {};
    std::vector<uint16_t> symbols_;
    std::vector<uint32_t> look_ = std::vector<uint32_t>(size_t{1} << kLookBits, 0);
};

struct Data {
    testkit::AtmCanonicalCode code = MakeCode();
    std::vector<uint8_t> coded;
    size_t symbols = 0;
};

// 256 KB of random bits: every bit string is a message of a complete code, with each symbol
// as often as its length makes it.
const Data& TheData() {
    static const Data data = [] {
        Data d;
        std::mt19937 rng(113);
        d.coded.resize(256 * 1024);
        for (auto& b : d.coded)
            b = static_cast<uint8_t>(rng());
        // As many symbols as the bits hold, less a few so that none reads past the end.
        AnimCodeTable table;
        if (!ReadCodeTable(testkit::AtmCodeTablePart(d.code), table)) return d;
        std::vector<uint8_t> work(d.coded.size() * 8 * 2);
        const int64_t bytes = UnpackSymbols(d.coded, table, work);
        d.symbols = bytes > 64 ? static_cast<size_t>(bytes / 2) - 32 : 0;
        return d;
    }();
    return data;
}

void Measure(benchmark::State& state, bool lookUp) {
    const Data& d = TheData();
    AnimCodeTable table;
    if (d.symbols == 0 || !ReadCodeTable(testkit::AtmCodeTablePart(d.code), table)) {
        state.SkipWithError("no code table");
        return;
    }
    if (!lookUp) {
        table.fast.clear();
        table.fastBits = 0;
    }
    const Reference reference(d.code);
    std::vector<uint16_t> want(d.symbols);
    std::vector<uint8_t> work(d.symbols * 2);
    if (reference.Decode(d.coded, want) != d.symbols ||
        UnpackSymbols(d.coded, table, work) != static_cast<int64_t>(work.size()) ||
        std::memcmp(work.data(), want.data(), work.size()) != 0) {
        state.SkipWithError("the decoders disagree");
        return;
    }
    benchalt::Alternate(
        state,
        [&] {
            reference.Decode(d.coded, want);
            benchmark::DoNotOptimize(want.data());
        },
        [&] {
            const int64_t bytes = UnpackSymbols(d.coded, table, work);
            benchmark::DoNotOptimize(bytes);
            benchmark::DoNotOptimize(work.data());
        },
        4, "reference", "ours");
}

void BM_AnimUnpackOverReference(benchmark::State& state) {
    Measure(state, true);
}
void BM_AnimUnpackLengthWalkOverReference(benchmark::State& state) {
    Measure(state, false);
}

BENCHMARK(BM_AnimUnpackOverReference)->Iterations(20);
BENCHMARK(BM_AnimUnpackLengthWalkOverReference)->Iterations(20);

}  // namespace
