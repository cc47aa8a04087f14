// When the settings cannot be written (a folder or file that refuses writes, Controlled Folder
// Access, a full disk), the user hears of it once a run, at the first save that failed for
// good: a balloon at the tray icon, or, while the window is shown, a notice at the window.
// Neither blocks anything; a save another process held never gets here.
#pragma once

#include "app/app_context.h"

namespace kelvaro {

// The handler of the settings file's failed saves: tells the user, the first time only, that
// the settings cannot be saved and the file's full path.
void TellSavesFail(AppContext& app);

}  // namespace kelvaro
