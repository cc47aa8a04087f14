#include "volume/volume_rules.h"

#include <cmath>
#include <limits>

namespace kelvaro {

// The intermediate values go through volatile doubles: on i686 the x87 unit would otherwise
// keep them at extended precision, and the bias and the float rounding are defined on doubles.

int32_t PercentFromLevel(float level) {
    volatile double x = static_cast<double>(level) * 100.0;
    if (x == 0.0) return 0;
    volatile double biased = std::fabs(x) + 0.000000000001;
    double whole = 0.0;
    const double fraction = std::modf(biased, &whole);
    if (fraction >= 0.5) whole += 1.0;
    const double rounded = x < 0.0 ? -whole : whole;
    // Exactly representable bounds: -2^31 and 2^31.
    if (!(rounded >= -2147483648.0 && rounded < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

int32_t ClampPercent(int32_t percent) {
    if (percent < 0) return 0;
    if (percent > 100) return 100;
    return percent;
}

float LevelFromPercent(int32_t percent) {
    volatile double level = ClampPercent(percent) / 100.0;
    return static_cast<float>(level);
}

}  // namespace kelvaro
