/*
 * Chooses, at run time, wide-vector forms of span work for 15/16-bit screens and hands each back
 * as a function pointer, or null so the caller keeps its plain loop. Each chooser tests the
 * processor once, in a function-local static, and reuses the answer on later calls. The AVX-512
 * kernels for palette copies, 24-bit conversion and depth-tested fog do only whole blocks and
 * return how many pixels they did, leaving the tail to the caller. BlendWords512 instead finishes
 * its own run through the AVX2 build of the plain routine. WideSpan prefers that AVX-512 blend and
 * unblend and otherwise reads a compile-time table of AVX2 routines, one slot per cache key;
 * without x86-64 and a GNU-compatible compiler every chooser returns null.
 */
#include "graphics/span_wide.h"

#include <array>
#include <utility>

#include "graphics/span_routines.h"

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's own AVX-512 headers trip this warning on their undefined-vector arguments.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace spans {

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

// The low 16 bits of a palette's 256 entries, 32 to a register.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void LoadPaletteWords512(
    const uint32_t* palette, __m512i table[8]) {
    // Eight registers of 32 words hold all 256 entries. Each pass narrows two runs of 16 32-bit
    // entries to their low halves and joins them, so register k holds entries 32k to 32k+31; for
    // example, k = 2 holds entries 64-95.
    for (int k = 0; k < 8; ++k) {
        const __m256i lo = _mm512_cvtepi32_epi16(_mm512_loadu_si512(palette + 32 * k));
        const __m256i hi = _mm512_cvtepi32_epi16(_mm512_loadu_si512(palette + 32 * k + 16));
        table[k] = _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
    }
}

// 32 indices widened to 16 bits pick from the palette's four quarters of 64 entries (two
// registers each) by their low six bits, and bits 6 and 7 choose the quarter.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i PaletteWordsOf512(
    const __m512i table[8], __m512i index) {
    // Each two-source permute reads only the low six bits of a lane, so q0-q3 hold that lane's
    // candidate from each 64-entry quarter. For index 0xC5 the low six bits are 5, so q3 holds
    // word 5 of table[6] and table[7], which is entry 197.
    const __m512i q0 = _mm512_permutex2var_epi16(table[0], index, table[1]);
    const __m512i q1 = _mm512_permutex2var_epi16(table[2], index, table[3]);
    const __m512i q2 = _mm512_permutex2var_epi16(table[4], index, table[5]);
    const __m512i q3 = _mm512_permutex2var_epi16(table[6], index, table[7]);
    // Bit 6 first chooses between the two quarters of each half, then bit 7 chooses the half; for
    // 0xC5 both bits are set, so the result is q3.
    const __mmask32 upper = _mm512_test_epi16_mask(index, _mm512_set1_epi16(0x40));
    const __m512i low = _mm512_mask_blend_epi16(upper, q0, q1);
    const __m512i high = _mm512_mask_blend_epi16(upper, q2, q3);
    return _mm512_mask_blend_epi16(_mm512_test_epi16_mask(index, _mm512_set1_epi16(0x80)), low,
                                   high);
}

// 32 pixels a step through PaletteWordsOf512.
__attribute__((target("avx512f,avx512bw"))) int32_t PaletteWords512(const uint8_t* src,
                                                                    uint8_t* dst, int32_t n,
                                                                    const uint32_t* palette,
                                                                    bool keyed, uint16_t key) {
    // A run shorter than one block is left entirely to the caller's plain loop.
    if (n < 32) return 0;
    __m512i table[8];
    LoadPaletteWords512(palette, table);
    const __m512i keyWords = _mm512_set1_epi16(static_cast<short>(key));
    int32_t i = 0;
    // Only whole blocks are done, and the returned i is where the caller's tail starts; for
    // example, n = 70 gives 64 done and 6 left.
    for (; i + 32 <= n; i += 32) {
        const __m512i index =
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
        const __m512i pixels = PaletteWordsOf512(table, index);
        // Every lane is stored unless keyed. Lanes whose looked-up palette word equals the key are
        // dropped from the masked store, so the destination keeps its old pixel there.
        __mmask32 write = ~__mmask32{0};
        if (keyed) write = _mm512_cmpneq_epi16_mask(pixels, keyWords);
        _mm512_mask_storeu_epi16(dst + 2 * static_cast<size_t>(i), write, pixels);
    }
    return i;
}

