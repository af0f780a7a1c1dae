/*
 * Runs the configuration screen. A ConfigScreen centres a 640 x 480 picture on the display, grabs
 * what lay beneath it, and loops over modal pages, one per tab, that MakePage builds over that
 * picture. Through ConfigPage every page paints the tabs over itself, ends on a click on another
 * tab, and sends OK, Cancel and Esc to ConfigScreen::ApplySettings. Only ApplySettings sets done_,
 * and done_ is what stops the tab loop; any other end of a page moves to nextTab_. The settings
 * record in pgUserSettings is edited in place and written to the file when the screen opens, so a
 * cancel can read it back.
 */
#include "menus/config_screen.h"

#include <cstring>

#include "core/debug_log.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "menus/config_pages.h"
#include "platform/virtual_keys.h"
#include "windows/checkbox.h"
#include "windows/dd_video.h"
#include "windows/interface_fonts.h"
#include "windows/mouse_man.h"
#include "windows/msg_box.h"
#include "windows/radio.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

#ifdef WARDHALL_PLANTED
#include "core/planted_faults.h"
#endif

namespace {

constexpr char kLibrary[] = "graphics.ls";
constexpr char kBackgroundName[] = "cfg.gif";
constexpr char kTabPictureName[] = "cfgtab.gif";
// Each tab takes two horizontal strips of the tab picture, one for its normal face and one for its
// current face, so the picture is cut into 10 equal strips.
constexpr int kTabStrips = 2 * kConfigTabCount;
constexpr int kOkBox = 2;
constexpr int kFatalExitCode = -1;

// A tab's face position relative to the screen's corner, and its clickable outline as four x,y
// corners (top-left, top-right, bottom-right, bottom-left) handed to HotQuad.
struct TabLayout {
    int16_t faceX;
    int16_t faceY;
    int16_t corners[8];
};

// Tab 2's first corner follows the others: its top edge begins 9 pixels right of its
// bottom-left corner.
constexpr TabLayout kTabLayout[kConfigTabCount] = {
    {180, 86, {192, 92, 260, 92, 268, 119, 183, 119}},
    {270, 86, {281, 92, 349, 92, 357, 119, 272, 119}},
    {360, 86, {371, 92, 439, 92, 448, 119, 362, 119}},
    {450, 86, {461, 92, 529, 92, 538, 119, 453, 119}},
    {541, 86, {551, 92, 618, 92, 627, 119, 543, 119}},
};

// Gives an empty string when no resource module is loaded, so callers can always take c_str().
std::string Text(int id) {
    return pgRes != nullptr ? std::string(pgRes->GetString(id)) : std::string();
}

// Makes the pixel value of (252, 0, 252) the canvas's key colour and turns key skip on;
// ConfigPixel leaves the canvas's drawing colour as it was.
void KeyColor(Canvas* canvas) {
    canvas->keyColor = ConfigPixel(canvas, 252, 0, 252);
    (void)canvas->SetKeySkip(1);
}

}  // namespace

// SetColorRGB is used only for the pixel value it returns. The canvas's current colour is saved
// before the call and put back after it, so later drawing sees no change.
uint32_t ConfigPixel(Canvas* canvas, uint8_t red, uint8_t green, uint8_t blue) {
    const uint32_t colour = canvas->color;
    const uint32_t value = canvas->SetColorRGB(red, green, blue);
    canvas->color = colour;
    return value;
}

int ConfigScreenWidth() {
    const Canvas* screen = WinScreen();
    return screen != nullptr ? screen->width : kConfigWidth;
}

// ---- the screen
// ----------------------------------------------------------------------------------

void ConfigScreen::Run(ConfigEffects& effects) {
    // A saveBackground of 1 makes the constructor grab the screen beneath the picture, so RunTabs
    // can put it back at the end.
    ConfigScreen screen(1, effects);
    // Failed only when the background picture could not be loaded; no page has been drawn at that
    // point.
    if (screen.Failed()) return;
    Canvas* canvas = WinScreen();
    // The pages draw straight onto the visible picture; the next frame's flip points the
    // screen canvas where it needs it.
    if (canvas != nullptr && pgDDVideo != nullptr && pgDDVideo->frontMemory != nullptr)
        ReplacePixelPointer(pgDDVideo->frontMemory, canvas->PixelBytes().data());
    screen.RunTabs();
}

