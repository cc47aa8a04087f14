#include "ui/centring_rules.h"

#include <cmath>
#include <limits>

namespace kelvaro {
namespace {

// Gives origin + R((span - extent) / 2), wrapping like 32-bit coordinate arithmetic.
int32_t CentredOver(int32_t origin, int32_t span, int32_t extent) {
    const double half = (static_cast<double>(span) - static_cast<double>(extent)) / 2.0;
    const auto sum = static_cast<uint32_t>(origin) + static_cast<uint32_t>(RoundHalfAwayFromZero(half));
    return static_cast<int32_t>(sum);
}

}  // namespace

int32_t CentredOrigin(int32_t screen, int32_t window) {
    return static_cast<int32_t>((static_cast<int64_t>(screen) - window) / 2);
}

int32_t QuarterTop(int32_t screen, int32_t window) {
    return static_cast<int32_t>((static_cast<int64_t>(screen) - window) / 4);
}

int32_t RoundHalfAwayFromZero(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);  // halves away from zero, whatever the FPU mode
    if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

Point CentreOver(WindowBounds owner, int32_t cx, int32_t cy) {
    return {CentredOver(owner.left, owner.width, cx), CentredOver(owner.top, owner.height, cy)};
}

}  // namespace kelvaro