// 16 pixels a step: 48 source bytes (a masked load reads no further) spread into 32-bit lanes,
// then red, green (its high five bits and its lowest) and blue packed as From24To565 does.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int32_t Rgb24To565Vbmi(const uint8_t* src,
                                                                              uint8_t* dst,
                                                                              int32_t n, bool keyed,
                                                                              uint16_t key) {
    // The same contract as PaletteWords512, with blocks of 16 pixels.
    if (n < 16) return 0;
    alignas(64) uint8_t spread[64];
    // The byte permute puts source pixel k's three bytes into bytes 0-2 of 32-bit lane k; for
    // example, lane 1 takes source bytes 3, 4 and 5. The fourth byte of each lane is the one low24
    // masks off.
    for (int k = 0; k < 16; ++k) {
        spread[4 * k] = static_cast<uint8_t>(3 * k);
        spread[4 * k + 1] = static_cast<uint8_t>(3 * k + 1);
        spread[4 * k + 2] = static_cast<uint8_t>(3 * k + 2);
        spread[4 * k + 3] = static_cast<uint8_t>(3 * k + 2);  // cleared below
    }
    const __m512i order = _mm512_load_si512(spread);
    const __m512i low24 = _mm512_set1_epi32(0xFFFFFF);
    const __m512i five = _mm512_set1_epi32(31);
    const __m512i one = _mm512_set1_epi32(1);
    // 48 bytes are 16 pixels of 3 bytes each, so the zero-masking load reads nothing past the
    // block.
    const __mmask64 bytes48 = (__mmask64{1} << 48) - 1;
    const __m256i keyWords = _mm256_set1_epi16(static_cast<short>(key));
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i raw = _mm512_maskz_loadu_epi8(bytes48, src + 3 * static_cast<size_t>(i));
        // After the mask, v = byte0 | byte1 << 8 | byte2 << 16, so red comes from the third byte,
        // green from the second and blue from the first.
        const __m512i v = _mm512_and_si512(_mm512_permutexvar_epi8(order, raw), low24);
        const __m512i r = _mm512_and_si512(_mm512_srli_epi32(v, 19), five);
        const __m512i g = _mm512_and_si512(_mm512_srli_epi32(v, 8), _mm512_set1_epi32(255));
        // Green's six bits are its top five bits moved up one place plus its lowest bit. For
        // example, 0x0B (00001011) gives (1 << 1) | 1 = 3, and 0xFF gives 63.
        const __m512i g6 = _mm512_or_si512(_mm512_slli_epi32(_mm512_srli_epi32(g, 3), 1),
                                           _mm512_and_si512(g, one));
        const __m512i b = _mm512_and_si512(_mm512_srli_epi32(v, 3), five);
        const __m512i p =
            _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(r, 11), _mm512_slli_epi32(g6, 5)), b);
        // Every lane already fits in 16 bits, so narrowing loses nothing.
        const __m256i pixels = _mm512_cvtepi32_epi16(p);
        __m256i* at = reinterpret_cast<__m256i*>(dst + 2 * static_cast<size_t>(i));
        // Keyed pixels are those whose converted value equals the key. The word compare sets both
        // bytes of a matching word, so the byte blend takes the old destination word there; the
        // store itself still writes all 32 bytes.
        if (keyed) {
            const __m256i old = _mm256_loadu_si256(at);
            const __m256i same = _mm256_cmpeq_epi16(pixels, keyWords);
            _mm256_storeu_si256(at, _mm256_blendv_epi8(pixels, old, same));
        } else {
            _mm256_storeu_si256(at, pixels);
        }
    }
    return i;
}

// The plain routine with every stage inlined into a function built for AVX2: the compiler
// vectorises the same loops sixteen 16-bit pixels at a time. Integer stages give the same
// pixels at any width; the unblend's single-precision steps too, as this file is built without
// multiply-add contraction.
template <int Kind, int Src, bool Keyed, int Mode>
__attribute__((target("avx2"), flatten)) void SpanAvx2(const SpanRoutine& routine, SpanArgs& args) {
    Span<Kind, Src, Keyed, Mode>(routine, args);
}

