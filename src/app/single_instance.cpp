#include "app/single_instance.h"

#include "text/codepage.h"
#include "text/texts.h"
#include "ui/main_window.h"
#include "win/foreground.h"
#include "win/window_search.h"

namespace kelvaro {
namespace {

// Brings the main window of the instance that runs in this logon session forward when it is
// shown: a visible top-level window of the main window's class on this thread's desktop, of
// another process, so also that of a copy of the program under another file name, and never
// that of another user signed in beside. An instance hidden in the tray is left there.
void BringRunningInstanceForward() {
    // This start's own main window is of the class too, still hidden.
    const HWND running = win::FindVisibleWindowOfClass(ui::kMainWindowClass, ::GetCurrentProcessId());
    if (!running) return;  // that instance runs hidden in the tray: it stays there
    if (!::IsWindowVisible(running)) win::ShowNotTopmost(running);
    if (::IsIconic(running)) ::OpenIcon(running);
    win::ForceActivate(running);
}

}  // namespace

bool EnsureSingleInstance(AppContext& app, const char* eventName) {
    // Create-or-open in one step: of any number of instances started at once exactly one
    // creates the event, every other one is told it exists.
    // Access denied means it exists too: an instance started as administrator made it with
    // an access list that keeps this one out.
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, ToUtf16(eventName).c_str());
    const DWORD error = ::GetLastError();
    const bool anotherRuns = event ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
    app.instanceEvent.reset(event);  // held for as long as the program runs
    if (!anotherRuns) return true;

    // Wide, from GBK: the text reads right whatever the system's ANSI code page is.
    ::MessageBoxW(nullptr, ToUtf16(texts::kInstanceRunning).c_str(), ToUtf16(texts::kInstanceTitle).c_str(),
                  MB_ICONINFORMATION | MB_OK | MB_TASKMODAL);
    BringRunningInstanceForward();
    return false;
}

}  // namespace kelvaro
