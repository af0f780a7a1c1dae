/*
 * The audio tab: four volume sliders, mute checkboxes, a reverse-stereo checkbox and a MIDI driver
 * list, each tied to a field of the user settings record. The constructor loads the slider
 * pictures, and MakeControls builds the sliders from kSliders. MakeControls also fills the driver
 * list from the screen's effects object. OnPageCommand writes every control change straight into
 * *pgUserSettings, reaching the volume fields through SliderSetting. SetDefaults copies the
 * default record's audio fields and then pushes them back into the controls through SetSliders.
 * The sliders_ array and kSliders share one order, so index i names the same slider in both.
 */
#include <cstring>

#include "core/game_settings.h"
#include "graphics/canvas.h"
#include "menus/config_pages.h"
#include "menus/dialog_item_colors.h"
#include "windows/checkbox.h"
#include "windows/list_box.h"
#include "windows/v_scroll.h"
#include "windows/win_man.h"

namespace {

constexpr int kHelpTopic = 720;
constexpr int kMasterSlider = 2600;
constexpr int kEffectsSlider = 2601;
constexpr int kMidiSlider = 2602;
constexpr int kMovieSlider = 2603;
constexpr int kSystemMute = 2301;
constexpr int kReverseStereo = 2302;
constexpr int kDigiMute = 2303;
constexpr int kMidiMute = 2304;
constexpr int kDriverList = 2502;
// The top, width and height are shared by all four sliders; only the x differs, and it comes from
// kSliders.
constexpr int kSliderTop = 183;
constexpr int kSliderWidth = 18;
constexpr int kSliderHeight = 194;
// Size of the buffer the chosen list item is read into before it is copied to midiDriverName.
constexpr int kDriverNameBytes = 80;

struct SliderPlace {
    int id;
    int x;
    // Index into pictures_: the master slider uses 2, 3 and 4 for up arrow, track and down arrow,
    // while picture 1 is the thumb every slider shares.
    int firstPicture;  // up arrow; the track and the down arrow follow
};
// In the order of the page's slider array: master, effects, movie, MIDI.
constexpr SliderPlace kSliders[4] = {
    {kMasterSlider, 62, 2},
    {kEffectsSlider, 193, 5},
    {kMovieSlider, 286, 8},
    {kMidiSlider, 570, 11},
};

// Returns a reference so callers can both read and assign the field. Ids other than master,
// effects and movie, in practice kMidiSlider, resolve to musicVolume.
int32_t& SliderSetting(GameSettings& s, int id) {
    switch (id) {
        case kMasterSlider:
            return s.masterVolume;
        case kEffectsSlider:
            return s.soundVolume;
        case kMovieSlider:
            return s.movieVolume;
        default:
            return s.musicVolume;
    }
}

}  // namespace

// Loads pictures 0 to 13; an unreadable one stays null.
AudioOptionsPage::AudioOptionsPage(ConfigScreen& screen)
    : ConfigPage(screen, kAudioPageTemplate, kHelpTopic) {
    for (int i = 0; i < kPictureCount; ++i)
        pictures_[i] = LoadSliderPicture(i);
}

// The page owns the sliders and the driver list that MakeControls allocated; slots never filled
// are null, and deleting null does nothing.
AudioOptionsPage::~AudioOptionsPage() {
    for (VScroll*& slider : sliders_) {
        delete slider;
        slider = nullptr;
    }
    delete drivers_;
}

// Linear search of kSliders; returns null for an id that is no slider, or before MakeControls has
// run.
VScroll* AudioOptionsPage::Slider(int id) {
    for (int i = 0; i < 4; ++i)
        if (kSliders[i].id == id) return sliders_[i];
    return nullptr;
}

void AudioOptionsPage::MakeControls() {
    GameSettings& s = *pgUserSettings;
    for (int i = 0; i < 4; ++i) {
        const SliderPlace& p = kSliders[i];
        sliders_[i] = new VScroll(p.x, kSliderTop, kSliderWidth, kSliderHeight, this, p.id, 0);
        // Each slider starts at its current setting; a value outside 0-100 is shown at the nearest
        // end.
        SetUpVolumeSlider(sliders_[i], pictures_[p.firstPicture].get(),
                          pictures_[p.firstPicture + 1].get(), pictures_[p.firstPicture + 2].get(),
                          pictures_[1].get(), SliderSetting(s, p.id));
    }
    SetCheck(kSystemMute, s.systemMute);
    SetCheck(kDigiMute, s.soundMute);
    SetCheck(kMidiMute, s.musicMute);
    drivers_ = new ListBox(394, 192, 150, 186, this, kDriverList, kListNotify);
    SetListColors(drivers_);
    // Names are read by index until a null or empty name, or until kMaxDrivers (9); each item
    // carries its driver index as data. An item whose name matches midiDriverName within that
    // field's size is selected, so with no match nothing is selected and with several matches the
    // last one wins.
    for (int n = 0; n < kMaxDrivers; ++n) {
        const char* name = screen_.Effects().MusicDriverName(n);
        if (name == nullptr || name[0] == '\0') break;
        const int index = drivers_->AddItem(name, static_cast<uint32_t>(n));
        if (std::strncmp(name, s.midiDriverName, sizeof s.midiDriverName) == 0)
            (void)drivers_->SetCurSel(index);
    }
}

