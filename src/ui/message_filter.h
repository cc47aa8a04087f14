// A window of a program run as administrator receives no registered messages from programs of
// lower integrity (Explorer among them) unless it lets them through the message filter.
#pragma once

#include <windows.h>

#include "win/user32_function.h"

namespace kelvaro::ui {

// A function of user32 by name; nullptr when the system has none of that name.
using User32Lookup = FARPROC (*)(const char* name);

// Lets the message reach the window from programs of any integrity: ChangeWindowMessageFilterEx
// for this window (Windows 7 and later), else ChangeWindowMessageFilter for the process
// (Vista). Both are found through `lookup` (the system's; tests pass one that records the
// calls); a system with neither has no such filter. Gives whether a filter call was made and
// succeeded.
bool LetMessageThroughFilter(HWND window, UINT message, User32Lookup lookup = win::User32Function);

}  // namespace kelvaro::ui
