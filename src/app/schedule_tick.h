// The once-a-second schedule: when a tick finds that the time the three time fields name was
// passed since the tick before, it sets the master volume to the target, on the GUI thread,
// right after the tick's refresh of 当前.
#pragma once

#include "app/app_context.h"

namespace kelvaro {

// Handler of the timer 时钟1: reads the time fields and the clock into the schedule, refreshes
// 当前, then does what the schedule says is due (MakeDueChange): the day's change, or the
// change again on a new default device in the minute after it landed. In that minute, and in
// the minute after a resume, it first asks which device is the default and binds a new one.
void OnScheduleTick(AppContext& app);

// The computer resumed from sleep or hibernation: for a minute the ticks ask which device is
// the default playback device, and bind a new one, even when no notification told of it.
void OnResumedFromSleep(AppContext& app);

}  // namespace kelvaro
