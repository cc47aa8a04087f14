#include "app/tray_actions.h"

#include "app/current_volume_field.h"
#include "app/placement.h"
#include "text/texts.h"
#include "ui/close_confirmation.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "ui/tray_rules.h"
#include "ui/window_rules.h"

namespace kelvaro {

using ui::MainWindow;

void ShowTrayIcon(AppContext& app) {
    const std::vector<uint8_t> icon = app.window.Icon();
    const std::string tip = texts::kTrayTip;
    app.tray.Show(icon, tip);
}

void MinimizeToTray(AppContext& app) {
    ShowTrayIcon(app);
    app.window.SetWindowState(WindowState::Minimized);
    app.window.SetVisible(false);
}

void OnTrayEvent(AppContext& app, int32_t kind) {
    // While the close question is up the window stays hidden behind it: a click brings the
    // question to the front, to be answered.
    if (app.askingToEnd) {
        ui::BringQuestionToFront(app.window.Handle());
        return;
    }
    if (app.window.Visible()) {
        app.window.SetVisible(false);  // hidden, not minimized
        ShowTrayIcon(app);
        return;
    }
    if (RestoresHiddenWindow(kind)) RestoreFromTray(app);
}

void RestoreFromTray(AppContext& app) {
    MainWindow& w = app.window;
    ShowFromHidden(w);
    w.SetWindowState(WindowState::RestoredAndCentred);  // restores a window minimized to the tray
    CentreWindow(w);
    RefreshCurrentVolume(app);
}

}  // namespace kelvaro
