// Profile (INI) files as the game reads and writes them: one key at a time, sections and keys
// found without regard to case, a file named without a directory kept in the "Windows directory".
#pragma once

#include <optional>
#include <span>
#include <string>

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

// The host path a profile file name stands for: '\' becomes '/', a bare name goes to the
// Windows directory, a relative one to the current directory, and every component that does not
// exist as written is matched without regard to case. Empty when the name cannot be mapped.
std::string ResolveProfilePath(const char* fileName);

}  // namespace plat
