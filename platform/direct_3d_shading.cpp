// The per-pixel stage of the reference 3D device: a texture level read for sampling, and the
// wide stage, 16 pixels shaded at a time with AVX-512 where the processor has it.
#include "platform/direct_3d_shading.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's own AVX-512 headers trip this warning on their undefined-vector arguments.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace plat::d3d {

bool ReadLevel(const DisplaySurface* s, Level* level) {
    const uint32_t bits = s->Shape().bitCount;
    if (bits != 8 && bits != 16) return false;
    level->surface = s;
    level->memory = s->Memory();
    level->pitch = s->Pitch();
    level->indexed = bits == 8;
    level->width = s->Width();
    level->height = s->Height();
    level->key = s->ColorKey();
    if (bits == 8 && s->Palette()) s->Palette()->GetEntries(0, 0, 256, level->palette);
    if (bits == 16) {
        level->red = ChannelTable(s->Shape().redMask);
        level->green = ChannelTable(s->Shape().greenMask);
        level->blue = ChannelTable(s->Shape().blueMask);
    }
    return true;
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define WIDE_PIXELS 1
#define WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#define WIDE_INLINE \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"), always_inline)) inline

// The level's bytes at the offsets, and (in 'next') the bytes after them: 4 bytes read at each
// offset, from at most 'last' so as to stay within the level, and shifted into place.
WIDE_INLINE __m512i Texels512(__m512i offset, __m512i last, __mmask16 lanes, const uint8_t* memory,
                              __m512i* next = nullptr) {
    const __m512i at = _mm512_min_epi32(offset, last);
    const __m512i shift = _mm512_slli_epi32(_mm512_sub_epi32(offset, at), 3);
    const __m512i got = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, at, memory, 1);
    const __m512i bytes = _mm512_set1_epi32(0xFF);
    if (next)
        *next = _mm512_and_si512(
            _mm512_srlv_epi32(got, _mm512_add_epi32(shift, _mm512_set1_epi32(8))), bytes);
    return _mm512_and_si512(_mm512_srlv_epi32(got, shift), bytes);
}

// 64 indices' bytes in a 256-byte table held in four registers.
WIDE_INLINE __m512i Lookup512(const __m512i table[4], __m512i index) {
    const __m512i low = _mm512_permutex2var_epi8(table[0], index, table[1]);
    const __m512i high = _mm512_permutex2var_epi8(table[2], index, table[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

// The filter's blend of one channel: 'c' holds the texels (0, 0), (1, 0), (0, 1) and (1, 1) of
// 16 pixels in turn, 'wx' the column weights [256 - wx | wx] in 16-bit lanes.
WIDE_INLINE __m256i Filter512(__m512i c, __m512i wx, __m256i wy, __m256i iy) {
    const __m512i top = _mm512_mullo_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(c)), wx);
    const __m512i bottom =
        _mm512_mullo_epi16(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(c, 1)), wx);
    const __m256i t = _mm256_srli_epi16(
        _mm256_add_epi16(_mm512_castsi512_si256(top), _mm512_extracti64x4_epi64(top, 1)), 8);
    const __m256i b = _mm256_srli_epi16(
        _mm256_add_epi16(_mm512_castsi512_si256(bottom), _mm512_extracti64x4_epi64(bottom, 1)), 8);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t, iy), _mm256_mullo_epi16(b, wy)),
                         _mm256_set1_epi16(128)),
        8);
}

// c d / 255 in 16-bit lanes: x / 255 for x below 2^16 is (x * 0x8081) >> 23.
WIDE_INLINE __m256i Scale512(__m256i c, __m256i d) {
    return _mm256_srli_epi16(
        _mm256_mulhi_epu16(_mm256_mullo_epi16(c, d), _mm256_set1_epi16(static_cast<short>(0x8081))),
        7);
}

WIDE_INLINE __m256i Words512(const int32_t* values) {
    return _mm512_cvtepi32_epi16(_mm512_loadu_si512(values));
}

