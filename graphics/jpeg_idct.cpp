#include "graphics/jpeg_idct.h"

#include <algorithm>

#if defined(WARDHALL_JPEG_IDCT_SSE2)
#include <emmintrin.h>
#endif

namespace {

uint8_t ClampSample(int32_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Truncated, then (value + 4) >> 3 and level-shifted. The float is bounded first so that a
// damaged block's huge value cannot make the conversion undefined; the result is the same.
uint8_t DescaleSample(float v) {
    const int32_t t = static_cast<int32_t>(std::clamp(v, -65536.0f, 65536.0f));
    return ClampSample(((t + 4) >> 3) + 128);
}

}  // namespace

uint8_t JpegDcSample(int16_t dc, float quant) {
    // With every other input 0 each butterfly adds or subtracts exact zeros: the first
    // coefficient's product reaches every sample unchanged.
    return DescaleSample(dc * quant);
}

// A column or row whose inputs past the first are all zero gives the first input everywhere
// (every butterfly term beside it is an exact zero), so those skip the arithmetic.
void JpegInverseDctPlain(const int16_t* in, const float* quant, uint8_t* out, ptrdiff_t stride) {
    float work[64];
    for (int c = 0; c < 8; ++c) {
        const int16_t* s = in + c;
        const float* q = quant + c;
        float* w = work + c;
        if ((s[8] | s[16] | s[24] | s[32] | s[40] | s[48] | s[56]) == 0) {
            const float dc = s[0] * q[0];
            for (int r = 0; r < 8; ++r)
                w[8 * r] = dc;
            continue;
        }
        float t0 = s[0] * q[0], t1 = s[16] * q[16], t2 = s[32] * q[32], t3 = s[48] * q[48];
        float t10 = t0 + t2, t11 = t0 - t2;
        float t13 = t1 + t3, t12 = (t1 - t3) * 1.414213562f - t13;
        t0 = t10 + t13, t3 = t10 - t13, t1 = t11 + t12, t2 = t11 - t12;
        float t4 = s[8] * q[8], t5 = s[24] * q[24], t6 = s[40] * q[40], t7 = s[56] * q[56];
        const float z13 = t6 + t5, z10 = t6 - t5, z11 = t4 + t7, z12 = t4 - t7;
        t7 = z11 + z13;
        t11 = (z11 - z13) * 1.414213562f;
        const float z5 = (z10 + z12) * 1.847759065f;
        t10 = 1.082392200f * z12 - z5;
        t12 = -2.613125930f * z10 + z5;
        t6 = t12 - t7, t5 = t11 - t6, t4 = t10 + t5;
        w[0] = t0 + t7, w[56] = t0 - t7, w[8] = t1 + t6, w[48] = t1 - t6;
        w[16] = t2 + t5, w[40] = t2 - t5, w[32] = t3 + t4, w[24] = t3 - t4;
    }
    for (int r = 0; r < 8; ++r) {
        const float* w = work + 8 * r;
        uint8_t* o = out + stride * r;
        if (w[1] == 0 && w[2] == 0 && w[3] == 0 && w[4] == 0 && w[5] == 0 && w[6] == 0 &&
            w[7] == 0) {
            const uint8_t v = DescaleSample(w[0]);
            for (int x = 0; x < 8; ++x)
                o[x] = v;
            continue;
        }
        float t10 = w[0] + w[4], t11 = w[0] - w[4];
        float t13 = w[2] + w[6], t12 = (w[2] - w[6]) * 1.414213562f - t13;
        const float t0 = t10 + t13, t3 = t10 - t13, t1 = t11 + t12, t2 = t11 - t12;
        const float z13 = w[5] + w[3], z10 = w[5] - w[3], z11 = w[1] + w[7], z12 = w[1] - w[7];
        const float t7 = z11 + z13;
        t11 = (z11 - z13) * 1.414213562f;
        const float z5 = (z10 + z12) * 1.847759065f;
        t10 = 1.082392200f * z12 - z5;
        t12 = -2.613125930f * z10 + z5;
        const float t6 = t12 - t7, t5 = t11 - t6, t4 = t10 + t5;
        o[0] = DescaleSample(t0 + t7), o[7] = DescaleSample(t0 - t7);
        o[1] = DescaleSample(t1 + t6), o[6] = DescaleSample(t1 - t6);
        o[2] = DescaleSample(t2 + t5), o[5] = DescaleSample(t2 - t5);
        o[4] = DescaleSample(t3 + t4), o[3] = DescaleSample(t3 - t4);
    }
}

#if defined(WARDHALL_JPEG_IDCT_SSE2)

namespace {

// The butterfly of the plain form on four lanes at once, each lane one column (or row): the
// same operations in the same order, so every lane's result is bit for bit the plain one.
inline __attribute__((always_inline)) void Butterfly(__m128 x[8]) {
    const __m128 k1414 = _mm_set1_ps(1.414213562f), k1847 = _mm_set1_ps(1.847759065f);
    const __m128 k1082 = _mm_set1_ps(1.082392200f), k2613 = _mm_set1_ps(-2.613125930f);
    __m128 t0 = x[0], t1 = x[2], t2 = x[4], t3 = x[6];
    __m128 t10 = _mm_add_ps(t0, t2), t11 = _mm_sub_ps(t0, t2);
    __m128 t13 = _mm_add_ps(t1, t3);
    __m128 t12 = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(t1, t3), k1414), t13);
    t0 = _mm_add_ps(t10, t13), t3 = _mm_sub_ps(t10, t13);
    t1 = _mm_add_ps(t11, t12), t2 = _mm_sub_ps(t11, t12);
    __m128 t4 = x[1], t5 = x[3], t6 = x[5], t7 = x[7];
    const __m128 z13 = _mm_add_ps(t6, t5), z10 = _mm_sub_ps(t6, t5);
    const __m128 z11 = _mm_add_ps(t4, t7), z12 = _mm_sub_ps(t4, t7);
    t7 = _mm_add_ps(z11, z13);
    t11 = _mm_mul_ps(_mm_sub_ps(z11, z13), k1414);
    const __m128 z5 = _mm_mul_ps(_mm_add_ps(z10, z12), k1847);
    t10 = _mm_sub_ps(_mm_mul_ps(k1082, z12), z5);
    t12 = _mm_add_ps(_mm_mul_ps(k2613, z10), z5);
    t6 = _mm_sub_ps(t12, t7), t5 = _mm_sub_ps(t11, t6), t4 = _mm_add_ps(t10, t5);
    x[0] = _mm_add_ps(t0, t7), x[7] = _mm_sub_ps(t0, t7);
    x[1] = _mm_add_ps(t1, t6), x[6] = _mm_sub_ps(t1, t6);
    x[2] = _mm_add_ps(t2, t5), x[5] = _mm_sub_ps(t2, t5);
    x[4] = _mm_add_ps(t3, t4), x[3] = _mm_sub_ps(t3, t4);
}

