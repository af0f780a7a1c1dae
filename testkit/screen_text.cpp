/*
 * Decodes a TGA dump once into 5-5-5 pixels, then looks for word shapes that the font draws
 * itself. ShapeOf and HandwritingShape draw text in white on a Canvas16, and Keep records its
 * inked and blank pixels in shapes_ under a key, so each word is drawn once per ScreenText.
 * FindShape tries box positions row by row and ShowsAt tests each one. ShowsIn chains word
 * searches, starting each just after the last find.
 */
#include "testkit/screen_text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <sstream>

#include "graphics/canvas.h"
#include "graphics/canvas16.h"
#include "testkit/sample_game.h"

namespace testkit {

namespace {

void AttachCopy(AAFont& font, const std::string& data) {
    if (data.empty()) return;
    auto* bytes = new uint8_t[data.size()];
    std::memcpy(bytes, data.data(), data.size());
    // The copy is freed here only when Attach does not return 1.
    if (font.Attach(bytes, data.size(), 0) != 1) delete[] bytes;
}

// The whole screen of a dump.
TextArea Whole(const DumpPixels& pixels) {
    return {0, 0, pixels.width, pixels.height};
}

}  // namespace

DumpPixels DecodeDump(const std::string& dump) {
    DumpPixels pixels;
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(dump[at]); };
    // Needs the 18-byte header, image type 2 (uncompressed true-colour) and 16 bits per pixel;
    // otherwise the result stays empty and Valid() is false.
    if (dump.size() < 18u || byte(2) != 2 || byte(16) != 16) return pixels;
    const int width = byte(12) | byte(13) << 8, height = byte(14) | byte(15) << 8;
    if (!((width == 640 && height == 480) || (width == 800 && height == 600))) return pixels;
    // Without this bit the rows are stored bottom first, so screen row y is read from stored row
    // height - 1 - y.
    const bool topFirst = (byte(17) & 0x20) != 0;  // bit 5 of the descriptor
    // Byte 0 is the length of the image ID that follows the 18-byte header, so the pixels start
    // after it.
    const size_t start = 18u + byte(0);
    pixels.width = width;
    pixels.height = height;
    // Starts every pixel at -1, so a dump that ends early leaves its unread pixels matching no
    // ink.
    pixels.at.assign(static_cast<size_t>(width) * height, -1);
    for (int y = 0; y < height; ++y) {
        const int row = topFirst ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const size_t at = start + (static_cast<size_t>(row) * width + x) * 2;
            if (at + 1 >= dump.size()) return pixels;
            // Bit 15 is the format's attribute bit, not colour.
            pixels.at[static_cast<size_t>(y) * width + x] = (byte(at) | byte(at + 1) << 8) & 0x7FFF;
        }
    }
    return pixels;
}

ScreenText::ScreenText() {
    AttachCopy(font_, SampleInterfaceFont());
}

ScreenText::ScreenText(const std::string& fontData) {
    AttachCopy(font_, fontData);
}

std::optional<std::pair<int, int>> ScreenText::Find(const std::string& dump,
                                                    const std::string& word, int fromX, int fromY) {
    const DumpPixels pixels = DecodeDump(dump);
    return FindIn(pixels, word, Whole(pixels), -1, false, fromX, fromY);
}

bool ScreenText::Shows(const std::string& dump, const std::string& text) {
    const DumpPixels pixels = DecodeDump(dump);
    return ShowsIn(pixels, text, Whole(pixels));
}

std::optional<std::pair<int, int>> ScreenText::FindIn(const DumpPixels& pixels,
                                                      const std::string& word, const TextArea& area,
                                                      int ink, bool hotKeys, int fromX, int fromY) {
    return FindShape(pixels, ShapeOf(word, hotKeys), area, ink, fromX, fromY);
}

std::optional<std::pair<int, int>> ScreenText::FindShape(const DumpPixels& pixels,
                                                         const Shape& shape, const TextArea& area,
                                                         int ink, int fromX, int fromY) {
    // An empty inked list means the font drew nothing, so there is nothing to find.
    if (!pixels.Valid() || shape.inked.empty()) return std::nullopt;
    // The box's top left such that the ink lies inside the area and on the screen.
    const int left = std::max(area.x, 0) - shape.inkLeft;
    const int right = std::min(area.x + area.width, pixels.width) - 1 - shape.inkRight;
    const int top = std::max(area.y, 0) - shape.inkTop;
    const int bottom = std::min(area.y + area.height, pixels.height) - 1 - shape.inkBottom;
    // Rows above fromY are skipped; on the fromY row only x at or after fromX is tried, and later
    // rows start at left.
    for (int y = std::max(top, fromY); y <= bottom; ++y)
        for (int x = y == fromY ? std::max(left, fromX) : left; x <= right; ++x)
            if (ShowsAt(pixels, shape, x, y, ink)) return std::make_pair(x, y);
    return std::nullopt;
}

bool ScreenText::ShowsLineIn(const DumpPixels& pixels, const std::string& line,
                             const TextArea& area, int ink, const Handwriting& hand) {
    // INT_MIN as the start lets the whole area be searched.
    return FindShape(pixels, HandwritingShape(line, hand), area, ink, INT_MIN, INT_MIN).has_value();
}

