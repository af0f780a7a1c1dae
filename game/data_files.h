// The game's numbered data files on its discs: which disc to use, asking the player for a disc
// that is not in its drive (the "Change CD" dialog), the paths of numbered and examine files and
// opening them. The drive-level part (drive entries, labels, masks) is core/disc_locator.h.
#pragma once

#include <cstdint>
#include <string>

struct FileEntry;

// The lowest reachable disc of the mask; else the preferred disc of the game state when it is in
// the mask; else the lowest disc of the mask. A one-bit mask (0 for an empty mask).
uint8_t PickDisc(uint8_t mask);

// The drive letter holding the lowest disc of the mask, after asking the player as often as
// needed; 0 when the player cancels (only with allowCancel) or the dialog cannot run.
char PromptForDisc(uint8_t mask, int allowCancel);
// A drive letter for one of the discs of the mask: a reachable one (a hard disc first), else
// the player is asked for the preferred or the lowest disc. 0 when the player cancels.
char DriveForDisc(uint8_t mask, int allowCancel);
// Scans the drives and puts the drive of disc 1 in the path's first character; 1, or 0 with
// the path unchanged.
int PutDiscDriveInPath(char* path, int allowCancel);
// Not called by the game: 0 when 'value' is -1 or disc 1 is reachable; else the prompt for
// disc 1.
char RequestFirstDisc(int value, int allowCancel);

// "<root>DATA\" of disc 1; 1, or 0 when no disc results: the game is then asked to quit,
// keeping the resume save.
int LocateDataDirectory(std::string& out);
// Numbered file k of data directory d (0-97): <root>DATA\<dir>\<dir>.<kkk>, or the stem
// <root>DATA\<dir> for k = -1. 1, or 0 with 'out' empty.
int DataFilePath(int d, int k, std::string& out);
// The examine file of item k on the disc PickDisc chooses from the mask; 1, or 0.
int ExamFilePath(int k, uint8_t mask, std::string& out);

// Opens numbered file k of directory d (0-97) for reading; null when no disc is found (no
// message) or the file is missing ("File Error" box).
FileEntry* OpenDataFile(int d, int k);
// Opens a file by its path, with the same box when it is missing.
FileEntry* OpenNamedDataFile(const char* path);

// How the prompt asks the player: runs the dialog with the message and returns the id of the
// button pressed. Null puts back the Change CD dialog.
using ChangeCdRunner = int (*)(const char* message, int allowCancel);
ChangeCdRunner SetChangeCdRunner(ChangeCdRunner runner);
