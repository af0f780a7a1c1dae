/*
 * Tests ConfigScreen itself: how its five tabs pass control between pages, how OK and Cancel on
 * any page commit or discard the shared settings record, and the order and conditions in which
 * ApplySettings sends changes to effects_. It also covers the display page and the advanced page
 * reached from it. Some tests build a ConfigScreen directly and call HitTab or ApplySettings.
 * Others drive the pages through queued With<Page> steps and Run, then read user_, the settings
 * file, effects_, boxes_ and help_.
 */
#include "menus/config_screen.h"

#include <gtest/gtest.h>

#include "tests/menus/config_fixture.h"

namespace {

using config_test::ConfigFixture;
using config_test::ConfigFixtureAt;
using config_test::Steps;

// Control ids of the display and advanced pages used below.
constexpr int kCaptioning = 2090;
constexpr int kHints = 2091;
constexpr int kFast = 2402;
constexpr int kSize640 = 2410;
constexpr int kSize800 = 2411;
constexpr int kLetterBox = 2403;
constexpr int kMode800 = 2415;
constexpr int kMode640 = 2416;
constexpr int kAdvanced = 2776;

class ConfigScreenTest : public ConfigFixture {};

// Edits from the display page survive the switch to the audio page, and OK there applies both.
// Walking speed 2 comes from the fast choice, and music 75 from slider position 25, also written
// to the file's MIDI section.
TEST_F(ConfigScreenTest, OkOnAnyPageAppliesTheEditsOfEveryPageVisited) {
    With<BrightnessDlg>([](BrightnessDlg& page) { ClickTab(page, 3); });
    With<DisplayOptionsPage>([](DisplayOptionsPage& page) {
        Choose(page, kFast);
        ClickTab(page, 1);
    });
    With<AudioOptionsPage>([](AudioOptionsPage& page) {
        VScroll* midi = page.Slider(2602);
        ASSERT_NE(midi, nullptr);
        (void)midi->SetPos(25);
        page.OnCommand(midi, 400);
        Press(page, kConfigOk);
    });
    Run();
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(user_.walkingSpeed, 2);
    EXPECT_EQ(user_.musicVolume, 75);
    EXPECT_EQ(FileInt("MIDI", "Volume"), 75);
    EXPECT_TRUE(effects_.Called("speed 2"));
    // 75 at a master volume of 80.
    EXPECT_TRUE(effects_.Called("music 60"));
}

// Esc (code 27) and the Cancel button are judged alike: all three edits are undone and nothing is
// applied.
TEST_F(ConfigScreenTest, CancelOrEscOnAnyPageDiscardsTheEditsOfEveryPage) {
    for (int useEsc : {0, 1}) {
        SCOPED_TRACE(useEsc);
        // Each pass starts from the defaults, the same file name and an empty effect log, so the
        // second pass is judged on its own.
        user_.CopyFrom(defaults_);
        user_.fileName = "Dak.ini";
        effects_.calls.clear();
        With<BrightnessDlg>([](BrightnessDlg& page) { ClickTab(page, 3); });
        With<DisplayOptionsPage>([](DisplayOptionsPage& page) {
            Choose(page, kFast);
            Check(page, kHints, 0);
            ClickTab(page, 1);
        });
        With<AudioOptionsPage>([useEsc](AudioOptionsPage& page) {
            Check(page, 2304, 1);
            if (useEsc)
                page.OnChar(27);
            else
                Press(page, kConfigCancel);
        });
        Run();
        EXPECT_TRUE(Steps().empty());
        EXPECT_EQ(user_.walkingSpeed, 1);
        EXPECT_EQ(user_.hints, 1);
        EXPECT_EQ(user_.musicMute, 0);
        EXPECT_TRUE(effects_.calls.empty());
    }
}

// Points on the tab row map to tab indices; the tab already showing returns -1, as do points left
// of or below the row. (372, 93), higher up, still hits tab 2.
TEST_F(ConfigScreenTest, TheCurrentTabIsNoHitAndAnotherBecomesTheNext) {
    ConfigScreen screen(0, effects_);
    ASSERT_FALSE(screen.Failed());
    struct Case {
        int x, y, result;
    };
    const Case cases[] = {
        {220, 105, -1},  // tab 0, the current one
        {310, 105, 1},  {405, 105, 2}, {372, 93, 2},
        {495, 105, 3},  {585, 105, 4}, {100, 105, -1},  // left of the tabs
        {310, 130, -1},                                 // below them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // HitTab records each tab it returns as NextTab.
        EXPECT_EQ(screen.HitTab(c.x, c.y), c.result);
        if (c.result >= 0) {
            EXPECT_EQ(screen.NextTab(), c.result);
        }
    }
}

TEST_F(ConfigScreenTest, AClickOnTheCurrentTabKeepsThePage) {
    // Clicking tab 0 while it shows does not end the page; tab 2 ends it, and the key page
    // follows.
    With<BrightnessDlg>([](BrightnessDlg& page) {
        ClickTab(page, 0);
        EXPECT_FALSE(page.IsEnded());
        ClickTab(page, 2);
        EXPECT_TRUE(page.IsEnded());
    });
    With<KeyConfigDlg>([](KeyConfigDlg& page) { Press(page, kConfigCancel); });
    Run();
    EXPECT_TRUE(Steps().empty());
}

using WideConfigScreenTest = ConfigFixtureAt<800, 600>;

// On 800×600 the 640×480 layout is centred: (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60. Tab 1
// is hit at (390, 165) and no longer at (310, 105), and pages sit at (80, 60).
TEST_F(WideConfigScreenTest, EveryPlaceIsShiftedToTheMiddleOfTheScreen) {
    ConfigScreen screen(0, effects_);
    EXPECT_EQ(screen.XOffset(), 80);
    EXPECT_EQ(screen.YOffset(), 60);
    EXPECT_EQ(screen.HitTab(310 + 80, 105 + 60), 1);
    EXPECT_EQ(screen.HitTab(310, 105), -1);
    With<BrightnessDlg>([](BrightnessDlg& page) {
        EXPECT_EQ(page.Left(), 80);
        EXPECT_EQ(page.Top(), 60);
        Press(page, kConfigCancel);
    });
    Run();
}

// Sets each condition that adds a step: changed bindings, 3D sound, music muted after opening,
// filters, a changed driver, and a texture reload with a world loaded. The list below is the exact
// order. The switches' sound device type moves from 3 to 2 to follow sound3D, and music 48 is 60 ×
// 80 / 100.
TEST_F(ConfigScreenTest, ApplyPutsTheSettingsIntoEffectInItsOrder) {
    effects_.switches.soundDeviceType = 3;
    effects_.world = 1;
    ConfigScreen screen(0, effects_);
    screen.KeyBindings()[0] = 40;
    user_.sound3D = 2;
    user_.musicMute = 1;
    user_.trilinear = 1;
    user_.mipMap = 1;
    screen.SetMusicDriverChanged();
    screen.SetTextureReload();
    // kApply commits; kCancel, used further down, reads the file back instead.
    screen.ApplySettings(ConfigScreen::kApply);
    EXPECT_TRUE(screen.Done());
    const std::vector<std::string> expected = {
        "bindings 40 40", "viewport 0 0 640 480 0",
        "speed 1",        "switches",
        "filters 1 0 1",  "scan",
        "close music",  // the driver changed, and stays closed while muted
        "sound 2",        "master 80",
        "close music",  // muted since the screen opened
        "music 48",       "reload",
    };
    EXPECT_EQ(effects_.calls, expected);
    EXPECT_EQ(effects_.switches.trilinear, 1);
    EXPECT_EQ(effects_.switches.soundDeviceType, 2);
}

// Only the volumes change here, so no bindings, sound, music driver or reload step runs. Music 37
// is 75 × 50 / 100 = 37.5 with the fraction dropped.
TEST_F(ConfigScreenTest, ApplyTouchesOnlyWhatChanged) {
    effects_.switches.soundDeviceType = 3;
    ConfigScreen screen(0, effects_);
    user_.masterVolume = 50;
    user_.musicVolume = 75;
    screen.SetTextureReload();  // without a world nothing is reloaded
    screen.ApplySettings(ConfigScreen::kApply);
    EXPECT_FALSE(effects_.CalledStartingWith("bindings"));
    EXPECT_FALSE(effects_.CalledStartingWith("sound"));
    EXPECT_FALSE(effects_.CalledStartingWith("close music"));
    EXPECT_FALSE(effects_.CalledStartingWith("open music"));
    EXPECT_FALSE(effects_.Called("reload"));
    EXPECT_TRUE(effects_.Called("music 37"));
    EXPECT_TRUE(effects_.Called("master 50"));
}

// The table traces the rule: a changed driver always closes the music and reopens it only if
// unmuted now. Without a change, newly muted closes, newly unmuted opens, and muted throughout
// does nothing.
TEST_F(ConfigScreenTest, TheMusicDriverFollowsTheDriverChoiceAndTheMute) {
    struct Case {
        int driverChosen, muteAtOpening, muteNow;
        std::vector<std::string> music;
    };
    const Case cases[] = {
        {1, 0, 0, {"close music", "open music"}},
        {1, 1, 1, {"close music"}},
        {0, 0, 1, {"close music"}},
        {0, 1, 0, {"open music"}},
        {0, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.driverChosen << c.muteAtOpening << c.muteNow);
        effects_.calls.clear();
        user_.musicMute = c.muteAtOpening;
        ConfigScreen screen(0, effects_);
        if (c.driverChosen) screen.SetMusicDriverChanged();
        user_.musicMute = c.muteNow;
        screen.ApplySettings(ConfigScreen::kApply);
        // Keeps only calls ending in " music", that is the open and close steps; volume calls such
        // as "music 48" start with the word instead.
        std::vector<std::string> music;
        for (const std::string& call : effects_.calls)
            if (call.size() > 6 && call.compare(call.size() - 6, 6, " music") == 0)
                music.push_back(call);
        EXPECT_EQ(music, c.music);
    }
}

// The failed reload raises a message box, answered ahead of time; the last three effects are the
// reload, an emergency save and exit with -1.
TEST_F(ConfigScreenTest, AFailedTextureReloadSavesAndEndsTheGame) {
    effects_.world = 1;
    effects_.reloadWorks = 0;
    ConfigScreen screen(0, effects_);
    screen.SetTextureReload();
    AnswerBox();
    screen.ApplySettings(ConfigScreen::kApply);
    EXPECT_EQ(boxes_, 1);
    const std::vector<std::string> tail(effects_.calls.end() - 3, effects_.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"reload", "emergency save", "exit -1"}));
}

