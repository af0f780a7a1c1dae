// Tells the player of the game files that could not be read or saved (core/file_faults.h), once
// per run and kind, in a box that names them.
#pragma once

// Every kind noted and not told yet; between passes of the main loop, where a box can run.
void TellFileFaults();
// Only the files not saved: at the end of a run, after the settings were written.
void TellUnsavedFiles();
