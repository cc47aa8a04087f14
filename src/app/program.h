// The program's entry and its one way of ending.
#pragma once

#include <windows.h>

namespace kelvaro {

// Runs the program: prepares the process, creates the volume controller and the main window
// (whose created handler runs the start-up sequence), runs the message loop until the program
// ends, and gives the exit code. Everything it made is its own, and gone when it returns.
int RunProgram(HINSTANCE module);

}  // namespace kelvaro
