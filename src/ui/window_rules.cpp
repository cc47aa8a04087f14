#include "ui/window_rules.h"

#include <algorithm>

namespace kelvaro {
namespace {

constexpr int32_t kCoordinateLimit = 32627;

}  // namespace

int32_t CentredOrigin(int32_t screen, int32_t window) {
    return static_cast<int32_t>((static_cast<int64_t>(screen) - window) / 2);
}

int32_t ClampPosition(int32_t value) { return std::clamp(value, -kCoordinateLimit, kCoordinateLimit); }

WindowState ClampWindowState(int32_t value) {
    return static_cast<WindowState>(std::clamp(value, int32_t{0}, int32_t{3}));
}

uint32_t DelayToNextSecond(uint32_t msIntoSecond) {
    return (1000u - std::min(msIntoSecond, 1000u)) + kMargin;
}

bool SecondGate::IsNewSecond(int64_t clockSecond) {
    if (last_ == clockSecond) return false;
    last_ = clockSecond;
    return true;
}

}  // namespace kelvaro
