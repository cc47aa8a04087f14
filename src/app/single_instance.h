// One instance per logon session: a named event marks the running instance.
#pragma once

#include <windows.h>

#include <string_view>

#include "app/app_context.h"

namespace kelvaro {

// Gives true when no other instance holds the event (which this one now keeps, in
// app.instanceEvent, for as long as it runs). Otherwise tells the user an instance runs, brings the running instance's visible
// window forward and gives false: the caller ends the program.
// The program uses this one form: the message, its information style and the activation
// always; the general guard's other options (a default name hashed with MD5, no message,
// another style, no activation, a routine called first) have no code here.
bool EnsureSingleInstance(AppContext& app, const char* eventName);

// A visible top-level window of the process with that exe name (not case-sensitive): the
// window, 0 when none, reinterpret_cast<HWND>(-1) when no such process runs.
HWND FindMainWindowOfExe(std::string_view exeName);
DWORD FindProcessByExeName(std::string_view exeName);
// A visible top-level window of the process, looked for during at most 100 ms. (The program
// filters by neither caption nor class, so the general search's filters, and the readers of
// a window's caption and class name, have no code here.)
HWND FindProcessWindow(DWORD processId);
// Shows the window, put back below the topmost windows in the Z order.
void ShowNotTopmost(HWND window);
void ForceActivate(HWND window);

}  // namespace kelvaro
