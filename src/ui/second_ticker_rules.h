// When the once-a-second tick comes: re-armed to land just after each whole second of the
// clock, and passed once per clock second.
#pragma once

#include <cstdint>
#include <optional>

namespace kelvaro {

// Milliseconds added after the second boundary so the tick never lands just before it.
inline constexpr uint32_t kMargin = 5;

// Gives the delay to just after the next whole second: (1000 - ms) + kMargin, ms capped at 1000.
uint32_t DelayToNextSecond(uint32_t msIntoSecond);

// Tells which ticks belong to a clock second other than that of the last tick it passed, so a
// clock set back or forward counts as a new second and the first tick always passes.
class SecondGate {
public:
    // Gives true unless the second equals that of the last tick passed (any other is new).
    bool IsNewSecond(int64_t clockSecond);

private:
    std::optional<int64_t> last_;
};

}  // namespace kelvaro
