#include "app/shutdown.h"

#include "ui/main_window.h"
#include "volume/volume_controller.h"

namespace kelvaro {

void EndRunningParts(ui::MainWindow& window, std::unique_ptr<VolumeController>& volume) {
    window.Destroy();  // also takes the tray icon down
    volume.reset();
}

}  // namespace kelvaro