ConfigScreen::ConfigScreen(int saveBackground, ConfigEffects& effects) : effects_(effects) {
    const Canvas* screen = WinScreen();
    const int width = screen != nullptr ? screen->width : kConfigWidth;
    const int height = screen != nullptr ? screen->height : kConfigHeight;
    // Centres the 640 x 480 area: an 800 x 600 screen gives offsets (80, 60). A screen smaller
    // than 640 x 480 gives negative offsets, which SaveBackground and RestoreBackground clamp to
    // 0.
    xOffset_ = (width - kConfigWidth) / 2;
    yOffset_ = (height - kConfigHeight) / 2;
    screenRect_ = Rect(xOffset_, yOffset_, xOffset_ + kConfigWidth, yOffset_ + kConfigHeight, 0);
    saveBackground_ = saveBackground;
    // Needs screenRect_ and saveBackground_, which are set just above.
    SaveBackground();
    background_ = LoadPicture(kLibrary, kBackgroundName);
    if (background_ == nullptr) {
        DebugPrint(1, "ConfigScreen: %s:%s not read; the screen does not open\n", kLibrary,
                   kBackgroundName);
        failed_ = 1;
        return;
    }
    KeyColor(background_.get());
    // A missing tab picture does not stop the screen: PaintTabs then draws no tabs, but the hot
    // quads below still make them clickable.
    tabPicture_ = LoadPicture(kLibrary, kTabPictureName);
    if (tabPicture_ != nullptr)
        KeyColor(tabPicture_.get());
    else
        DebugPrint(1, "ConfigScreen: %s:%s not read; the tabs are not drawn\n", kLibrary,
                   kTabPictureName);
    // Each outline is moved by the same centring offsets as the picture, so HitTab can test raw
    // screen coordinates.
    for (int i = 0; i < kConfigTabCount; ++i) {
        tabs_[i] = HotQuad(kTabLayout[i].corners);
        tabs_[i].PlaceAt(xOffset_, yOffset_);
    }
    // The screen's own copy of the key bindings. The key page edits it, and ApplySettings stores
    // it only if it differs from the game state's copy.
    gGameState.GetKeyBindings(keyBindings_);
    // The two switches are copied because ApplySettings sends debugInfo_ and collisions_ back as
    // part of the whole switch set.
    const ConfigEffects::Switches switches = effects_.CurrentSwitches();
    debugInfo_ = switches.showDebugInfo;
    collisions_ = switches.collisionsOn;
    if (pgUserSettings != nullptr) {
        // Kept so that OK can tell whether the mute changed and the music driver must be opened or
        // closed.
        midiMuteAtOpening_ = pgUserSettings->musicMute;
        // A later cancel reads back exactly the settings of this moment.
        if (!pgUserSettings->Write())
            DebugPrint(1, "ConfigScreen: the settings file was not written\n");
    }
}

ConfigScreen::~ConfigScreen() = default;

std::unique_ptr<Dialog> ConfigScreen::MakePage() {
    switch (currentTab_) {
        case 0:
            return std::make_unique<BrightnessDlg>(*this);
        case 1:
            return std::make_unique<AudioOptionsPage>(*this);
        case 2:
            return std::make_unique<KeyConfigDlg>(*this);
        case 3:
            return std::make_unique<DisplayOptionsPage>(*this);
        default: {
            // Tab 4 and any other value: a nonzero videoType picks kDrivePageTemplate; zero, or no
            // settings record, picks kDvdDrivePageTemplate.
            const int cd = pgUserSettings != nullptr && pgUserSettings->videoType != 0;
            return std::make_unique<DriveSelectDlg>(
                *this, cd ? kDrivePageTemplate : kDvdDrivePageTemplate);
        }
    }
}

