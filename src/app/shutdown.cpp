#include "app/shutdown.h"

#include "settings/settings_file.h"
#include "ui/main_window.h"
#include "ui/tray.h"

namespace kelvaro {

void ExitProgram(AppContext& app, uint32_t code) {
    if (app.ending) return;
    app.ending = true;
    app.exitCode = code;
    app.exitProgram(code);
}

void HideAndPostQuit(AppContext& app, uint32_t code) {
    // The quit is only marked for the loop to find, so it comes first: nothing after it can
    // keep the loop from ending.
    ::PostQuitMessage(static_cast<int>(code));
    app.window.SetVisible(false);
    app.tray.Remove();
}

void ExitAfterFailure(AppContext& app) noexcept {
    app.settings.OnSaveFailed(nullptr);  // a notice now would go with the window at once
    try {
        app.settings.SaveRecord();
    } catch (...) {
        // Nothing more can be done for the file: the program ends all the same.
    }
    try {
        ExitProgram(app, kExitCodeAfterFailure);
    } catch (...) {
        // The end is marked before anything that could throw: the handlers stay still.
    }
    app.exitCode = kExitCodeAfterFailure;
}

}  // namespace kelvaro