// Opening the screen writes the record to the file. Cancel therefore reads back walking speed 2
// and the file's view size 7 over the later edits, and applies nothing.
TEST_F(ConfigScreenTest, OpeningWritesTheFileAndCancelReadsItBack) {
    user_.walkingSpeed = 2;
    ConfigScreen screen(0, effects_);
    user_.walkingSpeed = 0;
    user_.viewSize = 2;
    screen.ApplySettings(ConfigScreen::kCancel);
    EXPECT_TRUE(screen.Done());
    EXPECT_EQ(user_.walkingSpeed, 2);
    EXPECT_EQ(user_.viewSize, 7);
    EXPECT_TRUE(effects_.calls.empty());
}

// With graphics.ls emptied, the screen reports Failed at construction, and Run then applies
// nothing.
TEST_F(ConfigScreenTest, WithoutItsPictureTheScreenDoesNotOpen) {
    drive_.Put("graphics.ls", "");
    ConfigScreen screen(1, effects_);
    EXPECT_TRUE(screen.Failed());
    Run();
    EXPECT_TRUE(effects_.calls.empty());
}

// 112, sent as F1, and the help button each show one topic per page, in the order the pages are
// visited.
TEST_F(ConfigScreenTest, F1AndTheHelpButtonShowEachPagesTopic) {
    With<BrightnessDlg>([](BrightnessDlg& page) {
        page.OnKeyDown(112);
        ClickTab(page, 1);
    });
    With<AudioOptionsPage>([](AudioOptionsPage& page) {
        Press(page, kConfigHelp);
        ClickTab(page, 2);
    });
    With<KeyConfigDlg>([](KeyConfigDlg& page) {
        page.OnKeyDown(112);
        ClickTab(page, 3);
    });
    With<DisplayOptionsPage>([](DisplayOptionsPage& page) {
        page.OnKeyDown(112);
        ClickTab(page, 4);
    });
    With<DriveSelectDlg>([](DriveSelectDlg& page) {
        page.OnKeyDown(112);
        Press(page, kConfigCancel);
    });
    Run();
    EXPECT_EQ(help_.topics, (std::vector<int>{710, 720, 730, 740, 742}));
}

