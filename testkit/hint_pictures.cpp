#include "testkit/hint_pictures.h"

#include <algorithm>
#include <string>

#include "testkit/gif_writer.h"
#include "testkit/rgb_image.h"

namespace testkit {

namespace {

// Palette: 0 see-through, 1 black, 2 face, 3 frame light, 4 frame dark, 5 arrow and tick,
// 6 button face, 7 button face pressed.
const std::vector<uint32_t> kPalette = {0xFC00FC, 0x000000, 0x3A3026, 0x8C7A5E,
                                        0x1A140E, 0xE8C878, 0x5C4A34, 0x3A2C1E};

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

void Fill(IndexedImage& image, int x0, int y0, int x1, int y1, uint8_t index) {
    for (int y = std::max(0, y0); y <= std::min(image.height - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(image.width - 1, x1); ++x)
            image.Set(x, y, index);
}

// A well of black with a light lower-right and a dark upper-left edge.
void Well(IndexedImage& image, int x0, int y0, int x1, int y1) {
    Fill(image, x0 - 2, y0 - 2, x1 + 2, y1 + 2, 4);
    Fill(image, x0 - 1, y0 - 1, x1 + 2, y1 + 2, 3);
    Fill(image, x0, y0, x1, y1, 1);
}

std::string Background() {
    IndexedImage image(640, 480, 2);
    image.palette = kPalette;
    Fill(image, 0, 0, 639, 3, 3);
    Fill(image, 0, 476, 639, 479, 4);
    Well(image, 540, 92, 623, 111);  // score
    Well(image, 185, 73, 521, 109);  // topic title
    Well(image, 73, 139, 598, 426);  // text
    Well(image, 34, 144, 52, 426);   // marker column
    return Text(WriteGif(image));
}

// Two frames of 'height' rows: frame 0 pressed (darker), frame 1 released; 'draw' adds the mark.
template <typename Mark>
std::string Strip(int width, int height, Mark mark) {
    IndexedImage strip(width, height * 2, 0);
    strip.palette = kPalette;
    for (int f = 0; f < 2; ++f) {
        const int top = f * height;
        Fill(strip, 0, top, width - 1, top + height - 1, 4);
        Fill(strip, 1, top + 1, width - 2, top + height - 2, f == 0 ? 7 : 6);
        mark(strip, top, f == 0 ? 1 : 0);
    }
    return Text(WriteGif(strip));
}

// A triangle pointing up (or down) centred in a 20 x 37 frame.
void Arrow(IndexedImage& image, int top, int sink, bool up) {
    for (int i = 0; i < 8; ++i) {
        const int y = top + 14 + sink + (up ? i : 7 - i);
        Fill(image, 10 - i + sink, y, 9 + i + sink, y, 5);
    }
}

std::string Marker() {
    IndexedImage image(18, 18, 0);
    image.palette = kPalette;
    // A tick: the short stroke down to the right, then the long one up to the right.
    for (int i = 0; i < 5; ++i)
        Fill(image, 3 + i, 8 + i, 4 + i, 9 + i, 5);
    for (int i = 0; i < 9; ++i)
        Fill(image, 7 + i, 12 - i, 8 + i, 13 - i, 5);
    return Text(WriteGif(image));
}

}  // namespace

std::vector<LibraryMember> HintPictures() {
    return {
        {"hint.gif", Background()},
        {"hint03.gif",
         Strip(20, 37, [](IndexedImage& s, int top, int sink) { Arrow(s, top, sink, true); })},
        {"hint04.gif",
         Strip(20, 37, [](IndexedImage& s, int top, int sink) { Arrow(s, top, sink, false); })},
        {"hint05.gif", Strip(18, 18,
                             [](IndexedImage& s, int top, int sink) {
                                 Fill(s, 7 + sink, top + 7 + sink, 10 + sink, top + 10 + sink, 5);
                             })},
        {"hint06.gif", Marker()},
    };
}

}  // namespace testkit