// The lanes of 'draw' whose depth passes the test against the z-buffer's row from 'px' on.
WIDE_INLINE __mmask16 DepthTest512(__m512i z, __mmask16 draw, const uint8_t* zRow, int px,
                                   const WideSetup& w) {
    if (w.zTest) {
        const __m512i stored = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(draw, zRow + 2 * px));
        switch (w.zFunc) {
            case D3DCMP_NEVER:
                draw = 0;
                break;
            case D3DCMP_LESS:
                draw &= _mm512_cmplt_epu32_mask(z, stored);
                break;
            case D3DCMP_EQUAL:
                draw &= _mm512_cmpeq_epu32_mask(z, stored);
                break;
            case D3DCMP_LESSEQUAL:
                draw &= _mm512_cmple_epu32_mask(z, stored);
                break;
            case D3DCMP_GREATER:
                draw &= _mm512_cmpgt_epu32_mask(z, stored);
                break;
            case D3DCMP_NOTEQUAL:
                draw &= _mm512_cmpneq_epu32_mask(z, stored);
                break;
            case D3DCMP_GREATEREQUAL:
                draw &= _mm512_cmpge_epu32_mask(z, stored);
                break;
            default:
                break;
        }
    }
    return draw;
}

// The pixels of 'draw' from 'px' on: 'pu' and 'pv' the addressed coordinates, 'red', 'green' and
// 'blue' the vertex colours in 16-bit lanes (read only when shaded and modulated).
template <bool kLinear>
WIDE_INLINE void Shade512(__mmask16 draw, __m512i z, __m512i pu, __m512i pv, __m256i red16,
                          __m256i green16, __m256i blue16, uint8_t* row, uint8_t* zRow, int px,
                          const WideSetup& w) {
    // Every lane's offsets lie within the level (those past the run's end repeat its last
    // pixel's), so the reads need not wait for the depth test.
    const __mmask16 all = 0xFFFF;
    const __m512i last = _mm512_set1_epi32(w.last);
    // The offsets of BlockOffsets, from the block's addressed coordinates.
    const __m512i uLast = _mm512_set1_epi32(w.u.size - 1), vLast = _mm512_set1_epi32(w.v.size - 1);
    const __m512i pitch = _mm512_set1_epi32(w.v.unit);
    const __m512i nx = _mm512_min_epi32(_mm512_srai_epi32(pu, 16), uLast);
    const __m512i ny =
        _mm512_mullo_epi32(_mm512_min_epi32(_mm512_srai_epi32(pv, 16), vLast), pitch);
    __m512i nearest, index;
    __m512i wx, wy;
    if constexpr (kLinear) {
        const __m512i half = _mm512_set1_epi32(1 << 15), one = _mm512_set1_epi32(1);
        const __m512i fu = _mm512_sub_epi32(pu, half), fv = _mm512_sub_epi32(pv, half);
        const __m512i iu = _mm512_srai_epi32(fu, 16), iv = _mm512_srai_epi32(fv, 16);
        const __m512i bytes = _mm512_set1_epi32(255);
        wx = _mm512_and_si512(_mm512_srai_epi32(fu, 8), bytes);
        wy = _mm512_and_si512(_mm512_srai_epi32(fv, 8), bytes);
        const __m512i zero = _mm512_setzero_si512();
        const __m512i iu1 = _mm512_add_epi32(iu, one), iv1 = _mm512_add_epi32(iv, one);
        const __m512i xa = _mm512_mask_mov_epi32(iu, _mm512_cmplt_epi32_mask(iu, zero),
                                                 _mm512_set1_epi32(w.u.low));
        const __m512i xb = _mm512_mask_mov_epi32(iu1, _mm512_cmpgt_epi32_mask(iu1, uLast),
                                                 _mm512_set1_epi32(w.u.high));
        const __m512i ya =
            _mm512_mullo_epi32(_mm512_mask_mov_epi32(iv, _mm512_cmplt_epi32_mask(iv, zero),
                                                     _mm512_set1_epi32(w.v.low)),
                               pitch);
        const __m512i yb =
            _mm512_mullo_epi32(_mm512_mask_mov_epi32(iv1, _mm512_cmpgt_epi32_mask(iv1, vLast),
                                                     _mm512_set1_epi32(w.v.high)),
                               pitch);
        __m512i t01, t11;
        const __m512i t00 = Texels512(_mm512_add_epi32(ya, xa), last, all, w.memory, &t01);
        const __m512i t10 = Texels512(_mm512_add_epi32(yb, xa), last, all, w.memory, &t11);
        const __mmask16 apart =
            draw & _mm512_cmpneq_epi32_mask(xb, _mm512_add_epi32(xa, _mm512_set1_epi32(1)));
        if (apart) {
            t01 = _mm512_mask_mov_epi32(t01, apart,
                                        Texels512(_mm512_add_epi32(ya, xb), last, apart, w.memory));
            t11 = _mm512_mask_mov_epi32(t11, apart,
                                        Texels512(_mm512_add_epi32(yb, xb), last, apart, w.memory));
        }
        const __mmask16 left = _mm512_cmpeq_epi32_mask(nx, xa),
                        up = _mm512_cmpeq_epi32_mask(ny, ya);
        nearest = _mm512_mask_blend_epi32(up, _mm512_mask_blend_epi32(left, t11, t10),
                                          _mm512_mask_blend_epi32(left, t01, t00));
        const __mmask16 elsewhere = draw & ~((left | _mm512_cmpeq_epi32_mask(nx, xb)) &
                                             (up | _mm512_cmpeq_epi32_mask(ny, yb)));
        if (elsewhere)
            nearest = _mm512_mask_mov_epi32(
                nearest, elsewhere, Texels512(_mm512_add_epi32(ny, nx), last, elsewhere, w.memory));
        index = _mm512_inserti32x4(
            _mm512_inserti32x4(_mm512_inserti32x4(_mm512_castsi128_si512(_mm512_cvtepi32_epi8(t00)),
                                                  _mm512_cvtepi32_epi8(t01), 1),
                               _mm512_cvtepi32_epi8(t10), 2),
            _mm512_cvtepi32_epi8(t11), 3);
    } else {
        nearest = Texels512(_mm512_add_epi32(ny, nx), last, all, w.memory);
        index = _mm512_castsi128_si512(_mm512_cvtepi32_epi8(nearest));
    }
    draw &= ~(_mm512_cmpge_epu32_mask(nearest, _mm512_set1_epi32(static_cast<int>(w.keyLow))) &
              _mm512_cmple_epu32_mask(nearest, _mm512_set1_epi32(static_cast<int>(w.keyHigh))));
    if (draw == 0) return;
    if (!w.keepDestination) {
        __m256i pixels = _mm256_setzero_si256();
        if (!w.blackSource) {
            __m256i c[3];
            __m512i wxPair;
            __m256i wy16, iy;
            if constexpr (kLinear) {
                const __m256i wx16 = _mm512_cvtepi32_epi16(wx), whole = _mm256_set1_epi16(256);
                wxPair = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_sub_epi16(whole, wx16)),
                                            wx16, 1);
                wy16 = _mm512_cvtepi32_epi16(wy);
                iy = _mm256_sub_epi16(whole, wy16);
            }
            for (int k = 0; k < 3; ++k) {
                const __m512i* at = reinterpret_cast<const __m512i*>(w.channels + 256 * k);
                const __m512i table[4] = {_mm512_loadu_si512(at), _mm512_loadu_si512(at + 1),
                                          _mm512_loadu_si512(at + 2), _mm512_loadu_si512(at + 3)};
                const __m512i found = Lookup512(table, index);
                if constexpr (kLinear)
                    c[k] = Filter512(found, wxPair, wy16, iy);
                else
                    c[k] = _mm256_cvtepu8_epi16(_mm512_castsi512_si128(found));
            }
            if (w.modulate) {
                if (w.shaded) {
                    c[0] = Scale512(c[0], red16);
                    c[1] = Scale512(c[1], green16);
                    c[2] = Scale512(c[2], blue16);
                } else {
                    c[0] = Scale512(c[0], _mm256_set1_epi16(static_cast<short>(w.flat.r)));
                    c[1] = Scale512(c[1], _mm256_set1_epi16(static_cast<short>(w.flat.g)));
                    c[2] = Scale512(c[2], _mm256_set1_epi16(static_cast<short>(w.flat.b)));
                }
            }
            const __m256i red = _mm256_srli_epi16(c[0], 3), blue = _mm256_srli_epi16(c[2], 3);
            if (w.is565)
                pixels = _mm256_or_si256(
                    _mm256_or_si256(_mm256_slli_epi16(red, 11),
                                    _mm256_slli_epi16(_mm256_srli_epi16(c[1], 2), 5)),
                    blue);
            else
                pixels = _mm256_or_si256(
                    _mm256_or_si256(_mm256_slli_epi16(red, 10),
                                    _mm256_slli_epi16(_mm256_srli_epi16(c[1], 3), 5)),
                    blue);
        }
        _mm256_mask_storeu_epi16(row + 2 * px, draw, pixels);
    }
    if (w.zWrite) _mm256_mask_storeu_epi16(zRow + 2 * px, draw, _mm512_cvtepi32_epi16(z));
}

