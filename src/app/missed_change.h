// The day's change whose time came while the program was not running (the computer shut down
// or the program ended over it): made once at the start, on the same day only.
#pragma once

#include "app/app_context.h"

namespace kelvaro {

// At a start with a settings file, once its values are in the fields: when today's scheduled
// time has come and came after both the run and the change the file's record names (before
// this start wrote it), the change is made now, as a tick makes it (MakeDueChange: the
// target's bound, the retries at the following ticks when no device is there). Made so, it counts as
// not made if the clock is then set back before its time (a clock wrong at logon), and the
// tick makes it at the real time. A change the record names for today's time counts as made,
// so a restart inside the hour that repeats when daylight saving ends does not make it again.
void MakeMissedChange(AppContext& app, const RunRecord& recorded);

}  // namespace kelvaro
