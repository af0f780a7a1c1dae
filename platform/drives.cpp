/*
 * Keeps one process-wide table of simulated drive letters, each mapped to a host directory with a
 * type, label and media flag, plus the current and program directories, and answers the drive
 * queries from it. The table is set up lazily on first read from the WARDHALL_DRIVES variable, or
 * explicitly by MapDrive, LoadDriveTable or ClearDrives, which mark it initialized so that later
 * reads no longer load the environment. Every access holds one recursive mutex, because setup runs
 * under a lock and then locks again through MapDrive and LoadDriveTable. ScopedDriveTable takes a
 * snapshot of the table and both directories and puts them back when destroyed.
 */
#include "platform/drives.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/debug_output.h"
#include "platform/paths.h"

namespace plat {
namespace {

// Drives are keyed by upper-case letter, so the std::map keeps them in A-to-Z order for listing
// and for picking the first drive.
struct DriveState {
    std::recursive_mutex mutex;
    std::map<char, DriveInfo> drives;
    std::string currentDir;
    std::string programDir;
    bool initialized = false;
    uint32_t errorMode = 0;
};

DriveState& State() {
    static DriveState& state = *new DriveState;  // never destroyed: used until the very end
    return state;
}

// The first use of a drive or of the current directory sets the table up from the environment.
DriveState& ReadyState() {
    DriveState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // The recursive mutex is required here: InitDrivesFromEnvironment locks the same mutex again
    // while this lock is held.
    if (!state.initialized) InitDrivesFromEnvironment();
    return state;
}

// Accepts only characters that AsciiUpper brings into 'A'..'Z'; digits, ':' and the like give
// nullopt.
std::optional<char> DriveLetter(char c) {
    char upper = AsciiUpper(c);
    if (upper < 'A' || upper > 'Z') return std::nullopt;
    return upper;
}

// Only the first two characters are checked, so "C:\\" and "c:foo" both give 'C'; null, empty or
// "C" alone give nullopt.
std::optional<char> RootLetter(const char* root) {
    if (root == nullptr || root[0] == 0 || root[1] != ':') return std::nullopt;
    return DriveLetter(root[0]);
}

std::string Trim(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

// Matching ignores case and NETWORK is another name for REMOTE; an unknown word makes the whole
// entry invalid.
std::optional<uint32_t> ParseDriveType(const std::string& word) {
    static const std::pair<const char*, uint32_t> kTypes[] = {
        {"FIXED", DRIVE_FIXED},    {"CDROM", DRIVE_CDROM},         {"REMOTE", DRIVE_REMOTE},
        {"NETWORK", DRIVE_REMOTE}, {"REMOVABLE", DRIVE_REMOVABLE}, {"RAMDISK", DRIVE_RAMDISK},
    };
    for (const auto& [name, type] : kTypes) {
        if (EqualsNoCase(word, name)) return type;
    }
    return std::nullopt;
}

// Empty pieces are kept: "a,,b" gives "a", "", "b", a trailing separator adds a final "", and an
// empty text gives one "".
std::vector<std::string> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        parts.push_back(Trim(text.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

// Form is L=hostdir[,type[,label[,empty]]] with '=' at index 1, so the letter is one character.
// Example: "d=/srv/cd,CDROM,DISC" gives letter 'D', type DRIVE_CDROM, label DISC. An empty type
// field keeps DriveInfo's default type, and a fourth field must be "empty" in any case.
std::optional<DriveInfo> ParseDriveEntry(const std::string& entry) {
    size_t equals = entry.find('=');
    if (equals != 1) return std::nullopt;
    std::optional<char> letter = DriveLetter(entry[0]);
    std::vector<std::string> fields = Split(std::string_view(entry).substr(2), ",");
    if (!letter || fields.empty() || fields[0].empty() || fields.size() > 4) return std::nullopt;
    DriveInfo drive;
    drive.letter = *letter;
    drive.hostDir = fields[0];
    if (fields.size() > 1 && !fields[1].empty()) {
        std::optional<uint32_t> type = ParseDriveType(fields[1]);
        if (!type) return std::nullopt;
        drive.type = *type;
    }
    if (fields.size() > 2) drive.label = fields[2];
    if (fields.size() > 3) {
        if (!EqualsNoCase(fields[3], "empty")) return std::nullopt;
        drive.mediaPresent = false;
    }
    return drive;
}

// The Windows path of a host directory that lies inside a mapped drive, if any.
std::optional<std::string> WindowsPathOfHost(const std::filesystem::path& host) {
    std::error_code error;
    std::filesystem::path target = std::filesystem::weakly_canonical(host, error);
    if (error) return std::nullopt;
    for (const auto& [letter, drive] : State().drives) {
        std::filesystem::path root = std::filesystem::weakly_canonical(drive.hostDir, error);
        if (error) continue;
        std::filesystem::path relative = target.lexically_relative(root);
        // An empty result means the paths cannot be related; a leading ".." means the directory
        // lies outside this root.
        if (relative.empty() || *relative.begin() == "..") continue;
        std::string path = std::string(1, letter) + ":\\";
        for (const auto& part : relative) {
            if (part == ".") continue;
            // Skips the separator right after "C:\\" so no doubled backslash appears.
            if (path.back() != '\\') path += '\\';
            path += part.string();
        }
        return path;
    }
    return std::nullopt;
}

}  // namespace

bool MapDrive(const DriveInfo& drive) {
    std::optional<char> letter = DriveLetter(drive.letter);
    if (!letter || drive.hostDir.empty()) return false;
    DriveState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // Marking the table initialized keeps the first read from replacing this mapping with the
    // environment table.
    state.initialized = true;
    DriveInfo stored = drive;
    stored.letter = *letter;
    state.drives[*letter] = stored;
    return true;
}

void UnmapDrive(char letter) {
    DriveState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    if (std::optional<char> upper = DriveLetter(letter)) state.drives.erase(*upper);
}

void ClearDrives() {
    DriveState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.initialized = true;
    state.drives.clear();
    state.currentDir.clear();
    state.programDir.clear();
}

std::optional<DriveInfo> FindDrive(char letter) {
    DriveState& state = ReadyState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    std::optional<char> upper = DriveLetter(letter);
    if (!upper) return std::nullopt;
    auto found = state.drives.find(*upper);
    if (found == state.drives.end()) return std::nullopt;
    return found->second;
}

std::vector<DriveInfo> ListDrives() {
    DriveState& state = ReadyState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    std::vector<DriveInfo> drives;
    for (const auto& [letter, drive] : state.drives)
        drives.push_back(drive);
    return drives;
}

// Entries are separated by ';' or newline and parsed into a fresh map before the state is touched,
// so one malformed entry leaves the old table unchanged. A later entry for the same letter
// replaces an earlier one.
bool LoadDriveTable(std::string_view text) {
    std::map<char, DriveInfo> drives;
    for (const std::string& entry : Split(text, ";\n")) {
        if (entry.empty()) continue;
        std::optional<DriveInfo> drive = ParseDriveEntry(entry);
        if (!drive) {
            OutputDebugString("drives: malformed entry \"" + entry + "\"\n");
            return false;
        }
        drives[drive->letter] = *drive;
    }
    DriveState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.initialized = true;
    state.drives = std::move(drives);
    return true;
}

// Without a usable variable (absent, malformed or listing no drives) there is one fixed C: drive
// labelled WARDHALL at the host working directory, or "." if that cannot be read. The current
// directory becomes the Windows path of the host working directory when a drive contains it, else
// the root of the lowest letter; the program directory starts equal to it.
void InitDrivesFromEnvironment() {
    DriveState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.initialized = true;
    const char* table = std::getenv("WARDHALL_DRIVES");
    std::error_code error;
    std::filesystem::path hostCwd = std::filesystem::current_path(error);
    if (table == nullptr || !LoadDriveTable(table) || state.drives.empty()) {
        state.drives.clear();
        MapDrive({'C', error ? std::string(".") : hostCwd.string(), DRIVE_FIXED, "WARDHALL"});
    }
    std::optional<std::string> here = error ? std::nullopt : WindowsPathOfHost(hostCwd);
    state.currentDir = here ? *here : std::string(1, state.drives.begin()->first) + ":\\";
    state.programDir = state.currentDir;
}

// Bad roots and unmapped letters both give DRIVE_NO_ROOT_DIR.
uint32_t GetDriveType(const char* root) {
    std::optional<char> letter = RootLetter(root);
    if (!letter) return DRIVE_NO_ROOT_DIR;
    std::optional<DriveInfo> drive = FindDrive(*letter);
    return drive ? drive->type : DRIVE_NO_ROOT_DIR;
}

// Bit 0 is A:, so drives C and D give 0b1100 = 12.
uint32_t GetLogicalDrives() {
    uint32_t mask = 0;
    for (const DriveInfo& drive : ListDrives())
        mask |= 1u << (drive.letter - 'A');
    return mask;
}

// Each root takes four characters, e.g. "C:\\" and its NUL. With C and D the length is 8: a buffer
// of at least 9 receives the list and 8 is returned, otherwise 9 is returned and nothing is
// written.
uint32_t GetLogicalDriveStrings(uint32_t bufferSize, char* buffer) {
    std::string roots;
    for (const DriveInfo& drive : ListDrives()) {
        roots += drive.letter;
        roots += ":\\";
        roots += '\0';
    }
    const auto length = static_cast<uint32_t>(roots.size());
    // The list and its closing terminator must both fit, else only the size needed is given.
    if (buffer == nullptr || bufferSize < length + 1) return length + 1;
    std::memcpy(buffer, roots.data(), length);
    buffer[length] = '\0';
    return length;
}

// Checks run in order: unknown drive, then no media, then label size. A 5-character label needs a
// buffer of at least 6; a null buffer or zero size skips the label.
bool GetVolumeInformation(const char* root, char* labelBuffer, uint32_t labelBufferSize) {
    std::optional<char> letter = RootLetter(root);
    std::optional<DriveInfo> drive = letter ? FindDrive(*letter) : std::nullopt;
    if (!drive) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!drive->mediaPresent) {
        SetLastError(ERROR_NOT_READY);
        return false;
    }
    if (labelBuffer != nullptr && labelBufferSize > 0) {
        if (drive->label.size() >= labelBufferSize) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        std::memcpy(labelBuffer, drive->label.c_str(), drive->label.size() + 1);
    }
    return true;
}

// Swaps in the new mode and returns the one it replaces.
uint32_t SetErrorMode(uint32_t mode) {
    DriveState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    uint32_t previous = state.errorMode;
    state.errorMode = mode;
    return previous;
}

// ListDrives and the stored accessors run environment setup first when nothing has, so the
// snapshot holds what callers actually saw.
ScopedDriveTable::ScopedDriveTable()
    : drives_(ListDrives()),
      currentDir_(detail::StoredCurrentDirectory()),
      programDir_(detail::StoredProgramDirectory()) {}

// ClearDrives marks the table initialized, so restoring an empty snapshot leaves no drives instead
// of reloading the environment.
ScopedDriveTable::~ScopedDriveTable() {
    ClearDrives();
    for (const DriveInfo& drive : drives_)
        MapDrive(drive);
    detail::StoreCurrentDirectory(currentDir_);
    detail::StoreProgramDirectory(programDir_);
}

namespace detail {

// These accessors go through ReadyState, so the first query of either directory also sets up the
// drive table.
std::string StoredCurrentDirectory() {
    DriveState& state = ReadyState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    return state.currentDir;
}

void StoreCurrentDirectory(std::string fullPath) {
    DriveState& state = ReadyState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.currentDir = std::move(fullPath);
}

std::string StoredProgramDirectory() {
    DriveState& state = ReadyState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    return state.programDir;
}

void StoreProgramDirectory(std::string fullPath) {
    DriveState& state = ReadyState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.programDir = std::move(fullPath);
}

}  // namespace detail
}  // namespace plat
