#include "platform/window_claim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/debug_output.h"

namespace plat {
namespace {

// The user's own runtime directory; the /tmp fallback is made private and checked, so another
// user cannot plant the lock file.
std::string RuntimeDirectory() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg == '/') return xdg;
    const std::string dir = "/tmp/wardhall-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info {};
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0) {
        OutputDebugString("window claim: " + dir + " is not a private directory\n");
        return {};
    }
    return dir;
}

// A readable file name: the title's letters and digits, and a hash of class and title so that
// names differing only in other characters stay apart.
std::string LockFileName(const char* className, const char* title) {
    const std::string key = std::string(className ? className : "") + '\n' + (title ? title : "");
    uint32_t hash = 2166136261u;
    for (unsigned char c : key)
        hash = (hash ^ c) * 16777619u;
    std::string readable;
    for (const char* p = title ? title : ""; *p && readable.size() < 48; ++p) {
        readable += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "-%08x.lock", hash);
    return "wardhall-window-" + readable + suffix;
}

// Open-file-description locks: held per open file (so a look-up in the same process sees a
// claim), tested without being taken, and dropped when the process ends in any way.
struct flock WholeFileLock(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

int OpenLockFile(const char* className, const char* title) {
    const std::string path = WindowClaimPath(className, title);
    if (path.empty()) return -1;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) OutputDebugString("window claim: cannot open " + path + "\n");
    return fd;
}

}  // namespace

std::string WindowClaimPath(const char* className, const char* title) {
    const std::string dir = RuntimeDirectory();
    return dir.empty() ? std::string() : dir + "/" + LockFileName(className, title);
}

std::unique_ptr<WindowClaim> WindowClaim::Acquire(const char* className, const char* title) {
    const int fd = OpenLockFile(className, title);
    if (fd < 0) return nullptr;
    struct flock lock = WholeFileLock(F_WRLCK);
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<WindowClaim>(new WindowClaim(fd));
}

WindowClaim::~WindowClaim() {
    // Closing drops the lock; the file stays, since removing it would race a new claimant.
    close(fd_);
}

bool WindowClaimed(const char* className, const char* title) {
    const int fd = OpenLockFile(className, title);
    if (fd < 0) return false;
    struct flock lock = WholeFileLock(F_WRLCK);
    const bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(fd);
    return held;
}

}  // namespace plat
