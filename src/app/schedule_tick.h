// The once-a-second schedule: when a tick finds that the time the three time fields name was
// passed since the tick before, it sets the master volume to the target, on the GUI thread,
// right after the tick's refresh of 当前.
#pragma once

#include <cstdint>

#include "app/app_context.h"

namespace kelvaro {

// Handler of the timer 时钟1: reads the time fields and the clock, refreshes 当前, then makes
// the day's change when this tick is to make it (DailySchedule), or makes it again on a new
// default device in the minute after it landed. In that minute, and in the minute after a
// resume, it first asks which device is the default and binds a new one.
void OnScheduleTick(AppContext& app);

// The computer resumed from sleep or hibernation: for a minute the ticks ask which device is
// the default playback device, and bind a new one, even when no notification told of it.
void OnResumedFromSleep(AppContext& app);

// The change itself: bounds the target field to 100 (its handler saves it) and sets the
// volume to its value. Gives SetVolume's result: -1 when no device could be bound, else the
// endpoint's HRESULT.
int32_t ApplyTargetVolume(AppContext& app);

// Whether ApplyTargetVolume's result means the device took the level: only then is the
// change made (DailySchedule::Made(true)); a refused set is tried again like a missing device.
bool TargetVolumeLanded(int32_t result);

}  // namespace kelvaro
