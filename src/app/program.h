// The program's entry and its one way of ending.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kelvaro {

// Runs the program: prepares the process, creates the volume controller and the main window
// (whose created handler runs the start-up sequence), runs the message loop, and shuts down.
int RunProgram(HINSTANCE module);

// Adds a routine to the exit-routine list unless it is there already.
void RegisterExitRoutine(void (*routine)());

// Ends the program with the exit code, on the GUI thread: windows destroyed, exit routines
// once, COM released, ExitProcess. Never returns to the caller (a call made while shutdown is
// already under way leaves it to the shutdown).
void ExitProgram(uint32_t code);

}  // namespace kelvaro
