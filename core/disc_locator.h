// Finding the game's discs among the drives. Up to eight discs, each assigned a drive letter by
// the settings (CD_MAP "Disk%d"); a CD-ROM drive holds disc n when its volume label is
// "ZELTDEMO" followed by n; a disc on a fixed or network drive (a copy on a hard disk) is always
// there. A disc set is an 8-bit mask, bit i for disc i + 1. Numbered data files lie in
// <root>DATA\<dir>\<dir>.<nnn>. Prompting for a disc belongs to the game layer (game/data_files.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kDiscSlots = 8;
inline constexpr int kDataDirCount = 98;
inline constexpr char kDiscLabelStem[] = "ZELTDEMO";

// Root path ("E:\") of the drive assigned to each disc; entry i is disc i + 1.
extern std::string gDiscDrives[kDiscSlots];
// Discs known to be reachable now, and discs on fixed or network drives.
extern uint8_t gReachableDiscs;
extern uint8_t gHardDiscs;
// The data directory names by index: 0 empty, 1-56 C01-C56, 57-89 R01-R33, 90 C57, 91 EXAM,
// 92 R34, 93 R35, 94 C58, 95 C59, 96 SOUND, 97 C60.
const char* DataDirName(int index);

inline uint8_t DiscMaskFromNumber(int n) {
    return n >= 1 && n <= kDiscSlots ? static_cast<uint8_t>(1u << (n - 1)) : 0;
}
// 1 + the position of the lowest set bit; 0 for an empty mask.
int DiscNumberFromMask(uint8_t mask);
// The lowest disc of the mask as a one-bit mask.
inline uint8_t LowestDisc(uint8_t mask) {
    return static_cast<uint8_t>(mask & (~mask + 1));
}

// Rebuilds the drive entries and both masks from the user settings: a CD-ROM drive whose label
// equals "ZELTDEMO<n>" without regard to case holds disc n; a fixed or network drive holds its
// disc for good.
void ScanDiscDrives();
// Re-reads the labels of the assigned CD-ROM drives: a label starting with the stem holds the
// disc of the digit behind it. The hard discs stay reachable.
void RescanDiscLabels();

// The drive entry of the lowest disc of the mask ("" for none).
const std::string& DiscRootPath(uint8_t mask);
// The drive letter of the lowest disc of the mask; 0 for none.
char DiscDriveLetter(uint8_t mask);
// 1 when the lowest disc of the mask is on a hard drive, or its drive now has its label (then
// marked found); else 0.
int CheckDiscLabel(uint8_t mask);
// A drive holds one disc at a time: the discs sharing the lowest disc's drive are no longer
// reachable, then the mask is.
void MarkDiscFound(uint8_t mask);

// Drive kinds of a letter.
bool IsCdRomDrive(char letter);
bool IsFixedDrive(char letter);
bool IsNetworkDrive(char letter);
// The volume label of a drive with a disc; false when there is none.
bool ReadCdLabel(char letter, std::string& out);
// The first CD-ROM drive from C to Z whose label equals the text, with case; 0 when none.
char FindCdByLabel(const char* label);

// Asks whether the drive with that letter is a CD-ROM drive.
using CdDriveTest = bool (*)(char letter);

// Replaces the drive-type query ListCdDrives uses; null restores the default, the drive table's
// type of the drive. Returns the previous query.
CdDriveTest SetCdDriveTest(CdDriveTest test);

// Writes the letters of all CD-ROM drives from C to Z, in order, into 'out' as a string and
// returns their number; 'out' holds at least 27 characters.
int ListCdDrives(char* out);
