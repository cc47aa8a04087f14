// What the screen shows, read back as pixels: for the tests that compare the window as drawn.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace kelvaro::e2e {

// The pixels of a rectangle of the screen (screen coordinates), 0x00RRGGBB, top row first;
// empty when they cannot be read.
std::vector<std::uint32_t> ScreenPixels(const RECT& r);

}  // namespace kelvaro::e2e
