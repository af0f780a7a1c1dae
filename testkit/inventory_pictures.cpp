#include "testkit/inventory_pictures.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "testkit/gif_writer.h"
#include "testkit/rgb_image.h"
#include "windows/hot_quad.h"

namespace testkit {

namespace {

constexpr uint32_t kSeeThrough = 0xFC00FC;
constexpr uint32_t kPointerSeeThrough = 0xFF00FF;

// Panel palette: 0 see-through, 1 black, 2 case, 3 edge light, 4 edge dark, 5 glass band,
// 6 groove, 7 brass.
const std::vector<uint32_t> kPanelPalette = {kSeeThrough, 0x000000, 0x3A3026, 0x8C7A5E,
                                             0x1A140E,    0x24343A, 0x141010, 0xC8A050};

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

void Fill(IndexedImage& image, int x0, int y0, int x1, int y1, uint8_t index) {
    for (int y = std::max(0, y0); y <= std::min(image.height - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(image.width - 1, x1); ++x)
            image.Set(x, y, index);
}

// A sunken well: dark upper-left, light lower-right, black inside.
void Well(IndexedImage& image, int x0, int y0, int x1, int y1, uint8_t inside) {
    Fill(image, x0 - 2, y0 - 2, x1 + 2, y1 + 2, 4);
    Fill(image, x0 - 1, y0 - 1, x1 + 2, y1 + 2, 3);
    Fill(image, x0, y0, x1, y1, inside);
}

// The panel's layout at a screen width: the see-through corner above the slanted edge of the
// glass band, the slider's groove (its thumb's width, as tall as the thumb's travel and the
// thumb), the slot wells.
struct PanelLayout {
    int width, height, band, edge;  // the edge meets the top at x = edge, slanting one to one
    int sliderTop, thumbWidth, thumbHeight, thumbTravel;
    int columns, rows, columnStep, rowStep, firstSlotY;
};
constexpr PanelLayout kNarrowPanel = {320, 480, 108, 249, 159, 23, 33, 223, 4, 5, 64, 64, 128};
constexpr PanelLayout kWidePanel = {400, 600, 135, 310, 197, 25, 38, 283, 5, 6, 70, 67, 160};

std::string Panel(const PanelLayout& l) {
    IndexedImage image(l.width, l.height, 2);
    image.palette = kPanelPalette;
    // The upper left is see-through down to the slanted edge of the glass band.
    for (int y = 0; y < l.band; ++y) {
        const int edge = l.edge - y;
        Fill(image, 0, y, edge - 1, y, 0);
        Fill(image, edge, y, l.width - 1, y, y < 3 ? 3 : 5);
        Fill(image, edge, y, edge + 2, y, 3);
    }
    Fill(image, 0, l.band, l.width - 1, l.band + 2, 3);
    Fill(image, 0, l.band, 2, l.height - 1, 3);
    Fill(image, 0, l.height - 3, l.width - 1, l.height - 1, 4);
    // The slider's groove.
    Well(image, 11, l.sliderTop, 11 + l.thumbWidth - 1,
         l.sliderTop + l.thumbTravel + l.thumbHeight - 1, 6);
    for (int c = 0; c < l.columns; ++c)
        for (int r = 0; r < l.rows; ++r) {
            const int x = 48 + l.columnStep * c, y = l.firstSlotY + l.rowStep * r;
            Well(image, x, y, x + 55, y + 55, 1);
        }
    return Text(WriteGif(image));
}

enum class Glyph { kUp, kDown, kLock, kExpand };

// The buttons' hit shapes as the panel gives them (four corners, clockwise from the top-left):
// each face is drawn inside its shape, so that all of what shows of a button takes its clicks.
struct ButtonShape {
    int w, h;  // the picture, one pixel larger than the shape's far corner
    int32_t q[8];
};
constexpr ButtonShape kNarrowUp = {21, 40, {3, 5, 19, 5, 19, 22, 3, 38}};
constexpr ButtonShape kNarrowDown = {22, 50, {4, 30, 20, 14, 20, 48, 4, 48}};
constexpr ButtonShape kNarrowLock = {22, 26, {4, 6, 20, 6, 20, 24, 4, 24}};
constexpr ButtonShape kNarrowExpand = {22, 27, {4, 9, 20, 9, 20, 25, 4, 25}};
constexpr ButtonShape kWideUp = {33, 48, {11, 6, 31, 6, 31, 27, 11, 47}};
constexpr ButtonShape kWideDown = {33, 69, {10, 45, 31, 22, 31, 67, 10, 67}};
constexpr ButtonShape kWideLock = {31, 43, {7, 16, 29, 16, 29, 41, 7, 41}};
constexpr ButtonShape kWideExpand = {33, 32, {10, 8, 31, 8, 31, 30, 10, 30}};

// Two frames stacked downwards: pressed (darker, shifted) above, released below; the face
// where the shape holds, see-through elsewhere, its sign about the face's middle.
std::string Button(const ButtonShape& shape, Glyph glyph) {
    const int w = shape.w, h = shape.h;
    const HotQuad quad(shape.q[0], shape.q[1], shape.q[2], shape.q[3], shape.q[4], shape.q[5],
                       shape.q[6], shape.q[7]);
    const auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && quad.Contains(x, y) != 0;
    };
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inside(x, y)) sumX += x, sumY += y, ++count;
    const int middleX = count > 0 ? static_cast<int>(sumX / count) : w / 2;
    const int middleY = count > 0 ? static_cast<int>(sumY / count) : h / 2;
    IndexedImage strip(w, 2 * h, 0);
    strip.palette = {kSeeThrough, 0x5C4A34, 0x3A2C1E, 0xE8C878, 0x8C7A5E, 0x1A140E};
    for (int frame = 0; frame < 2; ++frame) {
        const int top = frame * h, shift = frame == 0 ? 1 : 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!inside(x, y)) continue;
                const bool lower = !inside(x, y + 1) || !inside(x + 1, y);
                strip.Set(x, top + y, lower ? (frame == 0 ? 4 : 5) : (frame == 0 ? 2 : 1));
            }
        const int cx = middleX + shift, cy = top + middleY + shift;
        for (int d = 0; d < 7; ++d) {
            switch (glyph) {
                case Glyph::kUp:
                    Fill(strip, cx - d, cy - 4 + d, cx + d, cy - 4 + d, 3);
                    break;
                case Glyph::kDown:
                    Fill(strip, cx - d, cy + 4 - d, cx + d, cy + 4 - d, 3);
                    break;
                case Glyph::kExpand:
                    Fill(strip, cx - 3 + d, cy - d, cx - 3 + d, cy + d, 3);
                    break;
                case Glyph::kLock:
                    break;
            }
        }
        if (glyph == Glyph::kLock) {
            Fill(strip, cx - 5, cy - 1, cx + 5, cy + 6, 3);
            Fill(strip, cx - 3, cy - 6, cx - 2, cy - 1, 3);
            Fill(strip, cx + 2, cy - 6, cx + 3, cy - 1, 3);
            Fill(strip, cx - 3, cy - 7, cx + 3, cy - 6, 3);
        }
    }
    return Text(WriteGif(strip));
}