// Re-reads the settings into sliders that already exist, passing no pictures and only the value,
// and repaints them; slots not yet made are skipped.
void AudioOptionsPage::SetSliders() {
    GameSettings& s = *pgUserSettings;
    for (int i = 0; i < 4; ++i) {
        if (sliders_[i] == nullptr) continue;
        SetUpVolumeSlider(sliders_[i], nullptr, nullptr, nullptr, nullptr,
                          SliderSetting(s, kSliders[i].id));
        sliders_[i]->Paint();
    }
    SetCheck(kSystemMute, s.systemMute);
    SetCheck(kDigiMute, s.soundMute);
    SetCheck(kMidiMute, s.musicMute);
}

// Only the audio volume, mute and stereo fields are reset; the MIDI driver choice keeps its
// current value.
void AudioOptionsPage::SetDefaults() {
    GameSettings& s = *pgUserSettings;
    const GameSettings& d = *pgDefaultSettings;
    s.masterVolume = d.masterVolume;
    s.systemMute = d.systemMute;
    s.soundVolume = d.soundVolume;
    s.reverseStereo = d.reverseStereo;
    s.soundMute = d.soundMute;
    s.movieVolume = d.movieVolume;
    s.musicVolume = d.musicVolume;
    s.musicMute = d.musicMute;
    SetSliders();
}

void AudioOptionsPage::OnPageCommand(Window* sender, int id, int code) {
    GameSettings& s = *pgUserSettings;
    switch (id) {
        case kMasterSlider:
        case kEffectsSlider:
        case kMidiSlider:
        case kMovieSlider:
            // Reads the slider position back as a volume and stores it in the field that
            // SliderSetting maps the id to.
            SliderSetting(s, id) = SliderValue(Slider(id));
            return;
        case kSystemMute:
            s.systemMute = GetCheck(id);
            return;
        case kReverseStereo:
            // The value is read from the sender itself, and only when the sender is a checkbox.
            if (sender->Type() == kTypeCheckbox)
                s.reverseStereo = static_cast<Checkbox*>(sender)->GetCheck();
            return;
        case kDigiMute:
            s.soundMute = GetCheck(id);
            return;
        case kMidiMute:
            s.musicMute = GetCheck(id);
            return;
        case kDriverList: {
            // Only selection changes are acted on, and only after the list exists.
            if (code != kListSelChanged || drivers_ == nullptr) return;
            const int index = drivers_->GetCurSel();
            if (index < 0) return;
            // The zeroed buffer gives the copy below a terminated name even when GetItem writes
            // fewer bytes.
            char name[kDriverNameBytes] = {};
            (void)drivers_->GetItem(index, name, sizeof name);
            std::memcpy(s.midiDriverName, name, sizeof s.midiDriverName);
            // Tells the screen that the music driver choice has changed.
            screen_.SetMusicDriverChanged();
            return;
        }
        default:
            return;
    }
}

// Draws a frame three pixels thick by drawing the unfilled rectangle three times, each one inset
// by one pixel: (19,129)-(622,419), then (20,130)-(621,418), then (21,131)-(620,417). Two
// dividers, each three pixels wide, sit at x offsets 123 and 372.
void AudioOptionsPage::PaintPage() {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        const int x = Left();
        const int y = Top();
        screen->SetColorRGB(16, 16, 16);  // the paint bracket puts the drawing state back
        screen->fillFlag = 0;
        for (int i = 0; i < 3; ++i)
            screen->Rectangle(x + 19 + i, y + 129 + i, x + 622 - i, y + 419 - i);
        for (int divider : {123, 372}) {
            for (int i = 0; i < 3; ++i) {
                screen->penX = x + divider + i;
                screen->penY = y + 129;
                screen->LineTo(x + divider + i, y + 419);
            }
        }
    }
    pgWinMan->EndPaint();
}

// Checkboxes get a pointer offset of (7, 9); for any other type dx and dy are left as the caller
// passed them.
void AudioOptionsPage::PointerOffsets(int type, int& dx, int& dy) {
    if (type == kTypeCheckbox) {
        dx = 7;
        dy = 9;
    }
}
