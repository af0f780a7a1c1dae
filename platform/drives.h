// Drive letters: each one a host directory with a drive type and a volume label, as the game
// finds its discs by label and asks which drives are CD-ROMs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Drive types, with the values the game compares.
enum : uint32_t {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

struct DriveInfo {
    char letter = 'C';    // 'A'..'Z'
    std::string hostDir;  // the host directory that is the drive's root
    uint32_t type = DRIVE_FIXED;
    std::string label;         // volume label, with its case
    bool mediaPresent = true;  // false: a drive without a disc (no label, no files)
};

// Adds or replaces the mapping of one letter (any case). False for a letter outside A-Z or an
// empty host directory.
bool MapDrive(const DriveInfo& drive);
void UnmapDrive(char letter);
// Forgets every drive and the current directory.
void ClearDrives();
std::optional<DriveInfo> FindDrive(char letter);
std::vector<DriveInfo> ListDrives();

// Reads a drive table from text: entries separated by ';' or new lines, each
// "L=host directory[,type[,label[,empty]]]" with type one of fixed, cdrom, remote, removable,
// ramdisk, and "empty" for a drive without a disc. Replaces the table; false (table unchanged)
// on a malformed entry.
[[nodiscard]] bool LoadDriveTable(std::string_view text);

// Sets up the drives once for a run: WARDHALL_DRIVES when set (the text of LoadDriveTable),
// else C: as the host's working directory. The current directory becomes the place of the
// host's working directory on a mapped drive, else the root of the first drive.
void InitDrivesFromEnvironment();

// Drive calls of the system. 'root' is "X:\", "X:" or "X:/".
uint32_t GetDriveType(const char* root);
// Bit n for each mapped letter 'A' + n.
uint32_t GetLogicalDrives();
// The roots of the mapped drives ("C:\", "D:\", ...), each ended by a zero, the list by another:
// the length without the last zero; when the buffer is too small, the size it needs instead
// (nothing written).
uint32_t GetLogicalDriveStrings(uint32_t bufferSize, char* buffer);
// The volume label of a drive with a disc; false for an unmapped drive or one without a disc.
bool GetVolumeInformation(const char* root, char* labelBuffer, uint32_t labelBufferSize);
// Critical-error boxes do not exist here; keeps and returns the previous mode only.
uint32_t SetErrorMode(uint32_t mode);

// Saves the drive table, the current and the program directory, and puts them back at the end
// of a test.
class ScopedDriveTable {
public:
    ScopedDriveTable();
    ~ScopedDriveTable();
    ScopedDriveTable(const ScopedDriveTable&) = delete;
    ScopedDriveTable& operator=(const ScopedDriveTable&) = delete;

private:
    std::vector<DriveInfo> drives_;
    std::string currentDir_;
    std::string programDir_;
};

}  // namespace plat
