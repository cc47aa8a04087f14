// Where the main window goes and which positions, sizes and states it accepts.
#pragma once

#include <cstdint>

namespace kelvaro {

// The recorded state of the main window.
enum class WindowState : int32_t { Normal = 0, Centred = 1, Minimized = 2, Maximized = 3 };

// Gives (screenW - windowW) / 2 in floating point truncated toward zero (-1.5 gives -1).
int32_t CentreLeft(int32_t screenW, int32_t windowW);

// Gives (screenH - windowH) / 4 in floating point truncated toward zero.
int32_t QuarterTop(int32_t screenH, int32_t windowH);

// Gives (screen - window) / 2 in integer division: the place WindowState Centred moves to.
int32_t CentredOrigin(int32_t screen, int32_t window);

// Gives a Left or Top value clamped to -32627..32627.
int32_t ClampPosition(int32_t value);

// Gives a Width or Height value clamped to 0..32627.
int32_t ClampSize(int32_t value);

// Gives the window state of a value clamped to 0..3 (7 gives Maximized, -1 Normal).
WindowState ClampWindowState(int32_t value);

}  // namespace kelvaro
