// The file calls the game makes, over the drive table and the game's path names
// (platform/paths.h): raw handles, directory search, attributes and times, copies and deletes.
// Result codes keep the values the game compares; GetLastError tells why a call failed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace plat {

// One raw handle type for every open file: the file manager's entries, the world engine's
// texture library and the LZW decoder's file mode all read through it.
using FileHandle = int32_t;
constexpr FileHandle INVALID_HANDLE_VALUE = -1;
constexpr FileHandle HFILE_ERROR = -1;

// Access and sharing of CreateFile.
constexpr uint32_t GENERIC_READ = 0x80000000u;
constexpr uint32_t GENERIC_WRITE = 0x40000000u;
constexpr uint32_t FILE_SHARE_READ = 0x1;
constexpr uint32_t FILE_SHARE_WRITE = 0x2;
// Dispositions of CreateFile.
constexpr uint32_t CREATE_NEW = 1;
constexpr uint32_t CREATE_ALWAYS = 2;
constexpr uint32_t OPEN_EXISTING = 3;
constexpr uint32_t OPEN_ALWAYS = 4;
constexpr uint32_t TRUNCATE_EXISTING = 5;

// Styles of OpenFile: access in the low bits, sharing in bits 4-6, then the actions.
constexpr uint32_t OF_READ = 0x0;
constexpr uint32_t OF_WRITE = 0x1;
constexpr uint32_t OF_READWRITE = 0x2;
constexpr uint32_t OF_SHARE_COMPAT = 0x0;
constexpr uint32_t OF_SHARE_EXCLUSIVE = 0x10;
constexpr uint32_t OF_SHARE_DENY_WRITE = 0x20;
constexpr uint32_t OF_SHARE_DENY_READ = 0x30;
constexpr uint32_t OF_SHARE_DENY_NONE = 0x40;
constexpr uint32_t OF_DELETE = 0x200;
constexpr uint32_t OF_CREATE = 0x1000;
constexpr uint32_t OF_EXIST = 0x4000;

// Seek origins.
constexpr uint32_t FILE_BEGIN = 0;
constexpr uint32_t FILE_CURRENT = 1;
constexpr uint32_t FILE_END = 2;
constexpr uint32_t INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

// Attributes.
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// 100-nanosecond intervals since 1 January 1601, UTC.
struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
};

// One directory entry, as a directory search or a stat gives it.
struct FindData {
    uint32_t attributes = 0;
    FILETIME lastWriteTime;
    uint64_t size = 0;
    std::string name;  // the host's name, with its case
};

// Opens or creates a file; INVALID_HANDLE_VALUE on failure. Sharing is enforced among the
// handles of this process: a second open is refused with ERROR_SHARING_VIOLATION when either
// side does not share the other's access.
FileHandle CreateFile(const char* path, uint32_t access, uint32_t share, uint32_t disposition);
// The older call: OF_READ/OF_WRITE/OF_READWRITE with a sharing mode, OF_CREATE to create or
// empty, OF_EXIST to test and close, OF_DELETE to delete. HFILE_ERROR on failure; OF_EXIST and
// OF_DELETE give 0 on success.
FileHandle OpenFile(const char* path, uint32_t style);
bool CloseHandle(FileHandle handle);

// Reads up to 'count' bytes; 'done' gets the number read (0 at the end of the file).
[[nodiscard]] bool ReadFile(FileHandle handle, void* buffer, uint32_t count, uint32_t* done);
[[nodiscard]] bool WriteFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t* done);
// Moves the position; the new position (below 2^32), or INVALID_SET_FILE_POINTER when the
// position would be negative or the handle is bad.
uint32_t SetFilePointer(FileHandle handle, int32_t distance, uint32_t origin);
// The size, or INVALID_SET_FILE_POINTER (0xFFFFFFFF) when the handle is bad.
uint32_t GetFileSize(FileHandle handle);
// Cuts or extends the file at the current position.
bool SetEndOfFile(FileHandle handle);

// The short forms: count read or written, or 0xFFFFFFFF on error.
uint32_t _lread(FileHandle handle, void* buffer, uint32_t count);
uint32_t _lwrite(FileHandle handle, const void* buffer, uint32_t count);
// The new position, or -1.
int32_t _llseek(FileHandle handle, int32_t offset, int origin);
FileHandle _lclose(FileHandle handle);  // 0, or HFILE_ERROR

bool DeleteFile(const char* path);
// Fails when the new name exists.
bool MoveFile(const char* from, const char* to);
// Copies the bytes and the last-write time; with failIfExists an existing target is an error.
bool CopyFile(const char* from, const char* to, bool failIfExists);
bool CreateDirectory(const char* path);
bool RemoveDirectory(const char* path);

uint32_t GetFileAttributes(const char* path);
// Only the read-only attribute is kept by the host.
bool SetFileAttributes(const char* path, uint32_t attributes);
// Attributes, size and last-write time of one entry; false when it does not exist.
bool GetFileInformation(const char* path, FindData& data);
// The same for a host path (the running program's own file, which no drive letter need reach).
bool GetHostFileInformation(const std::string& hostPath, FindData& data);

// Directory search with '*' and '?' in the last component, matched without regard to case;
// "." and ".." are listed in every directory but a drive's root. Entries come in name order.
FileHandle FindFirstFile(const char* pattern, FindData& data);
bool FindNextFile(FileHandle search, FindData& data);
bool FindClose(FileHandle search);

// The DOS date and time of a file time, with no conversion to local time.
bool FileTimeToDosDateTime(const FILETIME& time, uint16_t* dosDate, uint16_t* dosTime);

// C stdio over a game path ("VIDEO.LOG", "power.log"), found without regard to case.
std::FILE* OpenStdioFile(const char* path, const char* mode);

// Number of handles open now (files and searches); for tests of leaks.
size_t OpenHandleCount();

}  // namespace plat
