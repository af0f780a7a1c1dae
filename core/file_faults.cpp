/*
 * Keeps, for each fault kind, the files noted and not yet told and the names already told, in one
 * table guarded by a mutex. NoteFileFault adds a note only when the name, in any letter case, is
 * in neither list. TakeFileFaults hands the pending notes out in order and moves their names to
 * the told list; CountAsTold does the same for a single file. The remaining functions turn the
 * platform's trouble codes into the reasons a box can name.
 */
#include "core/file_faults.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>

#include "platform/file_trouble.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// One slot per FileFault enumerator, indexed by Kind; a new kind needs this raised.
constexpr int kKinds = 6;

// The libraries the game opens, as it spells them.
constexpr std::array<std::string_view, 17> kLibraryNames = {
    "GRAPHICS.LS", "GRAPHIC8.LS", "fonts.ls",  "puzzle.ls", "jigsaw.ls",   "special.ls",
    "inv.ls",      "travel.ls",   "Stills.ls", "music.ls",  "musictbl.ls", "char.ls",
    "cmap.ls",     "room.ls",     "rmap.ls",   "test.ls",   "Exam.LS",
};

// noted: pending notes in the order noted; told: names already shown to the player; both per kind.
struct Faults {
    std::mutex mutex;
    std::vector<FileFaultNote> noted[kKinds];
    std::vector<std::string> told[kKinds];
};

Faults& Table() {
    static Faults& faults = *new Faults;  // never destroyed: noted from threads until exit
    return faults;
}

int Kind(FileFault fault) {
    return static_cast<int>(fault);
}

FaultReason FromTrouble(plat::FileTrouble trouble) {
    switch (trouble) {
        case plat::FileTrouble::kNone:
            return FaultReason::kUnknown;
        case plat::FileTrouble::kMissing:
            return FaultReason::kMissing;
        case plat::FileTrouble::kFolderMissing:
            return FaultReason::kFolderMissing;
        case plat::FileTrouble::kFolder:
            return FaultReason::kFolder;
        case plat::FileTrouble::kNotAFile:
            return FaultReason::kNotAFile;
        case plat::FileTrouble::kNoAccess:
            return FaultReason::kNoAccess;
        case plat::FileTrouble::kTooLarge:
            return FaultReason::kTooLarge;
        case plat::FileTrouble::kReadOnlyFile:
            return FaultReason::kReadOnlyFile;
        case plat::FileTrouble::kReadOnlyFolder:
            return FaultReason::kReadOnlyFolder;
        case plat::FileTrouble::kReadOnlyDisk:
            return FaultReason::kReadOnlyDisk;
        case plat::FileTrouble::kDiskFull:
            return FaultReason::kDiskFull;
    }
    // Reached only for a trouble value outside the cases above.
    return FaultReason::kUnknown;
}

}  // namespace

bool IsLibraryName(std::string_view name) {
    // The suffix needs a character before it: "A.LS" is a library name, ".LS" alone is not.
    return name.size() > 3 && plat::EqualsNoCase(name.substr(name.size() - 3), ".LS");
}

// A whole name matching a known library in any case comes back as the game spells it
// ("graphics.ls" gives "GRAPHICS.LS"); otherwise runs of backslashes shrink to one ("C:\GAME\\X"
// gives "C:\GAME\X").
std::string FaultFileName(std::string_view file) {
    for (const std::string_view library : kLibraryNames)
        if (plat::EqualsNoCase(file, library)) return std::string(library);
    std::string name;
    for (const char c : file)
        if (c != '\\' || name.empty() || name.back() != '\\') name += c;
    return name;
}

void NoteFileFault(FileFault fault, std::string_view file, FaultReason reason,
                   std::string_view member) {
    // An empty name notes nothing.
    if (file.empty()) return;
    const std::string name = FaultFileName(file);
    Faults& faults = Table();
    std::lock_guard<std::mutex> lock(faults.mutex);
    // Names are found without regard to case, as the file manager finds them.
    const auto same = [&](std::string_view other) { return plat::EqualsNoCase(other, name); };
    const std::vector<std::string>& told = faults.told[Kind(fault)];
    std::vector<FileFaultNote>& noted = faults.noted[Kind(fault)];
    // The first reason noted stands: a later note of the same file, in any case, is dropped.
    if (std::any_of(told.begin(), told.end(), same) ||
        std::any_of(noted.begin(), noted.end(),
                    [&](const FileFaultNote& note) { return same(note.file); }))
        return;
    noted.push_back({name, reason, std::string(member)});
}

std::vector<FileFaultNote> TakeFileFaults(FileFault fault) {
    Faults& faults = Table();
    std::lock_guard<std::mutex> lock(faults.mutex);
    std::vector<FileFaultNote> taken = std::move(faults.noted[Kind(fault)]);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly
    // before new notes arrive.
    faults.noted[Kind(fault)].clear();
    for (const FileFaultNote& note : taken)
        faults.told[Kind(fault)].push_back(note.file);
    return taken;
}

void CountAsTold(FileFault fault, std::string_view file) {
    const std::string name = FaultFileName(file);
    Faults& faults = Table();
    std::lock_guard<std::mutex> lock(faults.mutex);
    // A pending note of the file is dropped so that no later box tells it again.
    std::erase_if(faults.noted[Kind(fault)],
                  [&](const FileFaultNote& note) { return plat::EqualsNoCase(note.file, name); });
    faults.told[Kind(fault)].push_back(name);
}

void ResetFileFaults() {
    Faults& faults = Table();
    std::lock_guard<std::mutex> lock(faults.mutex);
    for (int kind = 0; kind < kKinds; ++kind) {
        faults.noted[kind].clear();
        faults.told[kind].clear();
    }
}

// The platform's objection comes first; with none, a file whose size reads 0 is empty, and
// anything else, including a file whose information cannot be read, counts as damaged.
FaultReason ReadFaultOf(std::string_view gamePath) {
    const plat::FileTrouble trouble = plat::ReadTrouble(gamePath);
    if (trouble != plat::FileTrouble::kNone) return FromTrouble(trouble);
    plat::FindData data;
    const std::string path(gamePath);
    if (plat::GetFileInformation(path.c_str(), data) && data.size == 0) return FaultReason::kEmpty;
    return FaultReason::kDamaged;
}

FaultReason ReadFaultOfError(int error) {
    // A file read whole whose bytes are not what it should hold (a settings file that is not
    // text) says so by EILSEQ.
    if (error == EILSEQ) return FaultReason::kDamaged;
    // Every other error number goes through the platform's read-trouble mapping; a number that
    // maps to no trouble gives kUnknown.
    return FromTrouble(plat::ReadTroubleOfError(error));
}

FaultReason WriteFaultOf(std::string_view gamePath, int error) {
    return FromTrouble(plat::WriteTrouble(gamePath, error));
}
