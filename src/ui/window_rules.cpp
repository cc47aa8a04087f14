#include "ui/window_rules.h"

#include <algorithm>

namespace kelvaro {
namespace {

constexpr int32_t kCoordinateLimit = 32627;

}  // namespace

int32_t ClampPosition(int32_t value) { return std::clamp(value, -kCoordinateLimit, kCoordinateLimit); }

uint32_t DelayToNextSecond(uint32_t msIntoSecond) {
    return (1000u - std::min(msIntoSecond, 1000u)) + kMargin;
}

bool SecondGate::IsNewSecond(int64_t clockSecond) {
    if (last_ == clockSecond) return false;
    last_ = clockSecond;
    return true;
}

}  // namespace kelvaro