// ScaleWord on 32 pixels: each component times the level (0-127) >> 7, green's high and low
// three bits apart.
template <int Kind>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i ScaleWords512(
    __m512i level, __m512i w) {
    // kRed is red's field shift. kGreenHigh keeps green's top bits in place (two bits in 5-5-5,
    // three in 5-6-5), so after >> 5 they stand as a multiple of 8, while gl takes green's low
    // three bits. The two parts are scaled apart and summed. For example, green 9 at level 100
    // gives (8·100 >> 7) + (1·100 >> 7) = 6 + 0 = 6.
    constexpr int kRed = Kind == Dest555 ? 10 : 11;
    constexpr short kGreenHigh = Kind == Dest555 ? 0x300 : 0x700;
    const __m512i five = _mm512_set1_epi16(31), three = _mm512_set1_epi16(7);
    const __m512i r = _mm512_srli_epi16(
        _mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi16(w, kRed), five), level), 7);
    const __m512i gh = _mm512_srli_epi16(
        _mm512_mullo_epi16(_mm512_srli_epi16(_mm512_and_si512(w, _mm512_set1_epi16(kGreenHigh)), 5),
                           level),
        7);
    const __m512i gl = _mm512_srli_epi16(
        _mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi16(w, 5), three), level), 7);
    const __m512i b = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_and_si512(w, five), level), 7);
    // With the level at most 127, gh + gl stays inside green's field: at most 55 + 6 for 5-6-5 and
    // 23 + 6 for 5-5-5, so no carry reaches red.
    return _mm512_or_si512(
        _mm512_or_si512(_mm512_slli_epi16(r, kRed), _mm512_slli_epi16(_mm512_add_epi16(gh, gl), 5)),
        b);
}

// MulWord on 32 pixels: each component times p (0-255) >> 8.
template <int Kind>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i MulWords512(__m512i p,
                                                                                      __m512i w) {
    // Each product is at most 63 × 255 = 16065, which fits a 16-bit lane, and >> 8 brings it back
    // within its field.
    constexpr int kRed = Kind == Dest555 ? 10 : 11;
    constexpr short kGreen = Kind == Dest555 ? 31 : 63;
    const __m512i five = _mm512_set1_epi16(31);
    const __m512i r = _mm512_srli_epi16(
        _mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi16(w, kRed), five), p), 8);
    const __m512i g = _mm512_srli_epi16(
        _mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi16(w, 5), _mm512_set1_epi16(kGreen)), p),
        8);
    const __m512i b = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_and_si512(w, five), p), 8);
    return _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(r, kRed), _mm512_slli_epi16(g, 5)), b);
}

// Blend (mode 5) and unblend (mode 7) on 15/16 bits from the screen's own format, 32 pixels a
// step in 16-bit lanes; the plain loop does short and stepped runs and each run's tail. The
// unblend's quotients come from tables of every value of each component, made for the run by
// the plain routine's own division, so the pixels are the plain loop's.
template <int Kind, bool Keyed, int Mode>
__attribute__((target("avx512f,avx512bw"))) void BlendWords512(const SpanRoutine& routine,
                                                               SpanArgs& args) {
    constexpr int kSrc = Kind == Dest565 ? Src565 : Src555;
    const int32_t n = args.count > 0 ? args.count : 0;
    // Only unit-step runs of at least one block take the vector loop. Stepped or short runs, and a
    // negative count (taken as 0), go wholly to the AVX2 plain routine.
    if (n < 32 || args.stepWhole != 1 || args.stepFraction != 0) {
        SpanAvx2<Kind, kSrc, Keyed, Mode>(routine, args);
        return;
    }
    // The loop works from a copy. args gets only its final src and dst back at the end.
    const SpanArgs a = args;
    const InkState<Kind> st(a, Mode);
    constexpr int kRed = Kind == Dest555 ? 10 : 11;
    constexpr int kGreenValues = Kind == Dest555 ? 32 : 64;
    const __m512i five = _mm512_set1_epi16(31);
    const __m512i green = _mm512_set1_epi16(kGreenValues - 1);
    const __m512i keyWords = _mm512_set1_epi16(static_cast<short>(a.keyColor & 0xFFFF));
    const __m512i valueLevel = _mm512_set1_epi16(static_cast<short>(st.valueLevel));
    const __m512i destLevel = _mm512_set1_epi16(static_cast<short>(st.destLevel));
    const __m512i mulValue = _mm512_set1_epi16(static_cast<short>(st.mulValue));
    // The tables are zeroed so the blend mode loads defined registers below; only the unblend
    // fills them. Red and blue are indexed by five bits. Green takes 64 words over two registers,
    // of which 5-5-5 uses the first 32.
    alignas(64) uint16_t reds[32] = {}, greens[64] = {}, blues[32] = {};
    if constexpr (Mode == InkUnblend) {
        for (uint32_t part = 0; part < 32; ++part) {
            reds[part] = static_cast<uint16_t>(UnblendPart<Kind>(0, part, st));
            blues[part] = static_cast<uint16_t>(UnblendPart<Kind>(2, part, st));
        }
        for (uint32_t part = 0; part < kGreenValues; ++part)
            greens[part] = static_cast<uint16_t>(UnblendPart<Kind>(1, part, st));
    }
    const __m512i redTable = _mm512_load_si512(reds);
    const __m512i greenLow = _mm512_load_si512(greens);
    const __m512i greenHigh = _mm512_load_si512(greens + 32);
    const __m512i blueTable = _mm512_load_si512(blues);
    const auto* src = reinterpret_cast<const uint16_t*>(a.src);
    auto* dst = reinterpret_cast<uint16_t*>(a.dst);
    int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i v = _mm512_loadu_si512(src + i);
        const __m512i d = _mm512_loadu_si512(dst + i);
        __m512i out;
        if constexpr (Mode == InkBlend) {
            out = _mm512_add_epi16(ScaleWords512<Kind>(valueLevel, v),
                                   ScaleWords512<Kind>(destLevel, d));
        } else {
            // Source times mulValue is subtracted from the destination as whole words, and each
            // field of the remainder is then looked up in its quotient table. Green's two-register
            // permute reaches greenHigh for values 32-63.
            const __m512i rest = _mm512_sub_epi16(d, MulWords512<Kind>(mulValue, v));
            const __m512i r = _mm512_and_si512(_mm512_srli_epi16(rest, kRed), five);
            const __m512i g = _mm512_and_si512(_mm512_srli_epi16(rest, 5), green);
            const __m512i b = _mm512_and_si512(rest, five);
            out =
                _mm512_or_si512(_mm512_or_si512(_mm512_permutexvar_epi16(r, redTable),
                                                _mm512_permutex2var_epi16(greenLow, g, greenHigh)),
                                _mm512_permutexvar_epi16(b, blueTable));
        }
        __mmask32 write = ~__mmask32{0};
        // The key is tested on the source pixel, so a keyed source leaves the destination word
        // untouched.
        if constexpr (Keyed) write = _mm512_cmpneq_epi16_mask(v, keyWords);
        _mm512_mask_storeu_epi16(dst + i, write, out);
    }
    // The tail of fewer than 32 pixels goes to the plain routine with src and dst moved two bytes
    // per done pixel. Only its advanced src and dst are copied back into args.
    SpanArgs rest = a;
    rest.count = n - i;
    rest.src = a.src + static_cast<PixelAddr>(i) * 2;
    rest.dst = a.dst + static_cast<PixelAddr>(i) * 2;
    SpanAvx2<Kind, kSrc, Keyed, Mode>(routine, rest);
    args.src = rest.src;
    args.dst = rest.dst;
}

