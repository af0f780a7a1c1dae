// Reads text off a screen dump (640 x 480 or 800 x 600, 16-bit TGA) in a font the program draws
// with: the sample's interface font by default, or any font's data (a member of the game
// folder's fonts.ls, the outline fonts of the player's sample among them). Each word is drawn
// by the program's own font code into a picture of its own, and looked for in the dump: every
// pixel the word covers fully in one colour there (a given ink, or any one), and the pixels it
// leaves blank (with a column either side, so that a word is not found inside a longer one)
// mostly in other colours; partly covered pixels (an outline font's edges) are not compared. A
// search may be bounded to a rectangle that must hold the word's ink. The whole-program tests
// look through tens of dumps a run; it lives in the kit, built optimised, and a dump is decoded
// once and searched as often as needed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/aa_font.h"

class Canvas;

namespace testkit {

// A dump's pixels, rows top first, as 5-5-5 values; -1 for a pixel of none. Empty (no width)
// when the bytes are not a 16-bit TGA of 640 x 480 or 800 x 600.
struct DumpPixels {
    int width = 0;
    int height = 0;
    std::vector<int> at;
    bool Valid() const { return width > 0; }
    int Get(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? -1
                                                           : at[static_cast<size_t>(y) * width + x];
    }
};
DumpPixels DecodeDump(const std::string& tga);

// A colour (0xRRGGBB) as a dump's 5-5-5 pixel holds it.
constexpr int Ink555(uint32_t rgb) {
    return static_cast<int>((rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
}

// Where a search looks: the text's fully covered pixels must lie inside it.
struct TextArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class ScreenText {
public:
    // The sample's interface font as fonts.ls holds it by default.
    ScreenText();
    // A font from its data (an .mfa member's bytes).
    explicit ScreenText(const std::string& fontData);
    ScreenText(const ScreenText&) = delete;
    ScreenText& operator=(const ScreenText&) = delete;

    bool Loaded() const { return font_.IsLoaded(); }

    // Where the dump shows 'word' (its top left), the first place at or after (x, y) row by row;
    // nothing when it shows it nowhere or is no such dump.
    std::optional<std::pair<int, int>> Find(const std::string& dump, const std::string& word,
                                            int fromX = 0, int fromY = 0);
    // Whether the dump shows every word of 'text' (split at blanks) in reading order: each word
    // after the one before on its line, or on a line below.
    bool Shows(const std::string& dump, const std::string& text);

    // The same over a decoded dump inside 'area', each word's ink in the colour 'ink' (5-5-5;
    // -1: any one colour). With 'hotKeys' a '&' in a word marks the letter drawn underlined, as
    // a caption draws it.
    std::optional<std::pair<int, int>> FindIn(const DumpPixels& pixels, const std::string& word,
                                              const TextArea& area, int ink = -1,
                                              bool hotKeys = false, int fromX = 0, int fromY = 0);
    bool ShowsIn(const DumpPixels& pixels, const std::string& text, const TextArea& area,
                 int ink = -1, bool hotKeys = false);

    // Handwriting, as the notebook writes a line: a letter at a time, each 'narrowing' pixels
    // nearer the one before than its advance, and raised by 'risePercent' of the advance made
    // from the line's start (rounded down).
    struct Handwriting {
        int narrowing = 0;
        int risePercent = 0;
    };
    // Whether the area shows the line so written from its start (its leading blanks too), in
    // one piece, in 'ink' (5-5-5; -1: any one colour).
    bool ShowsLineIn(const DumpPixels& pixels, const std::string& line, const TextArea& area,
                     int ink, const Handwriting& hand);
    int LineHeight() const { return font_.LineHeight(); }

private:
    // A word's pixels relative to the left of its box, which has a blank column either side;
    // the rows and columns its ink spans.
    struct Shape {
        int width = 0;
        int height = 0;
        int inkLeft = 0;
        int inkRight = -1;
        int inkTop = 0;
        int inkBottom = -1;
        std::vector<std::pair<int, int>> inked;
        std::vector<std::pair<int, int>> blank;
    };

    const Shape& ShapeOf(const std::string& word, bool hotKeys);
    const Shape& HandwritingShape(const std::string& line, const Handwriting& hand);
    // The shape of what is drawn on the canvas in white, kept under 'key'.
    const Shape& Keep(const std::string& key, Canvas& canvas);
    std::optional<std::pair<int, int>> FindShape(const DumpPixels& pixels, const Shape& shape,
                                                 const TextArea& area, int ink, int fromX,
                                                 int fromY);
    static bool ShowsAt(const DumpPixels& pixels, const Shape& shape, int x, int y, int ink);

    AAFont font_;
    std::map<std::string, Shape> shapes_;
};

}  // namespace testkit
