/*
 * Tests how an mci.dat table of decoder rows is parsed, how a row is matched against the installed
 * drivers, and how the chosen row ends up in the game settings. The fixture points the platform
 * registry file and Windows directory into a temporary drive and installs its own GameSettings
 * under pgUserSettings, restoring both afterwards. Helpers write a registry Description or a
 * SYSTEM.INI [mci] entry so that detection has something to find. FillMciDeviceCombo keeps a table
 * that ApplyMciDeviceChoice then reads, so calling FreeMciDeviceList between them changes what a
 * choice does.
 */
#include "media/mci_device_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"

namespace {

// The device name is appended to this prefix to form the key whose Description value detection
// reads.
const char* kMciKey = "System\\CurrentControlSet\\Control\\MediaResources\\mci\\";

// Records what the combo filler adds and selects; selected starts at -99 so a test can tell
// whether Select was ever called.
struct RecordingList : MciChoiceList {
    std::vector<std::string> items;
    int selected = -99;
    void AddItem(const char* text) override { items.emplace_back(text); }
    void Select(int index) override { selected = index; }
};

class MciDeviceTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous paths are saved before redirection so that TearDown can put them back for
        // later tests.
        previousRegistry_ = plat::GetRegistryFile();
        plat::SetRegistryFile(drive_.Host("registry.txt"));
        previousWindows_ = plat::GetWindowsDirectory();
        plat::SetWindowsDirectory(drive_.Host("WINDOWS"));
        // Sentinel values that no detection result produces, so tests can see whether
        // auto-selection wrote anything.
        settings_.mciDefault = -2;
        settings_.mciDisplay = 0x77;
    }
    void TearDown() override {
        // Drops any table a combo fill kept, so it cannot carry into the next test.
        FreeMciDeviceList();
        plat::SetRegistryFile(previousRegistry_);
        plat::SetWindowsDirectory(previousWindows_);
    }

    void Installed(const std::string& device, const std::string& description) {
        ASSERT_TRUE(plat::RegistrySetString(plat::HKEY_LOCAL_MACHINE, kMciKey + device,
                                            "Description", description));
    }
    void InSystemIni(const char* device, const char* driver) {
        ASSERT_EQ(plat::WritePrivateProfileString("mci", device, driver, "SYSTEM.INI"), 1);
    }

    testkit::TempDrive drive_{'C'};
    std::string previousRegistry_;
    std::string previousWindows_;
    // Installed as pgUserSettings for the fixture's lifetime, so the functions under test read and
    // write this object.
    GameSettings settings_{"wardhall.ini"};
    testkit::ScopedInstall<GameSettings> install_{pgUserSettings, &settings_};
};

// NUMBER=3 against four rows shows the cap; the flags use 0x, decimal and 0X forms; row two ends
// after an empty driver; row three has a negative first number.
const char* kTable =
    "; known drivers\r\n"
    "NUMBER=3\r\n"
    "\"Card One\" 0x8001 \"dvdone\" \"One Decoder\" \"one.drv\" 0 48 640 356\r\n"
    "\"Card Two\" 32769 \"dvdtwo\" \"Two Decoder\" \"\"\r\n"
    "\"Card Three\" 0X1F \"dvdthree\" \"Three\" \"three.drv\" -5 7 10 20\r\n"
    "\"Card Four\" 1 \"dvdfour\" \"Four\" \"four.drv\" 1 1 1 1\r\n";

TEST_F(MciDeviceTableTest, RowsTakeTheirFieldsWithHexAndDecimalFlags) {
    const std::vector<MCIDevice> rows = ParseMciDat(kTable);
    ASSERT_EQ(rows.size(), 3u) << "NUMBER caps the rows";
    EXPECT_STREQ(rows[0].name, "Card One");
    EXPECT_EQ(rows[0].flags, 0x8001u);
    EXPECT_EQ(rows[1].flags, 32769u);
    EXPECT_EQ(rows[2].flags, 0x1Fu);
    EXPECT_STREQ(rows[0].device, "dvdone");
    EXPECT_STREQ(rows[0].description, "One Decoder");
    EXPECT_STREQ(rows[0].driver, "one.drv");
    EXPECT_EQ(rows[0].left, 0);
    EXPECT_EQ(rows[0].top, 48);
    EXPECT_EQ(rows[0].right, 640);
    // The last field is added to top: 48 + 356 = 404.
    EXPECT_EQ(rows[0].bottom, 404);
    EXPECT_STREQ(rows[1].driver, "");
    EXPECT_EQ(rows[1].right, 0);
    // The minus sign is skipped with everything else before a digit.
    EXPECT_EQ(rows[2].left, 5);
    // The third number is likewise added to left: 5 + 10 = 15.
    EXPECT_EQ(rows[2].right, 15);
}

// Rows without a device or description are dropped, a row ending after its description is kept
// with an empty driver and a zero area, and an unclosed final quote keeps the text up to the end
// of input.
TEST_F(MciDeviceTableTest, ShortRowsAreKeptOrDroppedByWhereTheyEnd) {
    const std::vector<MCIDevice> rows = ParseMciDat(
        "NUMBER 4\n"
        "\"No device\" 0x10\n"
        "\"No description\" 0x10 \"dev\"\n"
        "\"Ends after description\" 0x20 \"dev\" \"desc\"\n"
        "\"Unclosed\" 7 \"dev\" \"de");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0].name, "Ends after description");
    EXPECT_EQ(rows[0].flags, 0x20u);
    EXPECT_STREQ(rows[0].driver, "");
    EXPECT_EQ(rows[0].bottom, 0);
    EXPECT_STREQ(rows[1].description, "de");
}