// Mode 14 under the depth test from 8-bit indices, 32 pixels a step: the palette read as in
// PaletteWords512, the key and the depth test as two masks, and the fog as ScaleWord plus the
// colour; undrawn pixels and entries are left out of masked stores.
template <int Kind>
__attribute__((target("avx512f,avx512bw"))) int32_t DepthFogWords512(const uint8_t* src,
                                                                     uint8_t* dst, uint16_t* mask,
                                                                     int32_t n,
                                                                     const uint32_t* palette,
                                                                     const DepthFogRun& run) {
    // The same whole-block contract as PaletteWords512.
    if (n < 32) return 0;
    __m512i table[8];
    LoadPaletteWords512(palette, table);
    const __m512i keyWords = _mm512_set1_epi16(static_cast<short>(run.key));
    const __m512i depth = _mm512_set1_epi16(static_cast<short>(run.depth));
    const __m512i entryBits = _mm512_set1_epi16(static_cast<short>(run.entryBits));
    const __m512i level = _mm512_set1_epi16(static_cast<short>(run.level));
    const __m512i colour = _mm512_set1_epi16(static_cast<short>(run.colour));
    int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i index =
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
        const __m512i pixels = PaletteWordsOf512(table, index);
        const __m512i entry = _mm512_loadu_si512(mask + i);
        // Both compares are unsigned 16-bit. Reverse draws where the whole entry is above the
        // run's depth. Otherwise a pixel draws where the depth is above the entry's entryBits; for
        // example, depth 100 against entry 0x8050 with entryBits 0x7FFF compares 100 > 80 and
        // draws.
        __mmask32 draw = run.reverse
                             ? _mm512_cmplt_epu16_mask(depth, entry)
                             : _mm512_cmpgt_epu16_mask(depth, _mm512_and_si512(entry, entryBits));
        // The key is tested on the looked-up palette word, before fog.
        if (run.keyed) draw &= _mm512_cmpneq_epi16_mask(pixels, keyWords);
        // The colour is added as a plain 16-bit sum, with no clamping of each field.
        const __m512i fogged = _mm512_add_epi16(ScaleWords512<Kind>(level, pixels), colour);
        _mm512_mask_storeu_epi16(dst + 2 * static_cast<size_t>(i), draw, fogged);
        // Drawn entries get the whole 16-bit depth, replacing any bits outside entryBits.
        if (run.write) _mm512_mask_storeu_epi16(mask + i, draw, depth);
    }
    return i;
}

