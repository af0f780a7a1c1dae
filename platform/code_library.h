// Libraries of code bound at run time by entry-point name, as the game binds its MIDI driver
// library. A library here is a named table of functions: the platform builds in the MIDI
// library "sos9505.dll" (platform/midi_library.h), and a
// test may put its own double (or nothing, for a missing library) in place of one for a scope.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace plat {

using FARPROC = void (*)();

struct CodeEntry {
    const char* name;
    FARPROC proc;
};

struct CodeLibrary;
using HLIBRARY = const CodeLibrary*;

// The library of that file name (any letter case, without directory); null when none is there.
// Every successful load takes one reference.
HLIBRARY LoadLibraryA(const char* fileName);
// The entry point of that exact name; null when the library has none.
FARPROC GetProcAddress(HLIBRARY library, const char* name);
// Gives up one reference; FALSE for a handle LoadLibraryA did not give.
BOOL FreeLibrary(HLIBRARY library);
// References held on the library of that file name.
int LibraryLoadCount(const char* fileName);

// The system version word: major in the low byte, minor in the next, bit 31 clear on the NT
// family. This platform reports NT 4.0.
DWORD GetVersion();

// Puts a library of the given entry points in place of the file name while it lives, or
// removes the library (std::nullopt) so that loading it fails.
class ScopedCodeLibrary {
public:
    ScopedCodeLibrary(std::string fileName, std::optional<std::vector<CodeEntry>> entries);
    ~ScopedCodeLibrary();
    ScopedCodeLibrary(const ScopedCodeLibrary&) = delete;
    ScopedCodeLibrary& operator=(const ScopedCodeLibrary&) = delete;

private:
    std::string key_;
};

}  // namespace plat
