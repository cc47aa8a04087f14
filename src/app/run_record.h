// The record of the program's runs that the settings file keeps beside the settings: when the
// program last ran here and the time of the day's change it last made, both as the local wall
// clock showed them. It is written at the start (once the single-instance guard has let the
// program run), with every save of a field, when the day's change is made, on suspend, at the
// end of the session (WM_ENDSESSION, never at the question before it) and when the program
// ends; never on a tick that changes nothing, so a kill or a power cut leaves it as old as the
// last of those.
#pragma once

#include <optional>

#include "app/app_context.h"

namespace kelvaro {

// From now on every save of the settings records this run, at the time it is made.
void StartRunRecord(AppContext& app);

// Sets the record's time of the run to now (before a save of a field), once recording began.
void NoteRunTime(AppContext& app);

// Writes the record with the time now, together with any save another process held; never
// makes the settings file for the record alone.
void SaveRunRecord(AppContext& app);

// The day's change was made: the record says so, with the occurrence it was made for.
void RecordChangeMade(AppContext& app);

// The change made at the start counts as not made (the clock was set back before it): the
// record goes back to the change made before it, or names none.
void RecordChangeNotMade(AppContext& app);

}  // namespace kelvaro
