// The program's entry, its message loop and what it lets go of when the loop has ended.
#pragma once

#include <windows.h>

namespace kelvaro {

namespace ui {
class MainWindow;
}

// Runs the program: prepares the process, makes COM, the volume controller, the main window
// (whose created handler runs the start-up sequence) and the tray icon, runs the message loop
// until a handler ends the program, and gives the exit code. When the loop has ended it lets
// go of the windows, the controller and COM, in the reverse order of their making.
int RunProgram(HINSTANCE module);

// The GUI thread's message loop: until the quit (posted by the program's end), or until the
// main window is gone.
void RunMessageLoop(ui::MainWindow& window);

}  // namespace kelvaro