// ---- the display page
// ----------------------------------------------------------------------------

class DisplayPageTest : public ConfigFixture {
protected:
    void OpenDisplay() {
        // Tab 3 is the display page.
        With<BrightnessDlg>([](BrightnessDlg& page) { ClickTab(page, 3); });
    }
};

// Raster mode 3 hides the 800×600 mode and selects 640×480, moving it up to y 165.
TEST_F(DisplayPageTest, TheSoftwareRasterizerOffersOnly640x480HigherUp) {
    gnRasterMode = 3;
    OpenDisplay();
    With<DisplayOptionsPage>([](DisplayOptionsPage& page) {
        EXPECT_FALSE(Shown(page, kMode800));
        EXPECT_TRUE(Shown(page, kMode640));
        EXPECT_EQ(State(page, kMode640), 1);
        EXPECT_EQ(page.GetDlgItem(kMode640)->Top(), 165);
        Press(page, kConfigCancel);
    });
    Run();
    EXPECT_TRUE(Steps().empty());
}

// On the fixture's 640-wide screen the largest view size is hidden and the letterbox control moves
// up to 165. The 640 size sits at 340 and is selected.
TEST_F(DisplayPageTest, A640ScreenHidesTheLargestViewAndClosesTheGap) {
    OpenDisplay();
    With<DisplayOptionsPage>([](DisplayOptionsPage& page) {
        EXPECT_TRUE(Shown(page, kMode800));
        EXPECT_FALSE(Shown(page, kSize800));
        EXPECT_EQ(page.GetDlgItem(kLetterBox)->Top(), 165);
        EXPECT_EQ(page.GetDlgItem(kSize640)->Top(), 340);
        EXPECT_EQ(State(page, kSize640), 1);
        Press(page, kConfigCancel);
    });
    Run();
}

