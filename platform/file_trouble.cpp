/*
 * Turns a failed read or write of a game file into one of the FileTrouble kinds. It works first
 * from the errno the failure left, then by looking at the host file itself. Both path checks
 * resolve the game path through platform/paths.h, stat the host file and test access. The checks
 * run in a fixed order, so the first trouble found is the one reported: a missing folder comes
 * before a missing file, and for a write a read-only folder comes before a read-only file.
 */
#include "platform/file_trouble.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/paths.h"

namespace plat {
namespace {

// The file manager keeps sizes and offsets in 32 bits.
constexpr int64_t kLargestFile = INT32_MAX;

// Cuts at the last slash: "a/b.sav" gives "a", "/b.sav" gives "/", and a bare "b.sav" gives the
// current folder ".".
std::string FolderOf(const std::string& hostPath) {
    const size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// The path counts as writable only when the owner's write bit is set and the host's access check
// also agrees.
bool MayWrite(const std::string& hostPath, const struct stat& info) {
    // A read-only mode holds for a super-user too, as the atomic writer treats it.
    return (info.st_mode & S_IWUSR) != 0 && ::access(hostPath.c_str(), W_OK) == 0;
}

// Where the path lies; false when a folder on the way is missing.
bool Locate(std::string_view gamePath, HostPath& host) {
    std::string full;
    // A failure in either step, the full game path or the host path, reads to callers as a missing
    // folder.
    return GetFullPathName(gamePath, full) && ResolveHostPath(full, host) == ERROR_SUCCESS;
}

}  // namespace

// Only the six numbers listed have a kind; any other gives kNone, so the caller blames the bytes.
FileTrouble ReadTroubleOfError(int error) {
    switch (error) {
        case ENOENT:
            return FileTrouble::kMissing;
        case EISDIR:
            return FileTrouble::kFolder;
        case EINVAL:
            return FileTrouble::kNotAFile;
        case EACCES:
        case EPERM:
            return FileTrouble::kNoAccess;
        case EFBIG:
            return FileTrouble::kTooLarge;
        default:
            return FileTrouble::kNone;
    }
}

FileTrouble ReadTrouble(std::string_view gamePath) {
    HostPath host;
    if (!Locate(gamePath, host)) return FileTrouble::kFolderMissing;
    struct stat info {};
    // A link that leads nowhere is as good as missing.
    if (!host.exists || ::stat(host.path.c_str(), &info) != 0) return FileTrouble::kMissing;
    if (S_ISDIR(info.st_mode)) return FileTrouble::kFolder;
    if (!S_ISREG(info.st_mode)) return FileTrouble::kNotAFile;
    // Tested before access, so a file over INT32_MAX bytes reports kTooLarge even when it could
    // not be read either.
    if (info.st_size > kLargestFile) return FileTrouble::kTooLarge;
    if (::access(host.path.c_str(), R_OK) != 0) return FileTrouble::kNoAccess;
    return FileTrouble::kNone;
}

FileTrouble WriteTrouble(std::string_view gamePath, int error) {
    // Errors that name their cause outright are answered without looking at the path.
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return FileTrouble::kDiskFull;
        case EFBIG:
            return FileTrouble::kTooLarge;
        case EROFS:
            return FileTrouble::kReadOnlyDisk;
        default:
            break;
    }
    HostPath host;
    if (!Locate(gamePath, host)) return FileTrouble::kFolderMissing;
    struct stat info {};
    // A file that does not exist yet is no trouble for a write; then only its folder is checked.
    const bool exists = host.exists && ::stat(host.path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return FileTrouble::kFolder;
    if (exists && !S_ISREG(info.st_mode)) return FileTrouble::kNotAFile;
    struct stat folder {};
    const std::string folderPath = FolderOf(host.path);
    // A folder that cannot be stat'ed is passed over, not reported.
    if (::stat(folderPath.c_str(), &folder) == 0 && !MayWrite(folderPath, folder))
        return FileTrouble::kReadOnlyFolder;
    if (exists && !MayWrite(host.path, info)) return FileTrouble::kReadOnlyFile;
    return FileTrouble::kNone;
}

}  // namespace plat
