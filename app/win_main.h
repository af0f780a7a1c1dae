// Where every run of the program enters the game's own code.
#pragma once

#include "app/startup_params.h"
#include "windows/string_ids.h"

// The main window's class and title; a window holding them marks a running copy.
inline constexpr char kMainWindowTitle[] = "Dak Corvax: Wardhall Demo";

// The entry: records the stack top, refuses a second copy, scans the command line and
// remembers the current directory, then goes on with the start-up. Returns the exit code.
int WinMain(const char* commandLine);

// The entry's checks and scans after the stack top is recorded. False when the program ends
// here, with 'exitCode' set: 0 for a second copy, -1 when the current directory cannot be
// read.
bool EnterProgram(const char* commandLine, StartupParams& params, int& exitCode);
