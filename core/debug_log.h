// The game's developer diagnostics, gated by its debug level.
#pragma once

#include <cstdarg>

// Debug level 0-5 from the settings or the /D switch; nothing is printed at 0.
extern int gnDebugLevel;
// 1 when the debug level is 1 or more.
extern int gDebugMode;

// Prints a formatted line to the debug output when level is 1 or more and at most gnDebugLevel.
void DebugPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DebugPrintV(int level, const char* format, va_list args);

// A failure that leaves the player without a message while nothing happens (a save or the
// settings not written, a damaged room, scene, font or library): the line goes to standard error
// the first time it is reported, at any debug level, and to the debug output after that.
void ReportFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
