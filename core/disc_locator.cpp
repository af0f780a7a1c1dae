/*
 * Maps each configured disc slot to a drive root and keeps two disc masks: discs reachable now,
 * and discs on fixed or network drives. ScanDiscDrives rebuilds everything from the settings'
 * drive letters, and a CD-ROM slot counts only when its volume label is the stem plus the disc
 * number. RescanDiscLabels, CheckDiscLabel and MarkDiscFound later update the reachable mask
 * alone, and ListCdDrives uses a replaceable drive test.
 */
#include "core/disc_locator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/game_settings.h"
#include "platform/drives.h"
#include "platform/paths.h"

// Slot i holds disc i+1's root, such as "D:\\", and is empty when no valid letter is set for it.
std::string gDiscDrives[kDiscSlots];
uint8_t gReachableDiscs = 0;
uint8_t gHardDiscs = 0;

namespace {

constexpr uint32_t kFailCriticalErrors = 0x0001;

std::string Root(char letter) {
    return std::string(1, letter) + ":\\";
}

uint32_t DriveType(char letter) {
    return plat::GetDriveType(Root(letter).c_str());
}

bool IsCdDrive(char letter) {
    return DriveType(letter) == plat::DRIVE_CDROM;
}

CdDriveTest gCdDriveTest = IsCdDrive;

// Without settings the count is 0, and the clamp keeps every slot index inside gDiscDrives.
int DiscCount() {
    return pgUserSettings != nullptr ? std::clamp(pgUserSettings->discCount, 0, kDiscSlots) : 0;
}

char AssignedLetter(int disc) {
    return gDiscDrives[disc].empty() ? 0 : gDiscDrives[disc][0];
}

}  // namespace

// The names are built once: indices 1-56 name C01-C56, 57-89 name R01-R33 (60 gives "R04"), and
// 90-97 take the listed names. Index 0 stays empty, and any out-of-range index gives an empty
// string.
const char* DataDirName(int index) {
    static const auto names = [] {
        std::array<std::string, kDataDirCount> n;
        char text[8];
        for (int i = 1; i <= 56; ++i) {
            std::snprintf(text, sizeof text, "C%02d", i);
            n[i] = text;
        }
        for (int i = 57; i <= 89; ++i) {
            std::snprintf(text, sizeof text, "R%02d", i - 56);
            n[i] = text;
        }
        const char* rest[] = {"C57", "EXAM", "R34", "R35", "C58", "C59", "SOUND", "C60"};
        for (int i = 0; i < 8; ++i)
            n[90 + i] = rest[i];
        return n;
    }();
    return index >= 0 && index < kDataDirCount ? names[index].c_str() : "";
}

// The lowest set bit wins, so 0b0110 gives disc 2, and a mask with no bit set gives 0.
int DiscNumberFromMask(uint8_t mask) {
    for (int i = 0; i < kDiscSlots; ++i)
        if (mask & (1u << i)) return i + 1;
    return 0;
}

bool IsCdRomDrive(char letter) {
    return DriveType(letter) == plat::DRIVE_CDROM;
}

bool IsFixedDrive(char letter) {
    return DriveType(letter) == plat::DRIVE_FIXED;
}

bool IsNetworkDrive(char letter) {
    return DriveType(letter) == plat::DRIVE_REMOTE;
}

bool ReadCdLabel(char letter, std::string& out) {
    char label[64] = {};
    if (!plat::GetVolumeInformation(Root(letter).c_str(), label, sizeof label)) return false;
    out = label;
    return true;
}

// Clears both masks and all roots first; a drive of another type still gets its root but stays
// unreachable.
void ScanDiscDrives() {
    gReachableDiscs = 0;
    gHardDiscs = 0;
    for (std::string& root : gDiscDrives)
        root.clear();
    const int count = DiscCount();
    for (int i = 0; i < count; ++i) {
        const char letter = plat::AsciiUpper(pgUserSettings->discMap[i]);
        if (letter < 'A' || letter > 'Z') continue;
        gDiscDrives[i] = Root(letter);
        const uint8_t mask = DiscMaskFromNumber(i + 1);
        if (IsCdRomDrive(letter)) {
            const uint32_t previous = plat::SetErrorMode(kFailCriticalErrors);
            std::string label;
            const bool read = ReadCdLabel(letter, label);
            plat::SetErrorMode(previous);
            const std::string wanted = kDiscLabelStem + std::to_string(i + 1);
            if (read && plat::EqualsNoCase(label, wanted)) gReachableDiscs |= mask;
        } else if (IsFixedDrive(letter) || IsNetworkDrive(letter)) {
            gReachableDiscs |= mask;
            gHardDiscs |= mask;
        }
    }
}

