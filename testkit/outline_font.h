// Anti-aliased game fonts made from an outline font file through FreeType, and text drawn with
// them into the kit's pictures.
//
// Each glyph is rendered at the pixel size asked for, its coverage cut to the font format's
// eighths (7 and more is full), placed on a line as tall as the face's ascent plus descent. The
// characters 0x80-0x9F are the Windows code page's (the game's texts are in it), the others are
// Latin-1. The output depends only on the font file and the FreeType version, so a written
// sample is the same from one build to the next.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "testkit/font_writer.h"

namespace testkit {

// The free fonts the sample uses (fonts-dejavu-core and fonts-dejavu-extra).
// The last two are of fonts-dejavu-extra.
enum class OutlineFace { kSans, kSansBold, kSerifItalic, kSansCondensedBold };

// The face's file; empty when the kit was built without FreeType or the file is not there.
std::string OutlineFaceFile(OutlineFace face);

struct OutlineFontOptions {
    int pixelSize = 12;  // FreeType's em size in pixels
    int rowsAbove = 0;   // empty rows put above every glyph (and added to the line height)
    int rowsBelow = 0;   // empty rows added to the line height below the descent
    int extraAdvance = 0;
};

// The font, or nullopt when FreeType or the face is missing.
std::optional<AaFontGlyphs> MakeOutlineFont(OutlineFace face, const OutlineFontOptions& options);

// Line height of a font (glyph 0's rows).
int AaLineHeight(const AaFontGlyphs& font);
// Width of 'text' in pixels: the advances and kernings.
int AaTextWidth(const AaFontGlyphs& font, const std::string& text);
// Draws 'text' with its line's top at (x, top); 'plot' receives each covered pixel with its
// coverage in eighths (1-8).
void DrawAaText(const AaFontGlyphs& font, const std::string& text, int x, int top,
                const std::function<void(int x, int y, int eighths)>& plot);

}  // namespace testkit
