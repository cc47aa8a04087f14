#include "app/startup.h"

#include <string>

#include "app/current_volume_field.h"
#include "app/missed_change.h"
#include "app/placement.h"
#include "app/run_record.h"
#include "app/schedule_fields.h"
#include "app/single_instance.h"
#include "app/tray_actions.h"
#include "settings/settings_file.h"
#include "text/codepage.h"
#include "text/gbk_rules.h"
#include "text/path_rules.h"
#include "text/texts.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "ui/window_rules.h"
#include "win/scoped.h"

namespace kelvaro {
namespace {

constexpr int kCornerSize = 7;

}  // namespace

void WriteAutostartValue(const AppContext& app) {
    const SplitText keyAndName = SplitAtLastBackslash(texts::kAutostartPath);
    const std::wstring key = ToUtf16(keyAndName.before);
    const std::wstring name = ToUtf16(keyAndName.after);
    const std::wstring data = L"\"" + JoinPath(app.runDirectory, app.executableName) + L"\"";

    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_WRITE, &opened) != ERROR_SUCCESS &&
        ::RegCreateKeyW(HKEY_LOCAL_MACHINE, key.c_str(), &opened) != ERROR_SUCCESS)
        return;  // no right to write there: the value is simply not written
    win::ScopedRegKey run(opened);
    ::RegSetValueExW(run.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void LoadAtHiddenStart(AppContext& app) {
    const RunRecord recorded = LoadSettings(app);  // as the file held it before this start
    MakeMissedChange(app, recorded);
    SaveRunRecord(app);
}

bool OnMainWindowCreated(AppContext& app) {
    ::SetProcessDPIAware();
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
    w.SetWindowState(WindowState::RestoredAndCentred);  // hidden: only recorded
    CentreWindow(w);
    FadeInWindow(w);
    w.SetVisible(true);
    return true;
}

}  // namespace kelvaro
