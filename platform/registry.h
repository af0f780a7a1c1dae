// The system registry as the game uses it: string values under keys of the current user and of
// the machine, opened, read, set and closed. Kept in a small text file of the user's, so values
// last between runs.
#pragma once

#include <optional>
#include <string>

#include "platform/win_types.h"

namespace plat {

using HKEY = uintptr_t;
using LONG = int32_t;

// Root keys, with their historic values.
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Result codes.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;

// Access rights: only reading and setting values are told apart.
inline constexpr DWORD KEY_QUERY_VALUE = 0x0001;
inline constexpr DWORD KEY_SET_VALUE = 0x0002;
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_WRITE = 0x20006;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// Value types: only strings are stored.
inline constexpr DWORD REG_SZ = 1;

// Opens an existing key below a root key (names separated by '\', any letter case).
LONG RegOpenKeyEx(HKEY root, const char* subKey, DWORD options, DWORD access, HKEY* result);
// Reads a string value: with a null 'data' only its size (terminator included) is returned; a
// buffer too small gives ERROR_MORE_DATA and the size needed.
LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, uint8_t* data,
                     DWORD* size);
// Sets a string value from 'size' bytes of 'data' (up to the first zero byte) and saves the store.
LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const uint8_t* data,
                   DWORD size);
LONG RegCloseKey(HKEY key);

// The file the registry lives in: $WARDHALL_REGISTRY, else registry.txt in the user's data
// directory. Setting it forgets the values in memory and loads that file.
void SetRegistryFile(std::string path);
std::string GetRegistryFile();
// The registry file when it exists but could not be read (not a regular file, larger than
// kMaxSmallFileBytes, a read error): the registry then starts empty and the file is never
// written. Empty when the file was read or is missing.
std::string UnreadableRegistryFile();
// The error number of that read (EFBIG when too large); 0 when the file was read or is missing.
int UnreadableRegistryError();

// For set-up and tests: create a key (and its parents) with a string value, and read one back.
bool RegistrySetString(HKEY root, const std::string& subKey, const std::string& valueName,
                       const std::string& value);
std::optional<std::string> RegistryGetString(HKEY root, const std::string& subKey,
                                             const std::string& valueName);

}  // namespace plat