void ConfigScreen::RunTabs() {
    // Each page end that leaves done_ at 0 is a tab switch, so the loop builds the page of the
    // next tab.
    done_ = 0;
    while (!done_) {
        std::unique_ptr<Dialog> page = MakePage();
        (void)page->DoModal();
        const int ended = page->IsEnded();
        page.reset();
        // A page that could not open, or the user exit, ends the screen as a cancel would.
        if (!done_ && !ended) ApplySettings(kCancel);
        // After a tab click, nextTab_ names the clicked tab. Otherwise it still equals
        // currentTab_, so the same page opens again.
        if (!done_) currentTab_ = nextTab_;
    }
    // Reached after OK, after Cancel and after a page that failed to open alike.
    RestoreBackground();
}

// The quads are tested in tab order and the first hit wins. A hit on the current tab returns -1
// without touching nextTab_, so the page stays open.
int ConfigScreen::HitTab(int x, int y) {
    for (int i = 0; i < kConfigTabCount; ++i) {
        if (!tabs_[i].Contains(x, y)) continue;
        if (i == currentTab_) return -1;
        nextTab_ = i;
        return i;
    }
    return -1;
}

void ConfigScreen::PaintTabs() {
    if (tabPicture_ == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        // With a picture 300 rows high each strip is 30 rows. A picture under 10 rows high gives a
        // strip of 0, and the loop draws nothing.
        const int strip = tabPicture_->height / kTabStrips;
        // The paint bracket puts the key colour and the key skip back.
        screen->keyColor = tabPicture_->keyColor;
        (void)screen->SetKeySkip(1);
        for (int i = 0; i < kConfigTabCount && strip > 0; ++i) {
#ifdef WARDHALL_PLANTED
            if (PlantedFault("undrawn-keys-tab") && i == 2) continue;
#endif
            // Strip 2i is tab i's normal face and strip 2i+1 its current face. With tab 2 current
            // it uses strip 5, which is rows 150 to 179 of a 300-row picture, both bounds
            // included.
            const int k = 2 * i + (i == currentTab_ ? 1 : 0);
            (void)screen->BlitPart(xOffset_ + kTabLayout[i].faceX, yOffset_ + kTabLayout[i].faceY,
                                   tabPicture_.get(), 0, k * strip, tabPicture_->width - 1,
                                   (k + 1) * strip - 1);
        }
    }
    // EndPaint is called even when BeginPaint gave no canvas.
    pgWinMan->EndPaint();
}

void ConfigScreen::SaveBackground() {
    // Any earlier grab is dropped first, so a skipped or failed grab leaves nothing for
    // RestoreBackground.
    savedBackground_.reset();
    if (saveBackground_ != 1 || pgWinMan == nullptr || pgWinMan->Screen() == nullptr) return;
    // Inside a paint bracket the pointer is hidden: a pointer in the grab would come back as a
    // frozen picture when the screen closes.
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        // The grab is clipped to the screen: right and bottom to its last pixel, left and top to
        // 0.
        const int right = std::min(screenRect_.right, screen->width - 1);
        const int bottom = std::min(screenRect_.bottom, screen->height - 1);
        savedBackground_ = screen->Grab(std::max(screenRect_.left, 0), std::max(screenRect_.top, 0),
                                        right, bottom);
    }
    pgWinMan->EndPaint();
}

void ConfigScreen::RestoreBackground() {
    if (savedBackground_ == nullptr || saveBackground_ == 0 || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        (void)screen->SetKeySkip(0);  // the paint bracket puts it back
        screen->Blit(std::max(screenRect_.left, 0), std::max(screenRect_.top, 0),
                     savedBackground_.get());
    }
    pgWinMan->EndPaint();
    // Freed at once, so a second call finds nothing and returns.
    savedBackground_.reset();
}

