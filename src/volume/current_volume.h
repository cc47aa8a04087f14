// The field 当前: shows the master volume, and sets it whenever its text changes.
#pragma once

#include "app/app_context.h"

namespace kelvaro {

// Writes GetVolume's value (0..100, or -1) as decimal text into 当前; that write runs
// OnCurrentVolumeChanged, which sets the volume again to what is shown.
void RefreshCurrentVolume(AppContext& app);

// The text-changed handler of 当前: a value above 100 becomes "100" (nested run), then the
// master volume is set to the field's value (clamped by the controller).
void OnCurrentVolumeChanged(AppContext& app);

}  // namespace kelvaro
