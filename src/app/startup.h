// The main window's created handler: the start-up sequence.
#pragma once

#include "app/app_context.h"

namespace kelvaro {

// Gives false when the program is to end before it runs: another instance runs (the user has
// been told, and that instance brought forward).
bool OnMainWindowCreated(AppContext& app);

// The hidden start's work once the tray icon is up: the settings loaded into the fields, the
// day's change whose time came while the program was not running, the run recorded.
void LoadAtHiddenStart(AppContext& app);

}  // namespace kelvaro
