#include "app/placement_rules.h"

#include <algorithm>

namespace kelvaro {
namespace {

constexpr int32_t kCoordinateLimit = 32627;

// Gives (screen - window) / divisor in double precision truncated toward zero; the difference of
// any two 32-bit values is exact in a double, so nothing overflows.
int32_t TruncatedShare(int32_t screen, int32_t window, double divisor) {
    return static_cast<int32_t>((static_cast<double>(screen) - static_cast<double>(window)) / divisor);
}

}  // namespace

int32_t CentreLeft(int32_t screenW, int32_t windowW) { return TruncatedShare(screenW, windowW, 2.0); }

int32_t QuarterTop(int32_t screenH, int32_t windowH) { return TruncatedShare(screenH, windowH, 4.0); }

int32_t CentredOrigin(int32_t screen, int32_t window) {
    return static_cast<int32_t>((static_cast<int64_t>(screen) - window) / 2);
}

int32_t ClampPosition(int32_t value) { return std::clamp(value, -kCoordinateLimit, kCoordinateLimit); }

int32_t ClampSize(int32_t value) { return std::clamp(value, int32_t{0}, kCoordinateLimit); }

WindowState ClampWindowState(int32_t value) {
    return static_cast<WindowState>(std::clamp(value, int32_t{0}, int32_t{3}));
}

}  // namespace kelvaro
