// The system clock (UTC), read to the millisecond.
#pragma once

#include <cstdint>

namespace kelvaro::win {

struct ClockReading {
    int64_t second = 0;         // whole seconds since 1970-01-01 00:00 UTC
    uint32_t msIntoSecond = 0;  // 0..999
};

// The system's time now (GetSystemTimeAsFileTime).
ClockReading SystemClockNow();

}  // namespace kelvaro::win
