#include "app/tray_actions.h"

#include "app/placement.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "ui/window_rules.h"
#include "volume/current_volume.h"

namespace kelvaro {

using ui::MainWindow;

void MinimizeToTray(AppContext& app) {
    ui::ShowTrayIcon(app);
    app.window.SetWindowState(static_cast<int32_t>(WindowState::Minimized));
    app.window.SetVisible(false);
}

void OnTrayEvent(AppContext& app, int32_t kind) {
    if (app.window.Visible()) {
        app.window.SetVisible(false);  // hidden, not minimized
        ui::ShowTrayIcon(app);
        return;
    }
    if (kind >= 1 && kind <= 3) RestoreFromTray(app);
}

void RestoreFromTray(AppContext& app) {
    MainWindow& w = app.window;
    w.SetWindowState(static_cast<int32_t>(WindowState::Centred));  // hidden: only recorded
    CentreWindow(w);
    FadeInWindow(w.Handle(), 0);
    w.SetVisible(true);
    w.SetWindowState(static_cast<int32_t>(WindowState::Centred));  // restores a minimized window
    CentreWindow(w);
    RefreshCurrentVolume(app);
}

}  // namespace kelvaro
