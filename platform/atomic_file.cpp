#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/debug_output.h"
#include "platform/paths.h"

namespace plat {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    FileForUpdate file = ReadFileForUpdate(path);
    if (file.status != FileReadStatus::kRead) return std::nullopt;
    return std::move(file.bytes);
}

// Only a regular file is read, and the open never waits (a FIFO without a writer would). The size
// is checked before reading and again while reading, since the file may grow meanwhile.
FileForUpdate ReadFileForUpdate(const std::string& path) {
    FileForUpdate file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        file.status = errno == ENOENT ? FileReadStatus::kMissing : FileReadStatus::kUnreadable;
        return file;
    }
    struct stat info;
    file.status = FileReadStatus::kUnreadable;
    if (::fstat(fd, &info) != 0) {
        file.error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        file.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    } else if (static_cast<uint64_t>(info.st_size) > kMaxSmallFileBytes) {
        file.error = EFBIG;
    } else {
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                file.error = errno;
                break;
            }
            if (n == 0) {
                file.status = FileReadStatus::kRead;
                break;
            }
            if (file.bytes.size() + static_cast<size_t>(n) > kMaxSmallFileBytes) {
                file.error = EFBIG;
                break;
            }
            file.bytes.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    if (file.status != FileReadStatus::kRead) file.bytes.clear();
    return file;
}

namespace {

bool WriteAll(int fd, std::span<const uint8_t> content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

namespace {

constexpr size_t kTempSuffixLength = 7;  // ".XXXXXX" as mkstemp fills it

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<name>.XXXXXX" with the six letters and digits mkstemp puts in place of the X's.
bool IsTempNameOf(std::string_view entry, std::string_view name) {
    if (entry.size() != name.size() + kTempSuffixLength || !entry.starts_with(name) ||
        entry[name.size()] != '.')
        return false;
    for (char c : entry.substr(name.size() + 1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Removes one stale temporary file: ours, a plain file, and not locked by a writer that still
// runs (a writer holds its lock from creation to rename; the system drops it when the writer dies).
void RemoveIfStale(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        if (::unlink(path.c_str()) == 0)
            OutputDebugString("atomic file: removed " + path + " left by a write that stopped\n");
    }
    ::close(fd);
}

// Makes the rename itself last: without it a crash may bring back the old directory entry.
void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        OutputDebugString("atomic file: cannot sync the folder " + directory + "\n");
    if (fd >= 0) ::close(fd);
}

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
    const std::string name = NameOf(path);
    if (name.empty()) return;
    const std::string directory = DirectoryOf(path);
    std::vector<std::string> stale;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (IsTempNameOf(entry->d_name, name)) stale.push_back(entry->d_name);
        ::closedir(dir);
    }
    for (const std::string& entry : stale)
        RemoveIfStale(directory + "/" + entry);
}

bool ReplaceFileAtomically(const std::string& path, std::span<const uint8_t> content) {
    struct stat old;
    const bool exists = ::stat(path.c_str(), &old) == 0;
    // The system refuses to replace a read-only file; so do we, even for a super-user.
    if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & S_IWUSR) == 0)) {
        OutputDebugString("atomic file: " + path + " is read-only; not replaced\n");
        errno = EACCES;
        return false;
    }
    // A read-only folder holds for a super-user too, as a read-only file does.
    struct stat folder;
    if (::stat(DirectoryOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_IWUSR) == 0) {
        OutputDebugString("atomic file: the folder of " + path + " is read-only; not replaced\n");
        errno = EACCES;
        return false;
    }
    const mode_t mode = exists ? (old.st_mode & 07777) : 0644;
    RemoveStaleTemporaries(path);
    // mkstemp gives a name no other writer uses, in the same directory so rename stays atomic.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // Held until the rename is done, so no other writer takes this file for a stale one.
    (void)::flock(fd, LOCK_EX);
    bool ok = WriteAll(fd, content) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    const int error = errno;  // why it failed, kept past the clean-up
    if (!ok) ::unlink(temp.c_str());
    ::close(fd);  // the data was synced above, so closing reports nothing new
    if (ok) SyncDirectory(DirectoryOf(path));
    errno = ok ? 0 : error;
    return ok;
}

GameFileWrite ReplaceGameFileAtomically(std::string_view gamePath,
                                        std::span<const uint8_t> content) {
    using Result = GameFileWrite::Result;
    GameFileWrite write;
    HostPath host;
    if (!GetFullPathName(gamePath, write.fullPath) ||
        ResolveHostPath(write.fullPath, host) != ERROR_SUCCESS) {
        write.result = Result::kNoFolder;
        return write;
    }
    write.hostPath = host.path;
    if (host.isDirectory) {
        write.result = Result::kFolder;
        return write;
    }
    if (ReplaceFileAtomically(host.path, content)) {
        write.result = Result::kWritten;
        return write;
    }
    write.error = errno;
    // The writer refuses a read-only file (EACCES); say so apart from the system's failures.
    struct stat info;
    const bool readOnly = write.error == EACCES && host.exists &&
                          ::stat(host.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                          (info.st_mode & S_IWUSR) == 0;
    write.result = readOnly ? Result::kReadOnly : Result::kFailed;
    errno = write.error;
    return write;
}

std::string UserDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/wardhall";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/wardhall";
    return "wardhall-data";
}

}  // namespace plat
