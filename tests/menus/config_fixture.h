// The configuration screen over a memory screen with the kit's pictures in C:\graphics.ls, the
// default and user settings files in C:\ and a recording double for what applying does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "game/game_host.h"
#include "graphics/screen_canvas.h"
#include "menus/config_pages.h"
#include "menus/config_screen.h"
#include "testkit/config_data.h"
#include "testkit/library_writer.h"
#include "tests/graphics/aa_font_fixture.h"
#include "tests/puzzles/puzzle_fixture.h"
#include "windows/button.h"
#include "windows/checkbox.h"
#include "windows/interface_fonts.h"
#include "windows/radio.h"
#include "windows/v_scroll.h"

namespace config_test {

using puzzle_test::Char;
using puzzle_test::KeyDown;
using puzzle_test::Steps;

// One step per pass of a modal loop, so that a page that ends is left before the next step
// runs (the next step then meets the next page).
inline int PumpOneStepPerPass() {
    (void)puzzle_test::PumpOneStep();
    // Returning 0 after running at most one step lets a page that ended close before the next step
    // looks for the page in focus.
    return 0;
}

// Every effect as one line of text, in the order they happened.
class RecordingEffects : public ConfigEffects {
public:
    // Only the first two binding bytes are recorded, which is enough for tests to tell binding
    // sets apart.
    void StoreKeyBindings(const uint8_t* b) override {
        calls.push_back("bindings " + std::to_string(b[0]) + " " + std::to_string(b[1]));
    }
    void SetViewport(int x, int y, int w, int h, int style) override {
        calls.push_back("viewport " + std::to_string(x) + " " + std::to_string(y) + " " +
                        std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(style));
    }
    void SetSpeedPreset(int row) override { calls.push_back("speed " + std::to_string(row)); }
    Switches CurrentSwitches() override { return switches; }
    void SetSwitches(const Switches& s) override {
        switches = s;
        calls.push_back("switches");
    }
    void SetFilterSettings(int t, int b, int m) override {
        calls.push_back("filters " + std::to_string(t) + " " + std::to_string(b) + " " +
                        std::to_string(m));
    }
    void ScanDiscDrives() override { calls.push_back("scan"); }
    void CloseMusicDriver() override { calls.push_back("close music"); }
    void OpenMusicDriver() override { calls.push_back("open music"); }
    void RebuildSound(int type) override { calls.push_back("sound " + std::to_string(type)); }
    void SetSoundMasterVolume(float v) override {
        // The volume is rounded to a whole percent, so 0.8 gives 80.8 ... more exactly, 0.8 * 100
        // + 0.5 = 80.5, which truncates to "master 80", and 0.805 gives 81.
        calls.push_back("master " + std::to_string(static_cast<int>(v * 100 + 0.5f)));
    }
    void SetMusicVolume(int v) override { calls.push_back("music " + std::to_string(v)); }
    const char* MusicDriverName(int n) override {
        // Indexes outside the list give an empty name rather than failing.
        return n >= 0 && n < static_cast<int>(drivers.size()) ? drivers[n].c_str() : "";
    }
    int HasWorld() override { return world; }
    int ReloadTextures() override {
        calls.push_back("reload");
        // A test can set reloadWorks to 0 to make a texture reload report failure.
        return reloadWorks;
    }
    void EmergencySave() override { calls.push_back("emergency save"); }
    void ShutdownAndExit(int code) override { calls.push_back("exit " + std::to_string(code)); }

    bool Called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
    bool CalledStartingWith(const std::string& prefix) const {
        // rfind starting at position 0 can only match at the start, so this is a prefix test.
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }

