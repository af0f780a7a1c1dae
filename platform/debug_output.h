// Diagnostic text for the developer: the debugger output of the game's day, stderr here.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace plat {

using DebugSink = std::function<void(std::string_view)>;

// Sends text as it stands (the caller supplies any line end).
void OutputDebugString(const char* text);
void OutputDebugString(std::string_view text);

// Replaces where debug text goes; an empty sink restores stderr. Returns the previous sink.
DebugSink SetDebugSink(DebugSink sink);

// Collects all debug text while it lives, for tests.
class ScopedDebugCapture {
public:
    ScopedDebugCapture();
    ~ScopedDebugCapture();
    ScopedDebugCapture(const ScopedDebugCapture&) = delete;
    ScopedDebugCapture& operator=(const ScopedDebugCapture&) = delete;

    std::string Text() const;
    bool Contains(std::string_view part) const { return Text().find(part) != std::string::npos; }
    void Clear();

private:
    mutable std::mutex mutex_;
    std::string text_;
    DebugSink previous_;
};

}  // namespace plat
