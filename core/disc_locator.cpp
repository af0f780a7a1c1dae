#include "core/disc_locator.h"

namespace {

bool NoCdDrive(char) {
    return false;
}

CdDriveTest gCdDriveTest = NoCdDrive;

}  // namespace

CdDriveTest SetCdDriveTest(CdDriveTest test) {
    const CdDriveTest previous = gCdDriveTest;
    gCdDriveTest = test ? test : NoCdDrive;
    return previous;
}

int ListCdDrives(char* out) {
    int count = 0;
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        if (gCdDriveTest(letter)) out[count++] = letter;
    out[count] = '\0';
    return count;
}
