// What the handlers of the main window's events share: the main window, the one volume
// controller, the tray icon, the settings file, the schedule's state and the facts of the
// process. Made once by the program entry, after the window, the controller and the tray icon
// it refers to, and let go before them; everything in it belongs to the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "settings/settings_file.h"
#include "schedule/default_device_check_rules.h"
#include "schedule/schedule_rules.h"
#include "win/scoped.h"

namespace kelvaro {

class VolumeController;
namespace ui {
class MainWindow;
class TrayIcon;
}  // namespace ui

struct AppContext {
    ui::MainWindow& window;
    VolumeController& volume;
    ui::TrayIcon& tray;
    std::wstring runDirectory;    // the exe's folder, never ending in a backslash
    std::wstring executableName;  // the exe's file name with its extension
    // The program entry's end, with the exit code: the window hidden, the tray icon taken down
    // and the quit posted. The caller returns to the message loop as always; the loop then
    // ends, and only after it does the entry let go of the windows, the volume controller and
    // COM, so everything here is still there for the rest of the handler. Handlers reach it
    // through ExitProgram (shutdown.h), which calls it once.
    std::function<void(uint32_t code)> exitProgram;
    // The schedule's clock (seconds since 1970 UTC), for tests; null: the system's.
    int64_t (*scheduleClock)() = nullptr;
    // When the day's change was last made, tick by tick.
    DailySchedule schedule{};
    // Which ticks ask for the default playback device: after the change, and after a resume.
    DefaultDeviceCheck deviceCheck{};
    // True while the close question is up: one question at a time.
    bool askingToEnd = false;
    // The settings file beside the exe, with what is still to be written into it.
    SettingsFile settings{runDirectory};
    // The user was told that the settings cannot be saved (once a run).
    bool toldSavesFail = false;
    // The named event that marks the running instance, held while the program runs.
    win::ScopedHandle instanceEvent;
    // Set when the program's end has begun: from then on the handlers leave alone what the
    // window still delivers before the message loop ends.
    bool ending = false;
    // What the program entry gives back when the loop has ended (shutdown.h).
    uint32_t exitCode = 0;
};

}  // namespace kelvaro
