#include "ui/fade_in.h"

#include <optional>

#include "ui/window_alpha.h"

namespace kelvaro::ui {
namespace {

constexpr UINT kStepMs = 10;

}  // namespace

void FadeInTimer::Start(HWND window, int32_t step) {
    window_ = window;
    state_.Start(step);
    SetWindowAlpha(window_, FadeState::kStartAlpha);
    ::SetTimer(window_, timerId_, kStepMs, nullptr);  // replaces a running fade's timer
}

void FadeInTimer::OnTimer() noexcept {
    const std::optional<int32_t> alpha = state_.Advance();
    if (!alpha) {
        Stop();
        return;
    }
    SetWindowAlpha(window_, *alpha);
}

void FadeInTimer::Stop() noexcept {
    if (window_) ::KillTimer(window_, timerId_);
}

}  // namespace kelvaro::ui
