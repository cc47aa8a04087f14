// The tests' own conversions between calendar time (seconds since 1970 UTC) and the local
// time, by the system's time-zone conversion: the reference the program's clock is held to.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kelvaro::wintest {

inline constexpr int64_t kFileTimeAt1970 = 116444736000000000;  // 1601 to 1970, in 100 ns

// The calendar time of a UTC date and time.
inline int64_t CalendarTimeOfUtc(const SYSTEMTIME& utc) {
    FILETIME ft{};
    ::SystemTimeToFileTime(&utc, &ft);
    const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    return (ticks - kFileTimeAt1970) / 10000000;
}

// The calendar time at which the local clock shows this wall-clock time.
inline int64_t CalendarTimeOfLocal(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    const SYSTEMTIME local{year, month, 0, day, hour, minute, second, 0};
    SYSTEMTIME utc{};
    ::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc);
    return CalendarTimeOfUtc(utc);
}

// The local time of a calendar time.
inline SYSTEMTIME SystemLocalTimeOf(int64_t calendarTime) {
    const uint64_t ticks = static_cast<uint64_t>(calendarTime * 10000000 + kFileTimeAt1970);
    const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{}, local{};
    ::FileTimeToSystemTime(&ft, &utc);
    ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    return local;
}

}  // namespace kelvaro::wintest