void ConfigScreen::ApplySettings(int mode) {
    GameSettings* s = pgUserSettings;
    // A cancel reloads the file written when the screen opened, which undoes every page's edits to
    // pgUserSettings.
    if (mode == kCancel) {
        if (s != nullptr) s->Read(0);
        done_ = 1;
        return;
    }
    // Modes other than kApply and kCancel return without setting done_, so the tab loop goes on.
    if (mode != kApply) return;
    if (s == nullptr) {
        done_ = 1;
        return;
    }
    uint8_t player[kKeyBindingBytes];
    gGameState.GetKeyBindings(player);
    // StoreKeyBindings, which also writes the player file, runs only when the screen's copy
    // differs from the game state's copy byte for byte.
    if (std::memcmp(player, keyBindings_, kKeyBindingBytes) != 0)
        effects_.StoreKeyBindings(keyBindings_);
    const Canvas* screen = WinScreen();
    int x = 0, y = 0, width = 0, height = 0;
    // The view rectangle is worked out for the actual screen size, or for 640 x 480 when there is
    // no screen.
    s->GetViewRect(screen != nullptr ? screen->width : kConfigWidth,
                   screen != nullptr ? screen->height : kConfigHeight, x, y, width, height);
    effects_.SetViewport(x, y, width, height, s->rastSwMode);
    if (!s->Write()) DebugPrint(1, "ConfigScreen: the settings file was not written\n");
    effects_.SetSpeedPreset(s->walkingSpeed);

    // Taken before SetSwitches, so the old sound device type can still be compared below.
    const ConfigEffects::Switches before = effects_.CurrentSwitches();
    ConfigEffects::Switches now;
    now.showFrameRate = s->fpsDisplay;
    now.trilinear = s->trilinear;
    now.bilinear = s->bilinear;
    now.mipMapping = s->mipMap;
    now.soundDeviceType = s->sound3D;
    now.showDebugInfo = debugInfo_;
    now.collisionsOn = collisions_;
    effects_.SetSwitches(now);
    effects_.SetFilterSettings(now.trilinear, now.bilinear, now.mipMapping);
    effects_.ScanDiscDrives();

    // Set by a page that changed the MIDI driver, so the driver is closed and reopened to take the
    // new one.
    if (musicDriver_) {
        effects_.CloseMusicDriver();
        // A muted MIDI keeps the driver closed, as at start-up.
        if (!s->musicMute) effects_.OpenMusicDriver();
    }
    // The master volume becomes a fraction: 80 gives 0.8, and a music volume of 50 then becomes 40
    // below. Muted sound gets 0, but the music still uses the unmuted fraction.
    const float master = static_cast<float>(s->masterVolume) / 100.0f;
    // The sound manager is rebuilt only when the device type changed.
    if (now.soundDeviceType != before.soundDeviceType) effects_.RebuildSound(now.soundDeviceType);
    effects_.SetSoundMasterVolume(s->soundMute ? 0.0f : master);
    // Compared with the value read when the screen opened, since the screen closes after a single
    // apply.
    if (s->musicMute != midiMuteAtOpening_) {
        if (s->musicMute)
            effects_.CloseMusicDriver();
        else
            effects_.OpenMusicDriver();
    }
    effects_.SetMusicVolume(static_cast<int>(static_cast<float>(s->musicVolume) * master));
    // Runs only when a page asked for a texture reload and a world is loaded. A failed reload
    // makes an emergency save, shows the fatal message box, then calls ShutdownAndExit(-1).
    if (textureReload_ && effects_.HasWorld() && !effects_.ReloadTextures()) {
        effects_.EmergencySave();
        MsgBox box(Text(kStrRoomLoadFatal).c_str(), Text(kStrRoomLoadError).c_str(), kOkBox);
        (void)box.DoModal();
        effects_.ShutdownAndExit(kFatalExitCode);
    }
    done_ = 1;
}

// ---- the page protocol
// ---------------------------------------------------------------------------

ConfigPage::ConfigPage(ConfigScreen& screen, int templateId, int helpTopic)
    : Dialog(templateId, nullptr, nullptr),
      screen_(screen),
      background_(screen.Background()),
      helpTopic_(helpTopic) {
    // The key colour is applied again to the shared picture before Customize takes it.
    if (background_ != nullptr) KeyColor(background_);
    Customize(background_, 0, gDialogFont, 8, 16, 0, 0, kConfigWidth, kConfigHeight);
}

