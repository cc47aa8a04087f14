// The main window's picture buttons as made in this process: what a click is, and what they
// are to screen readers.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "ui/form.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::ClassOf;
using wintest::PumpFor;

using PictureButtons = wintest::MainWindowTest;

TEST_F(PictureButtons, ClickOnlyWhenReleasedInside) {
    struct Mouse {
        UINT message;
        WPARAM keys;
        int x, y;
    };
    struct Case {
        const char* name;
        std::vector<Mouse> moves;
        int clicks;
    };
    const Case cases[] = {
        {"down and up inside", {{WM_LBUTTONDOWN, MK_LBUTTON, 15, 15}, {WM_LBUTTONUP, 0, 15, 15}}, 1},
        {"hover, down, move inside, up",
         {{WM_MOUSEMOVE, 0, 3, 4},
          {WM_LBUTTONDOWN, MK_LBUTTON, 3, 4},
          {WM_MOUSEMOVE, MK_LBUTTON, 28, 28},
          {WM_LBUTTONUP, 0, 29, 29}},
         1},
        {"down inside, out to the left, up outside",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 15, 15}, {WM_MOUSEMOVE, MK_LBUTTON, -10, 15}, {WM_LBUTTONUP, 0, -10, 15}},
         0},
        {"down inside, out below, up outside",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 15, 15}, {WM_MOUSEMOVE, MK_LBUTTON, 15, 30}, {WM_LBUTTONUP, 0, 15, 30}},
         0},
        {"down inside, out and back in, up inside",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 15, 15},
          {WM_MOUSEMOVE, MK_LBUTTON, 40, 40},
          {WM_MOUSEMOVE, MK_LBUTTON, 15, 15},
          {WM_LBUTTONUP, 0, 15, 15}},
         1},
        // Each click of a double click presses the button.
        {"double click",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 15, 15},
          {WM_LBUTTONUP, 0, 15, 15},
          {WM_LBUTTONDBLCLK, MK_LBUTTON, 15, 15},
          {WM_LBUTTONUP, 0, 15, 15}},
         2},
    };
    const Control buttons[] = {Control::关闭, Control::最小化, Control::homepage_button};
    for (const Control button : buttons) {
        const HWND h = wintest::ControlWindow(window(), button);
        ASSERT_NE(h, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", button #" + std::to_string(static_cast<int>(button) + 1));
            w_->events.Clear();
            for (const Mouse& m : c.moves)
                ::SendMessageW(h, m.message, m.keys, MAKELPARAM(static_cast<WORD>(m.x), static_cast<WORD>(m.y)));
            PumpFor(20);
            EXPECT_EQ(w_->events.clicks, std::vector<Control>(static_cast<size_t>(c.clicks), button));
            EXPECT_NE(::GetCapture(), h) << "the capture is released with the button";
        }
    }
}

// The picture buttons are the system's push buttons: no object of their own, their caption
// is their window text.
TEST_F(PictureButtons, AreTheSystemsPushButtonsNamedByTheirText) {
    const struct {
        Control button;
        const wchar_t* caption;
    } buttons[] = {{Control::关闭, L"\u5173\u95ED"},
                   {Control::最小化, L"\u6700\u5C0F\u5316"},
                   {Control::homepage_button, L"\u5E2E\u52A9"}};
    for (const auto& b : buttons) {
        const HWND h = wintest::ControlWindow(window(), b.button);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(ClassOf(h), L"Button");
        EXPECT_EQ(::GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        wchar_t text[32] = {};
        ::GetWindowTextW(h, text, 32);
        EXPECT_STREQ(text, b.caption);
        EXPECT_EQ(::SendMessageW(h, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0)
            << "the button answers for itself in place of the system";
    }
}

}  // namespace
}  // namespace kelvaro
