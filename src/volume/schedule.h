// The once-a-second schedule: at the second the three time fields name, the master volume is
// set to the target on a worker thread of its own.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/app_context.h"
#include "volume/schedule_rules.h"

namespace kelvaro {

// Handler of the timer 时钟1: reads the time fields, runs RunAtTime unless they set no time
// (all three blank), then refreshes 当前.
void OnScheduleTick(AppContext& app);

// Starts `routine(app)` on a new thread when the local clock (whole seconds) shows
// hour:minute:second; nothing otherwise.
void RunAtTime(AppContext& app, int32_t hour, int32_t minute, int32_t second,
               void (*routine)(AppContext&));

// The worker's body: bounds the target field to 100 and sets the volume to its value; once
// the window serves no more requests (shutdown has begun) it sets nothing.
void ApplyTargetVolume(AppContext& app);

// The schedule's workers started and not yet ended, in this process.
int ScheduleWorkersRunning();
// Waits until no schedule worker runs, at most ms milliseconds; gives whether none runs.
bool WaitForScheduleWorkers(uint32_t ms);

// The system's calendar time: whole seconds since 1970-01-01 00:00 UTC, in 64 bits (_time64).
// The schedule reads it unless the context names another clock.
int64_t SystemCalendarTime();

// The local hour, minute and second of a calendar time, by the C library's 64-bit localtime
// (_localtime64_s); nullopt for a time it cannot convert (before 1970, after the year 3000).
std::optional<TimeOfDay> LocalTimeOf(int64_t calendarTime);

}  // namespace kelvaro
