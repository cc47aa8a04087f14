// The steps of the program's ending that end what runs, before the platform lets go.
#pragma once

#include <memory>

namespace kelvaro {

class VolumeController;
namespace ui {
class MainWindow;
}

// In the reverse order of start-up: the windows are destroyed (the tray icon goes with the
// main window), then the volume controller, the program's one exit routine. On the GUI
// thread; nothing else runs that could still use what they end.
void EndRunningParts(ui::MainWindow& window, std::unique_ptr<VolumeController>& volume);

}  // namespace kelvaro
