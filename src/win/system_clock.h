// The system clock (UTC), read to the millisecond.
#pragma once

#include <cstdint>

namespace kelvaro::win {

// The system's FILETIME counts 100 ns from 1601-01-01 00:00 UTC; the program's calendar time
// counts seconds from 1970-01-01 00:00 UTC.
inline constexpr int64_t kFileTimeAt1970 = 116444736000000000;  // 1601 to 1970, in 100 ns
inline constexpr int64_t kFileTimePerSecond = 10000000;

struct ClockReading {
    int64_t second = 0;         // whole seconds since 1970-01-01 00:00 UTC
    uint32_t msIntoSecond = 0;  // 0..999
};

// The system's time now (GetSystemTimeAsFileTime).
ClockReading SystemClockNow();

}  // namespace kelvaro::win