// Modes 5-14 from the sources a 16-bit screen draws from: none (a colour), 8-bit indices and
// its own pixel format; every routine made here costs build time.
template <int Kind, size_t Key>
constexpr SpanFunction PickWide() {
    // A key is read here as source in bits 0-2, keyed in bit 3 and mode from bit 4 up; for
    // example, 0x5A is mode 5, keyed, source 2.
    constexpr int mode = static_cast<int>(Key >> 4);
    constexpr int src = static_cast<int>(Key & 7);
    constexpr bool source =
        src == SrcNone || src == SrcIndexed8 || src == (Kind == Dest565 ? Src565 : Src555);
    // Every other key gets null, so no routine is instantiated for it.
    if constexpr (source && mode >= InkBlend && mode <= InkFogFixed)
        return &SpanAvx2<Kind, static_cast<int>(Key & 7), (Key & 8) != 0, mode>;
    else
        return nullptr;
}

template <int Kind, size_t... Keys>
constexpr std::array<SpanFunction, kSpanCacheSize> MakeWideTable(std::index_sequence<Keys...>) {
    // The pack expands to one PickWide per key from 0 to kSpanCacheSize - 1, so slot key holds
    // that key's routine.
    return {PickWide<Kind, Keys>()...};
}

template <int Kind>
constexpr std::array<SpanFunction, kSpanCacheSize> kWideTable =
    MakeWideTable<Kind>(std::make_index_sequence<kSpanCacheSize>{});

}  // namespace

// The 32-pixel blend and unblend where the processor has AVX-512BW; else null.
template <int Kind>
SpanFunction BlendWide512(int key) {
    // Each Kind's instantiation tests the processor once.
    static const bool avx512 =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    constexpr int kSrc = Kind == Dest565 ? Src565 : Src555;
    // Only keys whose source is the screen's own 15/16-bit format qualify.
    if (!avx512 || (key & 7) != kSrc) return nullptr;
    const bool keyed = (key & 8) != 0;
    switch (key >> 4) {
        case InkBlend:
            return keyed ? &BlendWords512<Kind, true, InkBlend>
                         : &BlendWords512<Kind, false, InkBlend>;
        case InkUnblend:
            return keyed ? &BlendWords512<Kind, true, InkUnblend>
                         : &BlendWords512<Kind, false, InkUnblend>;
        default:
            return nullptr;
    }
}

SpanFunction WideSpan(int kind, int key) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // AVX2 is checked first, even for the AVX-512 forms, and keys outside the table get null.
    if (!avx2 || key < 0 || key >= kSpanCacheSize) return nullptr;
    // The AVX-512 blend or unblend wins when it exists; otherwise the key's AVX2 table slot is
    // used, which may be null. Any kind other than 565 or 555 gets null.
    if (kind == Dest565)
        if (SpanFunction wide = BlendWide512<Dest565>(key)) return wide;
    if (kind == Dest555)
        if (SpanFunction wide = BlendWide512<Dest555>(key)) return wide;
    if (kind == Dest565) return kWideTable<Dest565>[static_cast<size_t>(key)];
    if (kind == Dest555) return kWideTable<Dest555>[static_cast<size_t>(key)];
    return nullptr;
}

PaletteWordsFunction WidePaletteWords() {
    // Decided on the first call and kept for every later call.
    static const PaletteWordsFunction chosen =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? &PaletteWords512
                                                                                : nullptr;
    return chosen;
}

DepthFogWordsFunction WideDepthFogWords(int kind) {
    static const bool avx512 =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    if (!avx512) return nullptr;
    if (kind == Dest565) return &DepthFogWords512<Dest565>;
    if (kind == Dest555) return &DepthFogWords512<Dest555>;
    return nullptr;
}

Rgb24To565Function WideRgb24To565() {
    // VBMI is also needed, for the byte permute Rgb24To565Vbmi uses.
    static const Rgb24To565Function chosen = __builtin_cpu_supports("avx512f") &&
                                                     __builtin_cpu_supports("avx512bw") &&
                                                     __builtin_cpu_supports("avx512vbmi")
                                                 ? &Rgb24To565Vbmi
                                                 : nullptr;
    return chosen;
}

#else

PaletteWordsFunction WidePaletteWords() {
    return nullptr;
}
Rgb24To565Function WideRgb24To565() {
    return nullptr;
}
DepthFogWordsFunction WideDepthFogWords(int) {
    return nullptr;
}
SpanFunction WideSpan(int, int) {
    return nullptr;
}

#endif

}  // namespace spans
