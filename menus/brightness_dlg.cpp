/*
 * The brightness tab: a test picture blitted onto the page, an MPEG II device combo filled from
 * the MCI device table, and a video-device combo filled from pgDDVideo's driver list. SetControls
 * fills and colours both combos, and it hides the MPEG combo and its label when Smacker movies are
 * chosen. OnPageCommand reacts to a combo choice: an MPEG index goes to ApplyMciDeviceChoice, and
 * a driver's name is copied into the settings' videoDevice. FillVideoDevices and SetComboColors
 * are static and touch no page state. The destructor calls FreeMciDeviceList.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "media/mci_device_table.h"
#include "menus/config_pages.h"
#include "menus/dialog_item_colors.h"
#include "windows/combo_box.h"
#include "windows/dd_video.h"
#include "windows/list_box.h"
#include "windows/win_man.h"

namespace {

constexpr int kHelpTopic = 710;
constexpr int kMpegLabel = 2105;
constexpr int kMpegList = 2106;
constexpr int kVideoDeviceList = 2115;
// The videoType value for which the MPEG list and its label are hidden.
constexpr int kSmackerMovies = 1;
constexpr int kTestX = 444;
constexpr int kTestY = 199;
// Upper bound on an entry's text, terminator included.
constexpr int kDeviceTextBytes = 256;

// The MPEG II list as the device table fills it.
class ComboChoices : public MciChoiceList {
public:
    // Adapts a combo box to the device table's fill interface: every item is added with data 0,
    // and Select forwards the index.
    explicit ComboChoices(ComboBox& box) : box_(box) {}
    void AddItem(const char* text) override { (void)box_.AddItem(text, 0); }
    void Select(int index) override { (void)box_.SetCurSel(index); }

private:
    ComboBox& box_;
};

// Clamps driverCount into 0..kMaxDrivers so that indexing drivers[] stays within the array;
// returns 0 without pgDDVideo.
int DriverCount() {
    if (pgDDVideo == nullptr) return 0;
    return std::clamp(pgDDVideo->driverCount, 0, DDVideo::kMaxDrivers);
}

}  // namespace

BrightnessDlg::BrightnessDlg(ConfigScreen& screen)
    : ConfigPage(screen, kBrightnessPageTemplate, kHelpTopic) {
    // On a failed load testPicture_ stays null, and PaintPage then draws nothing.
    testPicture_ = LoadPicture("graphics.ls", "cfgtex.gif");
    if (testPicture_ == nullptr) {
        DebugPrint(1, "BrightnessDlg: graphics.ls:cfgtex.gif not read\n");
        return;
    }
    // Magenta (252,0,252), converted by ConfigPixel for this picture, becomes the key colour.
    testPicture_->keyColor = ConfigPixel(testPicture_.get(), 252, 0, 252);
    (void)testPicture_->SetKeySkip(1);
}

BrightnessDlg::~BrightnessDlg() {
    FreeMciDeviceList();
}

void BrightnessDlg::SetControls() {
    auto* mpeg = Item<ComboBox>(kMpegList);
    if (pgUserSettings->videoType == kSmackerMovies) {
        HideItem(kMpegList);
        HideItem(kMpegLabel);
    } else if (mpeg != nullptr) {
        ComboChoices choices(*mpeg);
        (void)FillMciDeviceCombo(choices);
        SetComboColors(mpeg);
    }
    auto* devices = Item<ComboBox>(kVideoDeviceList);
    (void)FillVideoDevices(devices);
    SetComboColors(devices);
}

// Each entry reads "name/description", e.g. "abc" and "xyz" give "abc/xyz", and its data is the
// driver index. The selection is the first driver whose name matches videoDevice. Failing that, it
// is pgDDVideo->chosenDriver when that index is in range; otherwise nothing is selected. Returns 0
// even when no drivers were added.
int BrightnessDlg::FillVideoDevices(ComboBox* box) {
    if (box == nullptr) return -1;
    const int count = DriverCount();
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
        const DriverInfo& d = pgDDVideo->drivers[i];
        // Both names are fixed fields that need not end: the text is cut to the buffer.
        std::string text(d.name, strnlen(d.name, sizeof d.name));
        text += '/';
        text.append(d.description, strnlen(d.description, sizeof d.description));
        // Cuts the text to 255 characters so it fits kDeviceTextBytes with a terminator.
        if (text.size() >= kDeviceTextBytes) text.resize(kDeviceTextBytes - 1);
        (void)box->AddItem(text.c_str(), static_cast<uint32_t>(i));
        if (chosen < 0 && pgUserSettings != nullptr &&
            std::strncmp(d.name, pgUserSettings->videoDevice, sizeof pgUserSettings->videoDevice) ==
                0)
            chosen = i;
    }
    if (chosen < 0 && pgDDVideo != nullptr && pgDDVideo->chosenDriver >= 0 &&
        pgDDVideo->chosenDriver < count)
        chosen = pgDDVideo->chosenDriver;
    if (chosen >= 0) (void)box->SetCurSel(chosen);
    return 0;
}

// Overwrites entries 0, 4, 7 and 11 of the combo's colour set and leaves the other entries as they
// were; the drop-down list gets the same colours as the page's lists.
void BrightnessDlg::SetComboColors(ComboBox* box) {
    if (box == nullptr) return;
    ControlColor colours = box->GetControlColors();
    colours.entry[0] = Color24{85, 107, 117};
    colours.entry[4] = Color24{0, 0, 0};
    colours.entry[7] = Color24{0, 255, 255};
    colours.entry[11] = Color24{85, 107, 117};
    box->SetControlColors(colours);
    if (ListBox* list = box->GetListBox()) SetListColors(list);
}

void BrightnessDlg::PaintPage() {
    if (testPicture_ == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        // The paint bracket puts the key colour and the key skip back.
        screen->keyColor = testPicture_->keyColor;
        (void)screen->SetKeySkip(1);
        // The picture sits at (444, 199) from the page's top-left corner.
        screen->Blit(Left() + kTestX, Top() + kTestY, testPicture_.get());
    }
    pgWinMan->EndPaint();
}

void BrightnessDlg::OnPageCommand(Window* sender, int id, int code) {
    // Only a "chosen" notification from a combo box with a selection is acted on.
    if (code != kComboChosen || sender->Type() != kTypeComboBox) return;
    auto* box = static_cast<ComboBox*>(sender);
    const int index = box->GetCurSel();
    if (index < 0) return;
    if (id == kMpegList) {
        ApplyMciDeviceChoice(index);
        return;
    }
    if (id != kVideoDeviceList || pgDDVideo == nullptr) return;
    // The item data is the driver index that FillVideoDevices stored, and it is range-checked
    // again against DriverCount.
    const int driver = static_cast<int>(box->GetItemData(index));
    if (driver < 0 || driver >= DriverCount()) return;
    // The restart notice appears only when the choice differs from the active driver.
    if (driver != pgDDVideo->chosenDriver) ShowRestartNotice();
    GameSettings& s = *pgUserSettings;
    const char* name = pgDDVideo->drivers[driver].name;
    // The copy is bounded by the source field and by the destination less one byte, and the name
    // is always terminated. For example, a full 40-byte name going into a 32-byte videoDevice
    // copies 31 bytes and then the terminator.
    const size_t length =
        std::min(strnlen(name, sizeof pgDDVideo->drivers[driver].name), sizeof s.videoDevice - 1);
    std::memcpy(s.videoDevice, name, length);
    s.videoDevice[length] = '\0';
}
