#include "ui/fade_rules.h"

#include <algorithm>
#include <limits>

namespace kelvaro {

void FadeState::Start(int32_t step) {
    step_ = std::max(step, int32_t{1});
    alpha_ = kStartAlpha;
}

std::optional<int32_t> FadeState::Advance() {
    if (alpha_ >= kOpaque) return std::nullopt;
    const int64_t sum = static_cast<int64_t>(alpha_) + step_;
    alpha_ = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    return alpha_;
}

int32_t AlphaToApply(int32_t alpha) { return (alpha < 0 || alpha > FadeState::kOpaque) ? FadeState::kOpaque : alpha; }

}  // namespace kelvaro
