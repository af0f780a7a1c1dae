// The game's path names ("C:\GAME\PLAYERS\ann.plr", "PLAYERS\ANN.PLR", "savegame.000") over
// the host's case-sensitive file system: completion against a current directory, and the
// host name of each component found without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Upper-cases ASCII letters only; bytes above 127 stay as they are.
char AsciiUpper(char c);
std::string AsciiUpper(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Matches a name against a pattern of '*' and '?' without regard to case. "*.*" matches every
// name, with or without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The current directory, a full path such as "C:\GAME" or "C:\" (the root keeps its backslash).
// Copies it with a terminating zero when it fits; returns its length, or the size needed
// (length + 1) when the buffer is too small.
uint32_t GetCurrentDirectory(uint32_t bufferSize, char* buffer);
std::string CurrentDirectory();
// Changes to an existing directory; false (and nothing changed) when it does not exist.
bool SetCurrentDirectory(const char* path);

// The directory the program was started from, a full path; the current directory at the time
// the drives were first set up unless SetProgramDirectory chose another.
std::string ProgramDirectory();
void SetProgramDirectory(const std::string& fullPath);
// "<program directory>\WARDHALL.EXE", copied like GetCurrentDirectory.
uint32_t GetModuleFileName(char* buffer, uint32_t bufferSize);

// Makes a full, normalised path: '/' read as '\', relative paths completed with the current
// directory (a leading '\' means the current drive's root, "X:name" the current directory
// when it is on X, else X's root), "." and repeated separators dropped, ".." taking off one
// component (never above the root). The letter case is kept. False for an empty path, a bad
// drive letter or a path without any current directory.
bool GetFullPathName(std::string_view path, std::string& full);

// Joins a name that comes from a file or a user (a player's or a saved game's name) to a
// directory, refusing names that could leave it: empty, ".", "..", or holding '\', '/' or ':'.
bool JoinNameInside(std::string_view directory, std::string_view name, std::string& path);

// Where a full or relative path lies on the host.
struct HostPath {
    std::string path;  // host path; the last component with the host's case when it exists
    bool exists = false;
    bool isDirectory = false;
};

// Resolution failures, with the system's error codes.
enum : uint32_t {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_NO_MORE_FILES = 18,
    ERROR_NOT_READY = 21,
    ERROR_WRITE_FAULT = 29,
    ERROR_READ_FAULT = 30,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_HANDLE_EOF = 38,
    ERROR_FILE_EXISTS = 80,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_INVALID_NAME = 123,
    ERROR_NEGATIVE_SEEK = 131,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_ALREADY_EXISTS = 183,
};

// Finds every directory of the path on the host without regard to case (exact names first).
// The last component may be missing: 'exists' is then false and it keeps the name as given,
// so that a new file takes the name the game gave it. Returns ERROR_SUCCESS or the error.
uint32_t ResolveHostPath(std::string_view path, HostPath& host);

// The error of the last failed file or path call of this thread.
uint32_t GetLastError();
void SetLastError(uint32_t error);

}  // namespace plat

namespace plat::detail {
// The stored current and program directories, set without any check (start-up and tests).
std::string StoredCurrentDirectory();
void StoreCurrentDirectory(std::string fullPath);
std::string StoredProgramDirectory();
void StoreProgramDirectory(std::string fullPath);
}  // namespace plat::detail
