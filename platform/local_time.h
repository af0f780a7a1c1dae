// The local date and time, as the system call gives it (month 1-12). Saved games stamp their
// header with it; tests fix it so that stamps can be compared.
#pragma once

#include <cstdint>
#include <optional>

namespace plat {

struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;      // 1-12
    uint16_t wDayOfWeek = 0;  // 0 Sunday
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

// The host's local time, or the fixed time while a ScopedLocalTime lives, else the time that
// WARDHALL_LOCAL_TIME gives ("YYYY-MM-DD HH:MM:SS"; whole-program test runs set it so that the
// dates they show and stamp are the same on every run). A value that is not such a time is
// ignored.
void GetLocalTime(SYSTEMTIME* time);

// Reads "YYYY-MM-DD HH:MM:SS" (years 1900-2099, a day that the month has); the day of the week
// is worked out. False, leaving 'time' as it was, for anything else.
bool ParseLocalTime(const char* text, SYSTEMTIME* time);

// Fixes the local time for a scope and puts back the one before it.
class ScopedLocalTime {
public:
    explicit ScopedLocalTime(const SYSTEMTIME& fixed);
    ~ScopedLocalTime();
    ScopedLocalTime(const ScopedLocalTime&) = delete;
    ScopedLocalTime& operator=(const ScopedLocalTime&) = delete;

private:
    std::optional<SYSTEMTIME> previous_;
};

}  // namespace plat
