// Tells the player of the game files that could not be read or saved (core/file_faults.h): a box
// for each kind of fault that names each file noted since the last box, and why.
#pragma once

#include <string>
#include <string_view>

#include "core/file_faults.h"

// The string of a reason in plain words ("the disk is full"); a missing member fills in its name.
std::string FaultReasonText(const FileFaultNote& note);
// "<file> (<reason>)" for each note, joined by ", ".
std::string FaultList(const std::vector<FileFaultNote>& notes);

// Every kind noted and not told yet: between passes of the main loop, and in the dialogs that
// list players and saved games once they are filled, where a box can run.
void TellFileFaults();
// Only the files not saved: at the end of a run, after the settings were written.
void TellUnsavedFiles();
// The files not read, as what the game cannot start without: before a start that fails ends.
void TellFilesNeededToStart();
// The resume save that was refused and set aside ('keptAs', a game path; empty when it stayed
// where it was): told in a box of its own, and counted as told.
void TellRefusedResumeSave(std::string_view file, FaultReason why, std::string_view keptAs);
