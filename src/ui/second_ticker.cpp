#include "ui/second_ticker.h"

#include <utility>

#include "win/system_clock.h"

namespace kelvaro::ui {
namespace {

constexpr int32_t kAlignedPeriod = 1000;

}  // namespace

SecondTicker::SecondTicker(UINT_PTR timerId, std::function<void()> tick)
    : timerId_(timerId), tick_(std::move(tick)) {}

void SecondTicker::SetPeriod(HWND window, int32_t ms) {
    window_ = window;
    period_ = ms > 0 ? ms : 0;
    if (period_ == 0) {
        Stop();
        return;
    }
    Arm();
}

void SecondTicker::Arm() noexcept {
    const UINT delay = period_ == kAlignedPeriod ? DelayToNextSecond(win::SystemClockNow().msIntoSecond)
                                                 : static_cast<UINT>(period_);
    ::SetTimer(window_, timerId_, delay, nullptr);  // replaces the timer armed before
}

void SecondTicker::OnTimer() noexcept {
    if (period_ <= 0) return;
    if (period_ != kAlignedPeriod) {
        tick_();
        return;
    }
    Arm();
    TickIfNewSecond();
}

void SecondTicker::TickIfNewSecond() noexcept {
    // A tick that lands before its second has turned (timers may be early by a little), or a
    // resume in the second of a tick, would give one clock second two ticks.
    if (gate_.IsNewSecond(win::SystemClockNow().second)) tick_();
}

void SecondTicker::OnClockMoved() noexcept {
    if (period_ <= 0) return;
    Arm();
    // The current second's tick runs now if it has not run yet (the gate keeps it to one).
    if (period_ == kAlignedPeriod) TickIfNewSecond();
}

void SecondTicker::Stop() noexcept {
    period_ = 0;
    if (window_) ::KillTimer(window_, timerId_);
}

}  // namespace kelvaro::ui