std::string Thumb(int w, int h) {
    IndexedImage image(w, h, 1);
    image.palette = {kSeeThrough, 0xB0A080, 0xE8DCC0, 0x504430};
    Fill(image, 0, 0, w - 1, 0, 2);
    Fill(image, 0, 0, 0, h - 1, 2);
    Fill(image, 0, h - 1, w - 1, h - 1, 3);
    Fill(image, w - 1, 0, w - 1, h - 1, 3);
    // Four grip lines about the middle.
    for (int y = h / 2 - 6; y <= h / 2 + 6; y += 4)
        Fill(image, 5, y, w - 6, y, 3);
    return Text(WriteGif(image));
}

// A lens with a brass rim and a handle to the lower right; the hot spot is the lens's centre.
std::string Glass() {
    IndexedImage image(25, 25, 0);
    image.palette = {kPointerSeeThrough, 0xC8A050, 0x9CC8E0, 0x3A2C1E};
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) {
            const int d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
            if (d2 <= 49) image.Set(x, y, 2);
            if (d2 > 49 && d2 <= 81) image.Set(x, y, 1);
        }
    for (int k = 0; k < 7; ++k)
        Fill(image, 16 + k, 16 + k, 17 + k, 17 + k, 3);
    return Text(WriteGif(image));
}

