// What the main window accepts: its recorded state and the clamp on its place.
#pragma once

#include <cstdint>

namespace kelvaro {

// The recorded state of the main window.
enum class WindowState : int32_t { Normal = 0, Centred = 1, Minimized = 2, Maximized = 3 };

// Gives a Left or Top value clamped to -32627..32627.
int32_t ClampPosition(int32_t value);

}  // namespace kelvaro
