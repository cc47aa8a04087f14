// A window's constant opacity.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kelvaro::ui {

// Makes the window layered with the constant alpha (outside 0..255: 255).
void SetWindowAlpha(HWND window, int32_t alpha);

}  // namespace kelvaro::ui
