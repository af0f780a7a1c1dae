#include "core/file_manager.h"

#include "platform/atomic_file.h"

#include <cstdio>
#include <cstring>

#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/lzw_decoder.h"
#include "platform/paths.h"

namespace {

constexpr uint32_t kAccessBits = plat::OF_WRITE | plat::OF_READWRITE;

plat::FileHandle OpenHandle(const std::string& fullPath, uint32_t mode) {
    if (mode & kOpenCreate) {
        return plat::CreateFile(fullPath.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE,
                                plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE,
                                plat::CREATE_ALWAYS);
    }
    return plat::OpenFile(fullPath.c_str(), mode & kAccessBits);
}

// Drive, directory and name of a completed path, so that FullPath() gives the path again.
void SplitPath(const std::string& fullPath, FileEntry& entry) {
    entry.drive = fullPath[0];
    size_t slash = fullPath.rfind('\\');
    if (slash == std::string::npos) {  // "C:NAME": no directory to split off
        entry.name = fullPath.substr(2);
        return;
    }
    entry.directory = fullPath.substr(2, slash - 1);
    entry.name = fullPath.substr(slash + 1);
}

void RecordDirectoryEntry(const std::string& fullPath, FileEntry& entry) {
    plat::FindData data;
    uint16_t dosDate = 0, dosTime = 0;
    if (!plat::GetFileInformation(fullPath.c_str(), data)) return;
    entry.attributes = data.attributes;
    if (plat::FileTimeToDosDateTime(data.lastWriteTime, &dosDate, &dosTime)) {
        entry.date = DosDateText(dosDate);
        entry.time = DosTimeText(dosTime);
    }
}

// A library the game asked for and cannot have is noted for the player; other files are looked
// for where missing is no fault (a picture tried as a plain file first).
void NoteLibraryNotOpened(const std::string& fullPath, uint32_t mode) {
    const size_t slash = fullPath.rfind('\\');
    const std::string name = fullPath.substr(slash == std::string::npos ? 2 : slash + 1);
    if ((mode & (kOpenCreate | kAccessBits)) != 0 || !IsLibraryName(name)) return;
    NoteFileFault(FileFault::kNotRead, name, ReadFaultOf(fullPath));
}

}  // namespace

std::string FileEntry::FullPath() const {
    return std::string(1, drive) + ":" + directory + name;
}

std::string DosDateText(uint16_t dosDate) {
    char text[20];
    std::snprintf(text, sizeof text, "%2d/%2d/%4d", (dosDate >> 5) & 0xF, dosDate & 0x1F,
                  (dosDate >> 9) + 1980);
    return text;
}

std::string DosTimeText(uint16_t dosTime) {
    char text[20];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", dosTime >> 11, (dosTime >> 5) & 0x3F,
                  (dosTime & 0x1F) * 2);
    return text;
}

FileManager* pgFileManager = nullptr;
FileEntry* gGraphicsLibrary = nullptr;

FileManager::FileManager(uint16_t parameter) : parameter_(parameter) {}

FileManager::~FileManager() {
    // The shutdown closes everything first; what is left is freed rather than leaked.
    if (Count() > 0) DebugPrint(1, "FileManager: %d files still open at the end\n", Count());
    while (Count() > 0) {
        FileEntry* entry = PopFirst();
        plat::CloseHandle(entry->handle);
        delete entry;
    }
}

std::string FileManager::CompletePath(const char* path) {
    std::string upper = plat::AsciiUpper(path);
    if (upper.size() >= 2 && upper[1] == ':') return upper;
    std::string current = plat::CurrentDirectory();
    if (current.empty() || upper.empty()) return {};
    if (current.back() != '\\') current += '\\';
    return current + upper;
}

// Leaves the cursor on the last entry when the path is not open.
FileEntry* FileManager::FindOpen(const std::string& fullPath) {
    FileEntry* entry = First();
    for (int32_t i = 0; i < Count(); ++i, entry = Next()) {
        if (entry->FullPath() == fullPath) return entry;
    }
    return nullptr;
}

// Puts the cursor on the very record, found by its address without reading it, so that a stale
// pointer is refused rather than followed. The caller holds the lock.
bool FileManager::Locate(FileEntry* entry) {
    FileEntry* item = First();
    for (int32_t i = 0; i < Count(); ++i, item = Next()) {
        if (item == entry) return true;
    }
    DebugPrint(1, "FileManager: entry %p is not open\n", static_cast<void*>(entry));
    return false;
}

bool FileManager::WriteWholeFile(const char* path, std::span<const uint8_t> bytes) {
    if (path == nullptr) return false;
    const std::string fullPath = CompletePath(path);
    if (fullPath.empty()) return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (FindOpen(fullPath) != nullptr) {
            DebugPrint(1, "FileManager: %s is open; not replaced\n", fullPath.c_str());
            return false;
        }
    }
    if (plat::ReplaceGameFileAtomically(fullPath, bytes)) return true;
    DebugPrint(1, "FileManager: cannot write %s\n", fullPath.c_str());
    return false;
}

