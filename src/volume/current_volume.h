// The field 当前: shows the master volume, and sets it whenever its text changes.
#pragma once

#include "ui/app_context.h"

namespace kelvaro {

// Writes the volume read (0..100, or -1 when it is not known) as decimal text into 当前; that
// write runs OnCurrentVolumeChanged, which sets the level shown again on the device it was
// read from, and nowhere else.
void RefreshCurrentVolume(AppContext& app);

// The text-changed handler of 当前: a value above 100 becomes "100" (nested run); -1, the
// field's "not known", sets nothing; any other value sets the master volume of the current
// default (clamped by the controller), except a refresh's own, re-applied as above.
void OnCurrentVolumeChanged(AppContext& app);

}  // namespace kelvaro
