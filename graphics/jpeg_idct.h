// The JPEG decoder's inverse transform: the scaled float transform (columns, then rows) of one
// dequantised 8 x 8 block into samples, each truncated, then (value + 4) >> 3, level-shifted and
// clamped. Both forms give the same bytes; the decoder uses the SSE2 one where the target has
// SSE2, and the tests compare the two.
#pragma once

#include <cstddef>
#include <cstdint>

// 'in' holds 64 coefficients in natural order, 'quant' the matching factors (the quantisation
// table scaled by the transform's input factors); 'out' gets 8 rows of 8 samples, 'stride'
// bytes apart.
void JpegInverseDctPlain(const int16_t* in, const float* quant, uint8_t* out, ptrdiff_t stride);

#if defined(__SSE2__)
#define WARDHALL_JPEG_IDCT_SSE2 1
void JpegInverseDctSse2(const int16_t* in, const float* quant, uint8_t* out, ptrdiff_t stride);
#endif

inline void JpegInverseDct(const int16_t* in, const float* quant, uint8_t* out, ptrdiff_t stride) {
#if defined(WARDHALL_JPEG_IDCT_SSE2)
    JpegInverseDctSse2(in, quant, out, stride);
#else
    JpegInverseDctPlain(in, quant, out, stride);
#endif
}

// The transform of a block whose only non-zero coefficient is the first: every sample is this.
uint8_t JpegDcSample(int16_t dc, float quant);
