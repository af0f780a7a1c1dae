// The process: its command line as the one string the game parses, its priority and its end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// Joins argv[1..] with single blanks, as the system hands the game its command line.
std::string JoinCommandLine(int argc, const char* const* argv);

// Remembers the command line for GetCommandLine.
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(std::string line);
// The arguments without the program name; never null.
const char* GetCommandLine();

// The host path of the program file that is running; empty when the system cannot tell.
std::string ExecutablePath();

// Ends the process at once with 'code' after flushing the C streams; no destructor runs, so
// nothing returns into objects the caller has already torn down.
[[noreturn]] void ExitProcess(int code);

// Runs 'work' in a copy of the process made for it, and waits at most 'limitMs' for the copy to
// end (then ends it). Nothing the work changes reaches this process: it may draw and change what
// it likes and leaves through the copy's end, which runs no destructor and no exit handler. Only
// the calling thread goes on in the copy. False when no copy could be made, or it did not end
// by itself in time or ended with a failure.
bool RunInCopy(const std::function<bool()>& work, int limitMs);

// Scheduling priority of the process. There is no scheduler to tell here: the class is kept and
// read back, nothing else changes.
enum : uint32_t { NORMAL_PRIORITY_CLASS = 0x20, HIGH_PRIORITY_CLASS = 0x80 };
using ProcessHandle = void*;
// A token that names this process.
ProcessHandle GetCurrentProcess();
// False for a handle that is not this process or a class other than the two above.
bool SetPriorityClass(ProcessHandle process, uint32_t priorityClass);
// NORMAL_PRIORITY_CLASS until set; 0 for a handle that is not this process.
uint32_t GetPriorityClass(ProcessHandle process);

}  // namespace plat
