#include "app/program.h"

#include <ole2.h>

#include <memory>
#include <string>

#include "app/app_context.h"
#include "app/exit_routine_rules.h"
#include "app/kelvaro_app.h"
#include "app/shutdown.h"
#include "text/codepage.h"
#include "text/path_rules.h"
#include "text/texts.h"
#include "app/app_context.h"
#include "ui/main_window.h"
#include "ui/tray.h"
#include "volume/volume_controller.h"

namespace kelvaro {
namespace {

// The process's one program. The exit routines are plain functions, so they reach the state
// they end through this.
struct ProgramState {
    ExitRoutineList exitRoutines;
    std::unique_ptr<VolumeController> volume;
    ui::MainWindow window;
    ui::TrayIcon tray;
    bool exiting = false;
};
ProgramState* g_program = nullptr;

void DestroyVolumeController() {
    if (g_program) g_program->volume.reset();
}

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

// The one way the program ends, on the GUI thread: what start-up made is taken down in the
// reverse order, the window (with its tray icon) first, then the volume controller (the exit
// routine), then the thread's COM apartment; the exit code is kept for ExitProcess.
[[noreturn]] void Shutdown(uint32_t code) {
    ProgramState& p = *g_program;
    p.exiting = true;
    EndRunningParts(p.window, p.exitRoutines);
    ::OleUninitialize();
    ::ExitProcess(code);
}

}  // namespace

void RegisterExitRoutine(void (*routine)()) {
    if (g_program) g_program->exitRoutines.Register(routine);
}

void ExitProgram(uint32_t code) {
    if (!g_program) ::ExitProcess(code);
    if (g_program->exiting) return;  // shutdown is under way further up the stack
    Shutdown(code);
}

int RunProgram(HINSTANCE module) {
    // The GUI thread's apartment, for the shell and Core Audio: made once, ended by Shutdown.
    ::OleInitialize(nullptr);
    static ProgramState program;
    g_program = &program;

    const PathParts exePath = SplitPath(ModulePath());
    static AppContext app{program.window, *(program.volume = std::make_unique<VolumeController>()),
                          program.tray, exePath.directory, exePath.name, &ExitProgram};
    RegisterExitRoutine(&DestroyVolumeController);
    SetCurrentDirectoryTo(app.runDirectory);

    static KelvaroApp handlers(app);
    if (!program.window.Create(module, handlers)) {
        ::MessageBoxW(nullptr, ToUtf16(texts::kStartFailed).c_str(), L"Kelvaro", MB_OK | MB_ICONERROR);
        ::ExitProcess(static_cast<UINT>(-1));
    }

    MSG msg;
    while (program.window.Exists() && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab moves between the fields; Enter and Esc reach the window as commands it ignores.
        if (::IsDialogMessageW(program.window.Handle(), &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    Shutdown(0);
}

}  // namespace kelvaro
