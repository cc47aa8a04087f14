// The steps of the program's shutdown that end what runs, before the platform lets go.
#pragma once

#include "app/exit_routine_rules.h"

namespace kelvaro {

namespace ui {
class MainWindow;
}

// In the reverse order of start-up: the windows are destroyed (the tray icon goes with the
// main window), then the exit routines run once (they destroy the volume controller). On the
// GUI thread; nothing else runs that could still use what they end.
void EndRunningParts(ui::MainWindow& window, ExitRoutineList& exitRoutines);

}  // namespace kelvaro
