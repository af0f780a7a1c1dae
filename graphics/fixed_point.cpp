/*
 * Implements the 16.16 library's division, square roots and trigonometry. Division widens to 64
 * bits and saturates at ±0x7FFFFFFF. Both square roots start from a guess near the root's bit
 * length and refine it with Newton steps over a 64-by-32 division. Sine and cosine fold the angle
 * into the first quadrant and evaluate a Taylor series in Horner form. Arctangent first shrinks
 * its argument through reciprocal or (1-v)/(1+v) identities, then runs its own series.
 */
#include "graphics/fixed_point.h"

#include <bit>
#include <cstdlib>

namespace {

// Newton steps converge in a handful of rounds; the cap only guards against a cycle.
constexpr int kMaxNewtonSteps = 64;

int HighestBit(uint64_t v) {
    // Index of the top set bit; callers pass only nonzero values.
    return 63 - std::countl_zero(v);
}

// One unsigned 64-by-32 division whose quotient is kept to 32 bits.
uint32_t Divide64By32(uint64_t dividend, uint32_t divisor) {
    // A zero divisor, or a quotient past 32 bits, gives 0xFFFFFFFF.
    if (divisor == 0) return 0xFFFFFFFFu;
    const uint64_t q = dividend / divisor;
    return q > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(q);
}

// Newton iteration g' = (g + v/g) / 2 on 32-bit sums that lose their carry, rounded at the end.
uint32_t NewtonRoot(uint64_t dividend, uint32_t guess) {
    uint32_t g = guess == 0 ? 1 : guess;
    uint32_t m = g;
    for (int step = 0; step < kMaxNewtonSteps; ++step) {
        const uint32_t q = Divide64By32(dividend, g);
        const uint32_t s = g + q;
        m = s / 2;
        const uint32_t r = s % 2;
        const int64_t diff = static_cast<int64_t>(q) - static_cast<int64_t>(m);
        // The loop stops once the quotient and the halved sum are within 1 of each other. Adding
        // back the halved-off bit r rounds the mean up.
        if (diff >= -1 && diff <= 1) return m + r;
        // Keeps the next divisor nonzero.
        g = m == 0 ? 1 : m;
    }
    return m;
}

// A 64-bit product divided once by a 16.16 divisor, so each series step rounds only once.
int32_t MulDivFixed(int32_t a, int32_t b, int32_t divisorWhole) {
    // Computes a·b / (divisorWhole·65536), i.e. FixMul(a, b) divided by a whole number; 30 here
    // divides by 30.0.
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) /
                                (static_cast<int64_t>(divisorWhole) << 16));
}

int32_t MulShift(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) / kFixOne);
}

// Reduces an angle to 0..quarter turn; returns the quadrant count k (0-3).
int FoldQuadrant(Fixed& a) {
    // Angles here are 16.16 radians. The angle is reduced modulo a full turn and made
    // non-negative, then half and quarter turns are taken off while k counts them. Odd quadrants
    // are mirrored so the series only sees 0..quarter turn.
    if (a > kFixFullTurn || a < -kFixFullTurn) a %= kFixFullTurn;
    if (a < 0) a += kFixFullTurn;
    int k = 0;
    if (a >= kFixHalfTurn) {
        a -= kFixHalfTurn;
        k = 2;
    }
    if (a >= kFixQuarterTurn) {
        a -= kFixQuarterTurn;
        k += 1;
    }
    if (k & 1) a = kFixQuarterTurn - a;
    return k;
}

}  // namespace

Fixed FixDiv(Fixed a, Fixed b) {
    // Division by zero saturates by the sign of a; 0/0 gives 0.
    if (b == 0) return a == 0 ? 0 : (a > 0 ? 0x7FFFFFFF : -0x7FFFFFFF);
    const int64_t q = (static_cast<int64_t>(a) * kFixOne) / b;
    if (q > 0x7FFFFFFF) return 0x7FFFFFFF;
    if (q < -0x7FFFFFFF) return -0x7FFFFFFF;
    return static_cast<Fixed>(q);
}

Fixed FixSqrt(Fixed a) {
    const uint32_t v = static_cast<uint32_t>(FixAbs(a));
    if (v == 0) return 0;
    const int e = HighestBit(v) - 16;
    // e is how far the top bit lies above 1.0, and shifting by about half of it lands near the
    // root. E.g. 4.0 (bit 18, e 2) shifts right by 1 to a guess of 2.0.
    const uint32_t guess = e >= 0 ? v >> ((e + 1) / 2) : v << (-e / 2);
    // v is shifted left 16 so that the root of v·65536 is itself a 16.16 value: the root of
    // 4.0·2^32 is 2.0·2^16.
    return static_cast<Fixed>(NewtonRoot(static_cast<uint64_t>(v) << 16, guess));
}

