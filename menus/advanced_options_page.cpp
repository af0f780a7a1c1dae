/*
 * Runs the advanced page of the configuration screen. SetControls shows each checkbox and radio
 * from the user settings, hiding those that the debug level, texture memory, raster mode or video
 * type rule out. OnPageCommand writes each change straight back to pgUserSettings, or to the
 * screen's debug and collision copies. SetDefaults copies in-range defaults and redraws every
 * control. MakeControls builds the texture-detail slider from the four pictures the constructor
 * loads, and the slider stores detail upside down, with the top of the track at 100.
 */
#include <algorithm>
#include <cstdio>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "menus/config_pages.h"
#include "windows/checkbox.h"
#include "windows/radio.h"
#include "windows/v_scroll.h"

namespace {

constexpr int kHelpTopic = 741;
// Item ids of the page's controls as passed to SetCheck, SetRadio and HideItem; each label is
// hidden together with its control.
constexpr int kFrameRate = 2765;
constexpr int kFrameRateLabel = 2781;
constexpr int kBilinear = 2771;
constexpr int kTrilinear = 2772;
constexpr int kMipMap = 2773;
constexpr int kFilterLabels[] = {2108, 2109, 2110};
constexpr int kStyleFirst = 2400;
constexpr int kStyleLast = 2402;
constexpr int kStyleLabel = 2112;
constexpr int kDebugInfo = 2766;
constexpr int kDebugInfoLabel = 2779;
constexpr int kCollisions = 2775;
constexpr int kCollisionsLabel = 2778;
constexpr int kVideoStyleFirst = 2102;
constexpr int kVideoStyleLast = 2103;
constexpr int kVideoStyleLabel = 2104;
constexpr int k3DSound = 2774;
constexpr int kEnvironSound = 2780;
constexpr int kAnimTextures = 2113;
constexpr int kLockVideo = 2116;
constexpr int kSoftware = 2767;
constexpr int kHardware = 2768;
constexpr int kRendererLabel = 2107;
constexpr int kSlider = 2600;
constexpr int kBack = 2777;
// The raster mode of the software rasterizer, and the videoType for which the video style radios
// are shown.
constexpr int kSoftwareRaster = 3;
constexpr int kSmackerMovies = 1;

}  // namespace

AdvancedOptionsPage::AdvancedOptionsPage(ConfigScreen& screen)
    : ConfigPage(screen, kAdvancedPageTemplate, kHelpTopic) {
    // pictures_[0..3] hold cfga01-04.gif; MakeControls uses entry 0 as the thumb and entries 1-3
    // as up arrow, track and down arrow.
    for (int i = 0; i < 4; ++i)
        pictures_[i] = LoadSliderPicture(i + 1);
}

AdvancedOptionsPage::~AdvancedOptionsPage() {
    // MakeControls allocates slider_ with new, and the page owns it.
    delete slider_;
}

void AdvancedOptionsPage::MakeControls() {
    const GameSettings& s = *pgUserSettings;
    slider_ = new VScroll(62, 195, 18, 194, this, kSlider, 0);
    SetUpVolumeSlider(slider_, pictures_[1].get(), pictures_[2].get(), pictures_[3].get(),
                      pictures_[0].get(), s.textureDetail);
}

