// Small whole-file helpers for the settings stores (profile files, the registry file): read all
// of a file, and replace a file so that a reader sees either the old or the new content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plat {

// The largest file these helpers read. The files they serve are a few kilobytes; anything far
// larger is no file of ours, and reading it whole would stall the program or exhaust its memory.
inline constexpr size_t kMaxSmallFileBytes = size_t{1} << 20;

// The whole file as bytes; nothing when it cannot be opened, is not a regular file or is larger
// than kMaxSmallFileBytes.
std::optional<std::string> ReadWholeFile(const std::string& path);

// A file read before it is changed: missing files read as empty, but a file that exists and
// cannot be read (a read error, not a regular file, larger than kMaxSmallFileBytes) must not be
// written over.
enum class FileReadStatus { kRead, kMissing, kUnreadable };
struct FileForUpdate {
    FileReadStatus status = FileReadStatus::kMissing;
    std::string bytes;  // empty unless read
    int error = 0;      // why it is missing or unreadable: an errno value (EFBIG when too large)
};
[[nodiscard]] FileForUpdate ReadFileForUpdate(const std::string& path);

// Writes 'content' to a temporary file beside 'path' ("<path>.XXXXXX"), syncs it, renames it
// over 'path' and syncs the folder. The old file stays as it was when anything fails, and a
// read-only file, or a file in a read-only folder, is refused. A replaced file keeps its permission
// bits; a new one gets 0644. Temporary files of 'path' left by writes that were killed are removed
// first. Returns true on success; on a failure errno says what the system said.
[[nodiscard]] bool ReplaceFileAtomically(const std::string& path, const std::string& content);

// Removes the temporary files of 'path' that writes left when they were killed: only names of
// our own pattern beside 'path', plain files of this user that no running writer holds.
void RemoveStaleTemporaries(const std::string& path);

// The same for a path in the game's form (drive letter, backslashes, any letter case). False,
// with the old file kept, when the path does not resolve or the write fails.
[[nodiscard]] bool ReplaceGameFileAtomically(std::string_view gamePath,
                                             std::span<const uint8_t> content);

// The user's data directory for the program: $XDG_DATA_HOME/wardhall, else
// ~/.local/share/wardhall, else ./wardhall-data when no home is known.
std::string UserDataDirectory();

}  // namespace plat