uint32_t FixSqrt64(const int64_t* value) {
    if (value == nullptr) return 0;
    const uint64_t raw = static_cast<uint64_t>(*value);
    // The magnitude is taken in unsigned arithmetic, so the most negative input still has one.
    const uint64_t v = *value < 0 ? 0 - raw : raw;
    if (v == 0) return 0;
    const uint32_t high = static_cast<uint32_t>(v >> 32);
    uint32_t guess;
    if (high == 0) {
        const uint32_t low = static_cast<uint32_t>(v);
        guess = (low << ((32 - HighestBit(low)) / 2)) >> 16;
    } else {
        const int h = HighestBit(high);
        guess = static_cast<uint32_t>(v >> ((h + 1) / 2 + 16));
    }
    return NewtonRoot(v, guess);
}

Fixed FixCos(Fixed angle) {
    const int k = FoldQuadrant(angle);
    const int32_t s = FixMul(angle, angle);
    // Horner form of 1 - s/2 + s²/24 - s³/720 + s⁴/40320. Working outward, each step is 1 -
    // previous·s/n for n = 56, 30, 12, 2.
    int32_t c = kFixOne - s / 56;
    c = kFixOne - MulDivFixed(c, s, 30);
    c = kFixOne - MulDivFixed(c, s, 12);
    c = kFixOne - MulDivFixed(c, s, 2);
    // Cosine is negative in the second and third quadrants, k 1 and 2.
    return (k == 1 || k == 2) ? -c : c;
}

Fixed FixSin(Fixed angle) {
    const int k = FoldQuadrant(angle);
    const int32_t s = FixMul(angle, angle);
    // Same scheme for sine: angle·(1 - s/6(1 - s/20(1 - s/42))), the series up to the seventh
    // power.
    int32_t d = kFixOne - s / 42;
    d = kFixOne - MulDivFixed(d, s, 20);
    d = kFixOne - MulDivFixed(d, s, 6);
    const Fixed result = FixMul(d, angle);
    // Sine is negative for k 2 and 3.
    return k >= 2 ? -result : result;
}

Fixed FixAtan(Fixed x) {
    if (x == 0) return 0;
    // ±1.0 maps exactly to ±eighth turn.
    if (x == kFixOne) return kFixEighthTurn;
    if (x == -kFixOne) return -kFixEighthTurn;
    const uint32_t v = static_cast<uint32_t>(FixAbs(x));
    constexpr uint32_t kTan67 = 158218;
    constexpr uint32_t kTan22 = 27146;
    int form = 0;
    int32_t t;
    // Large v uses atan v = quarter turn - atan(1/v), where 2^32/v is 1/v in 16.16. Middle v uses
    // eighth turn - atan((1-v)/(1+v)). Both leave t small for the series.
    if (v > kTan67) {
        t = static_cast<int32_t>((uint64_t{1} << 32) / v);
        form = 1;
    } else if (v > kTan22) {
        t = FixDiv(kFixOne - static_cast<int32_t>(v), kFixOne + static_cast<int32_t>(v));
        form = 2;
    } else {
        t = static_cast<int32_t>(v);
    }
    const int32_t s = FixMul(t, t);
    // Horner form of t - t³/3 + t⁵/5 - t⁷/7 + t⁹/9.
    int32_t w = -t / 7 + MulDivFixed(s, t, 9);
    w = t / 5 + MulShift(s, w);
    w = -t / 3 + MulShift(s, w);
    int32_t p = t + MulShift(s, w);
    if (form == 1) p = kFixQuarterTurn - p;
    if (form == 2) p = kFixEighthTurn - p;
    return x < 0 ? -p : p;
}

Fixed FixAtan2(Fixed y, Fixed x) {
    // An x of 0 gives ±quarter turn, so (0, 0) gives a quarter turn.
    if (x == 0) return y < 0 ? -kFixQuarterTurn : kFixQuarterTurn;
    Fixed r = FixAtan(FixDiv(y, x));
    // Results are brought into 0..full turn. E.g. y -1, x 1: atan gives -eighth turn, which
    // becomes seven eighths.
    if (x < 0) r += kFixHalfTurn;
    if (r < 0) r += kFixFullTurn;
    return r;
}

Fixed FixHeading(Fixed x1, Fixed, Fixed z1, Fixed x2, Fixed, Fixed z2) {
    // Heading from point 1 to point 2 in the x-z plane, measured from +z toward +x and converted
    // to degrees; the y arguments are ignored.
    return FixMul(kFixRadiansToDegrees, FixAtan2(x2 - x1, z2 - z1));
}
