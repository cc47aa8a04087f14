#include "ui/window_rules.h"

#include <algorithm>

namespace kelvaro {
namespace {

constexpr int32_t kCoordinateLimit = 32627;

}  // namespace

int32_t ClampPosition(int32_t value) { return std::clamp(value, -kCoordinateLimit, kCoordinateLimit); }

}  // namespace kelvaro
