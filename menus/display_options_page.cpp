/*
 * Runs the display page of the configuration screen: captioning and hint check boxes, plus radio
 * groups for walking speed, view size and video mode, all written straight into pgUserSettings as
 * the controls change. SetControls fits the layout to the rasterizer and to the screen width, and
 * SetDefaults copies only defaults that lie in range. The Advanced button runs a nested page and
 * then ends this one, so the tab loop opens the page again.
 */
#include "core/game_settings.h"
#include "menus/config_pages.h"
#include "windows/checkbox.h"
#include "windows/radio.h"

namespace {

constexpr int kHelpTopic = 740;
constexpr int kCaptioning = 2090;
constexpr int kHints = 2091;
// The radio IDs of each group are consecutive, so a setting's value is its offset from the group's
// first ID.
constexpr int kSpeedFirst = 2400;
constexpr int kSpeedLast = 2402;
constexpr int kSizeFirst = 2403;
constexpr int kSizeLast = 2411;
constexpr int kMode800 = 2415;
constexpr int kMode640 = 2416;
constexpr int kAdvanced = 2776;
constexpr int kSoftwareRaster = 3;
constexpr int kWideScreen = 800;
constexpr int kShift = 25;

bool IsWideMode(int mode) {
    // Video modes 7 and 8 show as the 800 button; any other mode shows as the 640 button.
    return mode == 7 || mode == 8;
}

}  // namespace

DisplayOptionsPage::DisplayOptionsPage(ConfigScreen& screen)
    : ConfigPage(screen, kDisplayPageTemplate, kHelpTopic) {}

void DisplayOptionsPage::SetControls() {
    const GameSettings& s = *pgUserSettings;
    SetCheck(kCaptioning, s.captioning);
    SetCheck(kHints, s.hints);
    // A walkingSpeed of 1 selects 2401, and a viewSize of 4 selects 2407.
    SetRadio(kSpeedFirst + s.walkingSpeed, 1);
    SetRadio(kSizeFirst + s.viewSize, 1);
    if (gnRasterMode == kSoftwareRaster) {
        // The software rasterizer runs only at 640 x 480.
        SetRadio(kMode640, 1);
        MoveItemBy(kMode640, 0, -kShift);
        HideItem(kMode800);
    } else {
        SetRadio(IsWideMode(s.videoMode) ? kMode800 : kMode640, 1);
    }
    // A screen narrower than 800 loses the last view size, and the other size buttons each move up
    // 25 pixels.
    if (ConfigScreenWidth() < kWideScreen) {
        HideItem(kSizeLast);
        for (int id = kSizeLast - 1; id >= kSizeFirst; --id)
            MoveItemBy(id, 0, -kShift);
    }
}

void DisplayOptionsPage::SetDefaults() {
    GameSettings& s = *pgUserSettings;
    const GameSettings& d = *pgDefaultSettings;
    // Each default is copied only when it lies in its range, so an out-of-range default leaves the
    // current value.
    if (d.captioning == 0 || d.captioning == 1) s.captioning = d.captioning;
    if (d.hints == 0 || d.hints == 1) s.hints = d.hints;
    if (d.walkingSpeed >= 0 && d.walkingSpeed <= 2) s.walkingSpeed = d.walkingSpeed;
    if (d.viewSize >= 0 && d.viewSize <= 8) s.viewSize = d.viewSize;
    if (d.videoMode >= 1 && d.videoMode <= 8) s.videoMode = d.videoMode;
    SetCheck(kCaptioning, s.captioning);
    SetCheck(kHints, s.hints);
    // Clears every radio from 2400 to 2416 first, including IDs the page lacks, which SetRadio
    // skips.
    for (int id = kSpeedFirst; id <= kMode640; ++id)
        SetRadio(id, 0);
    SetRadio(kSpeedFirst + s.walkingSpeed, 1);
    SetRadio(kSizeFirst + s.viewSize, 1);
    SetRadio(IsWideMode(s.videoMode) ? kMode800 : kMode640, 1);
}

void DisplayOptionsPage::OnPageCommand(Window* /*sender*/, int id, int code) {
    GameSettings& s = *pgUserSettings;
    if (id == kCaptioning || id == kHints) {
        const int state = GetCheck(id);
        (id == kCaptioning ? s.captioning : s.hints) = state;
        return;
    }
    // Radios act only on Radio::kSelected; the Advanced button acts on any code.
    if (code != Radio::kSelected && id != kAdvanced) return;
    if (id >= kSpeedFirst && id <= kSpeedLast) {
        s.walkingSpeed = id - kSpeedFirst;
    } else if (id >= kSizeFirst && id <= kSizeLast) {
        s.viewSize = id - kSizeFirst;
    } else if (id == kMode800 || id == kMode640) {
        const int width = id == kMode800 ? 800 : 640;
        // Choosing 800 on a screen that is not 800 wide, or 640 on one that is not 640 wide, shows
        // the restart notice.
        if (width != ConfigScreenWidth()) ShowRestartNotice();
        // The 800 button stores mode 8 and the 640 button stores mode 6.
        s.videoMode = id == kMode800 ? 8 : 6;
    } else if (id == kAdvanced) {
        {
            // The inner block destroys the advanced page before this page ends.
            AdvancedOptionsPage advanced(screen_);
            (void)advanced.DoModal();
        }
        // The tab loop opens the next tab: this page again unless a tab was clicked there.
        EndDialog(0);
    }
}

void DisplayOptionsPage::PointerOffsets(int type, int& dx, int& dy) {
    // Offsets from the control's top-left corner for check boxes and radios; other types keep the
    // centre that ConfigPage::OnChar worked out.
    if (type == kTypeCheckbox) {
        dx = 15;
        dy = 10;
    } else if (type == kTypeRadio) {
        dx = 15;
        dy = 7;
    }
}
