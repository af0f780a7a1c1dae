// The configuration screen: one 640 x 480 picture with five tabs along its top, each tab a modal
// page drawn over that picture. Pages write the user settings record at once (and the screen's
// copies of the key bindings and two switches); OK on any page puts everything into effect and
// writes the settings file, Cancel or Esc reads the file back. Switching tabs keeps the edits.
#pragma once

#include <cstdint>
#include <memory>

#include "core/game_settings.h"
#include "graphics/rect.h"
#include "windows/dialog.h"
#include "windows/hot_quad.h"

class AAFont;
class Canvas;

// What applying the settings does outside the menus: the player's game state, the 3-D view, the
// run-time switches, the sound manager and the music driver. The program supplies the real one;
// tests record the calls.
class ConfigEffects {
public:
    virtual ~ConfigEffects() = default;
    // Stores the bindings in the player's game state and writes the player file.
    virtual void StoreKeyBindings(const uint8_t* bindings) = 0;
    // The 3-D view's rectangle on the screen; the software rasterizer's style goes with it.
    virtual void SetViewport(int x, int y, int width, int height, int rastSwMode) = 0;
    virtual void SetSpeedPreset(int row) = 0;
    // The run-time switches the 3-D view and the sound read.
    struct Switches {
        int showFrameRate = 0;
        int trilinear = 0;
        int bilinear = 0;
        int mipMapping = 0;
        int soundDeviceType = 0;
        int showDebugInfo = 0;
        int collisionsOn = 0;
    };
    virtual Switches CurrentSwitches() = 0;
    virtual void SetSwitches(const Switches& switches) = 0;
    virtual void SetFilterSettings(int trilinear, int bilinear, int mipMapping) = 0;
    virtual void ScanDiscDrives() = 0;
    virtual void CloseMusicDriver() = 0;
    virtual void OpenMusicDriver() = 0;
    // Destroys the 3-D sound manager and makes a new one for the device type.
    virtual void RebuildSound(int deviceType) = 0;
    virtual void SetSoundMasterVolume(float volume) = 0;
    virtual void SetMusicVolume(int volume) = 0;
    // Name n of the MIDI drivers found; "" after the last.
    virtual const char* MusicDriverName(int n) = 0;
    // 1 while the 3-D view holds a loaded world.
    virtual int HasWorld() = 0;
    // Releases the world's textures and loads them again with the current detail; 1 when done.
    virtual int ReloadTextures() = 0;
    // After a failed reload: an emergency save, then the game ends with the code.
    virtual void EmergencySave() = 0;
    virtual void ShutdownAndExit(int code) = 0;
};

inline constexpr int kConfigTabCount = 5;
inline constexpr int kConfigWidth = 640;
inline constexpr int kConfigHeight = 480;

// Dialog templates of the pages.
enum : int {
    kAudioPageTemplate = 1022,
    kDrivePageTemplate = 1023,
    kKeyPageTemplate = 1024,
    kDisplayPageTemplate = 1025,
    kBrightnessPageTemplate = 1026,
    kAdvancedPageTemplate = 1047,
    kDvdDrivePageTemplate = 1055,
};

// Commands every page shares.
enum : int {
    kConfigOk = 1,
    kConfigCancel = 2,
    kConfigHelp = 9,
    kConfigDefaults = 2048,
};

class ConfigScreen {
public:
    enum Mode : int { kApply = 0, kCancel = 1 };

    // Runs the whole screen; nothing when its picture cannot be read.
    static void Run(ConfigEffects& effects);

    ConfigScreen(int saveBackground, ConfigEffects& effects);
    ~ConfigScreen();
    ConfigScreen(const ConfigScreen&) = delete;
    ConfigScreen& operator=(const ConfigScreen&) = delete;

