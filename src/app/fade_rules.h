// The alpha values of the window's fade-in, shared by every chain of fade workers.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace kelvaro {

// The fade's alpha and step. Advance may be called from many worker threads at once: each call
// is one indivisible read-add-write, so no step is lost. Two chains that share the state (a
// second fade started while one runs) both add to the one alpha, and both end once it has
// reached 255, because from then on every Advance gives nullopt until the next Start. The sum
// saturates at INT32_MAX instead of wrapping, so even a huge step ends the fade.
class FadeState {
public:
    static constexpr int32_t kStartAlpha = 2;
    static constexpr int32_t kDefaultStep = 5;
    static constexpr int32_t kOpaque = 255;

    // Begins a fade: alpha 2 and the given step, or 5 for a step below 1.
    void Start(int32_t step);

    // Gives the alpha after adding the step (saturating), or nullopt once it is 255 or more.
    std::optional<int32_t> Advance();

    // Gives the alpha last computed (255 before any fade).
    int32_t Alpha() const { return alpha_.load(); }

    // Gives the step of the current fade.
    int32_t Step() const { return step_.load(); }

private:
    std::atomic<int32_t> alpha_{kOpaque};
    std::atomic<int32_t> step_{kDefaultStep};
};

static_assert(std::atomic<int32_t>::is_always_lock_free);

// Gives the alpha to hand to the window: values below 0 or above 255 become 255.
int32_t AlphaToApply(int32_t alpha);

}  // namespace kelvaro
