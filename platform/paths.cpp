/*
 * Turns the game's backslash path names into full paths and then into host paths. GetFullPathName
 * completes a name against the stored current directory by splitting it into components and
 * applying them to a stack. ResolveHostPath walks that full path from the drive's host directory
 * one component at a time, choosing each host entry without regard to case. The directory setters
 * and the buffer-copying calls are built on these two, and failures are left in a per-thread value
 * for GetLastError.
 */
#include "platform/paths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/drives.h"

namespace plat {
namespace {

// Each thread has its own, so a failure on one thread never overwrites the error another thread is
// about to read.
thread_local uint32_t tLastError = ERROR_SUCCESS;

namespace fs = std::filesystem;

// Empty components are skipped: "A\\\\B\\" gives {"A", "B"}, and a leading backslash gives no
// empty first part.
std::vector<std::string> SplitComponents(std::string_view text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\\', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// With the stack {GAME}, the text "..\\..\\X" leaves {X}, because ".." stops popping at the root.
void ApplyComponents(std::vector<std::string>& stack, std::string_view rest) {
    for (std::string& part : SplitComponents(rest)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        stack.push_back(std::move(part));
    }
}

// The letter is 0 for strings shorter than two, which fails the range check. Only the first two
// characters are tested, so "c:foo" counts.
bool IsDriveSpec(std::string_view path) {
    char letter = path.size() >= 2 ? AsciiUpper(path[0]) : 0;
    return path.size() >= 2 && path[1] == ':' && letter >= 'A' && letter <= 'Z';
}

// Characters no component of a name may hold on the game's system.
bool IsValidComponent(std::string_view name) {
    // Taken as unsigned, so bytes above 127 are not caught by the control-character test. A zero
    // byte is caught by c < 32 before strchr, which would otherwise match its own terminator.
    for (unsigned char c : name) {
        if (c < 32 || std::strchr("<>:\"|?*", c) != nullptr) return false;
    }
    return true;
}

// A null buffer is a size query. For example, "C:\\" into a buffer of 3 writes nothing and returns
// 4; into a buffer of 4 it returns 3.
uint32_t CopyOut(const std::string& text, char* buffer, uint32_t bufferSize) {
    if (buffer == nullptr || text.size() + 1 > bufferSize) {
        return static_cast<uint32_t>(text.size() + 1);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<uint32_t>(text.size());
}

// The host entry of 'dir' named 'name' without regard to case: the exact name when it exists,
// else the first matching name in sorted order, so that the choice never depends on the order
// the host lists a directory in.
std::optional<std::string> FindEntryNoCase(const fs::path& dir, const std::string& name) {
    // Error codes keep the filesystem calls from throwing. symlink_status lets an exact-named
    // dangling link still count as present.
    std::error_code error;
    if (fs::exists(fs::symlink_status(dir / name, error))) return name;
    std::optional<std::string> best;
    // A directory that cannot be listed ends the loop and yields no match.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::string candidate = it->path().filename().string();
        if (EqualsNoCase(candidate, name) && (!best || candidate < *best)) best = candidate;
    }
    return best;
}

}  // namespace

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = AsciiUpper(c);
    return upper;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // Without this case, names with no dot would fail on the literal dot.
    if (pattern == "*.*") return true;
    // Greedy match with one remembered star: linear in practice, never recursive.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string CurrentDirectory() {
    return detail::StoredCurrentDirectory();
}

uint32_t GetCurrentDirectory(uint32_t bufferSize, char* buffer) {
    return CopyOut(CurrentDirectory(), buffer, bufferSize);
}

bool SetCurrentDirectory(const char* path) {
    std::string full;
    HostPath host;
    // Covers a null path and one that cannot be completed, such as one with no current drive.
    if (path == nullptr || !GetFullPathName(path, full)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    uint32_t error = ResolveHostPath(full, host);
    if (error != ERROR_SUCCESS || !host.exists || !host.isDirectory) {
        // Keeps the resolver's own code, such as ERROR_NOT_READY, ahead of the generic one.
        SetLastError(error != ERROR_SUCCESS ? error : ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Stores the game's full path, not the host path, so later completions keep the game's
    // spelling.
    detail::StoreCurrentDirectory(full);
    return true;
}

std::string ProgramDirectory() {
    return detail::StoredProgramDirectory();
}

void SetProgramDirectory(const std::string& fullPath) {
    detail::StoreProgramDirectory(fullPath);
}

uint32_t GetModuleFileName(char* buffer, uint32_t bufferSize) {
    std::string path = ProgramDirectory();
    // The root "C:\\" already ends in a backslash and gets no second one.
    if (!path.empty() && path.back() != '\\') path += '\\';
    return CopyOut(path + "WARDHALL.EXE", buffer, bufferSize);
}

bool GetFullPathName(std::string_view path, std::string& full) {
    std::string text(path);
    // Slashes are turned into backslashes before the drive and root tests read the text.
    std::replace(text.begin(), text.end(), '/', '\\');
    if (text.empty()) return false;
    std::string current = CurrentDirectory();
    char drive;
    std::string_view rest;
    std::vector<std::string> stack;
    // With the current directory "C:\\GAME": "C:SAVE" gives C:\\GAME\\SAVE, "D:SAVE" gives
    // D:\\SAVE, and "C:\\SAVE" gives C:\\SAVE.
    if (IsDriveSpec(text)) {
        drive = AsciiUpper(text[0]);
        rest = std::string_view(text).substr(2);
        bool onCurrentDrive = IsDriveSpec(current) && AsciiUpper(current[0]) == drive;
        if (rest.empty() || rest[0] != '\\') {
            if (onCurrentDrive) ApplyComponents(stack, std::string_view(current).substr(2));
        }
    } else {
        if (!IsDriveSpec(current)) return false;
        drive = AsciiUpper(current[0]);
        rest = text;
        // A leading backslash leaves the stack empty, so the path starts at the current drive's
        // root.
        if (text[0] != '\\') ApplyComponents(stack, std::string_view(current).substr(2));
    }
    ApplyComponents(stack, rest);
    // With the stack {GAME, SAVE} this yields "C:\\GAME\\SAVE"; an empty stack yields "C:\\".
    full = std::string(1, drive) + ":\\";
    for (size_t i = 0; i < stack.size(); ++i) {
        if (i > 0) full += '\\';
        full += stack[i];
    }
    return true;
}

bool JoinNameInside(std::string_view directory, std::string_view name, std::string& path) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("\\/:") != std::string_view::npos) {
        return false;
    }
    path.assign(directory);
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += name;
    return true;
}

uint32_t ResolveHostPath(std::string_view path, HostPath& host) {
    std::string full;
    if (!GetFullPathName(path, full)) return ERROR_PATH_NOT_FOUND;
    // full[0] is the drive letter, because GetFullPathName always writes it first.
    std::optional<DriveInfo> drive = FindDrive(full[0]);
    if (!drive) return ERROR_PATH_NOT_FOUND;
    if (!drive->mediaPresent) return ERROR_NOT_READY;
    std::vector<std::string> parts = SplitComponents(std::string_view(full).substr(2));
    fs::path current = drive->hostDir;
    std::error_code error;
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        // Every component is checked, the last one too.
        if (!IsValidComponent(parts[i])) return ERROR_INVALID_NAME;
        std::optional<std::string> found = FindEntryNoCase(current, parts[i]);
        // Each component but the last must already exist as a directory.
        if (!last && (!found || !fs::is_directory(current / *found, error))) {
            return ERROR_PATH_NOT_FOUND;
        }
        // A missing last component keeps the game's spelling.
        current /= found ? *found : parts[i];
    }
    host.path = current.string();
    // Filesystem errors are reported through the error code here and count as not existing.
    host.exists = fs::exists(current, error);
    host.isDirectory = host.exists && fs::is_directory(current, error);
    return ERROR_SUCCESS;
}

uint32_t GetLastError() {
    return tLastError;
}

void SetLastError(uint32_t error) {
    tLastError = error;
}

}  // namespace plat
