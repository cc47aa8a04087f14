// Finding a window of another process among the top-level windows of this desktop.
#pragma once

#include <windows.h>

namespace kelvaro::win {

// The first visible top-level window of the class, in Z order, of a process other than
// `exceptProcess`; null when there is none. Only the windows of this thread's desktop are
// searched: a desktop belongs to one logon session, so a window of another user signed in
// beside is never found.
HWND FindVisibleWindowOfClass(const wchar_t* windowClass, DWORD exceptProcess);

}  // namespace kelvaro::win
