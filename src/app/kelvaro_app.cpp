#include "app/kelvaro_app.h"

#include "app/close_question.h"
#include "app/current_volume_field.h"
#include "app/schedule_fields.h"
#include "app/schedule_tick.h"
#include "app/homepage.h"
#include "app/run_record.h"
#include "app/saves_fail_notice.h"
#include "app/startup.h"
#include "app/tray_actions.h"
#include "settings/settings_file.h"
#include "ui/tray.h"

namespace kelvaro {

using ui::Control;

bool KelvaroApp::OnCreated() {
    app_.tray.SetOwner(app_.window.Handle());
    app_.settings.OnSaveFailed([this] { TellSavesFail(app_); });
    return OnMainWindowCreated(app_);
}

void KelvaroApp::OnTextChanged(Control field) {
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
}

void KelvaroApp::OnClicked(Control button) {
    switch (button) {
    case Control::关闭: OnCloseClicked(app_); break;
    case Control::最小化: MinimizeToTray(app_); break;
    case Control::homepage_button: ui::OpenHomepage(kHomepage, app_.runDirectory); break;
    default: break;
    }
}

void KelvaroApp::OnTick() {
    app_.tray.RetryIfMissing();
    OnScheduleTick(app_);
    app_.settings.RetryHeld();
}
void KelvaroApp::OnTrayEvent(int32_t) { kelvaro::OnTrayEvent(app_); }
void KelvaroApp::OnShown() { RefreshCurrentVolume(app_); }
void KelvaroApp::OnActivated() { RefreshCurrentVolume(app_); }
void KelvaroApp::OnGotFocus() { RefreshCurrentVolume(app_); }
void KelvaroApp::OnTaskbarCreated() { app_.tray.Restore(); }
void KelvaroApp::OnSuspending() { SaveRunRecord(app_); }
void KelvaroApp::OnResumed() { OnResumedFromSleep(app_); }
void KelvaroApp::OnSessionEnding(bool mustEnd) {
    // Closed by the system: the program ends as Yes ends it, and its destruction writes the
    // record and what is still to be saved (OnDestroying).
    if (mustEnd) {
        EndProgram(app_);
        return;
    }
    SaveRunRecord(app_);  // the record and what is still to be saved, before the process is ended
}
void KelvaroApp::OnDestroying() {
    app_.settings.OnSaveFailed(nullptr);  // nothing is left to show a notice at
    app_.tray.Remove();
    SaveRunRecord(app_);  // with a save another process still holds, tried once more
}

}  // namespace kelvaro
