// The steps of the program's shutdown that end what runs, before the platform lets go.
#pragma once

#include <cstdint>

#include "app/exit_routine_rules.h"

namespace kelvaro {

namespace ui {
class MainWindow;
}

// How long shutdown waits for the schedule's workers before it destroys what they use.
inline constexpr uint32_t kWorkerWaitMs = 2000;

// In this order: the main window stops serving the workers' field requests (a waiting or later
// one gives the empty text and changes nothing), the schedule's workers are waited for (at
// most workerWaitMs), the exit routines run once, and the windows are destroyed. Gives whether
// every worker had ended. On the GUI thread.
bool EndRunningParts(ui::MainWindow& window, ExitRoutineList& exitRoutines, uint32_t workerWaitMs = kWorkerWaitMs);

}  // namespace kelvaro
