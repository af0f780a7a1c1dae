/*
 * Creates a per-process folder under the temp directory and points XDG_RUNTIME_DIR at it while the
 * object lives; the destructor restores or unsets the variable, then deletes the folder.
 */
#include "testkit/scoped_runtime_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace testkit {

ScopedRuntimeDirectory::ScopedRuntimeDirectory(const std::string& tag) {
    namespace fs = std::filesystem;
    path_ = fs::temp_directory_path() / ("wardhall-" + tag + "-" + std::to_string(getpid()));
    fs::create_directories(path_);
    path_ = fs::canonical(path_);
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    // An unset variable is kept apart from an empty one, so the destructor unsets it rather than
    // setting it empty.
    hadPrevious_ = previous != nullptr;
    previous_ = previous ? previous : "";
    setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

ScopedRuntimeDirectory::~ScopedRuntimeDirectory() {
    if (hadPrevious_) {
        setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testkit
