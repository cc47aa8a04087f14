// The alpha values of the window's fade-in.
#pragma once

#include <cstdint>
#include <optional>

namespace kelvaro {

// The fade's alpha and step. A second Start during a fade begins again from 2; once the alpha
// has reached 255 every Advance gives nullopt until the next Start. The sum saturates at
// INT32_MAX instead of wrapping, so even a huge step ends the fade.
class FadeState {
public:
    static constexpr int32_t kStartAlpha = 2;
    static constexpr int32_t kDefaultStep = 5;  // the step the program fades by
    static constexpr int32_t kOpaque = 255;

    // Begins a fade: alpha 2 and the given step (a step below 1 counts as 1, so the fade ends).
    void Start(int32_t step);

    // Gives the alpha after adding the step (saturating), or nullopt once it is 255 or more.
    std::optional<int32_t> Advance();

private:
    int32_t alpha_ = kOpaque;
    int32_t step_ = kDefaultStep;
};

// Gives the alpha to hand to the window: values below 0 or above 255 become 255.
int32_t AlphaToApply(int32_t alpha);

}  // namespace kelvaro
