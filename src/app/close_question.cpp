#include "app/close_question.h"

#include "app/shutdown.h"
#include "app/tray_actions.h"
#include "ui/close_confirmation.h"
#include "ui/main_window.h"
#include "ui/tray.h"

namespace kelvaro {

void OnCloseClicked(AppContext& app) {
    // A close request while the question is up (a posted WM_CLOSE, Alt+F4 on the box's
    // owner) asks nothing more: the one question stays, and is brought to the front.
    if (app.askingToEnd) {
        ui::BringQuestionToFront(app.window.Handle());
        return;
    }
    ui::MainWindow& w = app.window;
    w.SetVisible(false);
    app.askingToEnd = true;
    const bool end = ui::AskToEnd(w.Handle());
    app.askingToEnd = false;
    // The system may have closed the program while the question was up (the quit ended the
    // box's own loop, and then ends this one): nothing is left to keep running.
    if (app.ending) return;
    if (end) {
        EndProgram(app);
        return;
    }
    // The program keeps running, its window hidden (never minimized: a minimized window of
    // this program has no taskbar button) and reachable from the tray.
    w.SetVisible(false);
    if (!app.tray.Shown()) ShowTrayIcon(app);
}

void EndProgram(AppContext& app) { ExitProgram(app, 0); }

}  // namespace kelvaro
