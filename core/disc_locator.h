// Finding the game's discs among the drives.
#pragma once

#include <cstddef>

// Asks whether the drive with that letter is a CD-ROM drive.
using CdDriveTest = bool (*)(char letter);

// Replaces the drive-type query ListCdDrives uses; null restores the default, the drive table's
// type of the drive. Returns the previous query.
CdDriveTest SetCdDriveTest(CdDriveTest test);

// Writes the letters of all CD-ROM drives from C to Z, in order, into 'out' as a string and
// returns their number; 'out' holds at least 27 characters.
int ListCdDrives(char* out);
