// A fresh folder made the user's runtime directory ($XDG_RUNTIME_DIR) while it lives, so the
// window claims a test makes meet no game running on the machine; removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace testkit {

class ScopedRuntimeDirectory {
public:
    // 'tag' and the process id name the folder, so parallel tests stay apart.
    explicit ScopedRuntimeDirectory(const std::string& tag);
    ~ScopedRuntimeDirectory();
    ScopedRuntimeDirectory(const ScopedRuntimeDirectory&) = delete;
    ScopedRuntimeDirectory& operator=(const ScopedRuntimeDirectory&) = delete;

    // The folder, with every link resolved.
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace testkit