// Reads each drive letter's label at most once, even when slots share that letter. Hard discs keep
// their bits, and any other slot is reachable only when the digit after the stem equals its disc
// number.
void RescanDiscLabels() {
    // Per drive letter: 0 not read yet, -1 no disc, else the disc number found there.
    int slot[26] = {};
    const size_t stem = std::strlen(kDiscLabelStem);
    uint8_t reachable = gHardDiscs;
    for (int i = 0; i < kDiscSlots; ++i) {
        const uint8_t mask = DiscMaskFromNumber(i + 1);
        const char letter = AssignedLetter(i);
        if ((gHardDiscs & mask) || letter < 'A' || letter > 'Z') continue;
        int& held = slot[letter - 'A'];
        if (held == 0) {
            std::string label;
            held = -1;
            if (ReadCdLabel(letter, label) && label.size() > stem &&
                plat::EqualsNoCase(std::string_view(label).substr(0, stem), kDiscLabelStem))
                held = label[stem] - '0';
        }
        if (held == i + 1) reachable |= mask;
    }
    gReachableDiscs = reachable;
}

// Returns a static empty string when no disc bit is set, so the returned reference stays valid.
const std::string& DiscRootPath(uint8_t mask) {
    static const std::string none;
    const int n = DiscNumberFromMask(mask);
    return n == 0 ? none : gDiscDrives[n - 1];
}

char DiscDriveLetter(uint8_t mask) {
    const std::string& root = DiscRootPath(mask);
    return root.empty() ? 0 : root[0];
}

// One drive holds one disc at a time, so other slots sharing this letter lose their reachable bit
// before mask is set.
void MarkDiscFound(uint8_t mask) {
    const char letter = DiscDriveLetter(mask);
    for (int i = 0; i < kDiscSlots; ++i)
        if (letter != 0 && AssignedLetter(i) == letter)
            gReachableDiscs &= static_cast<uint8_t>(~DiscMaskFromNumber(i + 1));
    gReachableDiscs |= mask;
}

// Returns 1 at once for a hard disc; otherwise 1 only when the lowest disc's drive reads its exact
// label, which also marks the disc found. In every other case it returns 0 and leaves the masks
// unchanged.
int CheckDiscLabel(uint8_t mask) {
    const uint8_t disc = LowestDisc(mask);
    if (disc == 0) return 0;
    if (gHardDiscs & disc) return 1;
    const char letter = DiscDriveLetter(disc);
    std::string label;
    if (letter == 0 || !ReadCdLabel(letter, label)) return 0;
    if (!plat::EqualsNoCase(label, kDiscLabelStem + std::to_string(DiscNumberFromMask(disc))))
        return 0;
    MarkDiscFound(disc);
    return 1;
}

// The label comparison is exact, case included, unlike the disc checks; the result is 0 when no
// CD-ROM matches or label is null.
char FindCdByLabel(const char* label) {
    if (label == nullptr) return 0;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        std::string found;
        if (IsCdRomDrive(letter) && ReadCdLabel(letter, found) && found == label) return letter;
    }
    return 0;
}

// A null test restores the real drive-type test, and the previous test is returned so the caller
// can put it back.
CdDriveTest SetCdDriveTest(CdDriveTest test) {
    const CdDriveTest previous = gCdDriveTest;
    gCdDriveTest = test ? test : IsCdDrive;
    return previous;
}

// out must hold up to 24 letters plus the terminator.
int ListCdDrives(char* out) {
    int count = 0;
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        if (gCdDriveTest(letter)) out[count++] = letter;
    out[count] = '\0';
    return count;
}
