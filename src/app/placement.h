// Where the main window appears and how it fades in.
#pragma once

#include "ui/main_window.h"

namespace kelvaro {

// Horizontally centred, a quarter of the free height from the top of the primary screen.
void CentreWindow(ui::MainWindow& window);

// Makes the window layered at alpha 2 and starts the fade to 255, 5 a step, one step every
// 10 ms on the window's own timer; returns at once.
void FadeInWindow(ui::MainWindow& window);

// Shows the hidden window at its place, fading in: the state RestoredAndCentred recorded (the
// window being hidden, nothing moves), CentreWindow, FadeInWindow, shown as it was when it was
// hidden (a window minimized to the tray comes back minimized).
void ShowFromHidden(ui::MainWindow& window);

}  // namespace kelvaro
