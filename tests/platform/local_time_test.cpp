/*
 * Checks ParseLocalTime, which accepts the form 'YYYY-MM-DD HH:MM:SS' for real dates from 1900 to
 * 2099, fills a SYSTEMTIME including its weekday, and refuses every variant listed. It also checks
 * GetLocalTime, where a ScopedLocalTime takes precedence over the WARDHALL_LOCAL_TIME variable.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace {

struct Case {
    const char* text;
    // An empty optional marks a text that must be refused and must leave the target untouched.
    std::optional<plat::SYSTEMTIME> time;  // empty: refused
};

TEST(LocalTimeTest, TheFixedTimeIsReadOnlyWhenItIsADateAndATime) {
    // The third value is wDayOfWeek, counted from Sunday as 0 and worked out by the parser, so
    // 2026-03-14, a Saturday, gives 6. 1900-02-29 is refused because 1900 is not a leap year,
    // while 2000 is one.
    const Case cases[] = {
        {"2026-03-14 09:26:53", plat::SYSTEMTIME{2026, 3, 6, 14, 9, 26, 53, 0}},
        {"2000-02-29 23:59:59", plat::SYSTEMTIME{2000, 2, 2, 29, 23, 59, 59, 0}},
        {"1900-01-01 00:00:00", plat::SYSTEMTIME{1900, 1, 1, 1, 0, 0, 0, 0}},
        {"2099-12-31 12:00:00", plat::SYSTEMTIME{2099, 12, 4, 31, 12, 0, 0, 0}},
        {"2100-01-01 00:00:00", std::nullopt},
        {"1899-12-31 00:00:00", std::nullopt},
        {"1900-02-29 00:00:00", std::nullopt},
        {"2026-04-31 00:00:00", std::nullopt},
        {"2026-00-10 00:00:00", std::nullopt},
        {"2026-13-10 00:00:00", std::nullopt},
        {"2026-01-00 00:00:00", std::nullopt},
        {"2026-01-10 24:00:00", std::nullopt},
        {"2026-01-10 10:60:00", std::nullopt},
        {"2026-01-10 10:00:60", std::nullopt},
        {"2026-01-10T10:00:00", std::nullopt},
        {"2026-01-10 10:00", std::nullopt},
        {"2026-01-10 10:00:00 ", std::nullopt},
        {"2026-1a-10 10:00:00", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        // Start from arbitrary values, so that a refused text can be seen to leave every field as
        // it was.
        plat::SYSTEMTIME time{1, 2, 3, 4, 5, 6, 7, 8};
        const plat::SYSTEMTIME before = time;
        EXPECT_EQ(plat::ParseLocalTime(c.text, &time), c.time.has_value());
        const plat::SYSTEMTIME& expected = c.time ? *c.time : before;
        EXPECT_EQ(time.wYear, expected.wYear);
        EXPECT_EQ(time.wMonth, expected.wMonth);
        EXPECT_EQ(time.wDayOfWeek, expected.wDayOfWeek);
        EXPECT_EQ(time.wDay, expected.wDay);
        EXPECT_EQ(time.wHour, expected.wHour);
        EXPECT_EQ(time.wMinute, expected.wMinute);
        EXPECT_EQ(time.wSecond, expected.wSecond);
        EXPECT_EQ(time.wMilliseconds, expected.wMilliseconds);
    }
}

// The environment's time stands in for the host's; a scoped time still comes first.
TEST(LocalTimeTest, TheEnvironmentFixesTheTimeUnderAScopedOne) {
    // The third argument, 1, overwrites any value already set.
    ASSERT_EQ(setenv("WARDHALL_LOCAL_TIME", "2031-07-04 18:05:09", 1), 0);
    plat::SYSTEMTIME time;
    plat::GetLocalTime(&time);
    EXPECT_EQ(time.wYear, 2031);
    EXPECT_EQ(time.wMonth, 7);
    EXPECT_EQ(time.wDay, 4);
    EXPECT_EQ(time.wHour, 18);
    EXPECT_EQ(time.wMinute, 5);
    EXPECT_EQ(time.wSecond, 9);
    {
        // While it lives, the scoped time wins over the environment.
        plat::ScopedLocalTime scoped(plat::SYSTEMTIME{1999, 12, 5, 31, 23, 59, 0, 0});
        plat::GetLocalTime(&time);
        EXPECT_EQ(time.wYear, 1999);
    }
    // Unset the variable, so that later tests in the same process no longer get the fixed time.
    ASSERT_EQ(unsetenv("WARDHALL_LOCAL_TIME"), 0);
}

}  // namespace
