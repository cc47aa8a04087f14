// The day's change, one way for the tick and for the start: what the schedule's state says is
// to be done now (DailySchedule::NextStep) is done on the volume, the schedule is told what it
// came to, and a change made is recorded in the settings file.
#pragma once

#include <optional>

#include "app/app_context.h"

namespace kelvaro {

// The time the three time fields set now (nullopt: all three blank, no time set).
std::optional<TimeOfDay> ScheduledTimeInFields(const AppContext& app);

// Makes the day's change when the schedule says it is due, or makes it again on a new default
// device in the minute after it landed; else nothing. The change bounds the target field to
// 100 (its handler saves it) and sets the volume to its value; it counts as made only when
// the device took the level (a refused set is tried again like a missing device), and a
// change made is recorded.
void MakeDueChange(AppContext& app);

}  // namespace kelvaro