__m128i Descale(__m128 v) {
    const __m128 bound = _mm_set1_ps(65536.0f), low = _mm_set1_ps(-65536.0f);
    const __m128i t = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, low), bound));
    return _mm_add_epi32(_mm_srai_epi32(_mm_add_epi32(t, _mm_set1_epi32(4)), 3),
                         _mm_set1_epi32(128));
}

}  // namespace

void JpegInverseDctSse2(const int16_t* in, const float* quant, uint8_t* out, ptrdiff_t stride) {
    // Columns: lane c of x[r] is row r of column c (columns 0-3, then 4-7).
    alignas(16) float work[64];
#pragma GCC unroll 8
    for (int half = 0; half < 8; half += 4) {
        __m128 x[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) {
            const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 8 * r + half));
            const __m128i wide = _mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16);
            x[r] = _mm_mul_ps(_mm_cvtepi32_ps(wide), _mm_loadu_ps(quant + 8 * r + half));
        }
        Butterfly(x);
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r)
            _mm_store_ps(work + 8 * r + half, x[r]);
    }
// Rows: four rows at a time, transposed so that lane k of x[c] is column c of row k.
#pragma GCC unroll 8
    for (int rows = 0; rows < 8; rows += 4) {
        __m128 x[8];
#pragma GCC unroll 8
        for (int half = 0; half < 8; half += 4) {
            __m128 a = _mm_load_ps(work + 8 * rows + half);
            __m128 b = _mm_load_ps(work + 8 * (rows + 1) + half);
            __m128 c = _mm_load_ps(work + 8 * (rows + 2) + half);
            __m128 d = _mm_load_ps(work + 8 * (rows + 3) + half);
            _MM_TRANSPOSE4_PS(a, b, c, d);
            x[half] = a, x[half + 1] = b, x[half + 2] = c, x[half + 3] = d;
        }
        Butterfly(x);
        __m128i v[8];
#pragma GCC unroll 8
        for (int c = 0; c < 8; ++c)
            v[c] = Descale(x[c]);
// Back to rows: lane k of v[c] is row k, column c.
#pragma GCC unroll 8
        for (int half = 0; half < 8; half += 4) {
            __m128 a = _mm_castsi128_ps(v[half]), b = _mm_castsi128_ps(v[half + 1]);
            __m128 c = _mm_castsi128_ps(v[half + 2]), d = _mm_castsi128_ps(v[half + 3]);
            _MM_TRANSPOSE4_PS(a, b, c, d);
            v[half] = _mm_castps_si128(a), v[half + 1] = _mm_castps_si128(b);
            v[half + 2] = _mm_castps_si128(c), v[half + 3] = _mm_castps_si128(d);
        }
#pragma GCC unroll 8
        for (int k = 0; k < 4; ++k) {
            // Row k: columns 0-3 in v[k], 4-7 in v[4 + k]; both packs saturate as the clamp does.
            const __m128i words = _mm_packs_epi32(v[k], v[4 + k]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + stride * (rows + k)),
                             _mm_packus_epi16(words, words));
        }
    }
}

#endif