// Choosing 800×600 on a 640 screen sets videoMode 8 and raises a notice. Switching back to 640×480
// sets 6 without one, and OK writes 6 to the file.
TEST_F(DisplayPageTest, Choosing800x600NoticesOnlyWhenTheScreenDiffers) {
    OpenDisplay();
    With<DisplayOptionsPage>([](DisplayOptionsPage& page) { Choose(page, kMode800); });
    AnswerBox();
    With<DisplayOptionsPage>([this](DisplayOptionsPage& page) {
        EXPECT_EQ(boxes_, 1);
        EXPECT_EQ(user_.videoMode, 8);
        Choose(page, kMode640);  // the screen's own width: no notice
        EXPECT_EQ(user_.videoMode, 6);
        Press(page, kConfigOk);
    });
    Run();
    EXPECT_EQ(boxes_, 1);
    EXPECT_EQ(FileInt("SYSTEM", "VideoMode"), 6);
}

using WideDisplayPageTest = ConfigFixtureAt<800, 600>;

// On the 800-wide screen the 800 view size is shown, and choosing its mode raises no box.
TEST_F(WideDisplayPageTest, Choosing800x600OnAWideScreenShowsNoNotice) {
    With<BrightnessDlg>([](BrightnessDlg& page) { ClickTab(page, 3); });
    With<DisplayOptionsPage>([this](DisplayOptionsPage& page) {
        EXPECT_TRUE(Shown(page, kSize800));
        Choose(page, kMode800);
        EXPECT_EQ(user_.videoMode, 8);
        Press(page, kConfigCancel);
    });
    Run();
    EXPECT_EQ(boxes_, 0);
    EXPECT_TRUE(Steps().empty());
}

