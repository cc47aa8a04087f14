// The question the close button asks before the program ends, in a box centred over the main
// window.
#pragma once

#include <windows.h>

namespace kelvaro::ui {

// Asks the close question in a box centred over the window; gives whether the answer is Yes.
// While it asks, a one-shot WH_CBT hook on the window's thread centres the box the window
// owns as it is made (and once more at its first activation); the window carries the hook's
// handle as the property "SetMessageBoxHook_hHook" until the box is made. (The general hook's
// choice of another thread and its fall-back to the process's root owner for a box without
// one have no code here: the program's box always has the window as owner.)
bool AskToEnd(HWND window);
// While the question is up: brings its box (the shown window of this thread that the window
// owns) to the front. Nothing when the window owns no shown window.
void BringQuestionToFront(HWND window);

}  // namespace kelvaro::ui
