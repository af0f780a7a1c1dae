// Raw 256-entry palettes of three-byte triples turned, in place, into the 16-bit pixel values
// of the 15- and 16-bit screen formats, or with red and blue exchanged. The buffer holds 768
// bytes; the conversions write 256 little-endian values over its first 512.
#pragma once

#include <cstdint>

constexpr int kPaletteTripleBytes = 768;

// Not called by the game: the five conversions (palettes go through Canvas::SetPaletteRGB).
void BgrPaletteTo555(uint8_t* buffer);
void RgbPaletteTo555(uint8_t* buffer);
void BgrPaletteTo565(uint8_t* buffer);
void RgbPaletteTo565(uint8_t* buffer);
void SwapPaletteRedBlue(uint8_t* buffer);