// The NUMBER line must come before any row and lie between 1 and 4999.
TEST_F(MciDeviceTableTest, NoTableWithoutAGoodNumberLineFirst) {
    const char* row = "\"Card\" 1 \"dev\" \"desc\" \"drv\" 1 2 3 4\n";
    EXPECT_TRUE(ParseMciDat(std::string(row) + "NUMBER 1\n").empty());
    EXPECT_TRUE(ParseMciDat(std::string("NUMBER 0\n") + row).empty());
    EXPECT_TRUE(ParseMciDat(std::string("NUMBER 5000\n") + row).empty());
    EXPECT_EQ(ParseMciDat(std::string("NUMBER 4999\n") + row).size(), 1u);
    // Once a table exists, later NUMBER lines are ignored.
    EXPECT_EQ(ParseMciDat(std::string("NUMBER 1\nNUMBER 3\n") + row + row).size(), 1u);
}

TEST_F(MciDeviceTableTest, LongTextsAreCutToTheirFields) {
    const std::string longName(100, 'N');
    const std::vector<MCIDevice> rows =
        ParseMciDat("NUMBER 1\n\"" + longName + "\" 1 \"averyveryverylongdevice\" \"d\"\n");
    ASSERT_EQ(rows.size(), 1u);
    // The name keeps 63 characters and the device 15.
    EXPECT_EQ(std::strlen(rows[0].name), 63u);
    EXPECT_STREQ(rows[0].device, "averyveryverylo");
}

// An empty table gives -2 and an unmatched one -1. The registry Description "The Three Decoder,
// rev 2" holds row three's description "Three" and beats the SYSTEM.INI match on row 0.
TEST_F(MciDeviceTableTest, TheRegistryPassWinsOverSystemIni) {
    const std::vector<MCIDevice> rows = ParseMciDat(kTable);
    EXPECT_EQ(DetectMciDevice({}), -2);
    EXPECT_EQ(DetectMciDevice(rows), -1);
    InSystemIni("dvdone", "ONE.DRV");
    EXPECT_EQ(DetectMciDevice(rows), 0) << "the driver compares without regard to case";
    Installed("dvdthree", "The Three Decoder, rev 2");
    EXPECT_EQ(DetectMciDevice(rows), 2);
    Installed("dvdtwo", "two decoder");
    EXPECT_EQ(DetectMciDevice(rows), 2) << "the description test keeps case";
}

// Without a match, the standard device "dvdvideo" is stored with display 0; a match stores the
// row's flags, device and area.
TEST_F(MciDeviceTableTest, AutoSelectionStoresTheDetectedRowOrTheStandardDevice) {
    AutoSelectMciDevice();
    EXPECT_EQ(settings_.mciDisplay, 0x77) << "no mci.dat: nothing changes";
    EXPECT_EQ(settings_.mciDefault, -2);
    drive_.Put("mci.dat", kTable);
    AutoSelectMciDevice();
    EXPECT_EQ(settings_.mciDisplay, 0);
    EXPECT_STREQ(settings_.mpeg2Device, "dvdvideo");
    EXPECT_EQ(settings_.mciDefault, -1);
    InSystemIni("dvdone", "one.drv");
    AutoSelectMciDevice();
    EXPECT_EQ(settings_.mciDisplay, 0x8001);
    EXPECT_STREQ(settings_.mpeg2Device, "dvdone");
    EXPECT_EQ(settings_.mciArea[1], 48);
    EXPECT_EQ(settings_.mciArea[3], 404);
    EXPECT_EQ(settings_.mciDefault, 0);
}

// The standard device takes combo index 0, so row r appears at index r + 1: detected row 0 is
// selected as 1, and choice 3 stores row 2.
TEST_F(MciDeviceTableTest, TheComboListsTheStandardDeviceFirstAndKeepsAChoice) {
    RecordingList none;
    EXPECT_EQ(FillMciDeviceCombo(none), -1);
    EXPECT_TRUE(none.items.empty());
    drive_.Put("mci.dat", kTable);
    InSystemIni("dvdone", "one.drv");
    RecordingList list;
    ASSERT_EQ(FillMciDeviceCombo(list), 0);
    EXPECT_EQ(list.items, (std::vector<std::string>{"Standard MPEG2 Device", "Card One", "Card Two",
                                                    "Card Three"}));
    EXPECT_EQ(list.selected, 1) << "detected, since no choice was made";
    ApplyMciDeviceChoice(0);
    EXPECT_EQ(settings_.mciDefault, -1);
    EXPECT_STREQ(settings_.mpeg2Device, "dvdvideo");
    FreeMciDeviceList();
    RecordingList again;
    ASSERT_EQ(FillMciDeviceCombo(again), 0);
    EXPECT_EQ(again.selected, 0) << "the standard device, without a new detection";
    ApplyMciDeviceChoice(3);
    EXPECT_EQ(settings_.mciDefault, 2);
    EXPECT_STREQ(settings_.mpeg2Device, "dvdthree");
    ApplyMciDeviceChoice(9);
    EXPECT_EQ(settings_.mciDefault, -1) << "beyond the rows: the standard device";
}

// A stored row 7 lies beyond the three rows, so the standard entry is selected.
TEST_F(MciDeviceTableTest, AStoredChoiceBeyondANewerTableSelectsTheStandardDevice) {
    drive_.Put("mci.dat", kTable);
    settings_.mciDefault = 7;
    RecordingList list;
    ASSERT_EQ(FillMciDeviceCombo(list), 0);
    EXPECT_EQ(list.selected, 0);
    FreeMciDeviceList();
    ApplyMciDeviceChoice(2);
    EXPECT_EQ(settings_.mciDefault, 7) << "no kept table: nothing";
}

}  // namespace
