#include "app/fade_rules.h"

#include <algorithm>
#include <limits>

namespace kelvaro {

void FadeState::Start(int32_t step) {
    step_.store(step < 1 ? kDefaultStep : step);
    alpha_.store(kStartAlpha);
}

std::optional<int32_t> FadeState::Advance() {
    int32_t current = alpha_.load();
    for (;;) {
        if (current >= kOpaque) return std::nullopt;
        const int64_t sum = static_cast<int64_t>(current) + step_.load();
        const auto next = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
        // On failure `current` holds the alpha another thread wrote; try again with it.
        if (alpha_.compare_exchange_weak(current, next)) return next;
    }
}

int32_t AlphaToApply(int32_t alpha) { return (alpha < 0 || alpha > FadeState::kOpaque) ? FadeState::kOpaque : alpha; }

}  // namespace kelvaro
