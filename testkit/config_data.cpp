#include "testkit/config_data.h"

#include <cstdio>
#include <cstdlib>

#include "testkit/label_painter.h"
#include "testkit/puzzle_data.h"

namespace testkit {

namespace {

constexpr int kSliderWidth = 18;
constexpr int kArrowSide = 18;
constexpr int kTrackHeight = 184;
constexpr int kThumbHeight = 12;

std::string SliderName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "cfga%02d.gif", n);
    return name;
}

IndexedImage BrightnessTestPicture() {
    IndexedImage image(kConfigTestWidth, kConfigTestHeight, 0);
    image.palette = {kConfigTestGround, kConfigTestSilhouette, kConfigTestFrame};
    const auto inside = [](int x, int y, int cx, int cy, int rx, int ry) {
        const int dx = x - cx, dy = y - cy;
        return dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
    };
    constexpr int kHeadRx = 16, kHeadRy = 20, kNeckHalf = 8;
    // The shoulders are the top of a wide ellipse centred on the box's lower edge.
    constexpr int kShouldersRx = 58, kShouldersRy = kConfigTestHeight - kConfigTestShouldersY;
    for (int y = 0; y < kConfigTestHeight; ++y)
        for (int x = 0; x < kConfigTestWidth; ++x) {
            const bool figure =
                inside(x, y, kConfigTestHeadX, kConfigTestHeadY, kHeadRx, kHeadRy) ||
                (std::abs(x - kConfigTestHeadX) <= kNeckHalf && y > kConfigTestHeadY &&
                 y <= kConfigTestShouldersY) ||
                inside(x, y, kConfigTestHeadX, kConfigTestHeight, kShouldersRx, kShouldersRy);
            const bool edge =
                x == 0 || y == 0 || x == kConfigTestWidth - 1 || y == kConfigTestHeight - 1;
            image.Set(x, y, edge ? 2 : figure ? 1 : 0);
        }
    return image;
}

}  // namespace

std::vector<LibraryMember> ConfigLibraryMembers(const ConsoleLabeller& label) {
    std::vector<LibraryMember> out;
    out.emplace_back("cfg.gif",
                     PuzzleGif(PuzzlePicture(kPuzzleBackgroundWidth, kPuzzleBackgroundHeight, 1,
                                             kConfigBackgroundColor, true)));
    IndexedImage tabs =
        PuzzlePicture(kConfigTabFaceWidth, 10 * kConfigTabStripHeight, 10, kConfigTabColor);
    if (label) {
        // Each tab's name across its two faces, dark on a light face and light on a dark one.
        const auto dark = static_cast<uint8_t>(tabs.palette.size());
        tabs.palette.push_back(0x101010);
        const auto light = static_cast<uint8_t>(tabs.palette.size());
        tabs.palette.push_back(0xF8F8F0);
        for (int strip = 0; strip < 10; ++strip)
            label(tabs, kConfigTabFaceWidth / 2, strip * kConfigTabStripHeight + 12,
                  kConfigTabNames[strip / 2],
                  Light(PuzzleCellColor(kConfigTabColor, strip)) ? dark : light);
    }
    out.emplace_back("cfgtab.gif", PuzzleGif(tabs));
    // Picture 0 is read and not used, 1 is every slider's thumb, then up arrow, track and down
    // arrow of each of the four sliders; the arrows hold two frames stacked.
    for (int n = 0; n < 14; ++n) {
        const int kind = n < 2 ? n : (n - 2) % 3 + 2;
        int height = kThumbHeight;
        int cells = 1;
        if (kind == 2 || kind == 4) {
            height = 2 * kArrowSide;
            cells = 2;
        } else if (kind == 3) {
            height = kTrackHeight;
        }
        out.emplace_back(SliderName(n),
                         PuzzleGif(PuzzlePicture(kSliderWidth, height, cells,
                                                 PuzzleCellColor(0x204060, 3 * n + 1))));
    }
    out.emplace_back("cfgtex.gif", PuzzleGif(BrightnessTestPicture()));
    return out;
}

}  // namespace testkit
