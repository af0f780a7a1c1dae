#include "testkit/config_data.h"

#include <cstdio>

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
    out.emplace_back("cfgtex.gif", PuzzleGif(PuzzlePicture(160, 120, 2, kConfigTestColor, true)));
    return out;
}

}  // namespace testkit
