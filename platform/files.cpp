/*
 * Carries the game's handle-based file calls over POSIX. Each game path is resolved to a host path
 * and handled with open, read, stat and the like, and failures are reported through SetLastError
 * codes rather than errno. One process-wide table, guarded by its mutex, maps handles to open
 * descriptors, each with the access and sharing it was opened with, and also to the finished
 * listings of directory searches. Both kinds draw on one handle counter. CreateFile checks the
 * disposition, opens only regular files and then registers the descriptor. Registration is where
 * sharing clashes between handles on the same device and inode are refused.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// The system's disk-full code, which ErrorFromErrno gives for ENOSPC and WriteFile gives for a
// full disk.
constexpr uint32_t ERROR_DISK_FULL = 112;
// The gap between the FILETIME epoch and the Unix epoch, added in FileTimeOf and subtracted back
// in FileTimeToDosDateTime.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

// One open file: its descriptor, the GENERIC_ and FILE_SHARE_ bits it was opened with, and the
// device and inode. Register and InUse compare the device and inode, so two names for one file
// still collide.
struct OpenRecord {
    int fd = -1;
    uint32_t access = 0;
    uint32_t share = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// A listing built in full by FindFirstFile; next is the index FindNextFile hands out next.
struct SearchRecord {
    std::vector<FindData> entries;
    size_t next = 0;
};

struct HandleTable {
    std::mutex mutex;
    std::map<FileHandle, OpenRecord> files;
    std::map<FileHandle, SearchRecord> searches;
    // Starting at 0x100 keeps every handle clear of 0 and -1, the values OpenFile gives for
    // success and failure.
    FileHandle nextHandle = 0x100;

    // Handles count up and are not reused soon, so a stale handle rarely names a new file.
    FileHandle NewHandle() {
        // Skips numbers that either map still holds, and lifts anything below 0x100 back up to it.
        while (files.count(nextHandle) || searches.count(nextHandle) || nextHandle < 0x100) {
            nextHandle = nextHandle < 0x100 ? 0x100 : nextHandle + 1;
        }
        return nextHandle++;
    }
};

HandleTable& Handles() {
    // Never destroyed: a file manager alive at exit still closes its handles through it.
    static HandleTable& table = *new HandleTable;
    return table;
}

// Returns false, so callers write "return Fail(code)" or "ok || Fail(code)".
bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

// Any errno not listed, EACCES and EPERM among them, becomes ERROR_ACCESS_DENIED.
uint32_t ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

bool FailErrno() {
    return Fail(ErrorFromErrno(errno));
}

// Resolves a game path, setting the last error when it cannot be.
bool Resolve(const char* path, HostPath& host) {
    if (path == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    uint32_t error = ResolveHostPath(path, host);
    // ResolveHostPath's own code becomes the last error.
    return error == ERROR_SUCCESS || Fail(error);
}

bool ResolveExisting(const char* path, HostPath& host) {
    // A path that resolves but names nothing fails with ERROR_FILE_NOT_FOUND.
    return Resolve(path, host) && (host.exists || Fail(ERROR_FILE_NOT_FOUND));
}

FILETIME FileTimeOf(const struct stat& info) {
    // Ticks are seconds shifted by the epoch gap, times 10^7, plus nanoseconds / 100. An mtime of
    // 0 gives 11644473600 × 10^7 = 116444736000000000 ticks. Times before 1601 clamp to 0 seconds.
    int64_t seconds = static_cast<int64_t>(info.st_mtim.tv_sec) + kSecondsFrom1601To1970;
    uint64_t ticks = static_cast<uint64_t>(std::max<int64_t>(seconds, 0)) * 10000000ULL +
                     static_cast<uint64_t>(info.st_mtim.tv_nsec / 100);
    return {static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

// Only the owner's write bit counts; group and other bits are ignored.
bool IsReadOnly(const struct stat& info) {
    return (info.st_mode & S_IWUSR) == 0;
}

uint32_t AttributesOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    // Every non-directory carries the archive bit; a directory never gets the read-only bit.
    return FILE_ATTRIBUTE_ARCHIVE | (IsReadOnly(info) ? FILE_ATTRIBUTE_READONLY : 0);
}

FindData FindDataOf(const struct stat& info, std::string name) {
    FindData data;
    data.attributes = AttributesOf(info);
    data.lastWriteTime = FileTimeOf(info);
    // Directories report size 0.
    data.size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    data.name = std::move(name);
    return data;
}

// Whether an open of the same file with 'access' and 'share' clashes with one already open:
// each side must share what the other one does.
bool SharingClash(const OpenRecord& open, uint32_t access, uint32_t share) {
    // For example, a file open for GENERIC_READ that shares only reading, then a new open for
    // GENERIC_WRITE with full sharing: the new access writes, but the old share lacks
    // FILE_SHARE_WRITE, so the opens clash.
    auto refuses = [](uint32_t a, uint32_t s) {
        return ((a & GENERIC_READ) && !(s & FILE_SHARE_READ)) ||
               ((a & GENERIC_WRITE) && !(s & FILE_SHARE_WRITE));
    };
    return refuses(open.access, share) || refuses(access, open.share);
}

// True when any open file handle has the same device and inode, whatever name it was opened by;
// searches do not count.
bool InUse(const struct stat& info) {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& [handle, open] : table.files) {
        if (open.device == info.st_dev && open.inode == info.st_ino) return true;
    }
    return false;
}

// Opens a regular file, or fails with ERROR_ACCESS_DENIED for anything else (a FIFO, a device,
// a socket) standing where a game file is expected. The open itself never waits: a FIFO without
// a writer would otherwise hold the program before its window answers.
int OpenRegular(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        FailErrno();
        return -1;
    }
    struct stat info {};
    // fstat of the descriptor, not the path, so the type checked is that of the file actually
    // opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        Fail(ERROR_ACCESS_DENIED);
        return -1;
    }
    // Clears O_NONBLOCK again so that later reads and writes block as usual.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        FailErrno();
        return -1;
    }
    return fd;
}

// Write alone gives O_WRONLY and neither bit gives O_RDONLY. Only OPEN_EXISTING and
// TRUNCATE_EXISTING leave out O_CREAT. CREATE_NEW adds O_EXCL, so a file made after the existence
// check still fails. Emptying is left to Register.
int OpenFlags(uint32_t access, uint32_t disposition) {
    int flags = O_CLOEXEC;
    bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (disposition != OPEN_EXISTING && disposition != TRUNCATE_EXISTING) flags |= O_CREAT;
    if (disposition == CREATE_NEW) flags |= O_EXCL;
    return flags;
}

bool CheckDisposition(const HostPath& host, uint32_t access, uint32_t disposition) {
    // Valid dispositions are the values 1 to 5.
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (host.isDirectory) return Fail(ERROR_ACCESS_DENIED);
    bool mustExist = disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING;
    if (mustExist && !host.exists) return Fail(ERROR_FILE_NOT_FOUND);
    if (disposition == CREATE_NEW && host.exists) return Fail(ERROR_FILE_EXISTS);
    struct stat info {};
    // CREATE_ALWAYS and TRUNCATE_EXISTING empty the file, so they count as writes even with read
    // access alone.
    bool writes = (access & GENERIC_WRITE) || disposition == CREATE_ALWAYS ||
                  disposition == TRUNCATE_EXISTING;
    // The host may let its super-user write anything; the read-only attribute still holds here.
    if (host.exists && writes && ::stat(host.path.c_str(), &info) == 0 && IsReadOnly(info)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    return true;
}

// Owns record.fd from here on: every failure closes it, and on success the table holds it until
// CloseHandle.
FileHandle Register(OpenRecord record, uint32_t disposition) {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The sharing test and the insertion happen under one lock, so two clashing opens of one file
    // cannot both pass.
    for (const auto& [handle, open] : table.files) {
        if (open.device == record.device && open.inode == record.inode &&
            SharingClash(open, record.access, record.share)) {
            ::close(record.fd);
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
    }
    // Emptying waits until the sharing test passed, so a refused open changes nothing.
    bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (truncate && ::ftruncate(record.fd, 0) != 0) {
        ::close(record.fd);
        FailErrno();
        return INVALID_HANDLE_VALUE;
    }
    FileHandle handle = table.NewHandle();
    table.files[handle] = record;
    return handle;
}

// Search handles are not in the file map, so they fail here with ERROR_INVALID_HANDLE.
int FdOf(FileHandle handle) {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.files.find(handle);
    if (found == table.files.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return found->second.fd;
}

uint32_t ShareOfStyle(uint32_t style) {
    // Exclusive shares nothing, deny-write shares reading and deny-read shares writing. Compat,
    // deny-none and any other value share both.
    switch (style & 0x70) {
        case OF_SHARE_EXCLUSIVE:
            return 0;
        case OF_SHARE_DENY_WRITE:
            return FILE_SHARE_READ;
        case OF_SHARE_DENY_READ:
            return FILE_SHARE_WRITE;
        default:
            return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
}

uint32_t AccessOfStyle(uint32_t style) {
    // A value of 3 in the low bits falls through to read access, as OF_READ does.
    switch (style & 0x3) {
        case OF_WRITE:
            return GENERIC_WRITE;
        case OF_READWRITE:
            return GENERIC_READ | GENERIC_WRITE;
        default:
            return GENERIC_READ;
    }
}

// The whole listing is built at once, so later changes to the directory do not show in
// FindNextFile.
std::vector<FindData> ListMatches(const HostPath& dir, bool isRoot, const std::string& pattern) {
    std::vector<FindData> entries;
    struct stat info {};
    if (!isRoot) {
        for (const char* dots : {".", ".."}) {
            // For ".." it stats the parent of the host folder, for "." the folder itself.
            std::string host = dots[1] ? fs::path(dir.path).parent_path().string() : dir.path;
            if (WildcardMatch(pattern, dots) && ::stat(host.c_str(), &info) == 0) {
                entries.push_back(FindDataOf(info, dots));
            }
        }
    }
    // "." and ".." stay first, as the system lists them.
    size_t dots = entries.size();
    std::error_code error;
    // A read error ends the listing with what was gathered so far; it does not fail the search.
    for (fs::directory_iterator it(dir.path, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        // Entries that vanish before their stat are dropped.
        if (WildcardMatch(pattern, name) && ::stat(it->path().c_str(), &info) == 0) {
            entries.push_back(FindDataOf(info, name));
        }
    }
    // Sorts by upper-cased name, and names that differ only in case are ordered by their exact
    // bytes, so "a" and "A" keep a fixed order.
    std::sort(entries.begin() + dots, entries.end(), [](const FindData& a, const FindData& b) {
        std::string ua = AsciiUpper(a.name), ub = AsciiUpper(b.name);
        return ua != ub ? ua < ub : a.name < b.name;
    });
    return entries;
}

}  // namespace

// The order is resolve, check the disposition, open, fstat for device and inode, then Register,
// where emptying happens last.
FileHandle CreateFile(const char* path, uint32_t access, uint32_t share, uint32_t disposition) {
    HostPath host;
    if (!Resolve(path, host) || !CheckDisposition(host, access, disposition)) {
        return INVALID_HANDLE_VALUE;
    }
    const int fd = OpenRegular(host.path, OpenFlags(access, disposition));
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        FailErrno();
        return INVALID_HANDLE_VALUE;
    }
    return Register({fd, access, share, info.st_dev, info.st_ino}, disposition);
}

FileHandle OpenFile(const char* path, uint32_t style) {
    // OF_DELETE wins over every other bit, then OF_EXIST comes next; neither leaves a handle open,
    // and OF_EXIST fails on a directory.
    if (style & OF_DELETE) return DeleteFile(path) ? 0 : HFILE_ERROR;
    if (style & OF_EXIST) {
        HostPath host;
        return ResolveExisting(path, host) && !host.isDirectory ? 0 : HFILE_ERROR;
    }
    uint32_t access = AccessOfStyle(style);
    uint32_t disposition = OPEN_EXISTING;
    // OF_CREATE forces write access, so the file can be made or emptied whatever the low bits ask.
    if (style & OF_CREATE) {
        access |= GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
    }
    return CreateFile(path, access, ShareOfStyle(style), disposition);
}

bool CloseHandle(FileHandle handle) {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Search handles are closed here too, so CloseHandle serves both kinds.
    if (table.searches.erase(handle) > 0) return true;
    auto found = table.files.find(handle);
    if (found == table.files.end()) return Fail(ERROR_INVALID_HANDLE);
    int fd = found->second.fd;
    // The entry goes before close, so even a failed close leaves the handle invalid.
    table.files.erase(found);
    return ::close(fd) == 0 || FailErrno();
}

bool ReadFile(FileHandle handle, void* buffer, uint32_t count, uint32_t* done) {
    if (done != nullptr) *done = 0;
    int fd = FdOf(handle);
    if (fd < 0) return false;
    if (buffer == nullptr && count > 0) return Fail(ERROR_INVALID_PARAMETER);
    uint32_t total = 0;
    // Loops until count bytes are read or the file ends, retrying EINTR, so a short count means
    // the end of the file.
    while (total < count) {
        ssize_t got = ::read(fd, static_cast<char*>(buffer) + total, count - total);
        if (got < 0 && errno == EINTR) continue;
        // EBADF here means the descriptor lacks read access, as with a handle opened with
        // GENERIC_WRITE alone.
        if (got < 0) return Fail(errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
        if (got == 0) break;
        total += static_cast<uint32_t>(got);
    }
    if (done != nullptr) *done = total;
    return true;
}

bool WriteFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t* done) {
    if (done != nullptr) *done = 0;
    int fd = FdOf(handle);
    if (fd < 0) return false;
    if (buffer == nullptr && count > 0) return Fail(ERROR_INVALID_PARAMETER);
    uint32_t total = 0;
    while (total < count) {
        ssize_t put = ::write(fd, static_cast<const char*>(buffer) + total, count - total);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            // Bytes already written are still reported when a later write fails.
            if (done != nullptr) *done = total;
            return Fail(errno == EBADF    ? ERROR_ACCESS_DENIED
                        : errno == ENOSPC ? ERROR_DISK_FULL
                                          : ERROR_WRITE_FAULT);
        }
        total += static_cast<uint32_t>(put);
    }
    if (done != nullptr) *done = total;
    return true;
}

uint32_t SetFilePointer(FileHandle handle, int32_t distance, uint32_t origin) {
    int fd = FdOf(handle);
    if (fd < 0) return INVALID_SET_FILE_POINTER;
    int whence = origin == FILE_BEGIN ? SEEK_SET : origin == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    if (origin > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // SEEK_SET needs no call; otherwise lseek by 0 gives the current position or the end. Example:
    // at position 10, FILE_CURRENT with -20 gives target -10 and ERROR_NEGATIVE_SEEK, and the
    // position stays at 10.
    off_t base = whence == SEEK_SET ? 0 : ::lseek(fd, 0, whence);
    int64_t target = static_cast<int64_t>(base) + distance;
    // Targets of 0xFFFFFFFF or more are refused, since that value marks failure.
    if (base < 0 || target < 0 || target >= INVALID_SET_FILE_POINTER) {
        SetLastError(target < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) {
        FailErrno();
        return INVALID_SET_FILE_POINTER;
    }
    return static_cast<uint32_t>(target);
}

uint32_t GetFileSize(FileHandle handle) {
    int fd = FdOf(handle);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return INVALID_SET_FILE_POINTER;
    // Sizes of 0xFFFFFFFF or more are capped one below, so a large file never reads as the failure
    // value.
    return static_cast<uint32_t>(std::min<int64_t>(info.st_size, INVALID_SET_FILE_POINTER - 1));
}

bool SetEndOfFile(FileHandle handle) {
    int fd = FdOf(handle);
    if (fd < 0) return false;
    off_t position = ::lseek(fd, 0, SEEK_CUR);
    // ftruncate both shortens and extends; extending fills with zeros.
    return (position >= 0 && ::ftruncate(fd, position) == 0) || FailErrno();
}

uint32_t _lread(FileHandle handle, void* buffer, uint32_t count) {
    uint32_t done = 0;
    return ReadFile(handle, buffer, count, &done) ? done : 0xFFFFFFFFu;
}

uint32_t _lwrite(FileHandle handle, const void* buffer, uint32_t count) {
    uint32_t done = 0;
    return WriteFile(handle, buffer, count, &done) ? done : 0xFFFFFFFFu;
}

int32_t _llseek(FileHandle handle, int32_t offset, int origin) {
    uint32_t position = SetFilePointer(handle, offset, static_cast<uint32_t>(origin));
    // Positions above INT32_MAX fit the unsigned result but not the signed one, so they also give
    // -1.
    if (position == INVALID_SET_FILE_POINTER || position > INT32_MAX) return -1;
    return static_cast<int32_t>(position);
}

FileHandle _lclose(FileHandle handle) {
    return CloseHandle(handle) ? 0 : HFILE_ERROR;
}

bool DeleteFile(const char* path) {
    HostPath host;
    struct stat info {};
    if (!ResolveExisting(path, host)) return false;
    // Directories, read-only files and files that stat cannot reach are all refused.
    if (host.isDirectory || ::stat(host.path.c_str(), &info) != 0 || IsReadOnly(info)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    // Any handle this process holds on the file blocks deletion, whatever its sharing.
    if (InUse(info)) return Fail(ERROR_SHARING_VIOLATION);
    return ::unlink(host.path.c_str()) == 0 || FailErrno();
}

bool MoveFile(const char* from, const char* to) {
    HostPath source, target;
    struct stat info {};
    if (!ResolveExisting(from, source) || !Resolve(to, target)) return false;
    // A rename that only changes the letter case finds the source as its target.
    if (target.exists && target.path != source.path) return Fail(ERROR_ALREADY_EXISTS);
    if (::stat(source.path.c_str(), &info) == 0 && !source.isDirectory && InUse(info)) {
        return Fail(ERROR_SHARING_VIOLATION);
    }
    // For a case-only rename, the target becomes the source's host folder plus the last component
    // of the full game name. For example, SAVE.DAT renamed to Save.dat resolves both names to one
    // host file, and the rename then goes to that folder's "Save.dat".
    if (target.path == source.path) {
        std::string name;
        if (!GetFullPathName(to, name)) return Fail(ERROR_INVALID_NAME);
        target.path = (fs::path(source.path).parent_path() / name.substr(name.rfind('\\') + 1));
    }
    return ::rename(source.path.c_str(), target.path.c_str()) == 0 || FailErrno();
}

bool CopyFile(const char* from, const char* to, bool failIfExists) {
    HostPath source, target;
    if (!ResolveExisting(from, source) || !Resolve(to, target)) return false;
    if (source.isDirectory || target.isDirectory) return Fail(ERROR_ACCESS_DENIED);
    if (target.exists && failIfExists) return Fail(ERROR_FILE_EXISTS);
    // Copying a file onto itself would empty the source before reading it.
    if (target.exists && target.path == source.path) return Fail(ERROR_SHARING_VIOLATION);
    // The source shares reading only and the target shares nothing, so another handle writing
    // either file makes the copy fail.
    FileHandle in = CreateFile(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (in == INVALID_HANDLE_VALUE) return false;
    FileHandle out = CreateFile(to, GENERIC_WRITE, 0, CREATE_ALWAYS);
    bool ok = out != INVALID_HANDLE_VALUE;
    std::vector<char> block(64 * 1024);
    uint32_t got = 0, put = 0;
    // ok is assigned inside the condition: a read error stops the loop with ok false, and a read
    // of 0 bytes ends it at the end of the file.
    while (ok && (ok = ReadFile(in, block.data(), block.size(), &got)) && got > 0) {
        ok = WriteFile(out, block.data(), got, &put);
    }
    struct stat info {};
    // Access and modification times are copied only after a full copy; a futimens failure is
    // ignored.
    if (ok && ::fstat(FdOf(in), &info) == 0) {
        struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(FdOf(out), times);
    }
    // Saved before the closes, which could overwrite the last error.
    uint32_t error = GetLastError();
    CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    return ok || Fail(error);
}

bool CreateDirectory(const char* path) {
    HostPath host;
    if (!Resolve(path, host)) return false;
    // Any existing entry, file or folder, makes it fail.
    if (host.exists) return Fail(ERROR_ALREADY_EXISTS);
    return ::mkdir(host.path.c_str(), 0777) == 0 || FailErrno();
}

bool RemoveDirectory(const char* path) {
    HostPath host;
    if (!ResolveExisting(path, host)) return false;
    // A plain file given here fails as a missing path.
    if (!host.isDirectory) return Fail(ERROR_PATH_NOT_FOUND);
    return ::rmdir(host.path.c_str()) == 0 || FailErrno();
}

bool GetFileInformation(const char* path, FindData& data) {
    HostPath host;
    struct stat info {};
    if (!ResolveExisting(path, host)) return false;
    if (::stat(host.path.c_str(), &info) != 0) return FailErrno();
    // The name is the host's last component, with its own case.
    data = FindDataOf(info, fs::path(host.path).filename().string());
    return true;
}

bool GetHostFileInformation(const std::string& hostPath, FindData& data) {
    struct stat info {};
    if (hostPath.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    if (::stat(hostPath.c_str(), &info) != 0) return FailErrno();
    data = FindDataOf(info, fs::path(hostPath).filename().string());
    return true;
}

uint32_t GetFileAttributes(const char* path) {
    FindData data;
    return GetFileInformation(path, data) ? data.attributes : INVALID_FILE_ATTRIBUTES;
}

bool SetFileAttributes(const char* path, uint32_t attributes) {
    HostPath host;
    struct stat info {};
    if (!ResolveExisting(path, host)) return false;
    if (::stat(host.path.c_str(), &info) != 0) return FailErrno();
    mode_t mode = info.st_mode & 07777;
    // Keeps the permission bits. Read-only clears all three write bits; otherwise only the owner's
    // write bit is added. Example: 0644 becomes 0444, and clearing read-only gives 0644 again.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    return ::chmod(host.path.c_str(), mode) == 0 || FailErrno();
}

FileHandle FindFirstFile(const char* pattern, FindData& data) {
    std::string full;
    if (pattern == nullptr || !GetFullPathName(pattern, full)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The last backslash splits folder from pattern. A backslash at index 2 follows a drive letter
    // and colon, so the folder keeps it as the root and ListMatches skips the dots.
    // "C:\GAME\*.SAV" gives "C:\GAME" and "*.SAV"; "C:\*.SAV" gives "C:\".
    size_t slash = full.rfind('\\');
    std::string name = full.substr(slash + 1);
    std::string dirPath = full.substr(0, slash == 2 ? 3 : slash);
    HostPath dir;
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!Resolve(dirPath.c_str(), dir)) return INVALID_HANDLE_VALUE;
    if (!dir.isDirectory) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // next starts at 1 because entry 0 is handed back by this call.
    SearchRecord search{ListMatches(dir, slash == 2, name), 1};
    if (search.entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    data = search.entries[0];
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    FileHandle handle = table.NewHandle();
    table.searches[handle] = std::move(search);
    return handle;
}

bool FindNextFile(FileHandle search, FindData& data) {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.searches.find(search);
    if (found == table.searches.end()) return Fail(ERROR_INVALID_HANDLE);
    SearchRecord& record = found->second;
    // The handle stays valid after the listing is used up, until FindClose or CloseHandle.
    if (record.next >= record.entries.size()) return Fail(ERROR_NO_MORE_FILES);
    data = record.entries[record.next++];
    return true;
}

bool FindClose(FileHandle search) {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.searches.erase(search) > 0 || Fail(ERROR_INVALID_HANDLE);
}

bool FileTimeToDosDateTime(const FILETIME& time, uint16_t* dosDate, uint16_t* dosTime) {
    uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // The seconds since 1601 go back to Unix time for gmtime_r, which gives UTC.
    time_t seconds = static_cast<time_t>(ticks / 10000000ULL) - kSecondsFrom1601To1970;
    struct tm parts {};
    if (gmtime_r(&seconds, &parts) == nullptr) return false;
    int year = parts.tm_year + 1900;
    // DOS dates keep the year in 7 bits counted from 1980, so only 1980 to 2107 fit.
    if (year < 1980 || year > 2107) return Fail(ERROR_INVALID_PARAMETER);
    if (dosDate != nullptr) {
        *dosDate =
            static_cast<uint16_t>(((year - 1980) << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday);
    }
    if (dosTime != nullptr) {
        *dosTime =
            static_cast<uint16_t>((parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2));
    }
    return true;
}

std::FILE* OpenStdioFile(const char* path, const char* mode) {
    HostPath host;
    if (mode == nullptr || *mode == '\0' || !Resolve(path, host)) return nullptr;
    if (host.isDirectory) {
        Fail(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::string_view how(mode);
    // '+' allows both reading and writing; otherwise "r" reads, and "w" or "a" writes. Example:
    // "rb" gives O_RDONLY, "a+" gives O_RDWR with O_CREAT and O_APPEND, and "w" gives O_WRONLY
    // with O_CREAT and O_TRUNC.
    const bool reads = how.find('+') != std::string_view::npos || how.front() == 'r';
    const bool writes = how.find('+') != std::string_view::npos || how.front() != 'r';
    int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    if (how.front() == 'w') flags |= O_CREAT | O_TRUNC;
    if (how.front() == 'a') flags |= O_CREAT | O_APPEND;
    // OpenRegular refuses anything but a plain file, so a stream never lands on a FIFO or a
    // device.
    const int fd = OpenRegular(host.path, flags);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    // Until fdopen succeeds the FILE does not own the descriptor, so it is closed here.
    if (file == nullptr) {
        ::close(fd);
        FailErrno();
    }
    return file;
}

size_t OpenHandleCount() {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Files and searches are counted together.
    return table.files.size() + table.searches.size();
}

}  // namespace plat
