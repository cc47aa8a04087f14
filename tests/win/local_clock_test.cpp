// The clock the schedule reads: the local date and time of a calendar time, held to the
// system's own conversion and to the C library's, also after 2038.
#include <windows.h>

#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>
#include <optional>

#include "schedule/local_clock.h"
#include "system_time.h"

namespace kelvaro {
namespace {

using wintest::CalendarTimeOfUtc;
using wintest::SystemLocalTimeOf;

TEST(LocalTimeOf, GivesTheLocalFieldsBeforeAndAfter2038) {
    const struct {
        const char* name;
        int64_t time;
    } cases[] = {
        {"now", SystemCalendarTime()},
        {"1970-01-02 00:00:00 UTC", 86400},
        {"2038-01-19 03:14:07 UTC, the last 32-bit second", 2147483647},
        {"2038-01-19 03:14:08 UTC", 2147483648},
        {"2040-02-29 13:37:42 UTC", CalendarTimeOfUtc({2040, 2, 0, 29, 13, 37, 42, 0})},
        {"2106-02-07 06:28:16 UTC, past 32 unsigned bits", 4294967296},
        {"2999-12-31 12:00:00 UTC", CalendarTimeOfUtc({2999, 12, 0, 31, 12, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SYSTEMTIME expected = SystemLocalTimeOf(c.time);
        const std::optional<LocalDateTime> got = LocalTimeOf(c.time);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->time, (TimeOfDay{expected.wHour, expected.wMinute, expected.wSecond}));
        EXPECT_EQ(got->year, expected.wYear);
        EXPECT_EQ(got->month, expected.wMonth);
        EXPECT_EQ(got->day, expected.wDay);
        EXPECT_EQ(LocalClockOf(c.time),
                  LocalSecondsOf(expected.wYear, expected.wMonth, expected.wDay, expected.wHour,
                                 expected.wMinute, expected.wSecond));
        if (c.time <= 2147483647) {
            // Where the C library's 32-bit localtime still has an answer, it is the same.
            const __time32_t t32 = static_cast<__time32_t>(c.time);
            const struct tm* old = _localtime32(&t32);
            ASSERT_NE(old, nullptr);
            EXPECT_EQ(got->time, (TimeOfDay{old->tm_hour, old->tm_min, old->tm_sec}));
            EXPECT_EQ(got->day, old->tm_mday);
        }
    }
    EXPECT_EQ(LocalTimeOf(-1), std::nullopt) << "a time before 1970 has no local form";
}

}  // namespace
}  // namespace kelvaro
