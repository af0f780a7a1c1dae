/*
 * Drives the configuration screen's audio, brightness, key and drive pages through ConfigFixture.
 * Each test opens the screen on the brightness page and moves to another page with ClickTab. It
 * acts inside steps queued with With<Page>, answers any message box with AnswerBox, and lets Run
 * finish the screen. Results are read from the user_ record, the effects_ log of applied calls,
 * boxes_ and the help_ topics. While a page is open its edits reach only the record: OK applies
 * them through effects_, and Cancel puts them back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/game_state.h"
#include "tests/menus/config_fixture.h"
#include "windows/combo_box.h"
#include "windows/dd_video.h"
#include "windows/list_box.h"

namespace {

using config_test::ConfigFixture;
using config_test::Steps;

// ---- the audio page
// ------------------------------------------------------------------------------

class AudioPageTest : public ConfigFixture {
protected:
    // Tab 1 of the screen is the audio page; the brightness page is the one showing when the
    // screen opens.
    void OpenAudio() {
        With<BrightnessDlg>([](BrightnessDlg& page) { ClickTab(page, 1); });
    }
    // Moves a slider as a user would: set its position, then send command 400, which the page
    // reads to update the record. A missing slider fails the assertion and returns from this
    // helper only, not from the test.
    static void Slide(AudioOptionsPage& page, int id, int position) {
        VScroll* slider = page.Slider(id);
        ASSERT_NE(slider, nullptr);
        (void)slider->SetPos(position);
        page.OnCommand(slider, 400);
    }
};

TEST_F(AudioPageTest, TheSlidersTopIsLoudestAndTheirBottomSilent) {
    OpenAudio();
    With<AudioOptionsPage>([this](AudioOptionsPage& page) {
        // Positions run opposite to volume: the fixture's master volume 80 shows at 20, and
        // position 40 stands for music 60.
        EXPECT_EQ(page.Slider(2600)->GetPos(), 20);
        EXPECT_EQ(page.Slider(2602)->GetPos(), 40);
        struct Case {
            int id, position;
            int32_t GameSettings::*setting;
            int value;
        };
        // Each case maps position p to 100 - p, kept within 0..100: 0 gives 100, 30 gives 70, and
        // 109 would give -9, so it stays 0.
        const Case cases[] = {
            {2600, 0, &GameSettings::masterVolume, 100},
            {2601, 100, &GameSettings::soundVolume, 0},
            {2603, 109, &GameSettings::movieVolume, 0},
            {2602, 30, &GameSettings::musicVolume, 70},
        };
        for (const Case& c : cases) {
            Slide(page, c.id, c.position);
            EXPECT_EQ(user_.*c.setting, c.value) << c.id;
        }
        // Checking 2301 and 2303 sets the two mute flags in the record straight away, before any
        // OK.
        Check(page, 2301, 1);
        Check(page, 2303, 1);
        EXPECT_EQ(user_.systemMute, 1);
        EXPECT_EQ(user_.soundMute, 1);
        // Nothing takes effect before OK.
        EXPECT_TRUE(effects_.calls.empty());
        Press(page, kConfigOk);
    });
    Run();
    // The master volume of 0 set above reaches effects_ only after OK has run.
    EXPECT_TRUE(effects_.Called("master 0"));
    EXPECT_TRUE(effects_.Called("music 70"));
}

// Stored volumes outside 0..100 are clamped before display: 150 gives 100 - 150 = -50, shown as 0,
// and -20 gives 120, shown as 100.
TEST_F(AudioPageTest, AVolumeAboveAHundredShowsAtTheTop) {
    user_.masterVolume = 150;
    user_.musicVolume = -20;
    OpenAudio();
    With<AudioOptionsPage>([](AudioOptionsPage& page) {
        EXPECT_EQ(page.Slider(2600)->GetPos(), 0);
        EXPECT_EQ(page.Slider(2602)->GetPos(), 100);
        Press(page, kConfigCancel);
    });
    Run();
}

TEST_F(AudioPageTest, ChoosingTheCurrentDriverAgainStillReopensIt) {
    OpenAudio();
    With<AudioOptionsPage>([](AudioOptionsPage& page) {
        ListBox* list = page.Drivers();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 2);
        EXPECT_EQ(list->GetCurSel(), 0);
        // Re-sending the unchanged selection already sets the screen's music driver flag.
        page.OnCommand(list, kListSelChanged);
        EXPECT_TRUE(page.Screen().MusicDriverChanged());
        (void)list->SetCurSel(1);
        page.OnCommand(list, kListSelChanged);
        Press(page, kConfigOk);
    });
    Run();
    // The chosen name lands in the record, and the driver flag makes Apply close and then open the
    // music.
    EXPECT_STREQ(user_.midiDriverName, "Wavetable");
    EXPECT_TRUE(effects_.Called("close music"));
    EXPECT_TRUE(effects_.Called("open music"));
}

TEST_F(AudioPageTest, TheDriverListHoldsAtMostNineNamesAndMayBeEmpty) {
    // Zero and twelve drivers bracket the limit: twelve show as nine rows, none leave the list
    // empty. In both passes no row is selected, and Cancel keeps the record's driver name.
    for (size_t found : {size_t{0}, size_t{12}}) {
        SCOPED_TRACE(found);
        // The fixture's driver names are replaced on each pass, so the second pass does not see
        // the first pass's list.
        effects_.drivers.clear();
        for (size_t i = 0; i < found; ++i)
            effects_.drivers.push_back("Driver " + std::to_string(i));
        OpenAudio();
        With<AudioOptionsPage>([found](AudioOptionsPage& page) {
            EXPECT_EQ(page.Drivers()->GetCount(), found == 0 ? 0 : 9);
            EXPECT_EQ(page.Drivers()->GetCurSel(), -1);
            Press(page, kConfigCancel);
        });
        Run();
        EXPECT_STREQ(user_.midiDriverName, "General MIDI");
    }
}

TEST_F(AudioPageTest, DefaultsResetTheVolumesButNotTheDriver) {
    user_.masterVolume = 10;
    user_.musicMute = 1;
    std::snprintf(user_.midiDriverName, sizeof user_.midiDriverName, "Wavetable");
    OpenAudio();
    With<AudioOptionsPage>([this](AudioOptionsPage& page) {
        // Defaults resets the volumes and mutes in the record and moves the controls to match,
        // while the driver name set above is left alone.
        Press(page, kConfigDefaults);
        EXPECT_EQ(user_.masterVolume, 80);
        EXPECT_EQ(user_.musicMute, 0);
        EXPECT_STREQ(user_.midiDriverName, "Wavetable");
        EXPECT_EQ(page.Slider(2600)->GetPos(), 20);
        // 2304 reads 0 alongside musicMute, which Defaults cleared.
        EXPECT_EQ(State(page, 2304), 0);
        Press(page, kConfigCancel);
    });
    Run();
}

// ---- the brightness page
// -------------------------------------------------------------------------

class BrightnessPageTest : public ConfigFixture {
protected:
    // Gives the fake DDVideo two drivers with driver 0 in use and installs it as pgDDVideo for the
    // page to read. TearDown resets the install before the base fixture's own teardown.
    void SetUp() override {
        ConfigFixture::SetUp();
        const char* names[] = {"display", "secondary"};
        const char* descriptions[] = {"Primary Display Driver", "Second Card"};
        video_.driverCount = 2;
        for (int i = 0; i < 2; ++i) {
            std::snprintf(video_.drivers[i].name, sizeof video_.drivers[i].name, "%s", names[i]);
            std::snprintf(video_.drivers[i].description, sizeof video_.drivers[i].description, "%s",
                          descriptions[i]);
        }
        video_.chosenDriver = 0;
        installVideo_.emplace(pgDDVideo, &video_);
    }
    void TearDown() override {
        installVideo_.reset();
        ConfigFixture::TearDown();
    }
    // Returns null when the item is missing or is not a ComboBox.
    static ComboBox* Combo(ConfigPage& page, int id) {
        return dynamic_cast<ComboBox*>(page.GetDlgItem(id));
    }

    DDVideo video_;
    std::optional<testkit::ScopedInstall<DDVideo>> installVideo_;
};

TEST_F(BrightnessPageTest, SmackerMoviesHideTheMpegList) {
    for (int type : {1, 0}) {
        SCOPED_TRACE(type);
        user_.videoType = type;
        With<BrightnessDlg>([type](BrightnessDlg& page) {
            // videoType 1 hides controls 2105 and 2106; 0 shows them.
            EXPECT_EQ(Shown(page, 2106), type != 1);
            EXPECT_EQ(Shown(page, 2105), type != 1);
            Press(page, kConfigCancel);
        });
        Run();
    }
}

// Each entry reads name/description. Re-choosing the driver in use stores its name without a box;
// choosing the other raises one message box, answered below. Cancel restores the saved name
// "gone".
TEST_F(BrightnessPageTest, TheDriverInUseIsChosenWithoutANotice) {
    std::snprintf(user_.videoDevice, sizeof user_.videoDevice, "gone");
    With<BrightnessDlg>([this](BrightnessDlg& page) {
        ComboBox* box = Combo(page, 2115);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->GetCount(), 2);
        char text[64];
        (void)box->GetItem(1, text, sizeof text);
        EXPECT_STREQ(text, "secondary/Second Card");
        EXPECT_EQ(box->GetCurSel(), 0);  // an unknown name: the driver in use
        page.OnCommand(box, kComboChosen);
        EXPECT_STREQ(user_.videoDevice, "display");
        (void)box->SetCurSel(1);
        page.OnCommand(box, kComboChosen);
    });
    AnswerBox();
    With<BrightnessDlg>([this](BrightnessDlg& page) {
        EXPECT_STREQ(user_.videoDevice, "secondary");
        Press(page, kConfigCancel);
    });
    Run();
    EXPECT_EQ(boxes_, 1);
    EXPECT_STREQ(user_.videoDevice, "gone");
}

TEST_F(BrightnessPageTest, ASavedDeviceNameIsSelected) {
    std::snprintf(user_.videoDevice, sizeof user_.videoDevice, "secondary");
    With<BrightnessDlg>([](BrightnessDlg& page) {
        EXPECT_EQ(Combo(page, 2115)->GetCurSel(), 1);
        Press(page, kConfigCancel);
    });
    Run();
}

TEST_F(BrightnessPageTest, LongDriverNamesAreCutToTheText) {
    // Both fields are filled entirely with letters, yet the combined item text is cut to 255
    // characters.
    std::memset(video_.drivers[0].name, 'n', sizeof video_.drivers[0].name);
    std::memset(video_.drivers[0].description, 'd', sizeof video_.drivers[0].description);
    ComboBox box(0, 0, 200, 100, nullptr, 1, 0);
    // FillVideoDevices returns 0 when it filled the box and -1 for a null box.
    EXPECT_EQ(BrightnessDlg::FillVideoDevices(&box), 0);
    char text[600] = {};
    (void)box.GetItem(0, text, sizeof text);
    EXPECT_EQ(std::strlen(text), 255u);
    EXPECT_EQ(BrightnessDlg::FillVideoDevices(nullptr), -1);
}

// Cancel undoes the edits made while the page was open, leaving both fields equal to the fixture's
// defaults.
TEST_F(BrightnessPageTest, CancelRestoresTheVideoSettingsFromTheFile) {
    drive_.Put("mci.dat", "");
    user_.videoType = 0;
    With<BrightnessDlg>([this](BrightnessDlg& page) {
        user_.mciDisplay = 5;
        std::snprintf(user_.mpeg2Device, sizeof user_.mpeg2Device, "changed");
        Press(page, kConfigCancel);
    });
    Run();
    EXPECT_EQ(user_.mciDisplay, defaults_.mciDisplay);
    EXPECT_STREQ(user_.mpeg2Device, defaults_.mpeg2Device);
}

// ---- the keyboard page
// ---------------------------------------------------------------------------

class KeyPageTest : public ConfigFixture {
protected:
    void OpenKeys() {
        // Tab 2 is the key page.
        With<BrightnessDlg>([](BrightnessDlg& page) { ClickTab(page, 2); });
    }
    // Clicks five pixels inside the row's field; each click on a field toggles it as the selected
    // row.
    static void ClickRow(KeyConfigDlg& page, int row) {
        const Window* field = page.Row(row).field;
        ASSERT_NE(field, nullptr);
        page.OnLBDown(field->Left() + 5, field->Top() + 5);
    }
    // Select, press, deselect: a key press binds only while its row is selected.
    static void Rebind(KeyConfigDlg& page, int row, int key) {
        ClickRow(page, row);
        page.OnKeyDown(key);
        ClickRow(page, row);
    }
};

// Row indices of the key page, and the key code that the page shows as Down arrow.
constexpr int kForward = 0;
constexpr int kBackward = 1;
constexpr int kEyeLevel = 3;
constexpr int kLookForward = 10;
constexpr int kRun = 12;
constexpr int kCaption = 13;
constexpr int kDownArrow = 40;

// Forward starts on Up arrow. Moving it to Down arrow clashes with Backward, so both rows count
// two users and Forward's field is drawn with red pixels. OK and a tab click then each raise a box
// and leave the page open. Rebinding Backward to 'B' clears the clash, and OK writes 40 and 66,
// the code of 'B'.
TEST_F(KeyPageTest, TwoBindingsOnOneKeyAreRedAndHoldThePage) {
    OpenKeys();
    With<KeyConfigDlg>([this](KeyConfigDlg& page) {
        EXPECT_EQ(std::string(page.Row(kForward).field->GetText()), "Up arrow");
        Rebind(page, kForward, kDownArrow);
        EXPECT_EQ(std::string(page.Row(kForward).field->GetText()), "Down arrow");
        EXPECT_EQ(page.Row(kForward).useCount, 2);
        EXPECT_EQ(page.Row(kBackward).useCount, 2);
        const Window* field = page.Row(kForward).field;
        // Scans the field from ten pixels in for any pure red pixel, stopping at the first.
        bool red = false;
        for (int x = field->Left() + 10; x < field->Right() && !red; ++x)
            for (int y = field->Top() + 2; y < field->Bottom() && !red; ++y)
                red = pgWinMan->Screen()->GetPixel(x, y) == Value(0xFF0000);
        EXPECT_TRUE(red);
        Press(page, kConfigOk);
    });
    AnswerBox();
    With<KeyConfigDlg>([](KeyConfigDlg& page) {
        EXPECT_FALSE(page.IsEnded());
        ClickTab(page, 3);
    });
    AnswerBox();
    With<KeyConfigDlg>([](KeyConfigDlg& page) {
        EXPECT_FALSE(page.IsEnded());
        // NextTab still names the key page, so the click on tab 3 was refused.
        EXPECT_EQ(page.Screen().NextTab(), 2);
        Rebind(page, kBackward, 'B');
        EXPECT_EQ(page.Row(kForward).useCount, 1);
        EXPECT_EQ(page.Row(kBackward).useCount, 1);
        Press(page, kConfigOk);
    });
    Run();
    EXPECT_EQ(boxes_, 2);
    EXPECT_TRUE(Steps().empty());
    EXPECT_TRUE(effects_.Called("bindings 40 66"));
}

TEST_F(KeyPageTest, EyeLevelAndLookForwardMayShareAKeyButNotWithAThird) {
    OpenKeys();
    With<KeyConfigDlg>([](KeyConfigDlg& page) {
        // Setting Look forward to 13 leaves both counts at 1, so these two rows may share a key; a
        // third row on the same key makes all three count 3.
        Rebind(page, kLookForward, 13);
        EXPECT_EQ(page.Row(kEyeLevel).useCount, 1);
        EXPECT_EQ(page.Row(kLookForward).useCount, 1);
        Rebind(page, kRun, 13);
        EXPECT_EQ(page.Row(kEyeLevel).useCount, 3);
        EXPECT_EQ(page.Row(kLookForward).useCount, 3);
        EXPECT_EQ(page.Row(kRun).useCount, 3);
        Press(page, kConfigCancel);
    });
    Run();
    EXPECT_TRUE(effects_.calls.empty());
}

// The caption row is disabled and holds 'X', yet its key is not counted, so Run can take 'X'
// without a conflict.
TEST_F(KeyPageTest, TheHiddenCaptionKeyIsFreeForOthers) {
    OpenKeys();
    With<KeyConfigDlg>([](KeyConfigDlg& page) {
        EXPECT_FALSE(page.Row(kCaption).field->IsEnabled());
        EXPECT_EQ(page.Row(kCaption).code, 'X');
        Rebind(page, kRun, 'X');
        EXPECT_EQ(page.Row(kRun).useCount, 1);
        // HasConflicts reports 0 once no row counts more than one user.
        EXPECT_EQ(page.HasConflicts(), 0);
        Press(page, kConfigCancel);
    });
    Run();
}

TEST_F(KeyPageTest, OnlyBindableKeysAreTaken) {
    struct Case {
        int key;
        bool taken;
    };
    // The accepted cases sit at 8 and 41, 45 and 90, 94 and 111, 146 and 223; 7, 42, 44, 91, 93,
    // 112, 116, 144, 145 and 224 are refused.
    const Case cases[] = {{8, true},    {41, true},   {42, false},  {44, false},  {45, true},
                          {90, true},   {91, false},  {93, false},  {94, true},   {111, true},
                          {112, false}, {116, false}, {144, false}, {145, false}, {146, true},
                          {223, true},  {224, false}, {7, false}};
    for (const Case& c : cases)
        EXPECT_EQ(KeyConfigDlg::IsBindableKey(c.key), c.taken) << c.key;
    OpenKeys();
    With<KeyConfigDlg>([this](KeyConfigDlg& page) {
        ClickRow(page, kForward);
        // None of these keys rebinds Forward, which keeps its code 38; 112 shows the key page's
        // help topic 730 instead. With nothing changed, OK writes no bindings.
        for (int key : {112, 116, 91, 144})
            page.OnKeyDown(key);
        EXPECT_EQ(page.Row(kForward).code, 38);
        EXPECT_EQ(help_.topics, std::vector<int>{730});
        Press(page, kConfigOk);
    });
    Run();
    EXPECT_FALSE(effects_.CalledStartingWith("bindings"));
}

// Of two keys pressed while a row is selected, the last one stays, and the row stays selected. A
// second click clears it. A click at page offset (5, 440), off every field, clears the selection
// made on row 6.
TEST_F(KeyPageTest, AClickSelectsAFieldAndASecondDeselects) {
    OpenKeys();
    With<KeyConfigDlg>([](KeyConfigDlg& page) {
        ClickRow(page, 5);
        EXPECT_EQ(page.SelectedRow(), 5);
        page.OnKeyDown('A');
        page.OnKeyDown('S');
        EXPECT_EQ(page.Row(5).code, 'S');
        EXPECT_EQ(page.SelectedRow(), 5);
        ClickRow(page, 5);
        EXPECT_EQ(page.SelectedRow(), -1);
        ClickRow(page, 6);
        page.OnLBDown(page.Left() + 5, page.Top() + 440);
        EXPECT_EQ(page.SelectedRow(), -1);
        Press(page, kConfigCancel);
    });
    Run();
}

// Stores Forward on Down arrow before the screen opens, so the page starts with a clash. Defaults
// puts Forward back on 38 with no row counted twice; since that differs from the stored bindings,
// OK writes them.
TEST_F(KeyPageTest, DefaultsClearTheConflictsAndOkWritesOnlyChanges) {
    uint8_t bindings[kKeyBindingBytes];
    gGameState.GetKeyBindings(bindings);
    bindings[kForward] = kDownArrow;
    gGameState.SetKeyBindings(bindings);
    OpenKeys();
    With<KeyConfigDlg>([](KeyConfigDlg& page) {
        EXPECT_EQ(page.Row(kForward).useCount, 2);
        Press(page, kConfigDefaults);
        EXPECT_EQ(page.Row(kForward).code, 38);
        for (int i = 0; i < KeyConfigDlg::kRowCount; ++i)
            EXPECT_LE(page.Row(i).useCount, 1) << i;
        Press(page, kConfigOk);
    });
    Run();
    EXPECT_TRUE(effects_.Called("bindings 38 40"));
}

// ---- the drive page
// ------------------------------------------------------------------------------

class DrivePageTest : public ConfigFixture {
protected:
    void OpenDrives() {
        // Tab 4 is the drive page.
        With<BrightnessDlg>([](BrightnessDlg& page) { ClickTab(page, 4); });
    }
    // Reads field d's text by id 2820 + d; a missing field or null text reads as empty.
    static std::string Field(ConfigPage& page, int d) {
        Window* w = page.GetDlgItem(2820 + d);
        return w != nullptr && w->GetText() != nullptr ? w->GetText() : "";
    }
};

// Forward 1 moves to the next letter and 0 to the previous, each wrapping at the ends. A current
// letter not in the list gives the first letter either way, and an empty list gives 0.
TEST_F(DrivePageTest, TheArrowsStepThroughTheCdDrivesAndWrap) {
    struct Case {
        const char* drives;
        char current;
        int forward;
        char result;
    };
    const Case cases[] = {
        {"DE", 'E', 1, 'D'}, {"DE", 'D', 0, 'E'}, {"DE", 'D', 1, 'E'},
        {"DE", 'C', 1, 'D'}, {"DE", 'C', 0, 'D'}, {"", 'D', 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveSelectDlg::StepLetter(c.drives, c.current, c.forward), c.result)
            << c.drives << c.current << c.forward;
}

// The page sets discCount to 5 and hides the sixth field, 2825. The arrows change only the shown
// letters; OK writes the first five discMap entries, so entry 5 keeps 'Q', and triggers the scan.
TEST_F(DrivePageTest, CdDiscsShowFiveAndOkWritesOnlyThose) {
    user_.discMap[5] = 'Q';
    user_.discMap[1] = 'C';
    OpenDrives();
    With<DriveSelectDlg>([this](DriveSelectDlg& page) {
        EXPECT_EQ(user_.discCount, 5);
        EXPECT_FALSE(Shown(page, 2825));
        EXPECT_EQ(Field(page, 0), "D:");
        Press(page, 2800);  // down from D: E
        EXPECT_EQ(Field(page, 0), "E:");
        Press(page, 2811);  // up from C, not a CD-ROM drive: D
        EXPECT_EQ(Field(page, 1), "D:");
        EXPECT_EQ(user_.discMap[0], 'D');  // only OK stores them
        Press(page, kConfigOk);
    });
    Run();
    // Entries 0 and 1 take the stepped letters only after OK.
    EXPECT_EQ(user_.discMap[0], 'E');
    EXPECT_EQ(user_.discMap[1], 'D');
    EXPECT_EQ(user_.discMap[5], 'Q');
    EXPECT_TRUE(effects_.Called("scan"));
}

// videoType 0 loads template 1055 with a single disc field, so 2821 does not exist; 2810 steps
// field 0 from D to E, and entry 1 keeps D.
TEST_F(DrivePageTest, TheDvdShowsOneDisc) {
    user_.videoType = 0;
    OpenDrives();
    With<DriveSelectDlg>([this](DriveSelectDlg& page) {
        EXPECT_EQ(page.GetTemplateId(), 1055);
        EXPECT_EQ(user_.discCount, 1);
        EXPECT_EQ(page.GetDlgItem(2821), nullptr);
        Press(page, 2810);
        Press(page, kConfigOk);
    });
    Run();
    EXPECT_EQ(user_.discMap[0], 'E');
    EXPECT_EQ(user_.discMap[1], 'D');
}

// Cancel drops the stepped letter, leaving discMap[0] as it was.
TEST_F(DrivePageTest, CancelLeavesTheLettersOfTheFile) {
    OpenDrives();
    With<DriveSelectDlg>([](DriveSelectDlg& page) {
        Press(page, 2800);
        Press(page, kConfigCancel);
    });
    Run();
    EXPECT_EQ(user_.discMap[0], 'D');
}

// With an empty CD drive list there is no letter to step to, and the field keeps D.
TEST_F(DrivePageTest, WithoutCdDrivesTheFieldKeepsItsLetter) {
    user_.cdDrives[0] = '\0';
    OpenDrives();
    With<DriveSelectDlg>([](DriveSelectDlg& page) {
        Press(page, 2800);
        EXPECT_EQ(Field(page, 0), "D:");
        Press(page, kConfigCancel);
    });
    Run();
}

}  // namespace
