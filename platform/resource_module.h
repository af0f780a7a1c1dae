// A module's resources: what the system's executables carry in their resource section. Linux
// executables carry none, so the program's own resources are compiled from their text form at
// build time into a container that is linked into the executable (or kept in a file) and read
// here. The calls below keep the names and results the game's code expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Resource types given by number.
inline constexpr uint16_t RT_BITMAP = 2;
inline constexpr uint16_t RT_ICON = 3;
inline constexpr uint16_t RT_DIALOG = 5;
inline constexpr uint16_t RT_STRING = 6;
inline constexpr uint16_t RT_RCDATA = 10;
inline constexpr uint16_t RT_GROUP_ICON = 14;

// A resource type or name: a 16-bit number or a text. Texts compare without regard to case
// (they are kept upper-cased); a text "#123" stands for the number 123.
class ResourceId {
public:
    ResourceId() = default;
    ResourceId(int number);        // NOLINT: a number converts implicitly, as MAKEINTRESOURCE does
    ResourceId(const char* name);  // NOLINT
    ResourceId(std::string_view name);

    bool IsNumber() const { return isNumber_; }
    uint16_t Number() const { return number_; }
    const std::string& Name() const { return name_; }
    std::string ToString() const;

    friend bool operator<(const ResourceId& a, const ResourceId& b);
    friend bool operator==(const ResourceId& a, const ResourceId& b);

private:
    bool isNumber_ = true;
    uint16_t number_ = 0;
    std::string name_;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    std::vector<uint8_t> data;
};

// The resources of one module, by type and name.
class ResourceModule {
public:
    // Adds or replaces a resource.
    void Add(const ResourceId& type, const ResourceId& name, std::vector<uint8_t> data);
    // Sets string 'id' of the string table (8-bit text; an empty text removes it); false for
    // an id beyond the table's reach.
    bool SetString(uint32_t id, std::string_view text);

    const ResourceEntry* Find(const ResourceId& type, const ResourceId& name) const;
    // The 8-bit text of string 'id'; false when the table has none.
    bool GetString(uint32_t id, std::string& out) const;

    size_t Count() const { return entries_.size(); }
    std::vector<const ResourceEntry*> Entries() const;

    // The container form: "WRES", version, count, then each entry (little-endian).
    std::vector<uint8_t> Serialize() const;
    // Null, with a debug line, when the bytes are not a well-formed container.
    static std::unique_ptr<ResourceModule> Deserialize(const uint8_t* data, size_t size);

private:
    using Key = std::pair<ResourceId, ResourceId>;
    std::map<Key, ResourceEntry> entries_;
};

// The system's resource calls over modules.
using HMODULE = const ResourceModule*;
using HRSRC = const ResourceEntry*;
using HGLOBAL = const ResourceEntry*;

// Null gives the program's own module (an empty one until one is installed); other names are
// not looked up.
HMODULE GetModuleHandle(const char* name);
// Installs the program's own module (null removes it); returns the previous one.
std::unique_ptr<ResourceModule> SetProgramModule(std::unique_ptr<ResourceModule> module);

// Reads a module from a container file; null when it cannot be read.
HMODULE LoadLibrary(const char* fileName);
// Frees a module LoadLibrary gave; false for any other handle.
bool FreeLibrary(HMODULE module);

HRSRC FindResource(HMODULE module, const ResourceId& name, const ResourceId& type);
uint32_t SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL resource);

// Copies string 'id' into the buffer, at most bufferMax - 1 characters and a terminator;
// returns the characters copied, 0 when the id has no string (the buffer then holds "").
int LoadString(HMODULE module, uint32_t id, char* buffer, int bufferMax);

}  // namespace plat
