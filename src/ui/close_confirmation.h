// The question the close button asks before the program ends, in a box centred over the main
// window.
#pragma once

#include <windows.h>

#include "ui/msgbox_rules.h"

namespace kelvaro::ui {

// Asks the close question in a box centred over the window; gives whether the answer is Yes.
bool AskToEnd(HWND window);
// While the question is up: brings its box (the shown window of this thread that the window
// owns) to the front. Nothing when the window owns no shown window.
void BringQuestionToFront(HWND window);

// A one-shot WH_CBT hook on the window's thread (0: the thread that made it) that centres the
// next window created there whose owner is `window` (or the process's root owner).
bool SetMessageBoxHook(HWND window, DWORD threadId);
bool RemoveMessageBoxHook(HWND window);

HWND FindProcessRootOwner(DWORD processId);
WindowBounds GetWindowBounds(HWND window);

}  // namespace kelvaro::ui
