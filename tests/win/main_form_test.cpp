// The main window's form as made in this process: its controls at their places in their
// stacking order, and its layout for another display scale and back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "process_counts.h"
#include "ui/dpi.h"
#include "ui/form.h"
#include "win/scoped.h"

namespace kelvaro {
namespace {

using wintest::ClassOf;

using MainFormTest = wintest::MainWindowTest;

// The thirteen visible controls, in stacking order from the top, at the form's places; edit
// boxes made taller than their 24 pixels for the 21-pixel font, keeping their width.
TEST_F(MainFormTest, ControlsAtTheirPlacesInStackingOrder) {
    std::vector<HWND> children;
    for (HWND c = ::GetWindow(hwnd(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    std::vector<ui::ControlSpec> shown;
    for (const ui::ControlSpec& spec : ui::Form())
        if (spec.kind != ui::ControlKind::Timer) shown.push_back(spec);
    ASSERT_EQ(shown.size(), 13u);
    ASSERT_EQ(children.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        const ui::ControlSpec& spec = shown[i];
        SCOPED_TRACE("control #" + std::to_string(i + 1));
        RECT rc{};
        ::GetWindowRect(children[i], &rc);
        POINT at{rc.left, rc.top};
        ::ScreenToClient(hwnd(), &at);
        EXPECT_EQ(at.x, spec.left);
        EXPECT_EQ(at.y, spec.top);
        EXPECT_EQ(rc.right - rc.left, spec.width);
        EXPECT_NE(::GetWindowLongW(children[i], GWL_STYLE) & WS_VISIBLE, 0);
        EXPECT_NE(::GetWindowLongW(children[i], GWL_STYLE) & WS_CHILD, 0);
        if (spec.kind == ui::ControlKind::Edit) {
            EXPECT_EQ(ClassOf(children[i]), L"Edit");
            EXPECT_GT(rc.bottom - rc.top, 24);
            EXPECT_NE(::GetWindowLongW(children[i], GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
        } else {
            EXPECT_EQ(rc.bottom - rc.top, spec.height);
        }
        if (spec.kind == ui::ControlKind::Label) {
            EXPECT_NE(::GetWindowLongW(children[i], GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
        }
    }
}

// ---- A change of display scale ----

// What the window's layout is made of: its size, region, controls' places, font and icons.
struct Layout {
    SIZE window{};
    RECT region{};
    std::vector<RECT> controls;  // client coordinates, in stacking order
    LONG fontHeight = 0;         // of the edit boxes' font (LOGFONT lfHeight)
    int bigIcon = 0;             // width of the window's big icon
    bool operator==(const Layout& o) const {
        if (window.cx != o.window.cx || window.cy != o.window.cy || !::EqualRect(&region, &o.region) ||
            fontHeight != o.fontHeight || bigIcon != o.bigIcon || controls.size() != o.controls.size())
            return false;
        for (size_t i = 0; i < controls.size(); ++i)
            if (!::EqualRect(&controls[i], &o.controls[i])) return false;
        return true;
    }
};

int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info)) return 0;
    BITMAP bm{};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return bm.bmWidth;
}

Layout ReadLayout(HWND w) {
    Layout l;
    RECT rc{};
    ::GetWindowRect(w, &rc);
    l.window = {rc.right - rc.left, rc.bottom - rc.top};
    win::ScopedGdiObject region(::CreateRectRgn(0, 0, 0, 0));
    if (::GetWindowRgn(w, static_cast<HRGN>(region.get())) != ERROR)
        ::GetRgnBox(static_cast<HRGN>(region.get()), &l.region);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(HWND_DESKTOP, w, reinterpret_cast<POINT*>(&r), 2);
        l.controls.push_back(r);
        if (!l.fontHeight && ClassOf(c) == L"Edit") {
            LOGFONTW lf{};
            ::GetObjectW(reinterpret_cast<HGDIOBJ>(::SendMessageW(c, WM_GETFONT, 0, 0)), sizeof lf, &lf);
            l.fontHeight = lf.lfHeight;
        }
    }
    l.bigIcon = IconWidth(reinterpret_cast<HICON>(::SendMessageW(w, WM_GETICON, ICON_BIG, 0)));
    return l;
}

constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED

void ChangeDpi(HWND w, int dpi, int width, int height) {
    RECT suggested{50, 50, 50 + width, 50 + height};
    ::SendMessageW(w, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// The window moved to a display of 150 % and back: laid out for 150 % there, and back exactly
// as it started, round trip after round trip, with no GDI object more.
TEST_F(MainFormTest, ADpiChangeLaysTheWindowOutAnewAndBackLeavesItAsAtStart) {
    ASSERT_EQ(ui::WindowDpi(hwnd()), 96);
    window().SetRoundedCorners(7);
    const Layout start = ReadLayout(hwnd());
    ASSERT_EQ(start.controls.size(), 13u);
    EXPECT_EQ(start.fontHeight, -21);
    EXPECT_EQ(start.bigIcon, 32);
    const RECT whole96{0, 0, 282, 78}, whole144{0, 0, 423, 117};
    EXPECT_TRUE(::EqualRect(&start.region, &whole96));

    ChangeDpi(hwnd(), 144, 423, 117);
    const Layout at144 = ReadLayout(hwnd());
    EXPECT_EQ(at144.window.cx, 423);
    EXPECT_EQ(at144.window.cy, 117);
    EXPECT_TRUE(::EqualRect(&at144.region, &whole144)) << "the region follows the size";
    EXPECT_EQ(at144.fontHeight, -32) << "21 pixels at 150 %, 31.5 rounded away from zero";
    EXPECT_EQ(at144.bigIcon, 48);
    size_t i = 0;
    for (const ui::ControlSpec& spec : ui::Form()) {
        if (spec.kind == ui::ControlKind::Timer) continue;
        SCOPED_TRACE("control #" + std::to_string(i + 1));
        const RECT& r = at144.controls[i++];
        EXPECT_EQ(r.left, (spec.left * 3 + 1) / 2) << "x 1.5, halves up";
        EXPECT_EQ(r.top, (spec.top * 3 + 1) / 2);
        EXPECT_EQ(r.right - r.left, (spec.width * 3 + 1) / 2);
        if (spec.kind == ui::ControlKind::Edit)
            EXPECT_GT(r.bottom - r.top, (start.controls[i - 1].bottom - start.controls[i - 1].top) * 4 / 3)
                << "fitted to the larger font";
        else
            EXPECT_EQ(r.bottom - r.top, 45);
    }

    ChangeDpi(hwnd(), 96, 282, 78);
    EXPECT_TRUE(ReadLayout(hwnd()) == start) << "the way back did not give the layout at start";

    // Nothing is left behind: the fonts, pictures, icons and regions of each scale are let go.
    const std::optional<uint32_t> before = e2e::GdiObjectCount(::GetCurrentProcess());
    ASSERT_TRUE(before.has_value());
    for (int round = 0; round < 20; ++round) {
        ChangeDpi(hwnd(), 144, 423, 117);
        ChangeDpi(hwnd(), 96, 282, 78);
    }
    EXPECT_EQ(e2e::GdiObjectCount(::GetCurrentProcess()), before);
    EXPECT_TRUE(ReadLayout(hwnd()) == start);
}

}  // namespace
}  // namespace kelvaro
