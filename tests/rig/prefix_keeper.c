/* Keeps a test prefix's Wine system processes (and its desktop) up for a whole test run, so
   that each test program ends as soon as it exits. It does nothing else and waits until the
   prefix's wineserver is ended with the run. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
    (void)instance;
    (void)previous;
    (void)command;
    (void)show;
    GetDesktopWindow(); /* the desktop process starts now, from here, not from a test */
    Sleep(INFINITE);
    return 0;
}