bool ScreenText::ShowsIn(const DumpPixels& pixels, const std::string& text, const TextArea& area,
                         int ink, bool hotKeys) {
    std::istringstream words(text);
    std::string word;
    // INT_MIN lets the first word be anywhere; each later search starts one column right of the
    // last find on its row, or on any row below, which keeps reading order.
    int x = INT_MIN, y = INT_MIN;
    bool any = false;
    while (words >> word) {
        const auto at = FindIn(pixels, word, area, ink, hotKeys, x, y);
        if (!at) return false;
        x = at->first + 1;
        y = at->second;
        any = true;
    }
    // Text with no words reports false.
    return any;
}

const ScreenText::Shape& ScreenText::ShapeOf(const std::string& word, bool hotKeys) {
    // The prefix keeps the hot-key and plain drawings of the same word apart in the cache.
    const std::string key = (hotKeys ? "&" : "-") + word;
    if (const auto found = shapes_.find(key); found != shapes_.end()) return found->second;
    const int textWidth =
        hotKeys ? font_.HotKeyTextWidth(word.c_str()) : font_.TextWidth(word.c_str());
    // Caches an empty shape, whose empty inked list makes FindShape fail for this word.
    if (font_.LineHeight() <= 0 || textWidth <= 0) return shapes_[key];
    // Two extra columns, with the pen at x 1, leave a blank column either side, which ShowsAt
    // needs to differ from the ink.
    Canvas16 canvas(textWidth + 2, font_.LineHeight());
    canvas.color = 0xFFFF;
    canvas.penX = 1;
    canvas.penY = 0;
    font_.DrawText(&canvas, word.c_str(), hotKeys ? 1 : 0);
    return Keep(key, canvas);
}

const ScreenText::Shape& ScreenText::HandwritingShape(const std::string& line,
                                                      const Handwriting& hand) {
    // The key holds both handwriting settings, so the same line written differently is cached
    // apart; the "~" keeps it from meeting the "&" and "-" keys.
    const std::string key =
        "~" + std::to_string(hand.narrowing) + "," + std::to_string(hand.risePercent) + ":" + line;
    if (const auto found = shapes_.find(key); found != shapes_.end()) return found->second;
    // Each letter's place along the line, from its start.
    std::vector<int> advances;
    int advance = 0, width = 0;
    for (const char c : line) {
        advances.push_back(advance);
        const char one[2] = {c, '\0'};
        // Tracks the rightmost letter edge, because narrowing lets letters overlap, so the last
        // letter need not end furthest right.
        width = std::max(width, advance + font_.TextWidth(one));
        advance += font_.TextWidth(one) - hand.narrowing;
    }
    // The total climb: a line advancing 200 pixels at risePercent 10 rises 20; its first letter is
    // drawn at penY 20 and a letter at advance 100 at penY 10.
    const int rise = std::max(advance, 0) * hand.risePercent / 100;
    if (font_.LineHeight() <= 0 || advance <= 0) return shapes_[key];
    Canvas16 canvas(width + 2, font_.LineHeight() + rise + 1);
    canvas.color = 0xFFFF;
    for (size_t i = 0; i < line.size(); ++i) {
        const char one[2] = {line[i], '\0'};
        canvas.penX = 1 + advances[i];
        canvas.penY = rise - advances[i] * hand.risePercent / 100;
        font_.DrawText(&canvas, one, 0);
    }
    return Keep(key, canvas);
}

const ScreenText::Shape& ScreenText::Keep(const std::string& key, Canvas& canvas) {
    Shape& shape = shapes_[key];
    shape.width = canvas.width;
    shape.height = canvas.height;
    // Starting the bounds at the far edges and at -1 lets the first inked pixel set them.
    shape.inkLeft = shape.width;
    shape.inkTop = shape.height;
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x) {
            const uint32_t pixel = canvas.ReadPixel(canvas.PixelAddress(x, y));
            // Only pure white counts as ink and only zero as blank; any other value, such as an
            // outline font's partly covered edge, goes in neither list and is not compared.
            if (pixel == 0xFFFF) {
                shape.inked.emplace_back(x, y);
                shape.inkLeft = std::min(shape.inkLeft, x);
                shape.inkRight = std::max(shape.inkRight, x);
                shape.inkTop = std::min(shape.inkTop, y);
                shape.inkBottom = std::max(shape.inkBottom, y);
            } else if (pixel == 0) {
                shape.blank.emplace_back(x, y);
            }
        }
    return shape;
}

bool ScreenText::ShowsAt(const DumpPixels& pixels, const Shape& shape, int x, int y, int ink) {
    // The dump's colour under the first inked pixel is the ink that every other inked pixel must
    // match; a pixel off the screen or in another ink than 'ink' rejects the place at once.
    const int first = pixels.Get(x + shape.inked[0].first, y + shape.inked[0].second);
    if (first < 0 || (ink >= 0 && first != ink)) return false;
    for (const auto& [dx, dy] : shape.inked)
        if (pixels.Get(x + dx, y + dy) != first) return false;
    size_t other = 0, seen = 0;
    for (const auto& [dx, dy] : shape.blank) {
        const int pixel = pixels.Get(x + dx, y + dy);
        if (pixel < 0) continue;  // off the screen
        // A pixel of the box's outer columns in the ink rejects the place, so a word is not found
        // inside a longer one.
        const bool edge = dx == 0 || dx == shape.width - 1;
        const bool differs = pixel != first;
        if (edge && !differs) return false;
        other += differs;
        ++seen;
    }
    // At least three quarters of the blank pixels on screen must differ from the ink: with 40
    // seen, 30 must differ. With none seen the test passes.
    return other * 4 >= seen * 3;
}

}  // namespace testkit
