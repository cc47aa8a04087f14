#include "app/single_instance.h"

#include <tlhelp32.h>

#include "text/codepage.h"
#include "text/gbk_rules.h"
#include "text/texts.h"
#include "win/scoped.h"

namespace kelvaro {
namespace {

constexpr DWORD kWindowSearchMs = 100;

// Dispatches what is queued for this thread, leaving a WM_QUIT in the queue.
void DispatchPending() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT) return;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace

bool EnsureSingleInstance(AppContext& app, const char* eventName) {
    // Create-or-open in one step: of any number of instances started at once exactly one
    // creates the event, every other one is told it exists.
    // Access denied means it exists too: an instance started as administrator made it with
    // an access list that keeps this one out.
    HANDLE event = ::CreateEventA(nullptr, FALSE, FALSE, eventName);
    const DWORD error = ::GetLastError();
    const bool anotherRuns = event ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
    app.instanceEvent.reset(event);  // held for as long as the program runs
    if (!anotherRuns) return true;

    // Wide, from GBK: the text reads right whatever the system's ANSI code page is.
    ::MessageBoxW(nullptr, ToUtf16(texts::kInstanceRunning).c_str(), ToUtf16(texts::kInstanceTitle).c_str(),
                  MB_ICONINFORMATION | MB_OK | MB_TASKMODAL);

    HWND running = FindMainWindowOfExe(FromUtf16(app.executableName));
    if (running && running != reinterpret_cast<HWND>(-1)) {
        if (!::IsWindowVisible(running)) ShowNotTopmost(running);
        if (::IsIconic(running)) ::OpenIcon(running);
        ForceActivate(running);
    }
    return false;
}

HWND FindMainWindowOfExe(std::string_view exeName) {
    const DWORD pid = FindProcessByExeName(exeName);
    if (pid == 0) return reinterpret_cast<HWND>(-1);
    return FindProcessWindow(pid);
}

DWORD FindProcessByExeName(std::string_view exeName) {
    win::ScopedFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        if (EqualsIgnoreCaseGbk(FromUtf16(entry.szExeFile), exeName)) return entry.th32ProcessID;
    }
    return 0;
}

HWND FindProcessWindow(DWORD processId) {
    const DWORD start = ::GetTickCount();
    HWND previous = nullptr;
    for (;;) {
        if (::GetTickCount() - start >= kWindowSearchMs) return nullptr;
        HWND w = ::FindWindowExA(nullptr, previous, nullptr, nullptr);
        if (!w) return nullptr;  // one pass over the top-level windows, never again
        previous = w;
        if (!::IsWindowVisible(w)) continue;
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == processId && ::GetParent(w) == nullptr) return w;
        DispatchPending();
    }
}

void ShowNotTopmost(HWND window) {
    ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}

void ForceActivate(HWND window) {
    const DWORD self = ::GetCurrentThreadId();
    const DWORD other = ::GetWindowThreadProcessId(window, nullptr);
    ::AttachThreadInput(other, self, TRUE);
    ::SetActiveWindow(window);
    // With the input attached, this (just started, so allowed) process may hand the
    // foreground on; activation alone leaves a window of a background process behind.
    ::SetForegroundWindow(window);
    ::AttachThreadInput(other, self, FALSE);
    // Detached, the window's thread has an input of its own again; where the foreground
    // stayed with the shared one (Wine), it would end with this process: hand it on once more.
    ::SetForegroundWindow(window);
}

}  // namespace kelvaro
