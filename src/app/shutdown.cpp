#include "app/shutdown.h"

#include "ui/main_window.h"

namespace kelvaro {

void EndRunningParts(ui::MainWindow& window, ExitRoutineList& exitRoutines) {
    window.Destroy();       // also takes the tray icon down
    exitRoutines.RunAll();  // destroys the volume controller
}

}  // namespace kelvaro
