// The ink vocabulary: source formats, destination kinds, ink modes and the 16-bit ink key.
#pragma once

#include <cstdint>

// Bits 0-2 of the ink key.
enum SourceFormat : int {
    SrcNone = 0,
    SrcMono = 1,
    SrcIndexed8 = 2,
    Src555 = 3,
    Src565 = 4,
    SrcMapped16 = 5,
    Src24 = 6,
    Src32 = 7,
};

enum DestKind : int {
    DestMono = 0,
    Dest8 = 1,
    Dest555 = 2,
    Dest565 = 3,
    Dest24 = 5,
    Dest32 = 6,
    Dest32High = 7,
};

// Bits 4-7 of the ink key; there is no mode 15.
enum InkMode : int {
    InkCopy = 0,
    InkXor = 1,
    InkOr = 2,
    InkAnd = 3,
    InkInvert = 4,
    InkBlend = 5,
    InkShade = 6,
    InkUnblend = 7,
    InkDepthCopy = 8,
    InkHalfOnMark = 9,
    InkFogDest = 10,
    InkFogBuffer = 11,
    InkFogBufferLit = 12,
    InkBlendExact = 13,
    InkFogFixed = 14,
};

constexpr uint16_t kInkSourceMask = 0x0007;
constexpr uint16_t kInkKeySkip = 0x0008;
constexpr uint16_t kInkModeMask = 0x00F0;
constexpr int kInkModeShift = 4;
constexpr uint16_t kInkDepthTest = 0x0100;
constexpr uint16_t kInkDepthWrite = 0x0600;  // bits 9 and 10, both needed
constexpr uint16_t kInkDepthReverse = 0x0800;
constexpr uint16_t kInkDepthMasked = 0x1000;
constexpr uint16_t kInkStoredMask = 0x1FFF;  // bits 13-15 are 0 in a canvas's key

// Keys without the depth bit: mode × 16 + key bit × 8 + source format.
constexpr int kSpanCacheSize = 240;

inline int InkModeOf(uint16_t key) {
    return (key & kInkModeMask) >> kInkModeShift;
}

// 1 → 0, 8 → 1, 15 → 2, 16 → 3, 24 → 5, 32 → 6.
inline int DestKindOf(int bitsPerPixel) {
    if (bitsPerPixel < 16) return (bitsPerPixel + 1) / 8;
    if (bitsPerPixel < 24) return (bitsPerPixel + 9) / 8;
    return (bitsPerPixel + 17) / 8;
}

// The source format a canvas of these bits gives when it is the ink's source.
inline int SourceFormatOf(int bitsPerPixel, bool hasPalette) {
    switch (bitsPerPixel) {
        case 1:
            return SrcMono;
        case 8:
            return SrcIndexed8;
        case 15:
            return Src555;
        case 16:
            return hasPalette ? SrcMapped16 : Src565;
        case 24:
            return Src24;
        case 32:
            return Src32;
        default:
            return SrcNone;
    }
}
