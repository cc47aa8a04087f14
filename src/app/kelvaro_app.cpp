#include "app/kelvaro_app.h"

#include "app/close_question.h"
#include "app/current_volume_field.h"
#include "app/schedule_fields.h"
#include "app/schedule_tick.h"
#include "app/homepage.h"
#include "app/homepage_button.h"
#include "app/run_record.h"
#include "app/saves_fail_notice.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/tray_actions.h"
#include "settings/settings_file.h"
#include "ui/tray.h"

namespace kelvaro {
namespace {

// Whether a handler still runs once the program's end has begun: the few that belong to the
// end itself do; every other one leaves alone what the window still delivers before the loop
// ends (a tray click, a tick, a new notification area that would put the icon back).
enum class WhileEnding { Skip, Run };

// Runs one of the program's handlers inside the window procedure that delivered its event. A
// handler that throws (out of memory, say) ends the program the one way, after the record
// and a held save are tried, instead of ending the process where it stands with what it holds.
template <typename Handler>
void Guarded(AppContext& app, WhileEnding whileEnding, Handler&& handler) noexcept {
    if (app.ending && whileEnding == WhileEnding::Skip) return;
    try {
        handler();
    } catch (...) {
        ExitAfterFailure(app);
    }
}

}  // namespace

using ui::Control;

bool KelvaroApp::OnCreated() {
    bool runs = false;
    Guarded(app_, WhileEnding::Skip, [&] {
        app_.tray.SetOwner(app_.window.Handle());
        app_.settings.OnSaveFailed([this] { TellSavesFail(app_); });
        runs = OnMainWindowCreated(app_);
    });
    return runs && !app_.ending;
}

void KelvaroApp::OnTextChanged(Control field) {
    Guarded(app_, WhileEnding::Skip, [&] {
        switch (field) {
        case Control::编辑框_时:
        case Control::编辑框_分:
        case Control::编辑框_秒:
        case Control::目标音量:
            SaveField(app_, field);
            break;
        case Control::当前:
            OnCurrentVolumeChanged(app_);
            break;
        default:
            break;
        }
    });
}

void KelvaroApp::OnClicked(Control button) {
    Guarded(app_, WhileEnding::Skip, [&] {
        switch (button) {
        case Control::关闭: OnCloseClicked(app_); break;
        case Control::最小化: MinimizeToTray(app_); break;
        case Control::homepage_button: OpenHomepage(kHomepage, app_.runDirectory); break;
        default: break;
        }
    });
}

void KelvaroApp::OnTick() {
    Guarded(app_, WhileEnding::Skip, [&] {
        app_.tray.RetryIfMissing();
        OnScheduleTick(app_);
        app_.settings.RetryHeld();
    });
}
void KelvaroApp::OnTrayEvent(int32_t kind) {
    Guarded(app_, WhileEnding::Skip, [&] { kelvaro::OnTrayEvent(app_, kind); });
}
void KelvaroApp::OnShown() {
    Guarded(app_, WhileEnding::Skip, [&] { RefreshCurrentVolume(app_); });
}
void KelvaroApp::OnActivated() {
    Guarded(app_, WhileEnding::Skip, [&] { RefreshCurrentVolume(app_); });
}
void KelvaroApp::OnGotFocus() {
    Guarded(app_, WhileEnding::Skip, [&] { RefreshCurrentVolume(app_); });
}
void KelvaroApp::OnTaskbarCreated() {
    Guarded(app_, WhileEnding::Skip, [&] { app_.tray.Restore(); });
}
void KelvaroApp::OnSuspending() {
    Guarded(app_, WhileEnding::Skip, [&] { SaveRunRecord(app_); });
}
void KelvaroApp::OnResumed() {
    Guarded(app_, WhileEnding::Skip, [&] { OnResumedFromSleep(app_); });
}
void KelvaroApp::OnSessionEnding(bool mustEnd) {
    // The process may be ended at any moment after this returns: the record and what is still
    // to be saved are written first, also when the program's end is under way. Closed by the
    // system, the program then ends as Yes ends it.
    Guarded(app_, WhileEnding::Run, [&] {
        SaveRunRecord(app_);
        if (mustEnd) EndProgram(app_);
    });
}
void KelvaroApp::OnDestroying() {
    // After the message loop, as the program entry lets go of the windows.
    Guarded(app_, WhileEnding::Run, [&] {
        app_.settings.OnSaveFailed(nullptr);  // nothing is left to show a notice at
        app_.tray.Remove();
        SaveRunRecord(app_);  // with a save another process still holds, tried once more
    });
}

}  // namespace kelvaro