// Defaults skips a zero video mode and an out-of-range walking speed, keeping the user's 8 and 2.
// View size and captioning take the defaults 7 and 1, and the buttons follow.
TEST_F(DisplayPageTest, DefaultsWithoutADisplayModeKeepTheUsersMode) {
    defaults_.videoMode = 0;
    defaults_.walkingSpeed = 7;  // out of range: kept
    user_.videoMode = 8;
    user_.walkingSpeed = 2;
    user_.viewSize = 3;
    user_.captioning = 0;
    OpenDisplay();
    With<DisplayOptionsPage>([this](DisplayOptionsPage& page) {
        Press(page, kConfigDefaults);
        EXPECT_EQ(user_.videoMode, 8);
        EXPECT_EQ(user_.walkingSpeed, 2);
        EXPECT_EQ(user_.viewSize, 7);
        EXPECT_EQ(user_.captioning, 1);
        EXPECT_EQ(State(page, kMode800), 1);
        EXPECT_EQ(State(page, kMode640), 0);
        EXPECT_EQ(State(page, kSize640), 1);
        EXPECT_EQ(State(page, 2403 + 3), 0);
        EXPECT_EQ(State(page, kCaptioning), 1);
        Press(page, kConfigCancel);
    });
    Run();
    EXPECT_EQ(boxes_, 0);
}

// The checkboxes change the record at once, but the file still says On until OK writes Off.
TEST_F(DisplayPageTest, CaptioningAndHintsReachTheRecordAtOnceAndTheFileOnOk) {
    OpenDisplay();
    With<DisplayOptionsPage>([this](DisplayOptionsPage& page) {
        Check(page, kCaptioning, 0);
        Check(page, kHints, 0);
        EXPECT_EQ(user_.captioning, 0);
        EXPECT_EQ(user_.hints, 0);
        EXPECT_EQ(FileText("PREF", "Captioning"), "On");
        Press(page, kConfigOk);
    });
    Run();
    EXPECT_EQ(FileText("PREF", "Captioning"), "Off");
    EXPECT_EQ(FileText("PREF", "Hints"), "Off");
}

// ---- the advanced page
// ---------------------------------------------------------------------------

class AdvancedPageTest : public ConfigFixture {
protected:
    // The advanced page is reached through the display page's advanced button.
    void OpenAdvanced() {
        With<BrightnessDlg>([](BrightnessDlg& page) { ClickTab(page, 3); });
        With<DisplayOptionsPage>([](DisplayOptionsPage& page) { Press(page, kAdvanced); });
    }
};

// Checking 2772 sets trilinear and mipMap together and ticks 2773; unchecking 2773 clears both and
// unticks 2772.
TEST_F(AdvancedPageTest, TrilinearBringsMipMapAndLosingMipMapDropsTrilinear) {
    OpenAdvanced();
    With<AdvancedOptionsPage>([this](AdvancedOptionsPage& page) {
        Check(page, 2772, 1);
        EXPECT_EQ(user_.trilinear, 1);
        EXPECT_EQ(user_.mipMap, 1);
        EXPECT_EQ(State(page, 2773), 1);
        Check(page, 2773, 0);
        EXPECT_EQ(user_.mipMap, 0);
        EXPECT_EQ(user_.trilinear, 0);
        EXPECT_EQ(State(page, 2772), 0);
        Press(page, kConfigCancel);
    });
    Run();
    EXPECT_TRUE(Steps().empty());
}

// Both choices raise a message box: 2768 stores rasterMode -1 and 2767 stores 3.
TEST_F(AdvancedPageTest, HardwareAlwaysNoticesAndSoftwareOnlyUnderTheDevice) {
    OpenAdvanced();
    With<AdvancedOptionsPage>([](AdvancedOptionsPage& page) { Choose(page, 2768); });
    AnswerBox();
    With<AdvancedOptionsPage>([this](AdvancedOptionsPage& page) {
        EXPECT_EQ(user_.rasterMode, -1);
        Choose(page, 2767);
    });
    AnswerBox();
    With<AdvancedOptionsPage>([this](AdvancedOptionsPage& page) {
        EXPECT_EQ(user_.rasterMode, 3);
        Press(page, kConfigCancel);
    });
    Run();
    EXPECT_EQ(boxes_, 2);
    EXPECT_TRUE(Steps().empty());
}

// A texture memory of 1 hides 2767, 2768 and 2107.
TEST_F(AdvancedPageTest, WithoutTextureMemoryTheRendererIsNotOffered) {
    gnTextureMemory = 1;
    OpenAdvanced();
    With<AdvancedOptionsPage>([](AdvancedOptionsPage& page) {
        EXPECT_FALSE(Shown(page, 2767));
        EXPECT_FALSE(Shown(page, 2768));
        EXPECT_FALSE(Shown(page, 2107));
        Press(page, kConfigCancel);
    });
    Run();
}