    std::vector<std::string> calls;
    Switches switches;
    std::vector<std::string> drivers = {"General MIDI", "Wavetable"};
    int world = 0;
    int reloadWorks = 1;
};

// The help topics asked for.
class HelpHost : public GameHost {
public:
    int ShowHelpTopic(Window*, int topic) override {
        topics.push_back(topic);
        return 1;
    }
    std::vector<int> topics;
};

// A complete default settings file with CRLF line ends, written as C:\Default.ini in SetUp and
// read into defaults_.
inline constexpr char kDefaults[] =
    "[SYSTEM]\r\nVideoMode=6\r\nMasterVolume=80\r\nMute=0\r\n"
    "[DIGI]\r\nVolume=90\r\nMovieVolume=70\r\nMute=0\r\n"
    "[MIDI]\r\nVolume=60\r\nMute=0\r\nDriverName=General MIDI\r\n"
    "[PREF]\r\nCaptioning=Yes\r\nHints=Yes\r\n"
    "[ROOM3D]\r\nWalkingSpeed=Med\r\nSize=7\r\nTexture Detail=50\r\n3DSound=3\r\n"
    "[VIDEO]\r\nVIDTYPE=1\r\n"
    "[CD_MAP]\r\nDisk1=D\r\nDisk2=D\r\nDisk3=D\r\nDisk4=D\r\nDisk5=D\r\n";

template <int Width = 640, int Height = 480>
class ConfigFixtureAt : public puzzle_test::PuzzleFixture {
protected:
    ConfigFixtureAt() : PuzzleFixture(Width, Height) {}
    // The base fixture's SetUp runs first, because it makes the screen and window manager that the
    // installs below use.
    void SetUp() override {
        PuzzleFixture::SetUp();
        gszCurrentDir = "C:\\";
        screenInstall_.emplace(pgScreenCanvas, Screen());
        // Every character a filled block, so that drawn text shows in its colour.
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(14);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"####", "####", "####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(5, {});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        fontInstall_.emplace(gDialogFont, font_.get());
        drive_.Put("Default.ini", kDefaults);
        ASSERT_TRUE(
            testkit::WriteLibraryFile(drive_.Host("graphics.ls"), testkit::ConfigLibraryMembers()));
        // The user settings start as a copy of the defaults. Only the file name Dak.ini and the
        // disc drive letters "DE" differ, so tests can see what applying wrote.
        defaults_.Read(1);
        user_.CopyFrom(defaults_);
        user_.fileName = "Dak.ini";
        std::snprintf(user_.cdDrives, sizeof user_.cdDrives, "DE");
        gGameState.SetKeyBindings(defaults_.keyBindings);
        Steps().clear();
        puzzle_test::IdleTurns() = 0;
        // Each pass of a modal loop now runs at most one queued step.
        WinMan::SetPumpFunctions(PumpOneStepPerPass, nullptr);
        // These three globals are saved here and restored in TearDown, so the values forced below
        // do not leak into other tests.
        savedRaster_ = gnRasterMode;
        savedMemory_ = gnTextureMemory;
        savedDebug_ = gnDebugLevel;
        gnRasterMode = 1;
        gnTextureMemory = 1 | 2;
        gnDebugLevel = 0;
    }
    void TearDown() override {
        gnRasterMode = savedRaster_;
        gnTextureMemory = savedMemory_;
        gnDebugLevel = savedDebug_;
        WinMan::SetPumpFunctions(nullptr, nullptr);
        // Undoing the pumps and any pending exit first keeps a later test from inheriting a
        // request to leave.
        winMan_->CancelUserExit();
        gszCurrentDir.clear();
        // The optional installs are undone by hand, before the base fixture tears down the screen
        // they point at.
        screenInstall_.reset();
        fontInstall_.reset();
        PuzzleFixture::TearDown();
    }