void ConfigPage::Init() {
    MakeControls();
    Center();
    SetControls();
}

void ConfigPage::Paint() {
    Dialog::Paint();
    PaintPage();
    // The tabs are painted last, so they lie over the page's own drawing.
    screen_.PaintTabs();
}

void ConfigPage::OnHelp() {
    Host().ShowHelpTopic(this, helpTopic_);
}

void ConfigPage::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    switch (sender->GetID()) {
        case kConfigOk:
            // ApplySettings sets done_ before EndDialog, so the tab loop stops instead of
            // switching tabs.
            screen_.ApplySettings(ConfigScreen::kApply);
            EndDialog(0);
            return;
        case kConfigCancel:
            screen_.ApplySettings(ConfigScreen::kCancel);
            EndDialog(0);
            return;
        case kConfigHelp:
            OnHelp();
            return;
        case kConfigDefaults:
            SetDefaults();
            return;
        default:
            OnPageCommand(sender, sender->GetID(), code);
            return;
    }
}

void ConfigPage::OnKeyDown(int key) {
    // F1 opens the page's help topic; every other key goes to the dialog.
    if (key == plat::VK_F1) {
        OnHelp();
        return;
    }
    Dialog::OnKeyDown(key);
}

void ConfigPage::OnChar(int ch) {
    // Esc (27) cancels, as the Cancel button does.
    if (ch == 27) {
        screen_.ApplySettings(ConfigScreen::kCancel);
        EndDialog(0);
        return;
    }
    // No hot keys, and Enter does not press OK.
    if (ch != 9) return;
    // Only Tab (9) reaches the dialog, which moves the focus; the pointer then follows the focus.
    Dialog::OnChar(ch);
    Window* focus = pgWinMan != nullptr ? pgWinMan->InFocus() : nullptr;
    // If the focus is outside this page, or is the page itself, the pointer stays where it is.
    if (focus == nullptr || focus == this || !focus->IsDescendedFrom(this)) return;
    // The default target is the control's centre, rounded up: a control 31 pixels wide gives dx
    // 16. PointerOffsets may replace dx and dy for some control types.
    int dx = (focus->Width() + 1) / 2;
    int dy = (focus->Height() + 1) / 2;
    PointerOffsets(focus->Type(), dx, dy);
    if (MouseMan* mouse = Mouse()) mouse->SetMousePos(focus->Left() + dx, focus->Top() + dy);
}

void ConfigPage::OnLBDown(int x, int y) {
    // A click on another tab ends the page, and RunTabs then opens nextTab_. A click elsewhere, or
    // on the current tab, does nothing.
    if (screen_.HitTab(x, y) >= 0) EndDialog(0);
}

// These helpers skip IDs the page lacks; for such an ID the getters return 0.
void ConfigPage::SetCheck(int id, int value) {
    if (auto* box = Item<Checkbox>(id)) box->SetCheck(value);
}

int ConfigPage::GetCheck(int id) {
    auto* box = Item<Checkbox>(id);
    return box != nullptr ? box->GetCheck() : 0;
}

void ConfigPage::SetRadio(int id, int value) {
    if (auto* radio = Item<Radio>(id)) radio->SetState(value);
}

int ConfigPage::GetRadio(int id) {
    auto* radio = Item<Radio>(id);
    return radio != nullptr ? radio->GetState() : 0;
}

void ConfigPage::HideItem(int id) {
    if (Window* w = GetDlgItem(id)) w->MakeHidden();
}

void ConfigPage::MoveItemBy(int id, int dx, int dy) {
    if (Window* w = GetDlgItem(id)) w->Move(w->Left() + dx, w->Top() + dy);
}

void ConfigPage::ShowRestartNotice() {
    ShowMessage(kStrRestartNotice, kStrNotice);
}

void ConfigPage::ShowMessage(int textId, int captionId) {
    (void)Message_Box(Text(textId).c_str(), Text(captionId).c_str(), kOkBox);
}
