#include "app/startup.h"

#include "app/autostart.h"
#include "app/current_volume_field.h"
#include "app/missed_change.h"
#include "app/placement.h"
#include "app/run_record.h"
#include "app/schedule_fields.h"
#include "app/single_instance.h"
#include "app/tray_actions.h"
#include "settings/settings_file.h"
#include "text/texts.h"
#include "ui/main_window.h"

namespace kelvaro {
namespace {

constexpr int kCornerSize = 7;

}  // namespace

void LoadAtHiddenStart(AppContext& app) {
    const RunRecord recorded = LoadSettings(app);  // as the file held it before this start
    MakeMissedChange(app, recorded);
    SaveRunRecord(app);
}

bool OnMainWindowCreated(AppContext& app) {
    // The manifest declares the program per-monitor DPI-aware: it is so before any window.
    ui::MainWindow& w = app.window;
    w.SetRoundedCorners(kCornerSize);
    w.StartSecondTimer();
    RefreshCurrentVolume(app);

    if (!EnsureSingleInstance(app, texts::kInstanceEventName)) return false;  // another instance runs

    WriteAutostartValue(app);
    StartRunRecord(app);  // from here on this run is recorded in the settings file

    app.settings.RestoreLeftCopy();  // a save cut off on a drive without a journal
    if (app.settings.Exists()) {
        ShowTrayIcon(app);
        LoadAtHiddenStart(app);
        return true;  // runs hidden in the tray
    }
    ShowFromHidden(w);  // the first start: the window is where the user sets the program up
    return true;
}

}  // namespace kelvaro