template <bool kLinear>
WIDE_TARGET void WidePixels512(const Block& b, int n, uint8_t* row, uint8_t* zRow, int px,
                               const WideSetup& w) {
    const __m512i z = _mm512_loadu_si512(b.z);
    const __mmask16 draw = DepthTest512(z, static_cast<__mmask16>((1u << n) - 1), zRow, px, w);
    if (draw == 0) return;
    __m256i red = _mm256_setzero_si256(), green = red, blue = red;
    if (w.modulate && w.shaded) {
        red = Words512(b.r);
        green = Words512(b.g);
        blue = Words512(b.b);
    }
    Shade512<kLinear>(draw, z, _mm512_loadu_si512(b.u), _mm512_loadu_si512(b.v), red, green, blue,
                      row, zRow, px, w);
}

// GCC 12's double-precision intrinsics start from a deliberately undefined register, which
// its own warning reports when they are inlined here.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Sixteen double lanes a + f * d, as the block loops compute them.
WIDE_INLINE __m512d Along512(double a, __m512d f, double d) {
    return _mm512_add_pd(_mm512_set1_pd(a), _mm512_mul_pd(f, _mm512_set1_pd(d)));
}

// The 32-bit integers (truncated) of two halves of 8 doubles.
WIDE_INLINE __m512i Truncated512(__m512d low, __m512d high) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(low)),
                              _mm512_cvttpd_epi32(high), 1);
}

