/*
 * Supplies the local time from three sources, in order: a time fixed by a live ScopedLocalTime,
 * then the WARDHALL_LOCAL_TIME variable read through ParseLocalTime, then the host clock.
 * ScopedLocalTime instances nest. Each saves the fixed value it replaces and restores it on
 * destruction, under the same mutex that GetLocalTime reads with.
 */
#include "platform/local_time.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

namespace plat {

namespace {

std::mutex gFixedLock;
// Empty while no ScopedLocalTime fixes the time.
std::optional<SYSTEMTIME> gFixed;

// The digits text[at, at + count) as a number; -1 when one of them is not a digit.
int Digits(const char* text, int at, int count) {
    // The caller must make sure the range holds count characters. ParseLocalTime checks the length
    // first. "0427" gives 427.
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

bool ParseLocalTime(const char* text, SYSTEMTIME* time) {
    // The length check comes before any indexing, so the reads at offsets 0-18 stay inside the
    // string. An unset variable arrives as null and is rejected here.
    if (text == nullptr || time == nullptr || std::strlen(text) != 19) return false;
    for (const auto& [at, separator] : {std::pair{4, '-'}, std::pair{7, '-'}, std::pair{10, ' '},
                                        std::pair{13, ':'}, std::pair{16, ':'}})
        if (text[at] != separator) return false;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2),
              second = Digits(text, 17, 2);
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A field with a non-digit comes back as -1. That is below every minimum, so these range
    // checks reject it too.
    if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    // February gets a 29th day only in leap years: 1900 is not one, being divisible by 100 but not
    // by 400, while 2000 is.
    if (day > kMonthDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0)) return false;
    // Sakamoto's rule for the day of the week, 0 Sunday.
    static constexpr int kMonthShift[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the year before, so a leap day falls at the end of
    // the counted year.
    const int y = month < 3 ? year - 1 : year;
    // The sum taken mod 7 is 0-6 with 0 for Sunday, the numbering wDayOfWeek uses.
    const int weekday = (y + y / 4 - y / 100 + y / 400 + kMonthShift[month - 1] + day) % 7;
    *time = SYSTEMTIME{static_cast<uint16_t>(year),    static_cast<uint16_t>(month),
                       static_cast<uint16_t>(weekday), static_cast<uint16_t>(day),
                       static_cast<uint16_t>(hour),    static_cast<uint16_t>(minute),
                       static_cast<uint16_t>(second),  0};
    return true;
}

void GetLocalTime(SYSTEMTIME* time) {
    {
        std::lock_guard<std::mutex> lock(gFixedLock);
        // A fixed time wins. The lock is released before the variable and the clock are read.
        if (gFixed) {
            *time = *gFixed;
            return;
        }
    }
    // On failure ParseLocalTime leaves 'time' untouched, and every field is then written from the
    // host clock below.
    if (ParseLocalTime(std::getenv("WARDHALL_LOCAL_TIME"), time)) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    time->wYear = static_cast<uint16_t>(local.tm_year + 1900);
    time->wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    time->wDay = static_cast<uint16_t>(local.tm_mday);
    time->wHour = static_cast<uint16_t>(local.tm_hour);
    time->wMinute = static_cast<uint16_t>(local.tm_min);
    // localtime_r can report a leap second as 60. It is held at 59 so the field stays within 0-59.
    time->wSecond = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    // Nanoseconds to whole milliseconds, 0-999.
    time->wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
}

ScopedLocalTime::ScopedLocalTime(const SYSTEMTIME& fixed) {
    std::lock_guard<std::mutex> lock(gFixedLock);
    // Saving the value it replaces lets scopes nest. Destroyed in reverse order, they restore each
    // level in turn.
    previous_ = gFixed;
    gFixed = fixed;
}

ScopedLocalTime::~ScopedLocalTime() {
    std::lock_guard<std::mutex> lock(gFixedLock);
    gFixed = previous_;
}

}  // namespace plat
