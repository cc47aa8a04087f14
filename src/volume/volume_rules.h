// Conversions between whole-percent volumes and the endpoint's level scalar (0.0 to 1.0).
#pragma once

#include <cstdint>

namespace kelvaro {

// The level as a whole percent: x = level × 100 in double precision, rounded halves away
// from zero with a bias of 1e-12 (0 stays 0; else |x| + 1e-12 split into integer part and
// fraction, +1 when the fraction is 0.5 or more, sign of x), then truncated to 32 bits.
// Values beyond 32 bits (and NaN) give INT32_MIN, as the processor's truncation does.
int32_t PercentFromLevel(float level);

// A percent held to 0..100.
int32_t ClampPercent(int32_t percent);

// The level for a percent: clamped to 0..100, then percent / 100.0 rounded to the nearest
// float (57 gives 0.569999992847f).
float LevelFromPercent(int32_t percent);

}  // namespace kelvaro