// std::max(x, 0.0) and std::min(x, top) as the block loops have them (a NaN stays).
WIDE_INLINE __m512d NotBelowZero512(__m512d x) {
    return _mm512_max_pd(_mm512_setzero_pd(), x);
}
WIDE_INLINE __m512d NotAbove512(__m512d x, __m512d top) {
    return _mm512_min_pd(top, x);
}

// BlockDepth's lanes, before truncation.
WIDE_INLINE __m512d Depth512(double z, __m512d f, double dz) {
    const __m512d d = NotAbove512(NotBelowZero512(Along512(z, f, dz)), _mm512_set1_pd(1));
    return _mm512_add_pd(_mm512_mul_pd(d, _mm512_set1_pd(65535)), _mm512_set1_pd(0.5));
}

// One of BlockColours' channels, in 16-bit lanes.
WIDE_INLINE __m256i Colour512(double a, __m512d f0, __m512d f1, double d) {
    const __m512d half = _mm512_set1_pd(0.5);
    return _mm512_cvtepi32_epi16(
        Truncated512(_mm512_add_pd(NotBelowZero512(Along512(a, f0, d)), half),
                     _mm512_add_pd(NotBelowZero512(Along512(a, f1, d)), half)));
}

// One of BlockTexels' coordinates, before truncation.
template <bool kPerspective>
WIDE_INLINE __m512d Coordinate512(double a, double d, __m512d f, __m512d inverse, double scale,
                                  double offset, __m512d top) {
    __m512d x = Along512(a, f, d);
    if constexpr (kPerspective) x = _mm512_mul_pd(x, inverse);
    x = _mm512_add_pd(_mm512_mul_pd(x, _mm512_set1_pd(scale)), _mm512_set1_pd(offset));
    return NotAbove512(NotBelowZero512(x), top);
}

// One block of a run ready for Shade512: the pixels that pass the depth test (none: the rest
// was not computed), their depths, coordinates and colours.
struct WideBlock {
    __mmask16 draw = 0;
    __m512i z{}, pu{}, pv{};
    __m256i red{}, green{}, blue{};
};

// The attributes of a run for WideRun512: values at the run's first pixel and steps.
struct WideAttributes {
    const double* start;  // depth, red, green, blue, q, u, v
    const BlockInput* in;
};

