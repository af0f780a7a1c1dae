// Whole-file helpers: read all of a small file (the settings stores: profile files, the registry
// file), and replace a file so that a reader sees either the old or the new content. Every file
// the program writes whole (settings, the registry, player files, saved games, screen dumps)
// goes through the one writer, ReplaceFileAtomically, as bytes.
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
[[nodiscard]] bool ReplaceFileAtomically(const std::string& path, std::span<const uint8_t> content);

// The bytes of a text, as they stand, for the writer (a view: nothing is copied).
inline std::span<const uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Removes the temporary files of 'path' that writes left when they were killed: only names of
// our own pattern beside 'path', plain files of this user that no running writer holds.
void RemoveStaleTemporaries(const std::string& path);

// How the replacement of a game file went, and where its path led: enough for a caller to tell
// the player why it failed. True when the file was written.
struct GameFileWrite {
    enum class Result : uint8_t {
        kWritten,
        kNoFolder,  // the path does not resolve: a folder on its way is missing
        kFolder,    // a folder stands at the path
        kReadOnly,  // the file exists and is read-only
        kFailed,    // the write failed: 'error' says why
    };
    Result result = Result::kFailed;
    std::string fullPath;  // the game path completed; empty when it could not be
    std::string hostPath;  // the host file it names; empty when it does not resolve
    int error = 0;         // the errno of a refused or failed write

    explicit operator bool() const { return result == Result::kWritten; }
};

// ReplaceFileAtomically for a path in the game's form (drive letter, backslashes, any letter
// case; an existing file keeps its name). The old file stays when anything fails.
[[nodiscard]] GameFileWrite ReplaceGameFileAtomically(std::string_view gamePath,
                                                      std::span<const uint8_t> content);

// The user's data directory for the program: $XDG_DATA_HOME/wardhall, else
// ~/.local/share/wardhall, else ./wardhall-data when no home is known.
std::string UserDataDirectory();

}  // namespace plat
