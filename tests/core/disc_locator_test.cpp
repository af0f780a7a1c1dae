#include "core/disc_locator.h"

#include <gtest/gtest.h>

#include "testkit/temp_drive.h"

namespace {

TEST(DiscLocatorTest, ListsTheCdDrivesOfTheDriveTableInOrder) {
    testkit::TempDrive drive;  // C: fixed
    drive.AddDrive('G', plat::DRIVE_CDROM, "ZELTDEMO2");
    drive.AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO1", /*mediaPresent=*/false);
    drive.AddDrive('D', plat::DRIVE_FIXED, "DATA");
    char letters[27];
    EXPECT_EQ(ListCdDrives(letters), 2);
    EXPECT_STREQ(letters, "EG");
}

}  // namespace