std::string Frame() {
    IndexedImage image(60, 60, 1);
    image.palette = {kSeeThrough, 0xC8A050};
    Fill(image, 2, 2, 57, 57, 0);
    return Text(WriteGif(image));
}

// Digits of three by five pixels.
constexpr const char* kDigits[10] = {
    "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
    "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"};

// The item's token, 'size' pixels square, on 'ground' (0 see-through).
IndexedImage Token(int item, int size, uint32_t ground) {
    const int kSize = size;
    IndexedImage image(kSize, kSize, 0);
    // Each item its own hue.
    const uint32_t hue = 0x304060u + static_cast<uint32_t>((item * 0x2B1F37) & 0x7F7F7F);
    image.palette = {ground, hue, 0x101010, 0xF0F0F0};
    const int c = kSize / 2 - 1, outer = kSize * 24 / 56, inner = kSize * 22 / 56;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int d2 = (x - c) * (x - c) + (y - c) * (y - c);
            if (d2 <= outer * outer) image.Set(x, y, d2 >= inner * inner ? 2 : 1);
        }
    char number[8];
    std::snprintf(number, sizeof number, "%d", item);
    const int len = static_cast<int>(std::char_traits<char>::length(number));
    const int kScale = 3 * kSize / 56;
    int x0 = kSize / 2 - (len * 4 * kScale - kScale) / 2;
    const int y0 = kSize / 2 - 5 * kScale / 2;
    for (int i = 0; i < len; ++i, x0 += 4 * kScale) {
        const char* g = kDigits[number[i] - '0'];
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 3; ++gx)
                if (g[gy * 3 + gx] == '1')
                    Fill(image, x0 + gx * kScale, y0 + gy * kScale, x0 + gx * kScale + kScale - 1,
                         y0 + gy * kScale + kScale - 1, 3);
    }
    return image;
}

std::string Item(int item) {
    return Text(WriteGif(Token(item, 56, kSeeThrough)));
}

}  // namespace

std::vector<LibraryMember> InventoryPanelPictures(int screenWidth) {
    if (screenWidth == 800)
        return {{"inv.gif", Panel(kWidePanel)},
                {"invup.gif", Button(kWideUp, Glyph::kUp)},
                {"invdn.gif", Button(kWideDown, Glyph::kDown)},
                {"invlock.gif", Button(kWideLock, Glyph::kLock)},
                {"invexp.gif", Button(kWideExpand, Glyph::kExpand)},
                {"invslide.gif", Thumb(25, 38)},
                {"InvGlass.gif", Glass()},
                {"invframe.gif", Frame()}};
    return {{"inv.gif", Panel(kNarrowPanel)},
            {"invup.gif", Button(kNarrowUp, Glyph::kUp)},
            {"invdn.gif", Button(kNarrowDown, Glyph::kDown)},
            {"invlock.gif", Button(kNarrowLock, Glyph::kLock)},
            {"invexp.gif", Button(kNarrowExpand, Glyph::kExpand)},
            {"invslide.gif", Thumb(23, 33)},
            {"InvGlass.gif", Glass()},
            {"invframe.gif", Frame()}};
}

std::vector<LibraryMember> InventoryItemPictures(std::span<const int> items) {
    std::vector<LibraryMember> out;
    for (const int item : items) {
        char name[16];
        std::snprintf(name, sizeof name, "inv%03d.gif", item);
        out.push_back({name, Item(item)});
    }
    return out;
}

std::string InventoryExamPicture(int item) {
    const IndexedImage token = Token(item, 336, 0x202430);
    IndexedImage image(640, 480, 0);
    image.palette = token.palette;
    for (int y = 0; y < token.height; ++y)
        for (int x = 0; x < token.width; ++x)
            image.Set(152 + x, 72 + y, token.At(x, y));
    return Text(WriteGif(image));
}

}  // namespace testkit
