/*
 * Tests how game discs are located: CD drives listed from the drive table, disc numbers 1 to 8 as
 * single mask bits, directory names by index, and the drives the settings assign to each disc
 * scanned into gDiscDrives and the gReachableDiscs and gHardDiscs masks. The scan tests install
 * their own settings through pgUserSettings for the fixture's life.
 */
#include "core/disc_locator.h"

#include <gtest/gtest.h>

#include <string>

#include "core/game_settings.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"

namespace {

TEST(DiscLocatorTest, ListsTheCdDrivesOfTheDriveTableInOrder) {
    testkit::TempDrive drive;  // C: fixed
    drive.AddDrive('G', plat::DRIVE_CDROM, "ZELTDEMO2");
    drive.AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO1", /*mediaPresent=*/false);
    drive.AddDrive('D', plat::DRIVE_FIXED, "DATA");
    // Room for 26 letters and a terminator; E counts though no disc is in it, D is fixed, and the
    // letters come sorted, not in the order added.
    char letters[27];
    EXPECT_EQ(ListCdDrives(letters), 2);
    EXPECT_STREQ(letters, "EG");
}

TEST(DiscLocatorTest, MasksAndDirectoryNames) {
    EXPECT_EQ(DiscMaskFromNumber(1), 1);
    EXPECT_EQ(DiscMaskFromNumber(8), 0x80);
    EXPECT_EQ(DiscMaskFromNumber(0), 0);
    EXPECT_EQ(DiscMaskFromNumber(9), 0);
    // 0x0C has bits 2 and 3 set: the lowest, 0x04, is disc 3.
    EXPECT_EQ(DiscNumberFromMask(0x0C), 3);
    EXPECT_EQ(DiscNumberFromMask(0), 0);
    EXPECT_EQ(LowestDisc(0x0C), 0x04);
    const struct {
        int index;
        const char* name;
    } names[] = {{0, ""},     {1, "C01"},    {56, "C56"}, {57, "R01"}, {89, "R33"},
                 {90, "C57"}, {91, "EXAM"},  {92, "R34"}, {93, "R35"}, {94, "C58"},
                 {95, "C59"}, {96, "SOUND"}, {97, "C60"}, {98, ""},    {-1, ""}};
    // Indexes outside the table give an empty string rather than null.
    for (const auto& n : names)
        EXPECT_STREQ(DataDirName(n.index), n.name) << n.index;
}

class DiscScanTest : public testing::Test {
protected:
    DiscScanTest() : install_(pgUserSettings, &settings_) {}
    void Assign(int disc, char letter) {
        settings_.discMap[disc - 1] = letter;
        settings_.discCount = std::max(settings_.discCount, disc);
    }
    testkit::TempDrive drive_;  // C: fixed
    GameSettings settings_{"Dak.ini"};
    // Declared last, so the settings exist when installed and are uninstalled before they are
    // destroyed.
    testkit::ScopedInstall<GameSettings> install_;
};

TEST_F(DiscScanTest, ACdLabelMatchesWithoutCaseWhenScanningButNotWhenSearching) {
    drive_.AddDrive('E', plat::DRIVE_CDROM, "zeltdemo1");
    Assign(1, 'E');
    ScanDiscDrives();
    EXPECT_EQ(gDiscDrives[0], "E:\\");
    EXPECT_EQ(gReachableDiscs, 1);
    EXPECT_EQ(gHardDiscs, 0);
    EXPECT_EQ(FindCdByLabel("ZELTDEMO1"), 0);
    EXPECT_EQ(FindCdByLabel("zeltdemo1"), 'E');
}

TEST_F(DiscScanTest, FixedAndNetworkDrivesAreHardDiscs) {
    drive_.AddDrive('N', plat::DRIVE_REMOTE, "share");
    drive_.AddDrive('R', plat::DRIVE_REMOVABLE, "ZELTDEMO3");
    drive_.AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO9");
    Assign(1, 'C');
    Assign(2, 'N');
    Assign(3, 'R');
    Assign(4, 'E');  // wrong disc in the drive
    ScanDiscDrives();
    // Only C and N, discs 1 and 2, are reachable: the removable drive and the CD holding disc 9
    // are not.
    EXPECT_EQ(gReachableDiscs, 0x03);
    EXPECT_EQ(gHardDiscs, 0x03);
    EXPECT_EQ(CheckDiscLabel(0x01), 1);  // no label read
    EXPECT_EQ(CheckDiscLabel(0x08), 0);
    // Of bits 1 and 3 the lowest, disc 2, is the one whose root is given.
    EXPECT_EQ(DiscRootPath(0x0A), "N:\\");
}

TEST_F(DiscScanTest, RescanReadsTheDigitBehindTheStem) {
    drive_.AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO2");
    drive_.AddDrive('F', plat::DRIVE_CDROM, "zeltdemo3x");
    Assign(1, 'E');
    Assign(2, 'E');
    Assign(3, 'F');
    Assign(4, 'C');
    ScanDiscDrives();
    // Disc 1 is not: E holds disc 2, and F's label, with its trailing x, does not match a full
    // scan.
    EXPECT_EQ(gReachableDiscs, 0x0A);  // disc 2 in E, disc 4 on the hard disk
    RescanDiscLabels();
    EXPECT_EQ(gReachableDiscs, 0x0E);  // the stem and digit suffice
}

TEST_F(DiscScanTest, ADriveHoldsOneDiscAtATime) {
    drive_.AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO2");
    Assign(1, 'E');
    Assign(2, 'E');
    gDiscDrives[0] = "E:\\";
    gDiscDrives[1] = "E:\\";
    gHardDiscs = 0;
    gReachableDiscs = 0x01;
    EXPECT_EQ(CheckDiscLabel(0x02), 1);
    // E cannot hold discs 1 and 2 at once, so finding disc 2 there clears disc 1, and marking disc
    // 1 found clears disc 2.
    EXPECT_EQ(gReachableDiscs, 0x02);  // disc 1 is no longer counted
    MarkDiscFound(0x01);
    EXPECT_EQ(gReachableDiscs, 0x01);
}

}  // namespace