// The block 'done' pixels into the run (of 'count'): each lane's depth, colours and texel
// coordinates computed exactly as BlockDepth, BlockColours and BlockTexels do (the same
// operations in the same order, in double precision, without contraction), the depth tested
// first.
template <bool kPerspective>
WIDE_INLINE WideBlock RunBlock512(const WideAttributes& a, int done, int count, const uint8_t* zRow,
                                  int first, const WideSetup& w) {
    const BlockInput& in = *a.in;
    const double* start = a.start;
    const __m512d low = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7),
                  high = _mm512_setr_pd(8, 9, 10, 11, 12, 13, 14, 15);
    const __m512d one = _mm512_set1_pd(1);
    const int n = std::min(kBlock, count - done);
    const double at = done;
    const __m512d last = _mm512_set1_pd(n - 1);
    const __m512d f0 = _mm512_min_pd(low, last), f1 = _mm512_min_pd(high, last);
    const double z = start[0] + at * in.dz;
    WideBlock b;
    b.z = Truncated512(Depth512(z, f0, in.dz), Depth512(z, f1, in.dz));
    b.draw = DepthTest512(b.z, static_cast<__mmask16>((1u << n) - 1), zRow, first + done, w);
    if (b.draw == 0) return b;
    if (w.modulate && w.shaded) {
        b.red = Colour512(start[1] + at * in.dr, f0, f1, in.dr);
        b.green = Colour512(start[2] + at * in.dg, f0, f1, in.dg);
        b.blue = Colour512(start[3] + at * in.db, f0, f1, in.db);
    }
    const double q = start[4] + at * in.dq, u = start[5] + at * in.du, v = start[6] + at * in.dv;
    __m512d i0 = one, i1 = one;
    if constexpr (kPerspective) {
        i0 = _mm512_div_pd(one, Along512(q, f0, in.dq));
        i1 = _mm512_div_pd(one, Along512(q, f1, in.dq));
    }
    const __m512d uTop = _mm512_set1_pd(in.clampU ? in.uScale : 0x1p30),
                  vTop = _mm512_set1_pd(in.clampV ? in.vScale : 0x1p30);
    b.pu = _mm512_and_si512(
        Truncated512(Coordinate512<kPerspective>(u, in.du, f0, i0, in.uScale, in.uOffset, uTop),
                     Coordinate512<kPerspective>(u, in.du, f1, i1, in.uScale, in.uOffset, uTop)),
        _mm512_set1_epi32(w.uMask));
    b.pv = _mm512_and_si512(
        Truncated512(Coordinate512<kPerspective>(v, in.dv, f0, i0, in.vScale, in.vOffset, vTop),
                     Coordinate512<kPerspective>(v, in.dv, f1, i1, in.vScale, in.vOffset, vTop)),
        _mm512_set1_epi32(w.vMask));
    return b;
}

// A whole run of an indexed level whose coordinates are clamped or wrapped by powers of two,
// 16 pixels at a time as WidePixels512 draws a block. The next block's attributes are
// computed before this one's texels are read (the blocks' pixels, and so their depths, are
// apart), so that the two long chains overlap.
template <bool kLinear, bool kPerspective>
WIDE_TARGET void WideRun512(const double start[7], const BlockInput& in, int count, uint8_t* row,
                            uint8_t* zRow, int first, const WideSetup& w) {
    const WideAttributes a{start, &in};
    WideBlock b = RunBlock512<kPerspective>(a, 0, count, zRow, first, w);
    for (int done = 0; done < count; done += kBlock) {
        WideBlock next;
        if (done + kBlock < count)
            next = RunBlock512<kPerspective>(a, done + kBlock, count, zRow, first, w);
        if (b.draw)
            Shade512<kLinear>(b.draw, b.z, b.pu, b.pv, b.red, b.green, b.blue, row, zRow,
                              first + done, w);
        b = next;
    }
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

}  // namespace

// The wide stage for a triangle, or null where the processor has none.
WidePixels WidePixelsFor(bool linear) {
#ifdef WIDE_PIXELS
    static const bool avx512 =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    if (avx512) return linear ? &WidePixels512<true> : &WidePixels512<false>;
#endif
    (void)linear;
    return nullptr;
}

// The fused run for a triangle, or null where the processor has no wide stage.
WideRun WideRunFor(bool linear, bool perspective) {
#ifdef WIDE_PIXELS
    if (WidePixelsFor(linear) == nullptr) return nullptr;
    if (linear) return perspective ? &WideRun512<true, true> : &WideRun512<true, false>;
    return perspective ? &WideRun512<false, true> : &WideRun512<false, false>;
#else
    (void)linear;
    (void)perspective;
    return nullptr;
#endif
}

}  // namespace plat::d3d
