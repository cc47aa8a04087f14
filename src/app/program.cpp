#include "app/program.h"

#include <ole2.h>

#include <cstdint>
#include <memory>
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

// What one run of the program owns. Its members are made in the order of start-up and let go
// in the reverse: COM outlives everything that uses it.
struct Program {
    // The GUI thread's apartment, for the shell and Core Audio, for as long as the program runs.
    win::ScopedApartment com{::OleInitialize(nullptr), &::OleUninitialize};
    std::unique_ptr<VolumeController> volume = std::make_unique<VolumeController>();
    ui::MainWindow window;
    ui::TrayIcon tray;
    bool exiting = false;
    uint32_t exitCode = 0;

    // The one way the program ends, on the GUI thread: the windows (with the tray icon), then
    // the volume controller; the quit is posted, so the message loop ends and RunProgram
    // returns the code. A call while the ending is under way changes nothing.
    void Exit(uint32_t code) {
        if (exiting) return;
        exiting = true;
        exitCode = code;
        EndRunningParts(window, volume);
        ::PostQuitMessage(static_cast<int>(code));
    }
};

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

int RunProgram(HINSTANCE module) {
    Program program;
    const PathParts exePath = SplitPath(ModulePath());
    AppContext app{program.window, *program.volume, program.tray, exePath.directory, exePath.name,
                   [&program](uint32_t code) { program.Exit(code); }};
    SetCurrentDirectoryTo(app.runDirectory);

    KelvaroApp handlers(app);
    switch (program.window.Create(module, handlers)) {
    case ui::CreateResult::Failed:
        // Nothing of the program ran: the window that failed is gone, the controller never bound.
        ::MessageBoxW(nullptr, ToUtf16(texts::kStartFailed).c_str(), L"Kelvaro", MB_OK | MB_ICONERROR);
        return -1;
    case ui::CreateResult::Ended:  // another instance runs: the loop never runs
        program.Exit(0);
        return static_cast<int>(program.exitCode);
    case ui::CreateResult::Running:
        break;
    }

    MSG msg;
    while (program.window.Exists() && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab moves between the fields; Enter and Esc reach the window as commands it ignores.
        if (::IsDialogMessageW(program.window.Handle(), &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    program.Exit(0);  // the loop ended by itself: the last window went another way
    return static_cast<int>(program.exitCode);
}

}  // namespace kelvaro
