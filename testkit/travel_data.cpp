/*
 * Builds the travel panel, its slider thumb, the five two-frame button strips and each
 * destination's two library pictures as indexed images. Each is encoded with WriteGif and returned
 * as a named library member whose data holds the GIF bytes. A screen width of 800 selects the wide
 * layout and every other width the narrow one, both for the panel and for the button table.
 * TravelColour gives one colour per id, which the strip and info pictures share.
 */
#include "testkit/travel_data.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "testkit/gif_writer.h"

namespace testkit {

namespace {

// Palette entry 0 of the panel and strip pictures: it fills the panel's corner region and each
// strip picture's top-left pixel.
constexpr uint32_t kMagenta = 0xFC00FC;

// Copies the encoded bytes one for one into the string a library member carries.
std::string Text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The shapes' far corners give the buttons' sizes; the same at both widths would do, but the
// shapes differ, so each width has its own.
constexpr TravelButtonShape kWideButtons[] = {
    {"travex.gif", {8, 8, 29, 9, 29, 30, 8, 30}},
    {"travgo.gif", {16, 18, 38, 38, 59, 60, 16, 60}},
    {"travlk.gif", {25, 5, 47, 5, 47, 30, 25, 30}},
    {"travdn.gif", {13, 28, 35, 49, 35, 73, 13, 73}},
    {"travup.gif", {16, 19, 37, 19, 37, 61, 16, 41}},
};
constexpr TravelButtonShape kNarrowButtons[] = {
    {"travex.gif", {6, 10, 21, 10, 21, 26, 5, 26}},
    {"travgo.gif", {10, 15, 30, 36, 49, 54, 10, 54}},
    {"travlk.gif", {4, 12, 21, 12, 21, 32, 4, 32}},
    {"travdn.gif", {4, 10, 22, 28, 22, 48, 4, 48}},
    {"travup.gif", {14, 21, 31, 21, 31, 58, 14, 39}},
};

// Inside the quad's top-right corner region: right of the line from corner 3 to corner 0 of
// the open shape, above its bottom edge.
bool InOpenShape(int x, int y, bool wide) {
    // The corner's left boundary runs from (left, 0) to (bottomLeft, bottom). At the wide size, y
    // = 0 needs x >= 88, y = 67 needs x >= 88 + 134 * 67 / 134 = 155, and y = 134 needs x >= 222;
    // the integer division rounds down.
    const int left = wide ? 88 : 70, right = wide ? 399 : 320;
    const int bottomLeft = wide ? 222 : 178, bottom = wide ? 134 : 107;
    if (y > bottom || x > right) return false;
    return x >= left + (bottomLeft - left) * y / bottom;
}

}  // namespace

std::span<const TravelButtonShape> TravelButtonShapes(int screenWidth) {
    if (screenWidth == 800) return kWideButtons;
    return kNarrowButtons;
}

// Each size is the largest corner coordinate plus one, so the far corner lands on the last pixel.
// Wide travgo.gif reaches x 59 and y 60, giving 60 x 61. Starting from 0 ignores negative
// coordinates.
void TravelButtonSize(const TravelButtonShape& button, int& width, int& height) {
    width = height = 0;
    for (int i = 0; i < 4; ++i) {
        width = std::max(width, static_cast<int>(button.shape[2 * i]) + 1);
        height = std::max(height, static_cast<int>(button.shape[2 * i + 1]) + 1);
    }
}

std::vector<LibraryMember> TravelPanelPictures(int screenWidth) {
    const bool wide = screenWidth == 800;
    const int w = wide ? 400 : 321, h = wide ? 600 : 480;
    IndexedImage panel(w, h, 1);
    panel.palette = {kMagenta, kTravelPanelFace, 0x1C2230};
    const int sliderX = wide ? 362 : 289, sliderTop = wide ? 197 : 159;
    // The track is the thumb's height (38 or 33, as below) plus 283 or 223 rows.
    const int trackW = wide ? 25 : 23, trackH = (wide ? 283 + 38 : 223 + 33);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (InOpenShape(x, y, wide))
                panel.Set(x, y, 0);
            else if (x >= sliderX && x < sliderX + trackW && y >= sliderTop &&
                     y < sliderTop + trackH)
                panel.Set(x, y, 2);
        }
    std::vector<LibraryMember> out;
    out.push_back({"trav.gif", Text(WriteGif(panel))});
    IndexedImage thumb(trackW, wide ? 38 : 33, 0);
    thumb.palette = {kTravelThumbColour};
    out.push_back({"travsl.gif", Text(WriteGif(thumb))});
    for (const TravelButtonShape& b : TravelButtonShapes(screenWidth)) {
        int bw = 0, bh = 0;
        TravelButtonSize(b, bw, bh);
        // Pressed above, released below.
        IndexedImage strip(bw, 2 * bh, 1);
        strip.palette = {0xF0E0A0, 0x8C96A8};
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                strip.Set(x, y, 0);
        out.push_back({b.name, Text(WriteGif(strip))});
    }
    return out;
}

// Multiplies id + 1 by a different factor per channel, keeps the low byte, then ORs 0x20 into each
// channel. For id 0, n = 1 gives 0x35, 0x65 and 0xC5 | 0x20 = 0xE5, so the colour is 0x3565E5.
uint32_t TravelColour(int id) {
    const uint32_t n = static_cast<uint32_t>(id) + 1;
    return ((n * 53) & 0xFF) << 16 | ((n * 101) & 0xFF) << 8 | ((n * 197) & 0xFF) | 0x202020;
}

IndexedImage TravelStripPicture(int id) {
    IndexedImage picture(56, 56, 1);
    picture.palette = {kMagenta, TravelColour(id)};
    picture.Set(0, 0, 0);
    return picture;
}

std::vector<LibraryMember> TravelLibraryMembers(const std::vector<int>& ids) {
    std::vector<LibraryMember> out;
    for (int id : ids) {
        char name[16];
        std::snprintf(name, sizeof name, "trav%03d.gif", id);
        out.push_back({name, Text(WriteGif(TravelStripPicture(id)))});
        IndexedImage info(96, 96, 0);
        info.palette = {TravelColour(id)};
        std::snprintf(name, sizeof name, "pict%03d.gif", id);
        out.push_back({name, Text(WriteGif(info))});
    }
    return out;
}

}  // namespace testkit
