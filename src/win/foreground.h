// Bringing a window of another process to the front.
#pragma once

#include <windows.h>

namespace kelvaro::win {

// Shows the window, put back below the topmost windows in the Z order.
void ShowNotTopmost(HWND window);

// Activates the window and hands it the foreground, with this thread's input attached to the
// window's thread while it does. A process may hand the foreground on only while it has it
// (as a process just started by the user does).
void ForceActivate(HWND window);

}  // namespace kelvaro::win