void AdvancedOptionsPage::SetControls() {
    const GameSettings& s = *pgUserSettings;
    if (gnDebugLevel >= 1) {
        SetCheck(kFrameRate, s.fpsDisplay);
    } else {
        HideItem(kFrameRate);
        HideItem(kFrameRateLabel);
    }
    // Renderer radios appear only when bit 2 or 4 of gnTextureMemory is set; a stored mode below 0
    // shows the mode now running.
    if (gnTextureMemory & (2 | 4)) {
        SelectRenderer(s.rasterMode < 0 ? gnRasterMode : s.rasterMode);
    } else {
        HideItem(kSoftware);
        HideItem(kHardware);
        HideItem(kRendererLabel);
    }
    // The software rasterizer gets style radios instead of filtering checkboxes; every other mode
    // gets the reverse.
    if (gnRasterMode == kSoftwareRaster) {
        for (int id : {kBilinear, kTrilinear, kMipMap})
            HideItem(id);
        for (int id : kFilterLabels)
            HideItem(id);
        // rastSwMode 0-2 picks one of the three style radios.
        SetRadio(kStyleFirst + s.rastSwMode, 1);
    } else {
        for (int id = kStyleFirst; id <= kStyleLast; ++id)
            HideItem(id);
        HideItem(kStyleLabel);
        SetCheck(kTrilinear, s.trilinear);
        SetCheck(kBilinear, s.bilinear);
        SetCheck(kMipMap, s.mipMap);
    }
    // The checkbox holds sound3D minus 2, so a stored 3 checks it and a stored 2 clears it;
    // OnPageCommand adds the 2 back.
    SetCheck(k3DSound, s.sound3D - 2);
    SetCheck(kEnvironSound, s.environSound);
    SetCheck(kAnimTextures, s.animTextures);
    SetCheck(kLockVideo, s.lockVideo);
    if (s.videoType == kSmackerMovies) {
        SetRadio(kVideoStyleFirst + s.smackerPlay, 1);
    } else {
        HideItem(kVideoStyleFirst);
        HideItem(kVideoStyleLast);
        HideItem(kVideoStyleLabel);
    }
    if (gnDebugLevel >= 1) {
        // Debug info and collisions edit the screen's copies, not the user settings; they need
        // debug levels 1 and 3.
        SetCheck(kDebugInfo, screen_.DebugInfoCopy());
    } else {
        HideItem(kDebugInfo);
        HideItem(kDebugInfoLabel);
    }
    if (gnDebugLevel >= 3) {
        SetCheck(kCollisions, screen_.CollisionCopy());
    } else {
        HideItem(kCollisions);
        HideItem(kCollisionsLabel);
    }
}

// Software for the emulation device (0), the software rasterizer and anything unknown;
// Hardware for the 3-D devices.
void AdvancedOptionsPage::SelectRenderer(int rasterMode) {
    const bool hardware = rasterMode == 1 || rasterMode == 2;
    SetRadio(hardware ? kHardware : kSoftware, 1);
}

void AdvancedOptionsPage::SetDefaults() {
    GameSettings& s = *pgUserSettings;
    const GameSettings& d = *pgDefaultSettings;
    // Copies a default only when it lies in low..high, so an out-of-range default leaves the
    // user's value as it was.
    auto copy = [](int32_t& to, int32_t from, int low, int high) {
        if (from >= low && from <= high) to = from;
    };
    copy(s.fpsDisplay, d.fpsDisplay, 0, 1);
    copy(s.bilinear, d.bilinear, 0, 1);
    copy(s.trilinear, d.trilinear, 0, 1);
    copy(s.mipMap, d.mipMap, 0, 1);
    copy(s.videoApi, d.videoApi, 0, 1);
    copy(s.animTextures, d.animTextures, 0, 1);
    copy(s.sound3D, d.sound3D, 0, 3);
    copy(s.rasterMode, d.rasterMode, -1, 3);
    copy(s.rastSwMode, d.rastSwMode, 0, 2);
    // These two are copied without a range check.
    s.textureDetail = d.textureDetail;
    s.lockVideo = d.lockVideo;
    const ConfigEffects::Switches inEffect = screen_.Effects().CurrentSwitches();
    // The copies return to the switches in effect now, not to stored defaults.
    screen_.DebugInfoCopy() = inEffect.showDebugInfo;
    screen_.CollisionCopy() = inEffect.collisionsOn;
    // All renderer and style radios are cleared first, so only the ones set below stay selected.
    for (int id : {kSoftware, kHardware, kStyleFirst, kStyleFirst + 1, kStyleLast})
        SetRadio(id, 0);
    SetCheck(kFrameRate, s.fpsDisplay);
    SetCheck(kDebugInfo, screen_.DebugInfoCopy());
    // A default below 0 stores the running mode, so the radio matches what is in use.
    s.rasterMode = d.rasterMode < 0 ? gnRasterMode : d.rasterMode;
    SelectRenderer(s.rasterMode);
    SetCheck(kBilinear, s.bilinear);
    SetCheck(kTrilinear, s.trilinear);
    SetCheck(kMipMap, s.mipMap);
    SetRadio(kStyleFirst + s.rastSwMode, 1);
    SetCheck(k3DSound, s.sound3D - 2);
    SetCheck(kEnvironSound, s.environSound);
    SetCheck(kAnimTextures, s.animTextures);
    SetCheck(kLockVideo, s.lockVideo);
    SetCheck(kCollisions, screen_.CollisionCopy());
    if (slider_ != nullptr) {
        (void)slider_->SetPos(std::clamp(100 - s.textureDetail, 0, 100));
        slider_->Paint();
    }
}

