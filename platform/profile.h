// Profile (INI) files as the game reads and writes them: one key at a time, sections and keys
// found without regard to case, a file named without a directory kept in the "Windows directory".
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/win_types.h"

namespace plat {

// Where a profile file named without any directory lives. Defaults to $WARDHALL_WINDOWS_DIR, else
// $XDG_DATA_HOME/wardhall/windows, else ~/.local/share/wardhall/windows.
void SetWindowsDirectory(std::string directory);
std::string GetWindowsDirectory();

// The value of 'key' as a signed decimal integer (leading blanks and a sign allowed, digits up to
// the first other character, 0 when there are none); 'defaultValue' when the file, the section
// or the key is missing.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                         const char* fileName);

// Copies the value of 'key' (or the default, "" when null) into 'buffer', cut to size - 1
// characters and always terminated; returns the number of characters copied. Blanks around the
// value and one pair of surrounding quotes are dropped. A null section or key lists nothing.
UINT GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                             char* buffer, UINT size, const char* fileName);

// Sets 'key' of 'section' to 'value', creating the file and the section when missing; a null
// value removes the key, a null key the whole section. Null section, key and value flush the
// cache and return 0, as the system does. Returns 1 on success, 0 on failure. The file is
// replaced atomically: written to a temporary file, then renamed over the old one.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

// Sets several keys in one replacement of the file, each as WritePrivateProfileString would, in
// order: a reader, or a kill at any moment, finds the file as it was before or after them all.
// Returns 1 on success, 0 (with the file unchanged) on failure.
struct ProfileKeyValue {
    std::string section;
    std::string key;
    std::optional<std::string> value;  // none removes the key
};
BOOL WritePrivateProfileKeys(std::span<const ProfileKeyValue> keys, const char* fileName);

// A profile file read and parsed once, for many look-ups: a reader of many keys (the game's
// settings) takes them all from one snapshot instead of reading the file again for each. Its
// look-ups answer as GetPrivateProfileInt and GetPrivateProfileString would have when it was
// taken. A file that is missing, cannot be mapped or cannot be read (ReadFileForUpdate: not a
// regular file, larger than kMaxSmallFileBytes) gives every key its default.
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(const char* fileName);
    // Its look-up tables point into its own copy of the bytes.
    ProfileSnapshot(const ProfileSnapshot&) = delete;
    ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;

    // kUnreadable when the file exists but was not read; such a file is never written over.
    FileReadStatus Status() const { return status_; }
    // The errno value of a missing or unreadable file.
    int Error() const { return error_; }

    int GetInt(const char* section, const char* key, int defaultValue) const;
    UINT GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                   UINT size) const;
    // The value, quotes dropped; none when the section or the key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

private:
    // Names compared without regard to case, as the look-ups find them.
    struct NameLess {
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Keys = std::map<std::string_view, std::string_view, NameLess>;

    FileReadStatus status_ = FileReadStatus::kMissing;
    int error_ = 0;
    std::string bytes_;
    // Views into bytes_: the first section of a name and the first key of a name in it.
    std::map<std::string_view, Keys, NameLess> sections_;
};

// The host path a profile file name stands for: '\' becomes '/', a bare name goes to the
// Windows directory, a relative one to the current directory, and every component that does not
// exist as written is matched without regard to case. Empty when the name cannot be mapped.
std::string ResolveProfilePath(const char* fileName);

}  // namespace plat