FileEntry* FileManager::Open(const char* path, uint32_t mode) {
    if (path == nullptr) return nullptr;
    std::string fullPath = CompletePath(path);
    if (fullPath.empty()) return nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (FileEntry* entry = FindOpen(fullPath)) {
            ++entry->useCount;
            // The shared entry keeps the mode of its first open: nothing is emptied or opened
            // for writing here, so say so.
            if (mode & (kOpenCreate | kAccessBits)) {
                DebugPrint(1, "FileManager: %s is open already; mode 0x%x not applied\n",
                           fullPath.c_str(), mode);
            }
            return entry;
        }
    }
    FileEntry* created = OpenNew(fullPath, mode);
    if (created == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(lock_);
    if (!AppendAtEnd(created)) {
        plat::CloseHandle(created->handle);
        delete created;
        return nullptr;
    }
    return created;
}

FileEntry* FileManager::OpenNew(const std::string& fullPath, uint32_t mode) {
    plat::FileHandle handle = OpenHandle(fullPath, mode);
    if (handle == plat::INVALID_HANDLE_VALUE) {
        DebugPrint(2, "FileManager: cannot open %s (error %u)\n", fullPath.c_str(),
                   plat::GetLastError());
        NoteLibraryNotOpened(fullPath, mode);
        return nullptr;
    }
    uint32_t size = plat::SetFilePointer(handle, 0, plat::FILE_END);
    plat::SetFilePointer(handle, 0, plat::FILE_BEGIN);
    if (size == plat::INVALID_SET_FILE_POINTER || size > INT32_MAX) {
        DebugPrint(1, "FileManager: %s has no size below 2 GiB\n", fullPath.c_str());
        plat::CloseHandle(handle);
        NoteLibraryNotOpened(fullPath, mode);
        return nullptr;
    }
    auto* entry = new (std::nothrow) FileEntry;
    if (entry == nullptr) {
        plat::CloseHandle(handle);
        return nullptr;
    }
    SplitPath(fullPath, *entry);
    entry->useCount = 1;
    entry->handle = handle;
    entry->fileSize = static_cast<int32_t>(size);
    RecordDirectoryEntry(fullPath, *entry);
    ReadLibraryDirectory(*entry, (mode & (kOpenCreate | kAccessBits)) == 0);
    return entry;
}

// A library starts with "LSls" or "MDmd" and a first member named "~INDEX~" whose data is
// the directory. Anything else, or a directory that does not fit in the file, is a plain file;
// a file named as a library ("*.LS") that reads as a plain file is damaged, and the player is
// told rather than left to find its pictures gone.
void FileManager::ReadLibraryDirectory(FileEntry& entry, bool asked) {
    uint8_t bytes[kLibraryHeaderSize];
    int kind = Read(&entry, bytes, 4) == 4 ? LibraryMagicKind(std::span(bytes).first<4>()) : 0;
    Seek(&entry, 0, plat::FILE_BEGIN);
    const bool named = asked && IsLibraryName(entry.name);
    const FaultReason damage = entry.fileSize == 0 ? FaultReason::kEmpty : FaultReason::kDamaged;
    if (kind == 0) {
        if (named) {
            ReportFailure("FileManager: %s has no library mark\n", entry.FullPath().c_str());
            NoteFileFault(FileFault::kNotRead, entry.name, damage);
        }
        return;
    }
    entry.variant = kind == 2 ? 1 : 0;
    if (Read(&entry, bytes, kLibraryHeaderSize) != kLibraryHeaderSize) {
        Seek(&entry, 0, plat::FILE_BEGIN);
        if (named) NoteFileFault(FileFault::kNotRead, entry.name, damage);
        return;
    }
    LibraryHeader header = LibraryHeader::Parse(bytes);
    int64_t start = entry.variant ? kVariantHeaderSize : kLibraryHeaderSize;
    int64_t length = int64_t{header.entryCount} * kLibraryDirEntrySize;
    std::vector<uint8_t> raw;
    if (header.IsIndex() && header.entryCount >= 1) {
        if (start + length > entry.fileSize) {
            ReportFailure("FileManager: directory of %s (%d entries) runs past its end\n",
                          entry.FullPath().c_str(), header.entryCount);
            NoteFileFault(FileFault::kNotRead, entry.name, FaultReason::kDamaged);
        } else if (Seek(&entry, static_cast<int32_t>(start), plat::FILE_BEGIN) == start) {
            raw.resize(static_cast<size_t>(length));
            if (Read(&entry, raw.data(), static_cast<int32_t>(length)) != length) raw.clear();
        }
    } else if (named) {
        ReportFailure("FileManager: %s has no directory\n", entry.FullPath().c_str());
        NoteFileFault(FileFault::kNotRead, entry.name, FaultReason::kDamaged);
    }
    for (size_t at = 0; at + kLibraryDirEntrySize <= raw.size(); at += kLibraryDirEntrySize) {
        entry.libraryDirectory.push_back(
            LibraryDirEntry::Parse(std::span(raw).subspan(at).first<kLibraryDirEntrySize>()));
    }
    entry.memberCount = static_cast<int32_t>(entry.libraryDirectory.size());
    Seek(&entry, 0, plat::FILE_BEGIN);
}

