// 16.16 fixed-point numbers: a signed 32-bit integer whose low 16 bits are the fraction.
#pragma once

#include <cstdint>

using Fixed = int32_t;

constexpr Fixed kFixOne = 0x10000;

// Angles of the fixed-point functions are radians × 65536.
constexpr Fixed kFixFullTurn = 411774;
constexpr Fixed kFixHalfTurn = 205887;
constexpr Fixed kFixQuarterTurn = 102943;
constexpr Fixed kFixEighthTurn = 51471;
constexpr Fixed kFixDegreesToRadians = 1143;
constexpr Fixed kFixRadiansToDegrees = 3754936;

// The full 64-bit product shifted right arithmetically by 16, truncated to 32 bits.
inline Fixed FixMul(Fixed a, Fixed b) {
    return static_cast<Fixed>(
        static_cast<uint32_t>(static_cast<uint64_t>((static_cast<int64_t>(a) * b) >> 16)));
}

// (a << 16) / b rounding towards zero. Division by zero and quotients beyond 32 bits saturate
// to ±0x7FFFFFFF (0 / 0 gives 0) instead of trapping.
Fixed FixDiv(Fixed a, Fixed b);

// |a|; the most negative value stays as it is.
inline Fixed FixAbs(Fixed a) {
    return a < 0 ? static_cast<Fixed>(0u - static_cast<uint32_t>(a)) : a;
}

// Square root of |a| as a 16.16 number.
Fixed FixSqrt(Fixed a);
// Rounded integer square root of the magnitude of *value.
uint32_t FixSqrt64(const int64_t* value);

Fixed FixCos(Fixed angle);
Fixed FixSin(Fixed angle);
// Angle in -102943..102943.
Fixed FixAtan(Fixed t);
// Angle in 0..411773, or ±102943 when x is 0.
Fixed FixAtan2(Fixed y, Fixed x);
// Heading in 16.16 degrees from the first point to the second in the x-z plane, from z towards x.
Fixed FixHeading(Fixed x1, Fixed y1, Fixed z1, Fixed x2, Fixed y2, Fixed z2);
