// One instance per logon session: a named event marks the running instance.
#pragma once

#include <windows.h>

#include "app/app_context.h"

namespace kelvaro {

// Gives true when no other instance holds the event (which this one now keeps, in
// app.instanceEvent, for as long as it runs). Otherwise tells the user an instance runs, brings
// the visible window of this session's running instance forward and gives false: the caller
// ends the program.
// The program uses this one form: the message, its information style and the activation
// always; the general guard's other options (a default name hashed with MD5, no message,
// another style, no activation, a routine called first) have no code here.
bool EnsureSingleInstance(AppContext& app, const char* eventName);

// The visible main window of the instance that runs in this logon session: a top-level window
// of that class on this thread's desktop, of a process other than ownProcess; null when there
// is none (that instance runs hidden in the tray). A desktop belongs to one session, so a
// window of another user signed in beside is never found, whatever its exe's name; and a copy
// of the program under another file name is found all the same.
HWND FindRunningInstanceWindow(const wchar_t* windowClass, DWORD ownProcess);
// Shows the window, put back below the topmost windows in the Z order.
void ShowNotTopmost(HWND window);
void ForceActivate(HWND window);

}  // namespace kelvaro
