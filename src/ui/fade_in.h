// The window's fade-in: the window made layered at alpha 2 and brought to opaque by the fade's
// rules (fade_rules.h), one step every 10 ms on a timer of the window's own, so the fade runs on
// the window's thread and starts no thread of its own.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/fade_rules.h"

namespace kelvaro::ui {

class FadeInTimer {
public:
    // Steps through the window timer `timerId`.
    explicit FadeInTimer(UINT_PTR timerId) : timerId_(timerId) {}

    // Makes the window layered at alpha 2 and starts the fade, `step` added at each step; a
    // fade started during another begins again from 2.
    void Start(HWND window, int32_t step);
    // The window's WM_TIMER for this timer: the next step, or the end of the fade.
    void OnTimer() noexcept;
    // The window is going: the fade ends where it is.
    void Stop() noexcept;

private:
    UINT_PTR timerId_;
    HWND window_ = nullptr;
    FadeState state_;
};

}  // namespace kelvaro::ui