void AdvancedOptionsPage::OnPageCommand(Window* /*sender*/, int id, int code) {
    GameSettings& s = *pgUserSettings;
    switch (id) {
        case kFrameRate:
            // Checkbox ids act on any notification code; only the radios further down wait for a
            // selection.
            s.fpsDisplay = GetCheck(id);
            return;
        case kBilinear:
            s.bilinear = GetCheck(id);
            return;
        case kTrilinear:
            s.trilinear = GetCheck(id);
            // Trilinear filtering works on the mip levels.
            if (s.trilinear) {
                s.mipMap = 1;
                SetCheck(kMipMap, 1);
            }
            return;
        case kMipMap:
            s.mipMap = GetCheck(id);
            // Turning mip-mapping off clears trilinear too, so trilinear is only ever on together
            // with mip-mapping.
            if (!s.mipMap) {
                s.trilinear = 0;
                SetCheck(kTrilinear, 0);
            }
            return;
        case k3DSound:
            // Adding 2 maps the checkbox back to the stored 2 or 3.
            s.sound3D = GetCheck(id) + 2;
            return;
        case kEnvironSound:
            s.environSound = GetCheck(id);
            return;
        case kAnimTextures:
            s.animTextures = GetCheck(id);
            return;
        case kLockVideo:
            s.lockVideo = GetCheck(id);
            return;
        case kDebugInfo:
            screen_.DebugInfoCopy() = GetCheck(id);
            return;
        case kCollisions:
            screen_.CollisionCopy() = GetCheck(id);
            return;
        case kSlider:
            s.textureDetail = SliderValue(slider_);
            // A detail change marks the textures for reloading on the screen.
            screen_.SetTextureReload();
            return;
        case kBack:
            EndDialog(0);
            return;
        default:
            break;
    }
    // Radio ids act only on their selection notice; other codes are ignored.
    if (code != Radio::kSelected) return;
    if (id >= kStyleFirst && id <= kStyleLast) {
        s.rastSwMode = id - kStyleFirst;
    } else if (id == kSoftware || id == kHardware) {
        // Software stores 3 and Hardware stores -1, which SetControls later shows as the running
        // mode; a stored value that differs from gnRasterMode brings up the restart notice.
        s.rasterMode = id == kSoftware ? kSoftwareRaster : -1;
        if (s.rasterMode != gnRasterMode) ShowRestartNotice();
    } else if (id == kVideoStyleFirst || id == kVideoStyleLast) {
        s.smackerPlay = id - kVideoStyleFirst;
    }
}

// For any other item type, dx and dy are left as the caller passed them.
void AdvancedOptionsPage::PointerOffsets(int type, int& dx, int& dy) {
    if (type == kTypeCheckbox) {
        dx = 15;
        dy = 10;
    } else if (type == kTypeRadio) {
        dx = 15;
        dy = 7;
    }
}

// ---- the sliders
// ---------------------------------------------------------------------------------

std::unique_ptr<Canvas> LoadSliderPicture(int n) {
    char name[16];
    // n from 1 to 4 gives cfga01.gif to cfga04.gif.
    std::snprintf(name, sizeof name, "cfga%02d.gif", n);
    std::unique_ptr<Canvas> picture = LoadPicture("graphics.ls", name);
    if (picture == nullptr) {
        DebugPrint(1, "ConfigScreen: graphics.ls:%s not read\n", name);
        return nullptr;
    }
    // Pixels matching colour 252,0,252 in the picture's format become the key colour.
    picture->keyColor = ConfigPixel(picture.get(), 252, 0, 252);
    (void)picture->SetKeySkip(1);
    return picture;
}

void SetUpVolumeSlider(VScroll* slider, Canvas* up, Canvas* track, Canvas* down, Canvas* thumb,
                       int value) {
    // Positions run from 0 at the top, and a value v sits at 100 - v, e.g. 30 at 70.
    slider->SetRange(0, 109, 10);
    // A value above 100 from the file would put the thumb above the top.
    (void)slider->SetPos(std::clamp(100 - value, 0, 100));
    // Without all four pictures the slider keeps its own look.
    if (up != nullptr && track != nullptr && down != nullptr && thumb != nullptr)
        slider->SetGraphics(up, 2, track, -13, down, 2, thumb, 0);
}

int SliderValue(VScroll* slider) {
    // This is the inverse of the position mapping: position 70 gives 30, and a null slider gives
    // 0.
    return slider != nullptr ? 100 - std::clamp(slider->GetPos(), 0, 100) : 0;
}
