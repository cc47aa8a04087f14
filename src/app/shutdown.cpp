#include "app/shutdown.h"

#include "ui/main_window.h"
#include "volume/schedule.h"

namespace kelvaro {

bool EndRunningParts(ui::MainWindow& window, ExitRoutineList& exitRoutines, uint32_t workerWaitMs) {
    window.StopServingRequests();
    const bool workersEnded = WaitForScheduleWorkers(workerWaitMs);
    exitRoutines.RunAll();  // destroys the volume controller
    window.Destroy();       // also takes the tray icon down
    return workersEnded;
}

}  // namespace kelvaro
