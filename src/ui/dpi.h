// The display scale a window is shown at, and the system sizes that follow from it.
#pragma once

#include <windows.h>

namespace kelvaro::ui {

// The window's DPI: GetDpiForWindow where the system has it (Windows 10 1607 and later), else
// the screen's LOGPIXELSY (the system DPI). 96 when neither answers.
int WindowDpi(HWND window);

// The system DPI, which the notification area on the taskbar is drawn at: GetDpiForSystem
// where the system has it, else the screen's LOGPIXELSY. 96 when neither answers.
int SystemDpi();

// The system's small-icon width (SM_CXSMICON) at that DPI: GetSystemMetricsForDpi where the
// system has it, else the system-DPI value scaled to it.
int SmallIconSize(int dpi);

// A system metric at that DPI: GetSystemMetricsForDpi where the system has it, else the
// system-DPI value scaled to it.
int SystemMetricForDpi(int index, int dpi);

}  // namespace kelvaro::ui
