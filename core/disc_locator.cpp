#include "core/disc_locator.h"

#include "platform/drives.h"

namespace {

bool IsCdDrive(char letter) {
    const char root[] = {letter, ':', '\\', '\0'};
    return plat::GetDriveType(root) == plat::DRIVE_CDROM;
}

CdDriveTest gCdDriveTest = IsCdDrive;

}  // namespace

CdDriveTest SetCdDriveTest(CdDriveTest test) {
    const CdDriveTest previous = gCdDriveTest;
    gCdDriveTest = test ? test : IsCdDrive;
    return previous;
}

int ListCdDrives(char* out) {
    int count = 0;
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        if (gCdDriveTest(letter)) out[count++] = letter;
    out[count] = '\0';
    return count;
}
