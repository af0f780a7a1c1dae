// Small helpers of the line code.
#pragma once

#include <cstdint>

// Rotates the pattern right by one bit; returns the bit that moved from bit 0 to bit 15.
int StepLinePattern(uint16_t& pattern);
// -1, 0 or 1.
int32_t Sign(int64_t value);
// a × b / c with a 64-bit product, truncating; a zero divisor or a quotient beyond 32 bits
// saturates instead of trapping.
int32_t FixMulDiv(int32_t a, int32_t b, int32_t c);
