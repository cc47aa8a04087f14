// Where the program centres its windows: the main window on the screen (the state
// RestoredAndCentred across and down it, CentreWindow across it and a quarter of the free height
// from the top), and the close question's box over the main window.
#pragma once

#include <cstdint>

namespace kelvaro {

// A window rectangle as left, top, width and height.
struct WindowBounds {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

struct Point {
    int32_t x;
    int32_t y;
};

// Gives (screen - window) / 2 in integer division, truncated toward zero (-1.5 gives -1).
int32_t CentredOrigin(int32_t screen, int32_t window);

// Gives (screen - window) / 4, truncated toward zero.
int32_t QuarterTop(int32_t screen, int32_t window);

// Gives the nearest integer, halves away from zero (15.5: 16, -15.5: -16; NaN: 0; clamped).
int32_t RoundHalfAwayFromZero(double value);

// Gives left + R((width - cx) / 2), top + R((height - cy) / 2): a cx by cy box over the owner.
Point CentreOver(WindowBounds owner, int32_t cx, int32_t cy);

}  // namespace kelvaro
