// Game files that could not be read or saved, gathered for the player. The places that find a
// damaged file or a failed write note its name; the program tells the player once per run and
// kind, in a box naming the files, at a moment when a box can be shown.
#pragma once

#include <string>
#include <string_view>

enum class FileFault { kNotRead, kNotSaved };

// Notes 'file' (the name the player finds in the game's folder) unless it is noted already (in
// any letter case) or the player was told of this kind of fault before in this run.
void NoteFileFault(FileFault fault, std::string_view file);

// The files of one kind noted and not told, in the order noted, joined by ", "; empty when
// there are none. Once a list was taken, later faults of that kind are not noted again.
std::string TakeFileFaults(FileFault fault);

// Forgets every fault and that any was told, as a new run starts (for tests).
void ResetFileFaults();
