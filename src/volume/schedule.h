// The once-a-second schedule: at the second the three time fields name, the master volume is
// set to the target on a worker thread of its own.
#pragma once

#include <cstdint>

#include "app/app_context.h"

namespace kelvaro {

// Handler of the timer 时钟1: reads the time fields, runs RunAtTime, then refreshes 当前.
void OnScheduleTick(AppContext& app);

// Starts `routine(app)` on a new thread when the local clock (localtime, whole seconds) shows
// hour:minute:second; nothing otherwise.
void RunAtTime(AppContext& app, int32_t hour, int32_t minute, int32_t second,
               void (*routine)(AppContext&));

// The worker's body: bounds the target field to 100 and sets the volume to its value.
void ApplyTargetVolume(AppContext& app);

}  // namespace kelvaro
