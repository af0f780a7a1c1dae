// Game files that could not be read or saved, gathered for the player. The places that drop a
// damaged file, or fail to write one, note its name and why; the program tells the player in a
// box naming the files, at a moment when a box can be shown. Each file is told once a run for
// each kind of fault: a later, different file is told in a box of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class FileFault {
    kNotRead,          // game data the program could not read: parts of the game may be missing
    kNotSaved,         // a file the program could not write
    kLeftOut,          // a player's file or saved game the program could not read, left out
    kSettingsNotRead,  // the settings file: its defaults are used, the file is left as it is
    kRegistryNotRead,  // the registry file: it starts empty, the file is left as it is
    kPlayerDamaged,    // a player's file read in part: the player goes on at the first level
};

// Why, in the kinds the box puts into plain words.
enum class FaultReason : uint8_t {
    kUnknown,
    kMissing,
    kFolderMissing,
    kFolder,
    kNotAFile,
    kNoAccess,
    kTooLarge,
    kEmpty,
    kDamaged,
    kMemberMissing,  // a library that lacks a member asked of it
    kReadOnlyFile,
    kReadOnlyFolder,
    kReadOnlyDisk,
    kDiskFull,
};
inline constexpr int kFaultReasonCount = static_cast<int>(FaultReason::kDiskFull) + 1;

struct FileFaultNote {
    std::string file;  // as the box names it (FaultFileName)
    FaultReason reason = FaultReason::kUnknown;
    std::string member;  // the member a library lacks (kMemberMissing)
};

// Notes 'file' unless it was noted or told for this kind already in this run (in any letter
// case); the first reason noted is the one told.
void NoteFileFault(FileFault fault, std::string_view file, FaultReason reason,
                   std::string_view member = {});

// The files of one kind noted and not told, in the order noted; they count as told from now on.
std::vector<FileFaultNote> TakeFileFaults(FileFault fault);

// Counts 'file' as told for this kind, when a box of its own has said so.
void CountAsTold(FileFault fault, std::string_view file);

// Forgets every fault and every file told, as a new run starts (for tests).
void ResetFileFaults();

// The name a box shows for a file: a library of the game as the game spells it, a path with one
// backslash between its parts.
std::string FaultFileName(std::string_view file);

// Why the file at a game path could not be read: what the system objects to, else that it is
// empty or damaged.
FaultReason ReadFaultOf(std::string_view gamePath);
// Why a whole-file read was refused, from the error number it left (platform/atomic_file.h).
FaultReason ReadFaultOfError(int error);
// Why it could not be written, given the system's error number of the failed write.
FaultReason WriteFaultOf(std::string_view gamePath, int error);

// Whether a name is one of a library archive (".LS"): such a file is expected to be one.
bool IsLibraryName(std::string_view name);