    // Pages until one of them applies or cancels.
    void RunTabs();
    // Mode 0 puts the settings into effect and writes them, mode 1 reads them back; both end
    // the screen. Other modes do nothing.
    void ApplySettings(int mode);
    // The tab at a screen point when it is not the current one (it becomes the next tab), else
    // -1.
    int HitTab(int x, int y);
    void PaintTabs();
    void SaveBackground();
    void RestoreBackground();

    int Failed() const { return failed_; }
    int Done() const { return done_; }
    int CurrentTab() const { return currentTab_; }
    int NextTab() const { return nextTab_; }
    void SetNextTab(int tab) { nextTab_ = tab; }
    int XOffset() const { return xOffset_; }
    int YOffset() const { return yOffset_; }
    Canvas* Background() { return background_.get(); }
    const HotQuad& TabRegion(int tab) const { return tabs_[tab]; }

    uint8_t* KeyBindings() { return keyBindings_; }
    int& DebugInfoCopy() { return debugInfo_; }
    int& CollisionCopy() { return collisions_; }
    void SetTextureReload() { textureReload_ = 1; }
    void SetMusicDriverChanged() { musicDriver_ = 1; }
    int TextureReload() const { return textureReload_; }
    int MusicDriverChanged() const { return musicDriver_; }
    ConfigEffects& Effects() { return effects_; }

private:
    // The page of the current tab, made for the tab loop.
    std::unique_ptr<Dialog> MakePage();

    ConfigEffects& effects_;
    std::unique_ptr<Canvas> background_;
    std::unique_ptr<Canvas> tabPicture_;
    HotQuad tabs_[kConfigTabCount];
    int currentTab_ = 0;
    int nextTab_ = 0;
    int xOffset_ = 0;
    int yOffset_ = 0;
    int done_ = 0;
    int saveBackground_ = 0;
    std::unique_ptr<Canvas> savedBackground_;
    Rect screenRect_;
    uint8_t keyBindings_[kKeyBindingBytes] = {};
    int debugInfo_ = 0;
    int collisions_ = 0;
    int midiMuteAtOpening_ = 0;
    int textureReload_ = 0;
    int musicDriver_ = 0;
    uint8_t failed_ = 0;
};

// What every page of the screen shares: built over the screen's picture at 640 x 480, centred,
// the tabs painted over it, a click on another tab ending it, F1 its help topic, Tab moving the
// pointer onto the control it focuses, Esc and Cancel discarding, OK applying.
class ConfigPage : public Dialog {
public:
    ConfigPage(ConfigScreen& screen, int templateId, int helpTopic);

    void OnHelp() override;
    void OnCommand(Window* sender, int code) override;
    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void Paint() override;

    ConfigScreen& Screen() { return screen_; }

protected:
    void Init() override;
    // Before the page is centred: controls the page makes itself.
    virtual void MakeControls() {}
    // After the page is centred: the controls from the settings.
    virtual void SetControls() {}
    // After Dialog::Paint, before the tabs.
    virtual void PaintPage() {}
    virtual void SetDefaults() {}
    // The page's own commands; OK, Cancel, Help and Defaults are handled before.
    virtual void OnPageCommand(Window* /*sender*/, int /*id*/, int /*code*/) {}
    // Where Tab puts the pointer on a check box and a radio button, from the control's corner.
    virtual void PointerOffsets(int /*type*/, int& /*dx*/, int& /*dy*/) {}

    void SetCheck(int id, int value);
    int GetCheck(int id);
    void SetRadio(int id, int value);
    int GetRadio(int id);
    void HideItem(int id);
    void MoveItemBy(int id, int dx, int dy);
    // A notice box (string 16014 with caption 16013).
    void ShowRestartNotice();
    void ShowMessage(int textId, int captionId);

    ConfigScreen& screen_;
    Canvas* background_;

private:
    int helpTopic_;
};

// A pixel value of the canvas for a colour, its current colour kept.
uint32_t ConfigPixel(Canvas* canvas, uint8_t red, uint8_t green, uint8_t blue);
// The screen's width (640 without a screen).
int ConfigScreenWidth();
