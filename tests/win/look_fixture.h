// The fixture of the tests that read the main window's look back from the screen: a window
// made in this process, shown in a corner of the screen of its own, and the screen's pixels.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "screen_pixels.h"
#include "ui/form.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "win_support.h"

namespace kelvaro::wintest {

// A screen rectangle's pixels as COLORREFs (0x00BBGGRR), top row first.
struct Pixels {
    RECT at{};
    std::vector<COLORREF> p;
    int width() const { return at.right - at.left; }
    int height() const { return at.bottom - at.top; }
    // x and y in screen coordinates.
    COLORREF operator()(int x, int y) const {
        return p[static_cast<size_t>((y - at.top) * width() + (x - at.left))];
    }
};

inline Pixels ReadScreen(const RECT& r) {
    Pixels out{r, {}};
    for (const uint32_t v : e2e::ScreenPixels(r))  // 0x00RRGGBB
        out.p.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    return out;
}

inline RECT ScreenRect(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return r;
}

inline int Brightness(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

inline constexpr ui::Control kEdits[] = {ui::Control::编辑框_时, ui::Control::编辑框_分, ui::Control::编辑框_秒, ui::Control::目标音量, ui::Control::当前};
inline constexpr ui::Control kLabels[] = {ui::Control::透明标签1, ui::Control::透明标签2, ui::Control::透明标签3, ui::Control::透明标签5,
                           ui::Control::透明标签4};

class WindowLook : public ::testing::Test {
protected:
    void SetUp() override {
        w_ = std::make_unique<TestWindow>();
        ASSERT_TRUE(w_->created);
        // Other tests of this prefix make their windows at the form's place or in the middle of
        // the screen at the same time: this one is read from the screen in a corner of its own.
        w_->window.SetLeft(1150);
        w_->window.SetTop(760);
        w_->window.SetVisible(true);
        Settle();
    }
    // Gives the window `look` and waits until the screen shows it.
    void Apply(const ui::Look& look) {
        look_ = look;
        window().ApplyLook(look);
        Settle();
    }
    // Tells the window what the system says, as the system does, and waits until the screen
    // shows the system's look.
    void Tell(UINT msg, WPARAM wp) {
        look_ = ui::ReadSystemLook();
        ::SendMessageW(hwnd(), msg, wp, 0);
        Settle();
    }
    // The window's own surface near its top left corner, on the screen.
    COLORREF Surface() {
        const RECT whole = ScreenRect(hwnd());
        return ReadScreen(whole)(whole.left + 2, whole.top + 2);
    }
    ui::MainWindow& window() { return w_->window; }
    HWND hwnd() { return w_->window.Handle(); }
    // The controls of the form in the window's present layout, found in stacking order.
    HWND Child(ui::Control c) {
        size_t index = 0;
        for (const ui::ControlSpec& spec : ui::Form()) {
            if (spec.id == c) break;
            if (spec.kind != ui::ControlKind::Timer) ++index;
        }
        HWND child = ::GetWindow(hwnd(), GW_CHILD);
        for (size_t i = 0; child && i < index; ++i) child = ::GetWindow(child, GW_HWNDNEXT);
        return child;
    }
    // Paints the window and waits until the screen shows it: the window's own surface in the
    // colour of its look near its corner, and two reads of it 100 ms apart that agree (a busy
    // machine brings the paint to the screen late).
    void Settle() {
        ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const COLORREF face = look_.system.buttonFace;
        std::vector<COLORREF> last;
        for (int i = 0; i < 50; ++i) {
            PumpFor(100);
            const RECT whole = ScreenRect(hwnd());
            const Pixels now = ReadScreen(whole);
            const bool shown = !now.p.empty() && now(whole.left + 2, whole.top + 2) == face;
            if (shown && now.p == last) return;
            last = shown ? now.p : std::vector<COLORREF>{};
        }
    }
    void ChangeDpi(int dpi) {
        RECT suggested{};  // the window takes its size from the form, not from this
        ::SendMessageW(hwnd(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        Settle();
    }

    std::unique_ptr<TestWindow> w_;
    ui::Look look_ = ui::ReadSystemLook();  // the look the window was given last
};

}  // namespace kelvaro::wintest
