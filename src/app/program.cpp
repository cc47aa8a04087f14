#include "app/program.h"

#include <ole2.h>

#include <string>

#include "app/app_context.h"
#include "app/kelvaro_app.h"
#include "app/shutdown.h"
#include "text/codepage.h"
#include "text/path_rules.h"
#include "text/texts.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "volume/volume_controller.h"
#include "win/scoped.h"

namespace kelvaro {
namespace {

// The exe's full path, as the system gives it (empty when it does not fit).
std::wstring ModulePath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, n < MAX_PATH ? n : 0);
}

void SetCurrentDirectoryTo(const std::wstring& runDirectory) {
    if (runDirectory.empty()) return;
    // A bare drive ("C:") would mean that drive's current folder; the exe lies in its root.
    const std::wstring dir = runDirectory.back() == L':' ? runDirectory + L"\\" : runDirectory;
    ::SetCurrentDirectoryW(dir.c_str());
}

}  // namespace

void RunMessageLoop(ui::MainWindow& window) {
    MSG msg;
    while (window.Exists() && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab moves between the fields; Enter and Esc reach the window as commands it ignores.
        if (::IsDialogMessageW(window.Handle(), &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

int RunProgram(HINSTANCE module) {
    // What one run owns, in the order of its making; they are let go in the reverse order when
    // this returns: COM outlives everything that uses it, and the controller, the windows and
    // the tray icon outlive the context and the handlers that refer to them.
    win::ScopedApartment com{::OleInitialize(nullptr), &::OleUninitialize};  // the shell, Core Audio
    VolumeController volume;
    ui::MainWindow window;
    ui::TrayIcon tray;
    const PathParts exePath = SplitPath(ModulePath());
    AppContext app{window, volume, tray, exePath.directory, exePath.name, nullptr};
    app.exitProgram = [&app](uint32_t code) { HideAndPostQuit(app, code); };
    SetCurrentDirectoryTo(app.runDirectory);
    KelvaroApp handlers(app);

    switch (window.Create(module, handlers)) {
    case ui::CreateResult::Failed:
        // Nothing of the program ran: the window that failed is gone, the controller never bound.
        ::MessageBoxW(nullptr, ToUtf16(texts::kStartFailed).c_str(), L"Kelvaro", MB_OK | MB_ICONERROR);
        return -1;
    case ui::CreateResult::Ended:  // another instance runs: the loop never runs
        break;
    case ui::CreateResult::Running:
        RunMessageLoop(window);
        break;
    }
    // The windows go first, while the handlers are there to hear of it: their end writes the
    // record of the run and a save another process still holds. The rest goes on return.
    window.Destroy();
    return static_cast<int>(app.exitCode);
}

}  // namespace kelvaro
