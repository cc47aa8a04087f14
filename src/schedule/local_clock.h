// The clock the schedule reads: the system's calendar time, and the local wall clock it shows.
#pragma once

#include <cstdint>
#include <optional>

#include "schedule/schedule_rules.h"

namespace kelvaro {

// The system's calendar time: whole seconds since 1970-01-01 00:00 UTC, in 64 bits.
int64_t SystemCalendarTime();

// A local date and time.
struct LocalDateTime {
    int32_t year = 0, month = 0, day = 0;
    TimeOfDay time;
};

// The local date and time of a calendar time by the system's own conversion in the time zone
// active now (so a zone changed while the program runs counts from the next reading, with the
// daylight-saving rule of that date); nullopt for a time it cannot convert (before 1970).
std::optional<LocalDateTime> LocalTimeOf(int64_t calendarTime);

// The same as one reading of the wall clock.
std::optional<LocalSeconds> LocalClockOf(int64_t calendarTime);

// The clock the schedule reads: null for the system's, or a stand-in (tests) that gives the
// calendar time.
using CalendarClock = int64_t (*)();

// The calendar time now by that clock, and the local wall clock it shows (nullopt when it
// cannot be read).
int64_t CalendarTimeNow(CalendarClock clock);
std::optional<LocalSeconds> LocalNow(CalendarClock clock);

}  // namespace kelvaro
