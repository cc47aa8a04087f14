// The window's once-a-second timer (时钟1): a tick just after each whole second of the system
// clock, once per clock second, kept aligned across clock changes and sleep.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/second_ticker_rules.h"

namespace kelvaro::ui {

class SecondTicker {
public:
    // Ticks through the window timer `timerId`; `tick` runs on the window's thread, from the
    // window's WM_TIMER.
    SecondTicker(UINT_PTR timerId, std::function<void()> tick);

    // Starts the timer on the window: a tick just after each whole second of the clock, once
    // per clock second.
    void Start(HWND window);
    // The window's WM_TIMER for this timer.
    void OnTimer() noexcept;
    // The clock was set or the computer resumed: the timer is armed again for the clock as it
    // is now, and the current second's tick runs at once unless it ran already.
    void OnClockMoved() noexcept;
    // The timer is stopped (the window is going).
    void Stop() noexcept;

private:
    void Arm() noexcept;
    void TickIfNewSecond() noexcept;

    UINT_PTR timerId_;
    std::function<void()> tick_;
    HWND window_ = nullptr;
    bool running_ = false;
    SecondGate gate_;
};

}  // namespace kelvaro::ui
