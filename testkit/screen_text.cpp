#include "testkit/screen_text.h"

#include <cstring>
#include <sstream>

#include "graphics/canvas16.h"
#include "testkit/sample_game.h"

namespace testkit {

ScreenText::ScreenText() {
    const std::string data = SampleInterfaceFont();
    Attach(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

ScreenText::ScreenText(const std::vector<uint8_t>& font) {
    Attach(font.data(), font.size());
}

void ScreenText::Attach(const uint8_t* data, size_t size) {
    if (size == 0) return;
    auto* bytes = new uint8_t[size];
    std::memcpy(bytes, data, size);
    if (font_.Attach(bytes, size, 0) != 1) delete[] bytes;
}

ScreenText::Pixels ScreenText::Decode(const std::string& dump) {
    Pixels pixels;
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(dump[at]); };
    if (dump.size() < 18u || byte(16) != 16) return pixels;
    const int width = byte(12) | byte(13) << 8, height = byte(14) | byte(15) << 8;
    if (!(width == 640 && height == 480) && !(width == 800 && height == 600)) return pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.at.assign(static_cast<size_t>(width) * height, -1);
    const bool topFirst = (byte(17) & 0x20) != 0;  // bit 5 of the descriptor
    const size_t start = 18u + byte(0);
    for (int y = 0; y < height; ++y) {
        const int row = topFirst ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const size_t at = start + (static_cast<size_t>(row) * width + x) * 2;
            if (at + 1 >= dump.size()) return pixels;
            pixels.at[static_cast<size_t>(y) * width + x] = byte(at) | byte(at + 1) << 8;
        }
    }
    return pixels;
}

std::optional<std::pair<int, int>> ScreenText::Find(const std::string& dump,
                                                    const std::string& word, int fromX, int fromY) {
    return Find(Decode(dump), word, fromX, fromY);
}

std::optional<std::pair<int, int>> ScreenText::Find(const Pixels& pixels, const std::string& word,
                                                    int fromX, int fromY) {
    const Shape shape = ShapeOf(word);
    if (shape.inked.empty()) return std::nullopt;
    for (int y = fromY; y + shape.height <= pixels.height; ++y)
        for (int x = y == fromY ? fromX : 0; x + shape.width <= pixels.width; ++x)
            if (ShowsAt(pixels, shape, x, y)) return std::make_pair(x, y);
    return std::nullopt;
}

bool ScreenText::Shows(const std::string& dump, const std::string& text) {
    const Pixels pixels = Decode(dump);
    std::istringstream words(text);
    std::string word;
    int x = 0, y = 0;
    while (words >> word) {
        const auto at = Find(pixels, word, x, y);
        if (!at) return false;
        x = at->first + 1;
        y = at->second;
    }
    return true;
}

ScreenText::Shape ScreenText::ShapeOf(const std::string& word) {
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

bool ScreenText::ShowsAt(const Pixels& pixels, const Shape& shape, int x, int y) {
    const int ink = pixels.Get(x + shape.inked[0].first, y + shape.inked[0].second);
    if (ink < 0) return false;
    for (const auto& [dx, dy] : shape.inked)
        if (pixels.Get(x + dx, y + dy) != ink) return false;
    size_t other = 0;
    for (const auto& [dx, dy] : shape.blank) {
        const bool edge = dx == 0 || dx == shape.width - 1;
        const bool differs = pixels.Get(x + dx, y + dy) != ink;
        if (edge && !differs) return false;
        other += differs;
    }
    return other * 4 >= shape.blank.size() * 3;
}

}  // namespace testkit
