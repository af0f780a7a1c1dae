// Anti-aliased fonts for the tests, written by the test kit.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/aa_font.h"
#include "testkit/font_writer.h"

namespace aa_test {

// A font attached to a copy of bytes; Attach's result in *attached.
inline std::unique_ptr<AAFont> Attach(const std::vector<uint8_t>& bytes, int id = 7,
                                      int* attached = nullptr) {
    auto font = std::make_unique<AAFont>();
    auto* copy = new uint8_t[bytes.size() + 1];
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    const int ok = font->Attach(copy, bytes.size(), id);
    if (!ok) delete[] copy;  // a refused block stays the caller's
    if (attached) *attached = ok;
    return font;
}

// Line height 10; A (advance 6, kerning 1 / -1), V (5, -2 / 0), F, i, l, e, '0' (7), a blank
// of advance 4 with kerning 1 / -2, and '&' (3).
inline testkit::AaFontGlyphs BasicSpec(int lineHeight = 10) {
    using testkit::AaGlyph;
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(lineHeight);
    spec.glyphs['A'] = AaGlyph::FromArt(6, {"..#...", ".3#3..", "#...#."}, 1, -1);
    spec.glyphs['V'] = AaGlyph::FromArt(5, {"#...#", ".#.#.", "..#.."}, -2, 0);
    spec.glyphs['F'] = AaGlyph::FromArt(5, {"####", "#...", "###.", "#...", "#..."}, 0, 1);
    spec.glyphs['i'] = AaGlyph::FromArt(2, {"#", "", "#", "#", "#"});
    spec.glyphs['l'] = AaGlyph::FromArt(2, {"#", "#", "#", "#", "#"});
    spec.glyphs['e'] = AaGlyph::FromArt(4, {"", "", ".#5", "#..", ".##"});
    spec.glyphs['0'] = AaGlyph::FromArt(7, {".###", "#...#", ".###"});
    spec.glyphs[' '] = AaGlyph::FromArt(4, {}, 1, -2);
    spec.glyphs['&'] = AaGlyph::FromArt(3, {"#"});
    return spec;
}

}  // namespace aa_test
