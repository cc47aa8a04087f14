#include "app/close_question.h"

#include "app/tray_actions.h"
#include "ui/close_confirmation.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "ui/window_rules.h"

namespace kelvaro {

void OnCloseClicked(AppContext& app) {
    ui::MainWindow& w = app.window;
    w.SetVisible(false);
    if (ui::AskToEnd(w.Handle())) {
        app.tray.Remove();
        app.exitProgram(0);
        return;
    }
    w.SetWindowState(static_cast<int32_t>(WindowState::Minimized));  // hidden: only recorded
    // The program keeps running: it must stay reachable from the tray.
    if (!app.tray.Shown()) ShowTrayIcon(app);
}

}  // namespace kelvaro
