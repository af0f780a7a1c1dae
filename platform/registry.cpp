/*
 * Keeps the registry as one process-wide store behind a mutex. The store is a map from an
 * upper-cased key path to the key's ordered list of named string values, loaded lazily from a text
 * file by the first call that needs it. Every public call locks the mutex, and all but the
 * handle-only calls run EnsureLoaded first. A handle is a plain number mapped to the folded path
 * and the access mask given at open, and queries and sets look that path up again each time. Each
 * change rewrites the whole file at once, and the change is taken back out of memory when the
 * write fails.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/debug_output.h"

namespace plat {
namespace {

// One named string. An empty name is the unnamed value, which the file writes as @.
struct RegistryValue {
    std::string name;
    std::string data;
};

// path keeps the spelling of the first header or set that made the key, while look-ups go by the
// folded map key. values keeps file order, so FindValue returns the first value whose name
// matches.
struct RegistryKey {
    std::string path;  // as first written, e.g. "HKEY_LOCAL_MACHINE\Software\X"
    std::vector<RegistryValue> values;
};

// What a handle stands for: the folded path at open time and the access mask tested against
// KEY_QUERY_VALUE and KEY_SET_VALUE on each query or set. The path need not be a stored key; it
// may be a root or a parent of one.
struct OpenKey {
    std::string folded;
    uint32_t access;
};

// file stays empty until EnsureLoaded picks DefaultFile. nextHandle starts at 1 and only grows, so
// 0, which RegOpenKeyEx writes on failure, never names an open key, and a closed handle is not
// handed out again.
struct Registry {
    std::mutex mutex;
    std::string file;
    bool loaded = false;
    bool unreadable = false;  // the file exists but could not be read: never written over
    int readError = 0;        // why, as an error number
    std::map<std::string, RegistryKey> keys;  // by case-folded path
    std::map<HKEY, OpenKey> open;
    HKEY nextHandle = 1;
};

Registry& TheRegistry() {
    // Allocated and never freed, so calls made while static objects are being destroyed still find
    // the store and its mutex.
    static Registry& registry = *new Registry;  // never destroyed
    return registry;
}

// Upper-cases byte by byte with std::toupper, so only single-byte letters fold. Key paths and
// value names are both compared in this form.
std::string Fold(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

const char* RootName(HKEY root) {
    if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    return nullptr;
}

// "ROOT\a\b" from a root and a sub-key with any doubled or trailing separators dropped.
std::string KeyPath(const char* rootName, std::string_view subKey) {
    std::string path = rootName;
    size_t start = 0;
    while (start <= subKey.size()) {
        size_t end = subKey.find('\\', start);
        if (end == std::string_view::npos) end = subKey.size();
        if (end > start) path += "\\" + std::string(subKey.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

// --- The text form: "[ROOT\key]" lines, then "name"="value" lines ("@" for the unnamed value).

std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

// Reads a quoted text at 'pos', leaving 'pos' after its closing quote.
std::optional<std::string> Unquote(std::string_view line, size_t& pos) {
    if (pos >= line.size() || line[pos] != '"') return std::nullopt;
    std::string text;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return text;
        }
        // A backslash takes the next character as it stands, except that n becomes a newline. A
        // backslash at the very end is kept, and the missing closing quote then fails the read.
        if (c == '\\' && pos + 1 < line.size()) {
            c = line[++pos];
            if (c == 'n') c = '\n';
        }
        text += c;
    }
    return std::nullopt;
}

// A value line is @ or a quoted name, then = with no blanks around it, then the quoted data.
// Whatever follows the data's closing quote is not checked.
bool ParseValueLine(std::string_view line, RegistryValue& value) {
    size_t pos = 0;
    if (!line.empty() && line[0] == '@') {
        value.name.clear();
        pos = 1;
    } else {
        auto name = Unquote(line, pos);
        if (!name) return false;
        value.name = *name;
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    ++pos;
    auto data = Unquote(line, pos);
    if (!data) return false;
    value.data = *data;
    return true;
}

void ParseStore(Registry& registry, const std::string& bytes) {
    RegistryKey* current = nullptr;
    size_t start = 0;
    int lineNumber = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        // Dropped so that files with CRLF line ends read the same as LF ones.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';') continue;
        // A repeated header joins the key already made for its folded path and keeps the first
        // spelling. A header with no values still makes an empty key, and that key is written back
        // out.
        if (line.front() == '[' && line.back() == ']') {
            const std::string path(line.substr(1, line.size() - 2));
            current = &registry.keys.try_emplace(Fold(path), RegistryKey{path, {}}).first->second;
            continue;
        }
        RegistryValue value;
        // Value lines before any header, and lines that do not parse, are reported with their
        // number and kept out of memory, so the next save drops them.
        if (current && ParseValueLine(line, value)) {
            current->values.push_back(value);
        } else {
            OutputDebugString("registry: line " + std::to_string(lineNumber) + " of " +
                              registry.file + " ignored\n");
        }
    }
}

std::string FormatStore(const Registry& registry) {
    std::string text;
    // Keys come out in folded-path order, whatever their order in the old file. Each section ends
    // with a blank line, which ParseStore skips.
    for (const auto& [folded, key] : registry.keys) {
        text += "[" + key.path + "]\n";
        for (const RegistryValue& value : key.values)
            text += (value.name.empty() ? std::string("@") : Quote(value.name)) + "=" +
                    Quote(value.data) + "\n";
        text += "\n";
    }
    return text;
}

std::string DefaultFile() {
    // An empty WARDHALL_REGISTRY counts as unset.
    if (const char* file = std::getenv("WARDHALL_REGISTRY"); file && *file) return file;
    return UserDataDirectory() + "/registry.txt";
}

void EnsureLoaded(Registry& registry) {
    if (registry.loaded) return;
    // Set before the read, so a missing or unreadable file is not read again on later calls; only
    // SetRegistryFile clears this flag.
    registry.loaded = true;
    if (registry.file.empty()) registry.file = DefaultFile();
    RemoveStaleTemporaries(registry.file);
    const FileForUpdate file = ReadFileForUpdate(registry.file);
    registry.unreadable = file.status == FileReadStatus::kUnreadable;
    registry.readError = file.error;
    if (registry.unreadable)
        OutputDebugString("registry: cannot read " + registry.file + " (" +
                          std::strerror(file.error) + "); it will not be written\n");
    // An unreadable file still has whatever bytes the read returned parsed, and Save then refuses
    // every write.
    ParseStore(registry, file.bytes);
}

bool Save(Registry& registry) {
    // Refused so that a file this process could not read is never replaced by a store that holds
    // none of its values.
    if (registry.unreadable) {
        OutputDebugString("registry: " + registry.file + " was not readable; not written\n");
        return false;
    }
    const std::filesystem::path parent = std::filesystem::path(registry.file).parent_path();
    std::error_code error;
    // A failure to make the directory is not reported here; the write below then fails and reports
    // it.
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    const std::string text = FormatStore(registry);
    if (text.size() > kMaxSmallFileBytes) {
        // The next load would refuse it, and then no set would ever change it again.
        OutputDebugString("registry: " + registry.file + " would grow too large; not written\n");
        return false;
    }
    if (ReplaceFileAtomically(registry.file, BytesOf(text))) return true;
    OutputDebugString("registry: cannot write " + registry.file + "\n");
    return false;
}

// A key exists when it holds values or lies on the way to one that does; roots always exist.
bool KeyExists(const Registry& registry, const std::string& folded) {
    // A path with no separator is a root name alone.
    if (folded.find('\\') == std::string::npos) return true;
    // lower_bound gives the smallest stored path not below folded. That is either an exact match
    // or, for a parent-only key, a path that starts with folded plus a separator. Example: with
    // HKEY_CURRENT_USER\A\B stored, HKEY_CURRENT_USER\A exists and HKEY_CURRENT_USER\C does not.
    auto it = registry.keys.lower_bound(folded);
    if (it == registry.keys.end()) return false;
    return it->first == folded || it->first.starts_with(folded + "\\");
}

RegistryValue* FindValue(RegistryKey& key, std::string_view name) {
    // Scans the values in order, folding each stored name, so the first match wins when the file
    // holds duplicates.
    const std::string folded = Fold(name);
    for (RegistryValue& value : key.values)
        if (Fold(value.name) == folded) return &value;
    return nullptr;
}

// Stores the value and writes the file; a value that could not be written is taken back, so
// nothing reads what the file does not hold.
bool StoreValue(Registry& registry, const std::string& path, const std::string& name,
                const std::string& data) {
    // The whole map is copied so that a failed save can take back both the value and any key that
    // try_emplace added.
    const auto before = registry.keys;
    RegistryKey& key = registry.keys.try_emplace(Fold(path), RegistryKey{path, {}}).first->second;
    if (RegistryValue* value = FindValue(key, name))
        value->data = data;
    else
        key.values.push_back({name, data});
    if (Save(registry)) return true;
    registry.keys = before;
    return false;
}

}  // namespace

LONG RegOpenKeyEx(HKEY root, const char* subKey, uint32_t, uint32_t access, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    const char* rootName = RootName(root);
    if (!rootName) return ERROR_INVALID_HANDLE;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    EnsureLoaded(registry);
    const std::string folded = Fold(KeyPath(rootName, subKey ? subKey : ""));
    if (!KeyExists(registry, folded)) return ERROR_FILE_NOT_FOUND;
    // Each successful open makes a new handle, even for a path that is already open. The key's
    // existence is checked only here.
    const HKEY handle = registry.nextHandle++;
    registry.open[handle] = OpenKey{folded, access};
    *result = handle;
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* valueName, uint32_t*, uint32_t* type, uint8_t* data,
                     uint32_t* size) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto open = registry.open.find(key);
    if (open == registry.open.end()) return ERROR_INVALID_HANDLE;
    if (!(open->second.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    // Checked before the look-up, so a buffer without a size fails even for a missing value.
    if (data && !size) return ERROR_INVALID_PARAMETER;
    // The key is looked up again here, so a value set through another handle is found. A handle
    // opened on a parent with no values of its own finds nothing.
    const auto stored = registry.keys.find(open->second.folded);
    const RegistryValue* value = stored == registry.keys.end()
                                     ? nullptr
                                     : FindValue(stored->second, valueName ? valueName : "");
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (type) *type = REG_SZ;
    // Example: for data abc, needed is 4. A size of 3 with a buffer gives ERROR_MORE_DATA and
    // *size 4, and a null buffer just sets *size to 4. With no size and no buffer the call
    // succeeds, having set only *type.
    const uint32_t needed = static_cast<uint32_t>(value->data.size() + 1);
    if (!size) return ERROR_SUCCESS;
    const uint32_t room = *size;
    *size = needed;
    if (!data) return ERROR_SUCCESS;
    if (room < needed) return ERROR_MORE_DATA;
    std::memcpy(data, value->data.c_str(), needed);
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* valueName, uint32_t, uint32_t type, const uint8_t* data,
                   uint32_t size) {
    // Only strings are taken. A null data with size 0 sets an empty string.
    if (type != REG_SZ || (!data && size > 0)) return ERROR_INVALID_PARAMETER;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto open = registry.open.find(key);
    if (open == registry.open.end()) return ERROR_INVALID_HANDLE;
    if (!(open->second.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    const char* bytes = reinterpret_cast<const char*>(data);
    // Stops at the first zero byte within size bytes: data ab\0c with size 4 stores ab. No
    // terminator is needed when size ends the text.
    const std::string text(bytes, bytes ? strnlen(bytes, size) : 0);
    // The key's own spelling is kept when it is stored already.
    const auto stored = registry.keys.find(open->second.folded);
    // A handle on a path with no stored key, such as a root or a parent, stores its new key under
    // the upper-cased spelling.
    const std::string path =
        stored != registry.keys.end() ? stored->second.path : open->second.folded;
    // A failed save, including one refused for an unreadable or oversized file, reads as
    // ERROR_ACCESS_DENIED, and the value is not kept in memory.
    return StoreValue(registry, path, valueName ? valueName : "", text) ? ERROR_SUCCESS
                                                                        : ERROR_ACCESS_DENIED;
}

LONG RegCloseKey(HKEY key) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Only the handle is forgotten; the store and its file are untouched.
    return registry.open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void SetRegistryFile(std::string path) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Open handles are kept and now name the same folded paths in the new file. An empty path
    // falls back to DefaultFile in EnsureLoaded.
    registry.keys.clear();
    registry.file = std::move(path);
    registry.loaded = false;
    EnsureLoaded(registry);
}

std::string GetRegistryFile() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    EnsureLoaded(registry);
    return registry.file;
}

std::string UnreadableRegistryFile() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // The first load is done here if needed, so the answer is about the file the registry really
    // uses.
    EnsureLoaded(registry);
    return registry.unreadable ? registry.file : std::string();
}

int UnreadableRegistryError() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    EnsureLoaded(registry);
    return registry.unreadable ? registry.readError : 0;
}

bool RegistrySetString(HKEY root, const std::string& subKey, const std::string& valueName,
                       const std::string& value) {
    const char* rootName = RootName(root);
    if (!rootName) return false;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    EnsureLoaded(registry);
    // Needs no handle and no existing key, and keeps the caller's spelling. Parents are not
    // stored, but KeyExists treats every prefix of the new path as existing.
    return StoreValue(registry, KeyPath(rootName, subKey), valueName, value);
}

std::optional<std::string> RegistryGetString(HKEY root, const std::string& subKey,
                                             const std::string& valueName) {
    const char* rootName = RootName(root);
    if (!rootName) return std::nullopt;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    EnsureLoaded(registry);
    // A parent that holds no values of its own is not found here, although RegOpenKeyEx would open
    // it.
    const auto stored = registry.keys.find(Fold(KeyPath(rootName, subKey)));
    if (stored == registry.keys.end()) return std::nullopt;
    const RegistryValue* value = FindValue(stored->second, valueName);
    if (!value) return std::nullopt;
    return value->data;
}

}  // namespace plat
