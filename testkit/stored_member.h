// A member of a library file (.LS) read as it is stored, for tests that compare the screen with
// what the game's libraries hold: the sample's libraries store their pictures and fonts
// unpacked. Read with the library header's own parser, bounds-checked member by member.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testkit {

// The bytes of member 'name' (letter case as stored) of the library at 'path'; nothing when the
// file has no such member stored unpacked and unscrambled, or cannot be read.
std::optional<std::string> StoredMember(const std::filesystem::path& path, const std::string& name);

}  // namespace testkit
