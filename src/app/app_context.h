// What the handlers of the main window's events share: the main window, the one volume
// controller, the tray icon, the settings file, the schedule's state and the facts of the
// process. Made once by the program entry; everything in it belongs to the GUI thread.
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
    // Ends the program with the exit code: the windows and the volume controller go at once,
    // and the message loop ends once the caller has returned to it. Nothing the caller does
    // after it may use them.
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
};

}  // namespace kelvaro
