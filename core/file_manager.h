// The file manager: every file the game opens, read, written and closed through one table of
// open files. A path that is already open is not opened again; its entry is shared by use count,
// so a library archive that many parts read has its directory read once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/cursor_list.h"
#include "core/library_header.h"
#include "platform/files.h"

// Open modes: OF_READ, OF_WRITE or OF_READWRITE open an existing file; this bit creates it, or
// empties one that exists, for writing whatever the other bits say.
constexpr uint32_t kOpenCreate = 0x20;

// One open file, shared by all who opened its path.
struct FileEntry {
    char drive = 0;
    std::string name;       // final component of the path
    std::string directory;  // without the drive, beginning and ending with '\'
    std::string date;       // last write, "%2d/%2d/%4d" month, day, year
    std::string time;       // last write, "%.2d:%.2d:%.2d"
    std::vector<LibraryDirEntry> libraryDirectory;  // empty for a plain file
    uint32_t attributes = 0;
    int32_t memberCount = 0;
    int32_t useCount = 0;
    plat::FileHandle handle = plat::INVALID_HANDLE_VALUE;
    int32_t fileSize = 0;  // at open; callers size their buffers by it
    uint8_t variant = 0;   // 1 for an "MDmd" library

    // "%c:%s%s" of drive, directory and name: the key of the table.
    std::string FullPath() const;
};

// The date and time texts of a DOS date and time.
std::string DosDateText(uint16_t dosDate);
std::string DosTimeText(uint16_t dosTime);

class FileManager : private CursorList<FileEntry> {
public:
    explicit FileManager(uint16_t parameter);
    // Entries still open are not closed here: the shutdown calls CloseAll first.
    ~FileManager();

    // The entry of the path, opened now or shared with an earlier open; null on failure.
    FileEntry* Open(const char* path, uint32_t mode);
    // Gives up one use; 0, or -1 when the handle could not be closed or the entry is unknown.
    int Close(FileEntry* entry);
    // Closes at once whatever the use count and deletes the file; 0 when it was deleted.
    int CloseAndDelete(FileEntry* entry);
    // Closes every entry whatever its use count; 0, or -1 at the first that cannot be closed.
    int CloseAll();

    // Replaces the whole file at 'path' at once: the old file stays as it was when anything
    // fails (a full disk among them), and keeps its permissions. Refused for a path open here.
    [[nodiscard]] bool WriteWholeFile(const char* path, std::span<const uint8_t> bytes);

    // Bytes read (short at the end of the file), or -1.
    int32_t Read(FileEntry* entry, void* buffer, int32_t count);
    // 'count' when every byte was written, else -1.
    int32_t Write(FileEntry* entry, const void* buffer, int32_t count);
    // The new position; -1 when the seek fails or the position read back differs.
    int32_t Seek(FileEntry* entry, int32_t offset, uint32_t origin);
    int32_t Tell(FileEntry* entry);
    // The size by seeking to the end; the position is left at the start of the file.
    int32_t Size(FileEntry* entry);
    // Not called by the game: one line ended by LF, CR, CR LF or the end of the file, without its
    // end, into a buffer of 'size' bytes (at most size - 1 characters and a zero); 0, or -1 on a
    // read error.
    int ReadLine(FileEntry* entry, char* buffer, int32_t size);
    // Not called by the game: prints the full path of every entry on stdout; the count minus
    // one.
    int ListOpenFiles();

    // Library members, found by name without regard to case (the first match wins). A null
    // entry, a file without directory or an unknown name gives -1; a name the library lacks is
    // noted for the player (core/file_faults.h), as the game asked for it.

    // Whether the library holds the member; a look that asks for nothing, so notes nothing.
    bool HasMember(FileEntry* entry, const char* name);

    // The offset of the member's header; its stored size (span to the next member minus 55)
    // through 'storedSize' when given.
    int32_t FindMember(FileEntry* entry, const char* name, int32_t* storedSize);
    // Positions the file at the member's header; its offset.
    int32_t SeekMember(FileEntry* entry, const char* name);
    // The whole member, unpacked; its unpacked size. A null *buffer gets a new[] buffer of that
    // size, which belongs to the caller from then on, also when the read fails. A caller's own
    // buffer must hold the whole member: use ReadMemberInto where its size is fixed.
    int32_t ReadMember(FileEntry* entry, const char* name, uint8_t** buffer);
    // The same into a caller's buffer of 'capacity' bytes; -1 when the member does not fit.
    int32_t ReadMemberInto(FileEntry* entry, const char* name, uint8_t* buffer, int32_t capacity);
    // The unpacked size from the header; the file is left after the 55 header bytes.
    int32_t MemberSize(FileEntry* entry, const char* name);
    // Not called by the game: the header and the stored bytes as they are (stored size + 55
    // bytes); 0 or -1.
    int ReadRawMember(FileEntry* entry, const char* name, uint8_t** buffer);
    // Not called by the game: unpacks a member held in memory: 'member' holds 'memberSize'
    // bytes, its header first. A null *buffer gets a new[] buffer of the unpacked size; 0 or -1.
    int DecodeMember(const uint8_t* member, int32_t memberSize, uint8_t** buffer);
    // Not called by the game: prints the directory on stdout; -1 for a file without directory.
    int ListMembers(FileEntry* entry);

    int32_t OpenCount();
    uint16_t Parameter() const { return parameter_; }

private:
    static std::string CompletePath(const char* path);
    FileEntry* FindOpen(const std::string& fullPath);
    bool Locate(FileEntry* entry);
    FileEntry* OpenNew(const std::string& fullPath, uint32_t mode);
    // 'asked': opened for reading, so that a library name without a library is damage.
    void ReadLibraryDirectory(FileEntry& entry, bool asked);
    int32_t FindMemberIndex(FileEntry* entry, const char* name);
    int32_t ReadMemberData(FileEntry* entry, const char* name, uint8_t** buffer, int32_t capacity);

    uint16_t parameter_;
    std::mutex lock_;
};

// Not called by the game: appends the text to "VIDEO.LOG" in the current directory.
void AppendVideoLog(const char* text);

// The one file manager, made at start-up; null before and after.
extern FileManager* pgFileManager;
// The open main picture library (GRAPHICS.LS or GRAPHIC8.LS), or null.
extern FileEntry* gGraphicsLibrary;
