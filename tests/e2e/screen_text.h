// Reads text off a screen dump: the words a box shows in the sample's interface font. Each word is
// drawn by the program's own font code into a picture of its own, and looked for in the dump:
// every pixel the word covers in one colour there, and the pixels it leaves blank (with a column
// either side, so that a word is not found inside a longer one) mostly in other colours.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/aa_font.h"
#include "graphics/canvas16.h"
#include "testkit/sample_game.h"
#include "tests/e2e/sample_run.h"

namespace e2e {

class ScreenText {
public:
    ScreenText() {
        const std::string data = testkit::SampleInterfaceFont();
        if (data.empty()) return;
        auto* bytes = new uint8_t[data.size()];
        std::memcpy(bytes, data.data(), data.size());
        if (font_.Attach(bytes, data.size(), 0) != 1) delete[] bytes;
    }

    bool Loaded() const { return font_.IsLoaded(); }

    // Where the dump shows 'word' (its top left), the first place at or after (x, y) row by
    // row; nothing when it shows it nowhere.
    std::optional<std::pair<int, int>> Find(const std::string& dump, const std::string& word,
                                            int fromX = 0, int fromY = 0) {
        const Shape shape = ShapeOf(word);
        if (shape.inked.empty()) return std::nullopt;
        for (int y = fromY; y + shape.height <= 480; ++y)
            for (int x = y == fromY ? fromX : 0; x + shape.width <= 640; ++x)
                if (ShowsAt(dump, shape, x, y)) return std::make_pair(x, y);
        return std::nullopt;
    }

    // Whether the dump shows every word of 'text' (split at blanks) in reading order: each word
    // after the one before on its line, or on a line below.
    bool Shows(const std::string& dump, const std::string& text) {
        std::istringstream words(text);
        std::string word;
        int x = 0, y = 0;
        while (words >> word) {
            const auto at = Find(dump, word, x, y);
            if (!at) return false;
            x = at->first + 1;
            y = at->second;
        }
        return true;
    }

private:
    // A word's pixels relative to the left of its box, which has a blank column either side.
    struct Shape {
        int width = 0;
        int height = 0;
        std::vector<std::pair<int, int>> inked;
        std::vector<std::pair<int, int>> blank;
    };

    Shape ShapeOf(const std::string& word) {
        Shape shape;
        shape.height = font_.LineHeight();
        const int textWidth = font_.TextWidth(word.c_str());
        shape.width = textWidth + 2;
        if (shape.height <= 0 || textWidth <= 0) return shape;
        Canvas16 canvas(shape.width, shape.height);
        canvas.color = 0xFFFF;
        canvas.penX = 1;
        canvas.penY = 0;
        font_.DrawText(&canvas, word.c_str(), 0);
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x) {
                const uint32_t pixel = canvas.ReadPixel(canvas.PixelAddress(x, y));
                if (pixel == 0xFFFF)
                    shape.inked.emplace_back(x, y);
                else if (pixel == 0)
                    shape.blank.emplace_back(x, y);
            }
        return shape;
    }

    static bool ShowsAt(const std::string& dump, const Shape& shape, int x, int y) {
        const int ink = DumpPixel(dump, x + shape.inked[0].first, y + shape.inked[0].second);
        if (ink < 0) return false;
        for (const auto& [dx, dy] : shape.inked)
            if (DumpPixel(dump, x + dx, y + dy) != ink) return false;
        size_t other = 0;
        for (const auto& [dx, dy] : shape.blank) {
            const bool edge = dx == 0 || dx == shape.width - 1;
            const bool differs = DumpPixel(dump, x + dx, y + dy) != ink;
            if (edge && !differs) return false;
            other += differs;
        }
        return other * 4 >= shape.blank.size() * 3;
    }

    AAFont font_;
};

}  // namespace e2e
