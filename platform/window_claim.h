// Top-level windows of other processes. The game refuses a second copy when a window with its
// class and title exists; windows here live in one process, so a top-level window claims its
// class and title across processes with an advisory lock on a file in the user's runtime
// directory ($XDG_RUNTIME_DIR, else a private folder /tmp/wardhall-<uid>), held while it exists.
#pragma once

#include <memory>
#include <string>

namespace plat {

class WindowClaim {
public:
    // Claims class and title; null when another holder (any process) has them or the lock
    // file cannot be made.
    static std::unique_ptr<WindowClaim> Acquire(const char* className, const char* title);
    ~WindowClaim();
    WindowClaim(const WindowClaim&) = delete;
    WindowClaim& operator=(const WindowClaim&) = delete;

private:
    explicit WindowClaim(int fd) : fd_(fd) {}
    int fd_;
};

// True when some window, in this or another process, holds the claim on class and title.
bool WindowClaimed(const char* className, const char* title);

// The lock file of a class and title (for diagnostics and tests); empty when no runtime
// directory can be used.
std::string WindowClaimPath(const char* className, const char* title);

}  // namespace plat
