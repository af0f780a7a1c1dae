#include "core/file_faults.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/paths.h"

namespace {

struct Faults {
    std::mutex mutex;
    std::vector<std::string> noted[2];
    bool told[2] = {false, false};
};

Faults& Table() {
    static Faults& faults = *new Faults;  // never destroyed: noted from threads until exit
    return faults;
}

int Kind(FileFault fault) {
    return fault == FileFault::kNotRead ? 0 : 1;
}

}  // namespace

void NoteFileFault(FileFault fault, std::string_view file) {
    if (file.empty()) return;
    Faults& faults = Table();
    std::lock_guard<std::mutex> lock(faults.mutex);
    std::vector<std::string>& noted = faults.noted[Kind(fault)];
    // Names are found without regard to case, as the file manager finds them.
    const auto same = [&](const std::string& name) { return plat::EqualsNoCase(name, file); };
    if (faults.told[Kind(fault)] || std::any_of(noted.begin(), noted.end(), same)) return;
    noted.emplace_back(file);
}

std::string TakeFileFaults(FileFault fault) {
    Faults& faults = Table();
    std::lock_guard<std::mutex> lock(faults.mutex);
    std::vector<std::string>& noted = faults.noted[Kind(fault)];
    std::string list;
    for (const std::string& file : noted)
        list += (list.empty() ? "" : ", ") + file;
    if (!noted.empty()) faults.told[Kind(fault)] = true;
    noted.clear();
    return list;
}

void ResetFileFaults() {
    Faults& faults = Table();
    std::lock_guard<std::mutex> lock(faults.mutex);
    for (int kind = 0; kind < 2; ++kind) {
        faults.noted[kind].clear();
        faults.told[kind] = false;
    }
}
