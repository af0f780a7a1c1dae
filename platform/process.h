// The process: its command line as the one string the game parses, and its end.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Joins argv[1..] with single blanks, as the system hands the game its command line.
std::string JoinCommandLine(int argc, const char* const* argv);

// Remembers the command line for GetCommandLine.
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(std::string line);
// The arguments without the program name; never null.
const char* GetCommandLine();

// Ends the process at once with 'code' after flushing the C streams; no destructor runs, so
// nothing returns into objects the caller has already torn down.
[[noreturn]] void ExitProcess(int code);

}  // namespace plat
