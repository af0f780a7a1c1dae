/*
 * Holds the libraries behind LoadLibraryA and its companions. One Registry, guarded by its mutex,
 * keeps built-in table makers by lower-case file name, the libraries built from them on first
 * load, and a stack of scoped overrides. A lookup tries the overrides newest first, then the
 * loaded built-ins, then builds one from its table. Handles are plain CodeLibrary pointers and are
 * checked against the registry before use. References are counted per library object, so an
 * override and the built-in it hides count separately.
 */
#include "platform/code_library.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/midi_library.h"

namespace plat {

// references is successful loads minus accepted frees; entries are matched by exact,
// case-sensitive name.
struct CodeLibrary {
    std::string key;
    std::vector<CodeEntry> entries;
    int references = 0;
};

namespace {

struct Registry {
    Registry() = default;
    // The initialising lambda returns a named local, which needs a move constructor; a mutex
    // cannot move, so only the built-in table is carried and the rest starts empty.
    Registry(Registry&& other) : builtIn(std::move(other.builtIn)) {}
    std::mutex mutex;
    std::map<std::string, std::vector<CodeEntry> (*)()> builtIn;
    // Installed by scopes, newest last; a null library stands for a missing file.
    std::vector<std::pair<std::string, std::shared_ptr<CodeLibrary>>> overrides;
    std::map<std::string, std::shared_ptr<CodeLibrary>> loadedBuiltIn;
};

Registry& TheRegistry() {
    // Built on first use; MidiLibraryEntries itself runs only when that library is first loaded.
    static Registry registry = [] {
        Registry r;
        r.builtIn["sos9505.dll"] = MidiLibraryEntries;
        return r;
    }();
    return registry;
}

// Drops any directory or drive and lowers the case: "C:\GAME\SOS9505.DLL" becomes "sos9505.dll"; a
// null name gives "".
std::string KeyOf(const char* fileName) {
    std::string name = fileName ? fileName : "";
    const size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The library now in place of the key, or null for none; called under the lock.
CodeLibrary* Find(Registry& r, const std::string& key, bool create) {
    // An override ends the search even when it is null, which is how a scope makes a built-in
    // library fail to load.
    for (auto it = r.overrides.rbegin(); it != r.overrides.rend(); ++it)
        if (it->first == key) return it->second.get();
    auto loaded = r.loadedBuiltIn.find(key);
    if (loaded != r.loadedBuiltIn.end()) return loaded->second.get();
    auto table = r.builtIn.find(key);
    // With create false, as LibraryLoadCount asks, a built-in not yet loaded reports nothing
    // rather than being built.
    if (table == r.builtIn.end() || !create) return nullptr;
    auto library = std::make_shared<CodeLibrary>();
    library->key = key;
    library->entries = table->second();
    r.loadedBuiltIn[key] = library;
    return library.get();
}

// A handle counts only while its library is still in the registry; one from an override whose
// scope has ended is refused.
bool Known(Registry& r, HLIBRARY library) {
    for (const auto& [key, lib] : r.overrides)
        if (lib.get() == library) return true;
    for (const auto& [key, lib] : r.loadedBuiltIn)
        if (lib.get() == library) return true;
    return false;
}

}  // namespace

HLIBRARY LoadLibraryA(const char* fileName) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    CodeLibrary* library = Find(r, KeyOf(fileName), true);
    if (library) ++library->references;
    return library;
}

FARPROC GetProcAddress(HLIBRARY library, const char* name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (!library || !name || !Known(r, library)) return nullptr;
    for (const CodeEntry& entry : library->entries)
        if (std::strcmp(entry.name, name) == 0) return entry.proc;
    return nullptr;
}

BOOL FreeLibrary(HLIBRARY library) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // An unmatched free is refused, so the count never drops below zero.
    if (!library || !Known(r, library) || library->references <= 0) return 0;
    // The handle type is a const pointer, but the object it points to is a registry-owned,
    // non-const CodeLibrary.
    --const_cast<CodeLibrary*>(library)->references;
    return 1;
}

int LibraryLoadCount(const char* fileName) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    CodeLibrary* library = Find(r, KeyOf(fileName), false);
    return library ? library->references : 0;
}

DWORD GetVersion() {
    return 4;  // 4.0, NT family
}

ScopedCodeLibrary::ScopedCodeLibrary(std::string fileName,
                                     std::optional<std::vector<CodeEntry>> entries)
    : key_(KeyOf(fileName.c_str())) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::shared_ptr<CodeLibrary> library;
    // Without entries the override stays null, and Find then stops on it.
    if (entries) {
        library = std::make_shared<CodeLibrary>();
        library->key = key_;
        library->entries = std::move(*entries);
    }
    r.overrides.emplace_back(key_, std::move(library));
}

ScopedCodeLibrary::~ScopedCodeLibrary() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Removes the newest entry of this key, which is this scope's own when scopes of one name end
    // in reverse order.
    for (auto it = r.overrides.rbegin(); it != r.overrides.rend(); ++it) {
        if (it->first == key_) {
            // std::next(it).base() is the forward iterator of the element 'it' points to.
            r.overrides.erase(std::next(it).base());
            break;
        }
    }
}

}  // namespace plat
