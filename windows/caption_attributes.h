// The caption attribute language of dialog-template items. An item's text carries both the
// caption the control shows and key words that place the control in screen pixels and describe
// a picture button: "x:291 y:217 w:24 h:23 &1 f:puzzle.ls s:keya01.gif n:2 a:01 d:200".
//
// Words are separated by the space character alone. A word "k:value" whose first character is
// one of x y w h f s n a d o i j (either case) and that has something after the colon is a key;
// a word starting with '^' copies everything up to the next '^' verbatim; every other word is
// caption text, with the blanks before it.
#pragma once

#include <cstdint>

struct CaptionAttributes {
    static constexpr int kLibrarySize = 270;  // 269 characters and a terminator
    static constexpr int kSpriteSize = 13;    // 12 characters and a terminator
    static constexpr int kOrderSize = 20;     // 19 frames and the end mark
    static constexpr int8_t kOrderNone = -2;  // first byte when no 'a' key was given
    static constexpr int8_t kOrderEnd = -1;   // 255 as a signed byte: ends a given order

    // Screen position and size; the caller presets them from the template.
    int16_t x = 0;
    int16_t y = 0;
    int16_t w = 0;
    int16_t h = 0;
    char library[kLibrarySize] = {};
    char sprite[kSpriteSize] = {};
    int frames = 0;
    int8_t order[kOrderSize] = {kOrderNone};
    int delay = 150;
    int o = 0;
    int i = 0;
    int j = 0;
};

// The caption buffer: at most 255 characters and a terminator.
inline constexpr int kCaptionBufferSize = 256;

// Reads 'text' into the attributes (only the keys present are written) and the caption into
// 'caption'. Returns null for a null text, 'text' itself when it is empty, 'caption' when the
// caption has a character, else null. Characters past the 255th are dropped but the text is read
// to its end. Integer values beyond 16 bits (x, y, w, h) or 32 bits saturate.
const char* ParseCaption(const char* text, CaptionAttributes& attributes,
                         char (&caption)[kCaptionBufferSize]);
