// Where the main window appears and how it fades in.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/main_window.h"

namespace kelvaro {

// Horizontally centred, a quarter of the free height from the top of the primary screen.
void CentreWindow(ui::MainWindow& window);

// Makes the window layered at alpha 2 and starts the fade to 255 (step below 1 means 5),
// each step on a short-lived worker thread; returns at once.
void FadeInWindow(HWND window, int32_t step);

// Makes the window layered with the constant alpha (outside 0..255: 255).
void SetWindowAlpha(HWND window, int32_t alpha);

}  // namespace kelvaro
