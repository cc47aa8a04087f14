// The field 当前: shows the master volume, and sets it whenever its text changes.
#pragma once

#include "app/app_context.h"

namespace kelvaro {

// Shows the volume read (0..100, or -1 when it is not known) as decimal text in 当前, without
// running the field's handler, unless the field already shows it or the user is typing in it
// while the volume is not known (RefreshLeavesField: then the text, caret and selection are
// left alone); then sets the level read again on the device it
// was read from, and nowhere else (nothing for -1).
void RefreshCurrentVolume(AppContext& app);

// The text-changed handler of 当前: a value above 100 becomes "100" (nested run); -1, the
// field's "not known", sets nothing; any other value sets the master volume of the current
// default (clamped by the controller).
void OnCurrentVolumeChanged(AppContext& app);

}  // namespace kelvaro