    // Runs a step against the page open now (the innermost dialog holding the focus).
    template <class Page>
    static void With(std::function<void(Page&)> step) {
        // The step runs later, once for each pump pass. It climbs from the focused window to the
        // nearest dialog and fails with that dialog's type name and template id when the dialog is
        // not a Page.
        Steps().push_back([step] {
            Window* w = pgWinMan->InFocus();
            while (w != nullptr && w->Type() != kTypeDialog)
                w = w->Parent();
            ASSERT_NE(w, nullptr);
            auto* page = dynamic_cast<Page*>(w);
            ASSERT_NE(page, nullptr) << "another page is open: " << typeid(*w).name() << " "
                                     << static_cast<Dialog*>(w)->GetTemplateId();
            step(*page);
        });
    }
    // A step that answers the message box open now with OK and counts it.
    void AnswerBox() {
        // The step finds the message box holding the focus, counts it in boxes_ and ends it with
        // 1.
        Steps().push_back([this] {
            Window* w = pgWinMan->InFocus();
            while (w != nullptr && w->Type() != kTypeMsgBox)
                w = w->Parent();
            ASSERT_NE(w, nullptr) << "no message box";
            ++boxes_;
            static_cast<Dialog*>(w)->EndDialog(1);
        });
    }
    // A click inside tab n's region.
    static void ClickTab(ConfigPage& page, int tab) {
        const HotQuad& q = page.Screen().TabRegion(tab);
        // Averaging corners 0 and 2 gives the quad's centre. For example, X(0) = 100 and X(2) =
        // 140 give 120, which the screen's offset then moves into window coordinates.
        page.OnLBDown((q.X(0) + q.X(2)) / 2 + page.Screen().XOffset(),
                      (q.Y(0) + q.Y(2)) / 2 + page.Screen().YOffset());
    }
    static void Press(ConfigPage& page, int id, int code = Button::kClicked) {
        Window* w = page.GetDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        page.OnCommand(w, code);
    }
    // The box is set before the command is sent, because the page's handler may read the box's
    // state rather than the code.
    static void Check(ConfigPage& page, int id, int value) {
        auto* box = dynamic_cast<Checkbox*>(page.GetDlgItem(id));
        ASSERT_NE(box, nullptr) << id;
        box->SetCheck(value);
        page.OnCommand(box, value ? Checkbox::kChecked : Checkbox::kUnchecked);
    }
    static void Choose(ConfigPage& page, int id) {
        auto* radio = dynamic_cast<Radio*>(page.GetDlgItem(id));
        ASSERT_NE(radio, nullptr) << id;
        radio->SetState(1);
        page.OnCommand(radio, Radio::kSelected);
    }
    static bool Shown(ConfigPage& page, int id) {
        Window* w = page.GetDlgItem(id);
        return w != nullptr && !w->IsHidden();
    }
    // -1 marks a control that is neither a checkbox nor a radio, or one that is missing.
    static int State(ConfigPage& page, int id) {
        Window* w = page.GetDlgItem(id);
        if (auto* c = dynamic_cast<Checkbox*>(w)) return c->GetCheck();
        if (auto* r = dynamic_cast<Radio*>(w)) return r->GetState();
        return -1;
    }
    // The settings file as written: section and key read back.
    int FileInt(const char* section, const char* key) {
        // The default -12345 is handed to ReadIniInt and also stored here first, so a key missing
        // from the file reads back as -12345 whatever the call returns.
        int value = -12345;
        (void)ReadIniInt(section, key, -12345, value, user_.Path().c_str());
        return value;
    }
    std::string FileText(const char* section, const char* key) {
        char text[80] = {};
        (void)ReadIniString(section, key, "", text, sizeof text, user_.Path().c_str());
        return text;
    }
    void Run() { ConfigScreen::Run(effects_); }

    // Declaration order matters here. The drive and the FileManager exist before the installs that
    // point at them, and the installs are destroyed before them.
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    GameSettings defaults_{"Default.ini"};
    GameSettings user_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installDefaults_{pgDefaultSettings, &defaults_};
    testkit::ScopedInstall<GameSettings> installUser_{pgUserSettings, &user_};
    // These are optional because the screen and the font exist only after the base fixture's
    // SetUp. They are made there and reset in TearDown.
    std::optional<testkit::ScopedInstall<Canvas>> screenInstall_;
    std::unique_ptr<AAFont> font_;
    std::optional<testkit::ScopedInstall<AAFont>> fontInstall_;
    RecordingEffects effects_;
    HelpHost help_;
    ScopedGameHost installHost_{help_};
    int boxes_ = 0;
    // These starting values are only placeholders. SetUp overwrites all three with the globals'
    // current values.
    int savedRaster_ = -1;
    int savedMemory_ = 0;
    int savedDebug_ = 0;
};

using ConfigFixture = ConfigFixtureAt<>;

}  // namespace config_test
