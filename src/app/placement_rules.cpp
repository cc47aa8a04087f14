#include "app/placement_rules.h"

namespace kelvaro {
namespace {

// Gives (screen - window) / divisor in double precision truncated toward zero; the difference of
// any two 32-bit values is exact in a double, so nothing overflows.
int32_t TruncatedShare(int32_t screen, int32_t window, double divisor) {
    return static_cast<int32_t>((static_cast<double>(screen) - static_cast<double>(window)) / divisor);
}

}  // namespace

int32_t CentreLeft(int32_t screenW, int32_t windowW) { return TruncatedShare(screenW, windowW, 2.0); }

int32_t QuarterTop(int32_t screenH, int32_t windowH) { return TruncatedShare(screenH, windowH, 4.0); }

}  // namespace kelvaro
