// What the main window accepts: the states the program sets and the clamp on its place.
#pragma once

#include <cstdint>

namespace kelvaro {

// The states the program sets on the main window.
enum class WindowState {
    RestoredAndCentred,  // restored if minimized or maximized, then centred across and down the screen
    Minimized,
};

// Gives a Left or Top value clamped to -32627..32627.
int32_t ClampPosition(int32_t value);

}  // namespace kelvaro
