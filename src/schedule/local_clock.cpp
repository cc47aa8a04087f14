#include "schedule/local_clock.h"

#include <windows.h>

#include "win/system_clock.h"

namespace kelvaro {

using win::kFileTimeAt1970;
using win::kFileTimePerSecond;

int64_t SystemCalendarTime() { return win::SystemClockNow().second; }

int64_t CalendarTimeNow(CalendarClock clock) { return clock ? clock() : SystemCalendarTime(); }

std::optional<LocalSeconds> LocalNow(CalendarClock clock) { return LocalClockOf(CalendarTimeNow(clock)); }

std::optional<LocalDateTime> LocalTimeOf(int64_t calendarTime) {
    // FILETIME counts to the year 30828; far beyond that the product would not fit.
    if (calendarTime < 0 || calendarTime > (INT64_MAX - kFileTimeAt1970) / kFileTimePerSecond) return std::nullopt;
    const uint64_t ticks = static_cast<uint64_t>(calendarTime * kFileTimePerSecond + kFileTimeAt1970);
    const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{}, local{};
    // With no zone named, the conversion takes the zone active at the time of the call.
    if (!::FileTimeToSystemTime(&ft, &utc) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return std::nullopt;
    return LocalDateTime{local.wYear, local.wMonth, local.wDay, TimeOfDay{local.wHour, local.wMinute, local.wSecond}};
}

std::optional<LocalSeconds> LocalClockOf(int64_t calendarTime) {
    const std::optional<LocalDateTime> t = LocalTimeOf(calendarTime);
    if (!t) return std::nullopt;
    return LocalSecondsOf(t->year, t->month, t->day, t->time.hour, t->time.minute, t->time.second);
}

}  // namespace kelvaro
