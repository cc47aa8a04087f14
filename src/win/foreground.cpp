#include "win/foreground.h"

namespace kelvaro::win {

void ShowNotTopmost(HWND window) {
    ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}

void ForceActivate(HWND window) {
    const DWORD self = ::GetCurrentThreadId();
    const DWORD other = ::GetWindowThreadProcessId(window, nullptr);
    ::AttachThreadInput(other, self, TRUE);
    ::SetActiveWindow(window);
    // With the input attached, this process may hand the foreground on; activation alone
    // leaves a window of a background process behind.
    ::SetForegroundWindow(window);
    ::AttachThreadInput(other, self, FALSE);
    // Detached, the window's thread has an input of its own again; where the foreground
    // stayed with the shared one (Wine), it would end with this process: hand it on once more.
    ::SetForegroundWindow(window);
}

}  // namespace kelvaro::win
