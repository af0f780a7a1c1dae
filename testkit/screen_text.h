// Reads text off a screen dump: the words a box shows in the sample's interface font (or in another
// anti-aliased font of the game's, such as a picture's writing). Each word is
// drawn by the program's own font code into a picture of its own, and looked for in the dump:
// every pixel the word covers in one colour there, and the pixels it leaves blank (with a column
// either side, so that a word is not found inside a longer one) mostly in other colours. The
// whole-program tests look through tens of dumps a run; it lives in the kit, built optimised, and
// reads each dump's pixels once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/aa_font.h"

namespace testkit {

class ScreenText {
public:
    ScreenText();
    // Words in the given font (a game font file's bytes) instead.
    explicit ScreenText(const std::vector<uint8_t>& font);
    ScreenText(const ScreenText&) = delete;
    ScreenText& operator=(const ScreenText&) = delete;

    bool Loaded() const { return font_.IsLoaded(); }

    // Where the dump (a 640 x 480 or 800 x 600 16-bit TGA file's bytes) shows 'word' (its top
    // left), the first place at or after (x, y) row by row; nothing when it shows it nowhere or is
    // no such dump.
    std::optional<std::pair<int, int>> Find(const std::string& dump, const std::string& word,
                                            int fromX = 0, int fromY = 0);
    // Whether the dump shows every word of 'text' (split at blanks) in reading order: each word
    // after the one before on its line, or on a line below.
    bool Shows(const std::string& dump, const std::string& text);

private:
    // A word's pixels relative to the left of its box, which has a blank column either side.
    struct Shape {
        int width = 0;
        int height = 0;
        std::vector<std::pair<int, int>> inked;
        std::vector<std::pair<int, int>> blank;
    };
    // A dump's pixels, rows top first; -1 for a pixel of none.
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<int> at;
        int Get(int x, int y) const { return at[static_cast<size_t>(y) * width + x]; }
    };

    Shape ShapeOf(const std::string& word);
    static Pixels Decode(const std::string& dump);
    std::optional<std::pair<int, int>> Find(const Pixels& pixels, const std::string& word,
                                            int fromX, int fromY);
    static bool ShowsAt(const Pixels& pixels, const Shape& shape, int x, int y);

    void Attach(const uint8_t* data, size_t size);

    AAFont font_;
};

}  // namespace testkit
