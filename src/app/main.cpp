#include <windows.h>

#include "app/program.h"

int WINAPI WinMain(HINSTANCE module, HINSTANCE, LPSTR, int) { return kelvaro::RunProgram(module); }
