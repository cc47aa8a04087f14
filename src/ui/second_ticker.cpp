#include "ui/second_ticker.h"

#include <utility>

#include "win/system_clock.h"

namespace kelvaro::ui {

SecondTicker::SecondTicker(UINT_PTR timerId, std::function<void()> tick)
    : timerId_(timerId), tick_(std::move(tick)) {}

void SecondTicker::Start(HWND window) {
    window_ = window;
    running_ = true;
    Arm();
}

void SecondTicker::Arm() noexcept {
    // Replaces the timer armed before.
    ::SetTimer(window_, timerId_, DelayToNextSecond(win::SystemClockNow().msIntoSecond), nullptr);
}

void SecondTicker::OnTimer() noexcept {
    if (!running_) return;
    Arm();
    TickIfNewSecond();
}

void SecondTicker::TickIfNewSecond() noexcept {
    // A tick that lands before its second has turned (timers may be early by a little), or a
    // resume in the second of a tick, would give one clock second two ticks.
    if (gate_.IsNewSecond(win::SystemClockNow().second)) tick_();
}

void SecondTicker::OnClockMoved() noexcept {
    if (!running_) return;
    Arm();
    // The current second's tick runs now if it has not run yet (the gate keeps it to one).
    TickIfNewSecond();
}

void SecondTicker::Stop() noexcept {
    running_ = false;
    if (window_) ::KillTimer(window_, timerId_);
}

}  // namespace kelvaro::ui
