#include "platform/profile.h"

#include "platform/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/debug_output.h"

namespace plat {
namespace {

std::mutex& ProfileMutex() {
    static std::mutex mutex;
    return mutex;
}

// A profile file is text: one that holds a zero byte (binary bytes, a file of another program,
// one written in UTF-16) is not one, and is taken as unreadable (EILSEQ), so that it is never
// written over nor appended to.
FileForUpdate ReadProfileFile(const std::string& path) {
    FileForUpdate file = ReadFileForUpdate(path);
    if (file.status == FileReadStatus::kRead && file.bytes.find('\0') != std::string::npos) {
        file.status = FileReadStatus::kUnreadable;
        file.error = EILSEQ;
        file.bytes.clear();
    }
    return file;
}

std::string& WindowsDirectoryValue() {
    static std::string& directory = *new std::string([] {
        if (const char* dir = std::getenv("WARDHALL_WINDOWS_DIR"); dir && *dir)
            return std::string(dir);
        return UserDataDirectory() + "/windows";
    }());
    return directory;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool PathExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The entry of 'directory' whose name equals 'name' without regard to case; 'name' itself when
// it exists as written or nothing matches (a file about to be created keeps its spelling).
std::string MatchComponent(const std::string& directory, const std::string& name) {
    const std::string base = directory.empty() ? "." : directory;
    if (name == "." || name == ".." || PathExists(base + "/" + name)) return name;
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return name;
    std::string found = name;
    while (const dirent* entry = ::readdir(dir)) {
        if (SameText(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string MatchPathCase(const std::string& path) {
    std::string result = path.starts_with('/') ? "/" : "";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty()) {
            const std::string matched = MatchComponent(result, part);
            if (!result.empty() && result.back() != '/') result += '/';
            result += matched;
        }
        start = end + 1;
    }
    return result;
}

bool IsBareName(const char* fileName) {
    return !std::strpbrk(fileName, "\\/:");
}

// --- The text of a profile file, as lines without their ends. ---

struct ProfileText {
    std::vector<std::string> lines;
    std::string lineEnd = "\r\n";
};

// Calls 'line' with each line of 'bytes', without its end: CR LF, a lone LF or a lone CR.
template <typename Line>
void ForEachLine(std::string_view bytes, Line line) {
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        line(bytes.substr(start, end - start));
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() &&
            bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

ProfileText ParseText(const std::string& bytes) {
    ProfileText text;
    // A file keeps the line ends it was written with; new files get CR LF.
    if (bytes.find("\r\n") == std::string::npos && bytes.find('\n') != std::string::npos)
        text.lineEnd = "\n";
    ForEachLine(bytes, [&text](std::string_view line) { text.lines.emplace_back(line); });
    return text;
}

std::string JoinText(const ProfileText& text) {
    std::string bytes;
    for (const std::string& line : text.lines)
        bytes += line + text.lineEnd;
    return bytes;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    const size_t close = line.find(']');
    if (close != std::string_view::npos) line = line.substr(0, close);
    return Trim(line);
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> SplitKeyLine(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

// Lines [begin, end) of the first section with that name: begin is its header.
struct SectionRange {
    size_t begin;
    size_t end;
};

std::optional<SectionRange> FindSection(const ProfileText& text, std::string_view section) {
    for (size_t i = 0; i < text.lines.size(); ++i) {
        const auto name = SectionName(text.lines[i]);
        if (!name || !SameText(*name, section)) continue;
        size_t end = i + 1;
        while (end < text.lines.size() && !SectionName(text.lines[end]))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> FindKey(const ProfileText& text, SectionRange range, std::string_view key) {
    for (size_t i = range.begin + 1; i < range.end; ++i) {
        const auto line = SplitKeyLine(text.lines[i]);
        if (line && SameText(line->key, key)) return i;
    }
    return std::nullopt;
}

// 'text' cut to size - 1 characters and terminated; the number of characters copied.
uint32_t CopyOut(const std::string& text, char* buffer, uint32_t size) {
    const size_t length = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<uint32_t>(length);
}

int ParseDecimal(const std::string& value) {
    const char* p = value.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long long result = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        result = result * 10 + (*p - '0');
        if (result > static_cast<long long>(INT_MAX) + 1) break;  // saturate below
    }
    if (negative) result = -result;
    if (result > INT_MAX) return INT_MAX;
    if (result < INT_MIN) return INT_MIN;
    return static_cast<int>(result);
}

void SetKey(ProfileText& text, const char* section, const char* key, const char* value) {
    auto range = FindSection(text, section);
    if (!range) {
        if (!value) return;
        if (!text.lines.empty() && !Trim(text.lines.back()).empty()) text.lines.emplace_back();
        text.lines.push_back("[" + std::string(section) + "]");
        range = SectionRange{text.lines.size() - 1, text.lines.size()};
    }
    const auto index = FindKey(text, *range, key);
    if (index && !value) {
        text.lines.erase(text.lines.begin() + static_cast<ptrdiff_t>(*index));
    } else if (index) {
        text.lines[*index] = std::string(key) + "=" + value;
    } else if (value) {
        // After the section's last non-blank line, so a blank line before the next section stays.
        size_t at = range->end;
        while (at > range->begin + 1 && Trim(text.lines[at - 1]).empty())
            --at;
        text.lines.insert(text.lines.begin() + static_cast<ptrdiff_t>(at),
                          std::string(key) + "=" + value);
    }
}

void RemoveSection(ProfileText& text, const char* section) {
    if (const auto range = FindSection(text, section))
        text.lines.erase(text.lines.begin() + static_cast<ptrdiff_t>(range->begin),
                         text.lines.begin() + static_cast<ptrdiff_t>(range->end));
}

}  // namespace

void SetWindowsDirectory(std::string directory) {
    std::lock_guard<std::mutex> lock(ProfileMutex());
    WindowsDirectoryValue() = std::move(directory);
}

std::string GetWindowsDirectory() {
    std::lock_guard<std::mutex> lock(ProfileMutex());
    return WindowsDirectoryValue();
}

std::string ResolveProfilePath(const char* fileName) {
    if (!fileName || !*fileName) return {};
    std::string name = fileName;
    if (IsBareName(fileName)) {
        for (char& c : name)
            if (c == '\\') c = '/';
        return MatchPathCase(WindowsDirectoryValue() + "/" + name);
    }
    // Other names are the game's paths: drive letters and the current directory of the file layer.
    std::string full;
    HostPath host;
    if (!GetFullPathName(name, full) || ResolveHostPath(full, host) != ERROR_SUCCESS) {
        OutputDebugString("profile: no such directory for " + name + "\n");
        return {};
    }
    return host.path;
}

bool ProfileSnapshot::NameLess::operator()(std::string_view a, std::string_view b) const {
    const auto lower = [](char c) {
        return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return lower(x) < lower(y); });
}

ProfileSnapshot::ProfileSnapshot(const char* fileName) {
    {
        std::lock_guard<std::mutex> lock(ProfileMutex());
        const std::string path = ResolveProfilePath(fileName);
        if (path.empty()) return;
        FileForUpdate file = ReadProfileFile(path);
        status_ = file.status;
        error_ = file.error;
        bytes_ = std::move(file.bytes);
    }
    // Lines before the first section belong to none; a section whose name came before is skipped.
    Keys* keys = nullptr;
    ForEachLine(bytes_, [&](std::string_view line) {
        if (const auto name = SectionName(line)) {
            const auto [at, added] = sections_.try_emplace(*name);
            keys = added ? &at->second : nullptr;
            return;
        }
        const auto keyLine = keys ? SplitKeyLine(line) : std::nullopt;
        if (!keyLine) return;
        std::string_view value = keyLine->value;
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        keys->try_emplace(keyLine->key, value);
    });
}

std::optional<std::string> ProfileSnapshot::Find(std::string_view section,
                                                 std::string_view key) const {
    const auto keys = sections_.find(section);
    if (keys == sections_.end()) return std::nullopt;
    const auto value = keys->second.find(key);
    if (value == keys->second.end()) return std::nullopt;
    return std::string(value->second);
}

int ProfileSnapshot::GetInt(const char* section, const char* key, int defaultValue) const {
    if (!section || !key) return defaultValue;
    const auto value = Find(section, key);
    return value ? ParseDecimal(*value) : defaultValue;
}

uint32_t ProfileSnapshot::GetString(const char* section, const char* key, const char* defaultValue,
                                    char* buffer, uint32_t size) const {
    if (!buffer || size == 0) return 0;
    const std::optional<std::string> value =
        section && key ? Find(section, key) : std::optional<std::string>();
    return CopyOut(value ? *value : std::string(defaultValue ? defaultValue : ""), buffer, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                         const char* fileName) {
    if (!section || !key) return defaultValue;
    return ProfileSnapshot(fileName).GetInt(section, key, defaultValue);
}

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* buffer, uint32_t size, const char* fileName) {
    if (!buffer || size == 0) return 0;
    // Without a section and a key there is nothing to look up: the file is not read.
    if (!section || !key) return CopyOut(defaultValue ? defaultValue : "", buffer, size);
    return ProfileSnapshot(fileName).GetString(section, key, defaultValue, buffer, size);
}

namespace {

// Reads the file once, makes every change to its text and replaces it once, so a reader or a
// kill sees the file from before all the changes or after them all.
template <typename Change>
int EditProfileFile(const char* fileName, Change change) {
    std::lock_guard<std::mutex> lock(ProfileMutex());
    const std::string path = ResolveProfilePath(fileName);
    if (path.empty()) return 0;
    const FileForUpdate old = ReadProfileFile(path);
    if (old.status == FileReadStatus::kUnreadable) {
        // Taking it as empty would replace every key it holds with this one.
        OutputDebugString("profile: cannot read " + path + " (" + std::strerror(old.error) +
                          "); not written\n");
        return 0;
    }
    ProfileText text = ParseText(old.bytes);
    change(text);
    const std::string bytes = JoinText(text);
    if (bytes.size() > kMaxSmallFileBytes) {
        // The next read would refuse it, and then no write would ever change it again.
        OutputDebugString("profile: " + path + " would grow too large; not written\n");
        errno = EFBIG;
        return 0;
    }
    if (old.status == FileReadStatus::kMissing && IsBareName(fileName)) {
        // The real system's Windows directory always exists; ours is made on first use.
        std::error_code error;
        std::filesystem::create_directories(WindowsDirectoryValue(), error);
    }
    if (!ReplaceFileAtomically(path, BytesOf(bytes))) {
        OutputDebugString("profile: cannot write " + path + "\n");
        return 0;
    }
    return 1;
}

}  // namespace

int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* fileName) {
    // Every write goes straight to the file, so there is no cache to flush.
    if (!section && !key && !value) return 0;
    if (!section) return 0;
    return EditProfileFile(fileName, [&](ProfileText& text) {
        if (key)
            SetKey(text, section, key, value);
        else
            RemoveSection(text, section);
    });
}

int WritePrivateProfileKeys(std::span<const ProfileKeyValue> keys, const char* fileName) {
    return EditProfileFile(fileName, [&](ProfileText& text) {
        for (const ProfileKeyValue& k : keys)
            SetKey(text, k.section.c_str(), k.key.c_str(), k.value ? k.value->c_str() : nullptr);
    });
}

}  // namespace plat
