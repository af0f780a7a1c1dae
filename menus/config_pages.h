// The pages of the configuration screen, one per tab (the advanced page opens from the display
// page). Each writes the user settings record as its controls change.
#pragma once

#include <array>
#include <memory>

#include "menus/config_screen.h"

class ComboBox;
class ListBox;
class VScroll;

// The sliders of the audio and advanced pages: range 0-109 with a page of 10, so the thumb runs
// over positions 0-100, the top meaning 100. A value outside 0-100 is shown at the nearest end.
void SetUpVolumeSlider(VScroll* slider, Canvas* up, Canvas* track, Canvas* down, Canvas* thumb,
                       int value);
int SliderValue(VScroll* slider);
// "cfga<n>.gif" of the graphics library, magenta transparent; null when unreadable.
std::unique_ptr<Canvas> LoadSliderPicture(int n);

// Tab 3: display mode, captioning, hints, walking speed and the 3-D view's size.
class DisplayOptionsPage : public ConfigPage {
public:
    explicit DisplayOptionsPage(ConfigScreen& screen);

protected:
    void SetControls() override;
    void SetDefaults() override;
    void OnPageCommand(Window* sender, int id, int code) override;
    void PointerOffsets(int type, int& dx, int& dy) override;
};

// The advanced preferences of the 3-D view, the sound and the movies.
class AdvancedOptionsPage : public ConfigPage {
public:
    explicit AdvancedOptionsPage(ConfigScreen& screen);
    ~AdvancedOptionsPage() override;

    VScroll* Slider() { return slider_; }

protected:
    void MakeControls() override;
    void SetControls() override;
    void SetDefaults() override;
    void OnPageCommand(Window* sender, int id, int code) override;
    void PointerOffsets(int type, int& dx, int& dy) override;

private:
    void SelectRenderer(int rasterMode);
    VScroll* slider_ = nullptr;                        // a child: the page deletes it
    std::array<std::unique_ptr<Canvas>, 4> pictures_;  // thumb, up arrow, track, down arrow
};

// Tab 1: four volume sliders, three mutes and the MIDI driver list.
class AudioOptionsPage : public ConfigPage {
public:
    static constexpr int kPictureCount = 14;
    static constexpr int kMaxDrivers = 9;

    explicit AudioOptionsPage(ConfigScreen& screen);
    ~AudioOptionsPage() override;

    VScroll* Slider(int id);
    ListBox* Drivers() { return drivers_; }

protected:
    void MakeControls() override;
    void SetDefaults() override;
    void PaintPage() override;
    void OnPageCommand(Window* sender, int id, int code) override;
    void PointerOffsets(int type, int& dx, int& dy) override;

private:
    void SetSliders();
    std::array<std::unique_ptr<Canvas>, kPictureCount> pictures_;
    std::array<VScroll*, 4> sliders_{};  // master, effects, movie, MIDI
    ListBox* drivers_ = nullptr;
};

// Tab 0: the brightness test picture, the MPEG II device and the video device.
class BrightnessDlg : public ConfigPage {
public:
    explicit BrightnessDlg(ConfigScreen& screen);
    ~BrightnessDlg() override;

    // Fills the video-device list; 0, or -1 without a box.
    static int FillVideoDevices(ComboBox* box);
    static void SetComboColors(ComboBox* box);

protected:
    void SetControls() override;
    void PaintPage() override;
    void OnPageCommand(Window* sender, int id, int code) override;

private:
    std::unique_ptr<Canvas> testPicture_;
};

// Tab 2: the seventeen movement key bindings, conflicts shown in red.
class KeyConfigDlg : public ConfigPage {
public:
    static constexpr int kRowCapacity = 20;
    static constexpr int kRowCount = 17;

    struct KeyBindingRow {
        Window* field = nullptr;
        int code = 0;
        uint8_t useCount = 0;
        uint8_t previousUseCount = 0;
        uint8_t redraw = 0;
    };

    explicit KeyConfigDlg(ConfigScreen& screen);

    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnOwnerDraw(odstruct* request) override;
    void OnCommand(Window* sender, int code) override;

    void RecountConflicts();
    void SetKeyName(int row);
    int RowOfField(const Window* field) const;
    // 1 after warning about conflicts, else 0.
    int HasConflicts();
    void SelectRow(int row);
    const KeyBindingRow& Row(int n) const { return rows_[n]; }
    int SelectedRow() const { return selected_; }
    // Whether the page takes the key as a binding.
    static bool IsBindableKey(int key);

protected:
    void SetControls() override;
    void SetDefaults() override;

private:
    void RepaintChangedRows();
    void DrawOutline(int row, const Color24& colour);
    Color24 selectionColour_{255, 255, 255};
    Color24 fieldColour_{72, 48, 48};  // red 48, green 48, blue 72
    std::array<KeyBindingRow, kRowCapacity> rows_{};
    int selected_ = -1;
    int rowCount_ = kRowCount;
};

// Tab 4: the drive letter of each game disc (1023: five CD discs, 1055: the DVD disc).
class DriveSelectDlg : public ConfigPage {
public:
    DriveSelectDlg(ConfigScreen& screen, int templateId);

    void OnCommand(Window* sender, int code) override;
    void OnOwnerDraw(odstruct* request) override;
    // The letter the field shows after an arrow: the next (or previous) CD-ROM drive letter,
    // wrapping; a letter not in the list gives the first. 0 when there are no drives.
    static char StepLetter(const char* drives, char current, int forward);

protected:
    void SetControls() override;
    void OnPageCommand(Window* sender, int id, int code) override;
};
