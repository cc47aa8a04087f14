#include "app/single_instance.h"

#include "text/codepage.h"
#include "text/texts.h"
#include "ui/main_window.h"

namespace kelvaro {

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

    HWND running = FindRunningInstanceWindow(ui::kMainWindowClass, ::GetCurrentProcessId());
    if (running) {
        if (!::IsWindowVisible(running)) ShowNotTopmost(running);
        if (::IsIconic(running)) ::OpenIcon(running);
        ForceActivate(running);
    }
    return false;
}

HWND FindRunningInstanceWindow(const wchar_t* windowClass, DWORD ownProcess) {
    // No parent: the children of this thread's desktop window, the top-level windows of this
    // desktop only. This instance's own main window is among them, still hidden.
    HWND w = nullptr;
    while ((w = ::FindWindowExW(nullptr, w, windowClass, nullptr)) != nullptr) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid != ownProcess && ::IsWindowVisible(w)) return w;
    }
    return nullptr;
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
