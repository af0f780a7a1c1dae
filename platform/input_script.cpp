/*
 * Turns a text script of timed input into InputEvents and queues them on the headless back end.
 * Each line is a time in ms, an event word and its arguments. '#' starts a comment, and blank
 * lines are skipped. ParseInputScript appends to the caller's list only once every line has read.
 * LoadInputScript reads the file, parses it, then injects each event.
 */
#include "platform/input_script.h"

#include <strings.h>
#include <cctype>
#include <charconv>
#include <fstream>

#include "platform/debug_output.h"
#include "platform/headless_backend.h"
#include "platform/virtual_keys.h"

namespace plat {
namespace {

// 16 MiB; checked after each chunk is appended, so any larger file fails.
constexpr size_t kMaxScriptBytes = 16u << 20;

// Splits at runs of whitespace; a blank line gives no words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Whole-word, case-insensitive: "esc" matches "ESC" but "esc2" does not.
bool Same(std::string_view a, const char* b) {
    return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// An optional '-', then decimal or "0x" hex: "-0x10" gives -16. "0x" alone is read as decimal and
// fails on the 'x'.
bool ParseInt(std::string_view word, long long& out) {
    int base = 10;
    bool negative = false;
    if (!word.empty() && word[0] == '-') {
        negative = true;
        word.remove_prefix(1);
    }
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    if (word.empty()) return false;
    long long value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (ec != std::errc() || end != word.data() + word.size()) return false;
    out = negative ? -value : value;
    return true;
}

bool ParseRanged(std::string_view word, long long low, long long high, int& out) {
    long long value = 0;
    if (!ParseInt(word, value) || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// A single letter or digit gives its uppercase character code ('a' gives 65, '5' gives 53). A
// named key, F1 to F12, or a raw code 1..255 come next, and 0 means none. A raw code below 10 must
// therefore be written in hex, as "0x5".
int KeyFromName(std::string_view word) {
    if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
        return std::toupper(static_cast<unsigned char>(word[0]));
    }
    struct Named {
        const char* name;
        int vk;
    };
    static const Named kNames[] = {
        {"BACK", VK_BACK},     {"TAB", VK_TAB},         {"RETURN", VK_RETURN},
        {"ENTER", VK_RETURN},  {"SHIFT", VK_SHIFT},     {"CONTROL", VK_CONTROL},
        {"CTRL", VK_CONTROL},  {"ALT", VK_MENU},        {"MENU", VK_MENU},
        {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},      {"SPACE", VK_SPACE},
        {"PRIOR", VK_PRIOR},   {"NEXT", VK_NEXT},       {"END", VK_END},
        {"HOME", VK_HOME},     {"LEFT", VK_LEFT},       {"UP", VK_UP},
        {"RIGHT", VK_RIGHT},   {"DOWN", VK_DOWN},       {"INSERT", VK_INSERT},
        {"DELETE", VK_DELETE}, {"CAPITAL", VK_CAPITAL},
    };
    for (const Named& n : kNames) {
        if (Same(word, n.name)) return n.vk;
    }
    // "F13" fails here and again as a raw number, so it gives 0.
    if (word.size() >= 2 && (word[0] == 'F' || word[0] == 'f')) {
        int n = 0;
        if (ParseRanged(word.substr(1), 1, 12, n)) return VK_F1 + n - 1;
    }
    int vk = 0;
    return ParseRanged(word, 1, 255, vk) ? vk : 0;
}

int ButtonFromName(std::string_view word) {
    if (Same(word, "left")) return 0;
    if (Same(word, "right")) return 1;
    if (Same(word, "middle")) return 2;
    return -1;
}

// The point must be the last two words, each within the 16-bit signed range.
bool ParsePoint(const std::vector<std::string_view>& w, size_t at, InputEvent& e) {
    return w.size() == at + 2 && ParseRanged(w[at], -32768, 32767, e.x) &&
           ParseRanged(w[at + 1], -32768, 32767, e.y);
}

// One line's event after its time; false when the line does not make sense.
bool ParseEvent(const std::vector<std::string_view>& w, InputEvent& e) {
    // The caller has checked that there are at least two words.
    const std::string_view kind = w[1];
    if (Same(kind, "keydown") || Same(kind, "keyup")) {
        e.kind = Same(kind, "keydown") ? InputKind::KeyDown : InputKind::KeyUp;
        // A key of 0 is an unknown name, so the line fails.
        return w.size() == 3 && (e.key = KeyFromName(w[2])) != 0;
    }
    if (Same(kind, "move")) {
        e.kind = InputKind::MouseMove;
        return ParsePoint(w, 2, e);
    }
    if (Same(kind, "down") || Same(kind, "up")) {
        e.kind = Same(kind, "down") ? InputKind::MouseDown : InputKind::MouseUp;
        return w.size() == 5 && (e.button = ButtonFromName(w[2])) >= 0 && ParsePoint(w, 3, e);
    }
    if (Same(kind, "wheel")) {
        e.kind = InputKind::MouseWheel;
        return w.size() == 5 && ParseRanged(w[2], -100, 100, e.wheel) && ParsePoint(w, 3, e);
    }
    if (Same(kind, "still")) {
        e.kind = InputKind::WaitStill;
        int quiet = 0, limit = 0;
        // Limit runs from quiet to 600000, so a wait's limit is never shorter than its quiet time.
        if (w.size() != 4 || !ParseRanged(w[2], 1, 600000, quiet) ||
            !ParseRanged(w[3], quiet, 600000, limit))
            return false;
        e.stillMs = static_cast<uint32_t>(quiet);
        e.stillLimitMs = static_cast<uint32_t>(limit);
        return true;
    }
    if (Same(kind, "power") || Same(kind, "syscommand")) {
        e.kind = Same(kind, "power") ? InputKind::Power : InputKind::SystemCommand;
        return w.size() == 3 && ParseRanged(w[2], 0, 0xFFFF, e.code);
    }
    // Every remaining kind takes no arguments after its word.
    if (w.size() != 2) return false;
    if (Same(kind, "activate"))
        e.kind = InputKind::Activate;
    else if (Same(kind, "deactivate"))
        e.kind = InputKind::Deactivate;
    else if (Same(kind, "close"))
        e.kind = InputKind::Close;
    else if (Same(kind, "frame"))
        e.kind = InputKind::SaveFrame;
    else
        return false;
    return true;
}

}  // namespace

bool ParseInputScript(std::string_view text, std::vector<InputEvent>& events, std::string& error) {
    std::vector<InputEvent> parsed;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read, and a trailing newline adds no empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        const auto words = Words(line);
        if (words.empty()) continue;
        InputEvent event;
        long long time = 0;
        // The time must fit the 32-bit event time.
        if (words.size() < 2 || !ParseInt(words[0], time) || time < 0 || time > 0xFFFFFFFFLL ||
            !ParseEvent(words, event)) {
            // The message quotes the line with its comment already cut off.
            error = "input script line " + std::to_string(lineNumber) + ": cannot read \"" +
                    std::string(line) + "\"";
            return false;
        }
        event.timeMs = static_cast<uint32_t>(time);
        parsed.push_back(event);
    }
    // Reached only when every line parsed, so a failing script leaves 'events' untouched.
    events.insert(events.end(), parsed.begin(), parsed.end());
    return true;
}

bool LoadInputScript(const std::string& path, HeadlessBackend& backend) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        OutputDebugString("input script " + path + ": cannot open\n");
        return false;
    }
    std::string text;
    char buffer[65536];
    // The final short read sets failure but leaves gcount above 0, so its bytes are still
    // appended.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        if (text.size() > kMaxScriptBytes) {
            OutputDebugString("input script " + path + ": too large\n");
            return false;
        }
    }
    std::vector<InputEvent> events;
    std::string error;
    if (!ParseInputScript(text, events, error)) {
        OutputDebugString(error + "\n");
        return false;
    }
    // Inject orders the events by time, so script lines need not be sorted; equal times keep
    // script order.
    for (const InputEvent& event : events)
        backend.Inject(event);
    return true;
}

}  // namespace plat
