#include "testkit/console_pictures.h"

#include <algorithm>

#include "testkit/gif_writer.h"
#include "windows/hot_quad.h"

namespace testkit {

namespace {

constexpr uint32_t kSeeThrough = 0xFC00FC;
// Palette: 0 see-through, 1 panel, 2 panel rim, 3 face, 4 pressed face, 5 lettering.
const std::vector<uint32_t> kPalette = {
    kSeeThrough, 0x4A3424, 0xB08850, kConsoleButtonFace, kConsoleButtonPressed, 0xF4E8C8};

struct Quad {
    int x[4];
    int y[4];
};

struct ButtonPicture {
    const char* name;
    const char* label;
    int x, y;  // on the console
    Quad shape;
    // The shape the console's button hit-tests where it reaches below the picture (Load Game's
    // lower left corner at 640 x 480); none: 'shape'.
    Quad hit = {};
};

// On a 640-wide screen, then on an 800-wide one; the chat button last.
const ButtonPicture kNarrow[] = {
    {"connew.gif", "NEW GAME", 51, 0, {{7, 127, 105, 7}, {7, 7, 31, 31}}},
    {"conhint.gif", "HINTS", 159, 0, {{29, 88, 88, 4}, {6, 6, 31, 31}}},
    {"conhelp.gif", "HELP", 250, 0, {{4, 61, 86, 4}, {6, 6, 31, 31}}},
    {"conexit.gif", "EXIT", 316, 0, {{5, 127, 127, 27}, {7, 7, 31, 31}}},
    {"consave.gif", "SAVE GAME", 51, 36, {{13, 146, 126, 35}, {2, 2, 26, 26}}},
    {"config.gif", "CONFIGURE", 179, 36, {{30, 112, 137, 5}, {1, 1, 26, 26}}},
    {"concred.gif", "CREDITS", 296, 36, {{5, 142, 120, 28}, {2, 2, 26, 26}}},
    {"conload.gif",
     "LOAD GAME",
     82,
     67,
     {{13, 128, 105, 35}, {2, 2, 26, 26}},
     {{13, 128, 105, 35}, {2, 2, 26, 36}}},
    {"conintro.gif", "INTRO", 283, 67, {{8, 124, 102, 31}, {2, 2, 26, 26}}},
    {"conchat.gif", "CHAT", 189, 67, {{30, 93, 118, 5}, {1, 1, 26, 26}}},
};
const ButtonPicture kWide[] = {
    {"connew.gif", "NEW GAME", 59, 0, {{12, 167, 135, 12}, {8, 8, 40, 40}}},
    {"conhint.gif", "HINTS", 198, 0, {{36, 109, 109, 5}, {8, 8, 40, 40}}},
    {"conhelp.gif", "HELP", 313, 0, {{3, 75, 107, 3}, {8, 8, 40, 40}}},
    {"conexit.gif", "EXIT", 394, 0, {{5, 158, 158, 34}, {8, 8, 40, 40}}},
    {"consave.gif", "SAVE GAME", 65, 44, {{10, 186, 154, 41}, {2, 2, 35, 35}}},
    {"config.gif", "CONFIGURE", 223, 44, {{37, 139, 171, 5}, {3, 3, 35, 35}}},
    {"concred.gif", "CREDITS", 364, 44, {{10, 184, 153, 39}, {4, 4, 35, 35}}},
    {"conload.gif", "LOAD GAME", 101, 83, {{16, 161, 132, 44}, {4, 4, 34, 34}}},
    {"conintro.gif", "INTRO", 352, 83, {{10, 152, 126, 38}, {2, 2, 33, 33}}},
    {"conchat.gif", "CHAT", 226, 83, {{46, 125, 157, 15}, {2, 2, 34, 34}}},
};
const Quad kNarrowOutline = {{0, 500, 392, 110}, {0, 0, 109, 108}};
const Quad kWideOutline = {{0, 625, 490, 135}, {0, 0, 135, 135}};

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Inside a convex quad whose corners go clockwise on the screen (y down), edges included.
bool InQuad(const Quad& q, int px, int py) {
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const long cross = static_cast<long>(q.x[j] - q.x[i]) * (py - q.y[i]) -
                           static_cast<long>(q.y[j] - q.y[i]) * (px - q.x[i]);
        if (cross < 0) return false;
    }
    return true;
}

int Extent(const int (&v)[4]) {
    return *std::max_element(v, v + 4) + 1;
}

// The face of a button (its shape filled, its name on it) at (left, top) of 'image'.
void Face(IndexedImage& image, int left, int top, const ButtonPicture& b, uint8_t ink,
          const ConsoleLabeller& label) {
    const int w = Extent(b.shape.x), h = Extent(b.shape.y);
    // The shape as the console's button hit-tests it, so that all of the face takes its clicks.
    const Quad& q = b.hit.x[1] != 0 ? b.hit : b.shape;
    const HotQuad hot(q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (hot.Contains(x, y) && left + x < image.width && top + y < image.height)
                image.Set(left + x, top + y, ink);
    if (!label) return;
    const int middle = (b.shape.y[0] + b.shape.y[2]) / 2;
    label(image, left + (b.shape.x[0] + b.shape.x[1] + b.shape.x[2] + b.shape.x[3]) / 4,
          top + middle - 6, b.label, 5);
}

}  // namespace

std::vector<LibraryMember> ConsolePanelPictures(int screenWidth, const ConsoleLabeller& label) {
    const bool wide = screenWidth == 800;
    const Quad& outline = wide ? kWideOutline : kNarrowOutline;
    IndexedImage panel(Extent(outline.x), Extent(outline.y), 0);
    panel.palette = kPalette;
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x)
            if (InQuad(outline, x, y)) panel.Set(x, y, InQuad(outline, x, y + 2) ? 1 : 2);
    std::vector<LibraryMember> out;
    for (const ButtonPicture& b : wide ? kWide : kNarrow) {
        const int w = Extent(b.shape.x), h = Extent(b.shape.y);
        IndexedImage strip(w, 2 * h, 0);
        strip.palette = kPalette;
        Face(strip, 0, 0, b, 4, label);
        Face(strip, 0, h, b, 3, label);
        out.push_back({b.name, Text(WriteGif(strip))});
        // The chat button never shows, so the console has no place painted for it.
        if (std::string(b.name) != "conchat.gif") Face(panel, b.x, b.y, b, 3, label);
    }
    out.insert(out.begin(), {"console.gif", Text(WriteGif(panel))});
    return out;
}

}  // namespace testkit