int FileManager::Close(FileEntry* entry) {
    if (entry == nullptr) return -1;
    {
        // Giving up the last use and leaving the table is one step for Open's search.
        std::lock_guard<std::mutex> guard(lock_);
        if (!Locate(entry)) return -1;
        if (entry->useCount > 1) {
            --entry->useCount;
            return 0;
        }
        Remove();
    }
    bool closed = plat::CloseHandle(entry->handle);
    delete entry;
    return closed ? 0 : -1;
}

int FileManager::CloseAndDelete(FileEntry* entry) {
    if (entry == nullptr) return -1;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!Locate(entry)) return -1;
        Remove();
    }
    std::string fullPath = entry->FullPath();
    bool closed = plat::CloseHandle(entry->handle);
    delete entry;
    if (!closed) return -1;
    return plat::DeleteFile(fullPath.c_str()) ? 0 : -1;
}

// An entry whose handle will not close leaves the table all the same, so that no later open
// can hand it out again.
int FileManager::CloseAll() {
    std::lock_guard<std::mutex> guard(lock_);
    while (Count() > 0) {
        FileEntry* entry = PopFirst();
        bool closed = plat::CloseHandle(entry->handle);
        delete entry;
        if (!closed) return -1;
    }
    return 0;
}

int32_t FileManager::Read(FileEntry* entry, void* buffer, int32_t count) {
    uint32_t done = 0;
    if (entry == nullptr || count < 0) return -1;
    if (!plat::ReadFile(entry->handle, buffer, static_cast<uint32_t>(count), &done)) return -1;
    return static_cast<int32_t>(done);
}

int32_t FileManager::Write(FileEntry* entry, const void* buffer, int32_t count) {
    uint32_t done = 0;
    if (entry == nullptr || count < 0) return -1;
    bool ok = plat::WriteFile(entry->handle, buffer, static_cast<uint32_t>(count), &done);
    return ok && done == static_cast<uint32_t>(count) ? count : -1;
}

int32_t FileManager::Seek(FileEntry* entry, int32_t offset, uint32_t origin) {
    if (entry == nullptr) return -1;
    uint32_t reached = plat::SetFilePointer(entry->handle, offset, origin);
    if (reached == plat::INVALID_SET_FILE_POINTER || reached > INT32_MAX) return -1;
    uint32_t readBack = plat::SetFilePointer(entry->handle, 0, plat::FILE_CURRENT);
    return readBack == reached ? static_cast<int32_t>(reached) : -1;
}

int32_t FileManager::Tell(FileEntry* entry) {
    if (entry == nullptr) return -1;
    uint32_t position = plat::SetFilePointer(entry->handle, 0, plat::FILE_CURRENT);
    return position == plat::INVALID_SET_FILE_POINTER || position > INT32_MAX
               ? -1
               : static_cast<int32_t>(position);
}

int32_t FileManager::Size(FileEntry* entry) {
    if (entry == nullptr) return -1;
    uint32_t size = plat::SetFilePointer(entry->handle, 0, plat::FILE_END);
    plat::SetFilePointer(entry->handle, 0, plat::FILE_BEGIN);
    return size == plat::INVALID_SET_FILE_POINTER || size > INT32_MAX ? -1
                                                                      : static_cast<int32_t>(size);
}

// A carriage return drops the byte after it only when that byte is its line feed, so a file
// with bare carriage returns loses no character.
int FileManager::ReadLine(FileEntry* entry, char* buffer, int32_t size) {
    if (entry == nullptr || buffer == nullptr || size < 1) return -1;
    int32_t length = 0;
    int result = 0;
    char c = 0;
    while (length < size - 1) {
        int32_t got = Read(entry, &c, 1);
        if (got < 0) result = -1;
        if (got <= 0 || c == '\n') break;
        if (c == '\r') {
            got = Read(entry, &c, 1);
            if (got < 0) result = -1;
            if (got == 1 && c != '\n') Seek(entry, -1, plat::FILE_CURRENT);
            break;
        }
        buffer[length++] = c;
    }
    buffer[length] = 0;
    return result;
}

int FileManager::ListOpenFiles() {
    std::lock_guard<std::mutex> guard(lock_);
    FileEntry* entry = First();
    for (int32_t i = 0; i < Count(); ++i, entry = Next()) {
        std::printf("%c:%s%s\n", entry->drive, entry->directory.c_str(), entry->name.c_str());
    }
    std::fflush(stdout);
    return LastIndex();
}

int32_t FileManager::OpenCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return Count();
}

void AppendVideoLog(const char* text) {
    if (text == nullptr) return;
    std::FILE* log = plat::OpenStdioFile("VIDEO.LOG", "a");
    if (log == nullptr) return;
    std::fputs(text, log);
    std::fclose(log);
}
