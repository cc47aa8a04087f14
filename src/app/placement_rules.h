// Where CentreWindow puts the main window: centred across the screen, a quarter of the free
// height from the top.
#pragma once

#include <cstdint>

namespace kelvaro {

// Gives (screenW - windowW) / 2 in floating point truncated toward zero (-1.5 gives -1).
int32_t CentreLeft(int32_t screenW, int32_t windowW);

// Gives (screenH - windowH) / 4 in floating point truncated toward zero.
int32_t QuarterTop(int32_t screenH, int32_t windowH);

}  // namespace kelvaro