// Levels 1 and 2 show the frame rate and debug info controls. Level 3 adds 2775 and 2778, and
// level 0 hides them all.
TEST_F(AdvancedPageTest, TheDebugLevelDecidesTheDeveloperOptions) {
    struct Case {
        int level;
        bool frameRate, debugInfo, collisions;
    };
    for (const Case& c : {Case{0, false, false, false}, Case{1, true, true, false},
                          Case{2, true, true, false}, Case{3, true, true, true}}) {
        SCOPED_TRACE(c.level);
        gnDebugLevel = c.level;
        OpenAdvanced();
        With<AdvancedOptionsPage>([c](AdvancedOptionsPage& page) {
            EXPECT_EQ(Shown(page, 2765), c.frameRate);
            EXPECT_EQ(Shown(page, 2781), c.frameRate);
            EXPECT_EQ(Shown(page, 2766), c.debugInfo);
            EXPECT_EQ(Shown(page, 2775), c.collisions);
            EXPECT_EQ(Shown(page, 2778), c.collisions);
            Press(page, kConfigCancel);
        });
        Run();
        EXPECT_TRUE(Steps().empty());
    }
}

// Raster 1 shows 2771, 2772, 2773 and 2108; raster 3 shows 2400, 2402 and 2112 instead, with 2401
// on for rastSwMode 1. 2102 shows in both.
TEST_F(AdvancedPageTest, TheRasterModeDecidesBetweenFiltersAndVrStyles) {
    for (int raster : {1, 3}) {
        SCOPED_TRACE(raster);
        gnRasterMode = raster;
        user_.rastSwMode = 1;
        OpenAdvanced();
        With<AdvancedOptionsPage>([raster](AdvancedOptionsPage& page) {
            const bool software = raster == 3;
            for (int id : {2771, 2772, 2773, 2108})
                EXPECT_EQ(Shown(page, id), !software) << id;
            for (int id : {2400, 2402, 2112})
                EXPECT_EQ(Shown(page, id), software) << id;
            if (software) {
                EXPECT_EQ(State(page, 2401), 1);
            }
            // Smacker movies: the video style is offered.
            EXPECT_TRUE(Shown(page, 2102));
            Press(page, kConfigCancel);
        });
        Run();
    }
}

// Slider position 10 sets textureDetail to 100 - 10 = 90, and OK then reloads because a world is
// loaded. Defaults sets the record to 20 and the slider to 80 but marks no reload.
TEST_F(AdvancedPageTest, TheSliderThenOkReloadsTheTexturesAndDefaultsDoesNot) {
    effects_.world = 1;
    for (int useSlider : {1, 0}) {
        SCOPED_TRACE(useSlider);
        effects_.calls.clear();
        OpenAdvanced();
        With<AdvancedOptionsPage>([this, useSlider](AdvancedOptionsPage& page) {
            defaults_.textureDetail = 20;
            if (useSlider) {
                (void)page.Slider()->SetPos(10);
                page.OnCommand(page.Slider(), 400);
                EXPECT_EQ(user_.textureDetail, 90);
            } else {
                Press(page, kConfigDefaults);
                EXPECT_EQ(user_.textureDetail, 20);
                EXPECT_EQ(page.Slider()->GetPos(), 80);
            }
            Press(page, kConfigOk);
        });
        Run();
        EXPECT_EQ(effects_.Called("reload"), useSlider == 1);
    }
}

// Level 3 makes 2775 visible. Back (2777) returns to the display page with the edits kept, and OK
// there applies the collisions switch and 3D sound mode 2.
TEST_F(AdvancedPageTest, BackKeepsTheChangesAndReturnsToTheDisplayPage) {
    gnDebugLevel = 3;
    OpenAdvanced();
    With<AdvancedOptionsPage>([](AdvancedOptionsPage& page) {
        Check(page, 2774, 0);
        Check(page, 2775, 1);
        Press(page, 2777);
    });
    With<DisplayOptionsPage>([this](DisplayOptionsPage& page) {
        EXPECT_EQ(user_.sound3D, 2);
        Press(page, kConfigOk);
    });
    Run();
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(effects_.switches.collisionsOn, 1);
    EXPECT_EQ(effects_.switches.soundDeviceType, 2);
    EXPECT_TRUE(effects_.Called("sound 2"));
}

}  // namespace
