#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/paths.h"

namespace plat {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

FileForUpdate ReadFileForUpdate(const std::string& path) {
    FileForUpdate file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        file.status = errno == ENOENT ? FileReadStatus::kMissing : FileReadStatus::kUnreadable;
        return file;
    }
    struct stat info;
    file.status = FileReadStatus::kUnreadable;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                file.status = FileReadStatus::kRead;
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

bool WriteAll(int fd, const std::string& content) {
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

bool ReplaceFileAtomically(const std::string& path, const std::string& content) {
    // mkstemp gives a name no other writer uses, in the same directory so rename stays atomic.
    struct stat old;
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, content) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool ReplaceGameFileAtomically(std::string_view gamePath, std::span<const uint8_t> content) {
    std::string full;
    HostPath host;
    if (!GetFullPathName(gamePath, full) || ResolveHostPath(full, host) != ERROR_SUCCESS ||
        host.isDirectory)
        return false;
    return ReplaceFileAtomically(host.path, std::string(content.begin(), content.end()));
}

std::string UserDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/wardhall";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/wardhall";
    return "wardhall-data";
}

}  // namespace plat
