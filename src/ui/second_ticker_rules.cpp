#include "ui/second_ticker_rules.h"

#include <algorithm>

namespace kelvaro {

uint32_t DelayToNextSecond(uint32_t msIntoSecond) {
    return (1000u - std::min(msIntoSecond, 1000u)) + kMargin;
}

bool SecondGate::IsNewSecond(int64_t clockSecond) {
    if (last_ == clockSecond) return false;
    last_ = clockSecond;
    return true;
}

}  // namespace kelvaro
