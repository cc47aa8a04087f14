// The main window as created in this process: its frame, owner and controls, its window
// state, position and size operations, its icon, its timer and its picture buttons.
#include <windows.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <atomic>
#include <iterator>
#include <thread>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <oleacc.h>

#include <algorithm>

#include "text/codepage.h"
#include "ui/dpi.h"
#include "ui/form.h"
#include "ui/main_window.h"
#include "process_counts.h"
#include "win/scoped.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::PumpFor;
using wintest::ShownState;
using wintest::PumpUntil;
using wintest::TestWindow;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        w_ = std::make_unique<TestWindow>();
        ASSERT_TRUE(w_->created);
    }
    ui::MainWindow& window() { return w_->window; }
    HWND hwnd() { return w_->window.Handle(); }
    RECT Rect() {
        RECT rc{};
        ::GetWindowRect(hwnd(), &rc);
        return rc;
    }

    std::unique_ptr<TestWindow> w_;
};

std::wstring ClassOf(HWND h) {
    wchar_t name[64] = {};
    ::GetClassNameW(h, name, 64);
    return name;
}

// ---- The window as created ----

TEST_F(MainWindowTest, CreatedHiddenFramelessTopmostAt50By50) {
    EXPECT_FALSE(window().Visible());
    EXPECT_FALSE(::IsWindowVisible(hwnd()));
    const RECT rc = Rect();
    EXPECT_EQ(rc.left, 50);
    EXPECT_EQ(rc.top, 50);
    EXPECT_EQ(rc.right - rc.left, 282);
    EXPECT_EQ(rc.bottom - rc.top, 78);
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    EXPECT_EQ(client.right, 282) << "the client area is the whole window";
    EXPECT_EQ(client.bottom, 78);
    EXPECT_EQ(::GetWindowTextLengthW(hwnd()), 0);

    const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd(), GWL_STYLE));
    const struct {
        const char* name;
        DWORD bit;
        bool wanted;
    } bits[] = {
        {"WS_DLGFRAME", WS_DLGFRAME, false},      {"WS_BORDER", WS_BORDER, false},
        {"WS_SYSMENU", WS_SYSMENU, false},        {"WS_THICKFRAME", WS_THICKFRAME, false},
        {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX, false}, {"WS_CHILD", WS_CHILD, false},
        {"WS_POPUP", WS_POPUP, false},            {"WS_MINIMIZEBOX", WS_MINIMIZEBOX, true},
        {"WS_CLIPCHILDREN", WS_CLIPCHILDREN, true},
    };
    for (const auto& b : bits) EXPECT_EQ((style & b.bit) != 0, b.wanted) << b.name;
    EXPECT_NE(::GetWindowLongW(hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    EXPECT_EQ(::GetParent(hwnd()), nullptr);
    EXPECT_NE(::SendMessageW(hwnd(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageW(hwnd(), WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(MainWindowTest, OwnedByInvisibleZeroSizeToolWindow) {
    const HWND owner = ::GetWindow(hwnd(), GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(::IsWindowVisible(owner));
    EXPECT_NE(::GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    RECT rc{};
    ::GetWindowRect(owner, &rc);
    EXPECT_EQ(rc.right - rc.left, 0);
    EXPECT_EQ(rc.bottom - rc.top, 0);
    EXPECT_EQ(::GetWindowTextLengthW(owner), 0);
    // Showing the main window leaves its owner hidden.
    window().SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(hwnd()) != FALSE; }, 2000));
    EXPECT_FALSE(::IsWindowVisible(owner));
}

// The thirteen visible controls, in stacking order from the top, at the form's places; edit
// boxes made taller than their 24 pixels for the 21-pixel font, keeping their width.
TEST_F(MainWindowTest, ControlsAtTheirPlacesInStackingOrder) {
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

// ---- WindowState ----

TEST_F(MainWindowTest, StateSetWhileHiddenChangesNothingOnScreen) {
    for (const WindowState state : {WindowState::Centred, WindowState::Minimized, WindowState::Maximized}) {
        SCOPED_TRACE(static_cast<int>(state));
        window().SetWindowState(state);
        PumpFor(30);
        EXPECT_FALSE(::IsWindowVisible(hwnd()));
        EXPECT_FALSE(::IsIconic(hwnd()));
        EXPECT_FALSE(::IsZoomed(hwnd()));
        EXPECT_EQ(Rect().left, 50);
        EXPECT_EQ(Rect().top, 50);
        EXPECT_EQ(ShownState(hwnd()), WindowState::Normal);
    }
}

TEST(MainWindowFirstShow, UsesTheStateRecordedWhileHidden) {
    struct Case {
        WindowState recorded;
        bool iconic, zoomed;
        WindowState read;
    };
    const Case cases[] = {
        {WindowState::Normal, false, false, WindowState::Normal},
        {WindowState::Centred, false, false, WindowState::Normal},
        {WindowState::Minimized, true, false, WindowState::Minimized},
        {WindowState::Maximized, false, true, WindowState::Maximized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.recorded));
        TestWindow w;
        ASSERT_TRUE(w.created);
        w.window.SetWindowState(c.recorded);
        w.window.SetVisible(true);
        PumpUntil([&] { return w.window.Visible() && ShownState(w.window.Handle()) == c.read; }, 2000);
        EXPECT_TRUE(w.window.Visible());
        EXPECT_EQ(::IsIconic(w.window.Handle()) != FALSE, c.iconic);
        EXPECT_EQ(::IsZoomed(w.window.Handle()) != FALSE, c.zoomed);
        EXPECT_EQ(ShownState(w.window.Handle()), c.read);
        if (c.recorded == WindowState::Centred) {  // Centred on a hidden window was only recorded: no move
            EXPECT_EQ(w.window.Left(), 50);
            EXPECT_EQ(w.window.Top(), 50);
        }
    }
}

TEST_F(MainWindowTest, LaterShowsKeepThePresentState) {
    window().SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return window().Visible(); }, 2000));
    window().SetVisible(false);
    window().SetWindowState(WindowState::Minimized);  // recorded while hidden; not the first showing any more
    window().SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return window().Visible(); }, 2000));
    EXPECT_TRUE(window().Visible());
    EXPECT_FALSE(::IsIconic(hwnd()));

    window().SetWindowState(WindowState::Minimized);  // shown: minimizes
    ASSERT_TRUE(PumpUntil([&] { return ::IsIconic(hwnd()) != FALSE; }, 2000));
    window().SetVisible(false);
    window().SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return window().Visible(); }, 2000));
    EXPECT_TRUE(::IsIconic(hwnd())) << "a minimized window stays minimized when shown again";
    EXPECT_EQ(ShownState(hwnd()), WindowState::Minimized);
}

// On a shown window each set acts at once; reading gives Normal, Minimized or Maximized,
// never Centred.
TEST_F(MainWindowTest, StateSetWhileShownActs) {
    ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), 1920);
    ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), 1080);
    window().SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return window().Visible(); }, 2000));
    struct Step {
        WindowState set;
        WindowState read;
        LONG left, top;  // checked when the window is Normal afterwards
    };
    const Step steps[] = {
        {WindowState::Maximized, WindowState::Maximized, 0, 0},
        {WindowState::Normal, WindowState::Normal, 50, 50},
        {WindowState::Minimized, WindowState::Minimized, 0, 0},
        {WindowState::Centred, WindowState::Normal, (1920 - 282) / 2, (1080 - 78) / 2},  // restored, then centred
        {WindowState::Maximized, WindowState::Maximized, 0, 0},
        {WindowState::Normal, WindowState::Normal, (1920 - 282) / 2, (1080 - 78) / 2},
        {WindowState::Centred, WindowState::Normal, (1920 - 282) / 2, (1080 - 78) / 2},  // already there
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.set));
        window().SetWindowState(s.set);
        PumpUntil([&] {
            return ShownState(hwnd()) == s.read &&
                   (s.read != WindowState::Normal || (window().Left() == s.left && window().Top() == s.top));
        }, 2000);
        EXPECT_TRUE(window().Visible());
        EXPECT_EQ(ShownState(hwnd()), s.read);
        EXPECT_EQ(::IsZoomed(hwnd()) != FALSE, s.read == WindowState::Maximized);
        EXPECT_EQ(::IsIconic(hwnd()) != FALSE, s.read == WindowState::Minimized);
        if (s.read == WindowState::Normal) {
            EXPECT_EQ(window().Left(), s.left);
            EXPECT_EQ(window().Top(), s.top);
            EXPECT_EQ(window().Width(), 282);
            EXPECT_EQ(window().Height(), 78);
        }
    }
}

// ---- Left, Top, Width, Height ----

TEST_F(MainWindowTest, PositionIsClampedAndKeepsTheRest) {
    enum Op { Left, Top };
    struct Case {
        Op op;
        int32_t value;
        RECT expected;  // left, top, width, height
    };
    const Case cases[] = {
        {Left, 300, {300, 50, 282, 78}},      {Left, 40000, {32627, 50, 282, 78}},
        {Left, 32628, {32627, 50, 282, 78}},  {Left, -40000, {-32627, 50, 282, 78}},
        {Top, 32627, {50, 32627, 282, 78}},   {Top, -32628, {50, -32627, 282, 78}},
        {Top, -7, {50, -7, 282, 78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("op " + std::to_string(c.op) + " value " + std::to_string(c.value));
        ::SetWindowPos(hwnd(), nullptr, 50, 50, 282, 78, SWP_NOZORDER | SWP_NOACTIVATE);
        switch (c.op) {
        case Left: window().SetLeft(c.value); break;
        case Top: window().SetTop(c.value); break;
        }
        EXPECT_EQ(window().Left(), c.expected.left);
        EXPECT_EQ(window().Top(), c.expected.top);
        EXPECT_EQ(window().Width(), c.expected.right);
        EXPECT_EQ(window().Height(), c.expected.bottom);
        const RECT rc = Rect();
        EXPECT_EQ(rc.left, c.expected.left) << "reads agree with the window rectangle";
        EXPECT_EQ(rc.bottom - rc.top, c.expected.bottom);
    }
}

// ---- Icon ----

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16); }

TEST_F(MainWindowTest, IconBytesAreAnIcoOfTheSizesOfEveryScale) {
    const std::vector<uint8_t> ico = window().Icon();
    ASSERT_GE(ico.size(), 6u + 2 * 16u);
    EXPECT_EQ(U16(ico, 0), 0);  // reserved
    EXPECT_EQ(U16(ico, 2), 1);  // type: icon
    const size_t count = U16(ico, 4);
    ASSERT_GE(count, 2u);
    ASSERT_GE(ico.size(), 6 + 16 * count);
    std::vector<int> sizes;
    size_t at32 = 0, size32 = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * i;
        const int width = ico[e] ? ico[e] : 256;
        const int height = ico[e + 1] ? ico[e + 1] : 256;
        const uint32_t bytes = U32(ico, e + 8), offset = U32(ico, e + 12);
        SCOPED_TRACE("image " + std::to_string(width) + "x" + std::to_string(height));
        EXPECT_EQ(width, height);
        EXPECT_EQ(U16(ico, e + 6), 32) << "32 bits per pixel";
        ASSERT_LE(static_cast<uint64_t>(offset) + bytes, ico.size()) << "image data lies inside the file";
        sizes.push_back(width);
        if (width == 32) at32 = offset, size32 = bytes;
        // Each image is one the system can make an icon of, at its own size.
        win::ScopedIcon made(::CreateIconFromResourceEx(const_cast<uint8_t*>(ico.data() + offset), bytes, TRUE,
                                                        0x00030000, width, width, 0));
        EXPECT_TRUE(made);
    }
    // Explorer's 256 for its large views, the window's 32 at 100 % (40, 48 and 64 at 125, 150
    // and 200 %), the small icon's 16, 20 and 24 at 100, 125 and 150 %.
    EXPECT_EQ(sizes, (std::vector<int>{256, 64, 48, 40, 32, 24, 20, 16}));
    ASSERT_NE(size32, 0u);
    // The 32-pixel image is one the system can make an icon of.
    win::ScopedIcon icon(::CreateIconFromResourceEx(const_cast<uint8_t*>(ico.data() + at32),
                                                    static_cast<DWORD>(size32), TRUE, 0x00030000, 32, 32, 0));
    EXPECT_TRUE(icon);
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
TEST_F(MainWindowTest, ADpiChangeLaysTheWindowOutAnewAndBackLeavesItAsAtStart) {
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

// ---- The timer 时钟1 ----

struct ClockReading {
    int64_t second;
    uint32_t ms;
};
ClockReading ReadClock() {
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    const uint64_t ms = ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000u;
    return {static_cast<int64_t>(ms / 1000u), static_cast<uint32_t>(ms % 1000u)};
}

TEST_F(MainWindowTest, TimerDoesNotTickBeforeItsPeriodIsSet) {
    PumpFor(1500);
    EXPECT_EQ(w_->events.ticks, 0);
}

// With 1000 ms every tick lands shortly after a whole second of the clock, one per second.
TEST_F(MainWindowTest, SecondTimerTicksJustAfterWholeSeconds) {
    std::vector<ClockReading> ticks;
    w_->events.onTick = [&] { ticks.push_back(ReadClock()); };
    window().SetTimerPeriod(1000);
    EXPECT_TRUE(PumpUntil([&] { return ticks.size() >= 4; }, 7000)) << ticks.size() << " ticks";
    window().SetTimerPeriod(0);
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i));
        EXPECT_LT(ticks[i].ms, 200u) << "milliseconds into its second";
        if (i > 0) {
            EXPECT_GT(ticks[i].second, ticks[i - 1].second) << "two ticks in one clock second";
        }
    }
    const int before = w_->events.ticks;
    PumpFor(1300);
    EXPECT_EQ(w_->events.ticks, before) << "period 0 stops the timer";
}

// ---- Picture buttons ----

TEST_F(MainWindowTest, PictureButtonClicksOnlyWhenReleasedInside) {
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

// ---- Names for screen readers ----
// The edit boxes are named by Dynamic Annotation; a stand-in for the annotation service
// records what it is asked, and refuses the names it is told to refuse (as Wine's refuses all).

struct AnnotationCall {
    std::string what;  // "set", "clear" or the name of any other method
    HWND window = nullptr;
    DWORD object = 0, child = 0;
    std::vector<GUID> props;
    std::wstring text;
    bool windowThere = false;  // the window still existed at the call
};

class AnnotationRecorder final : public IAccPropServices {
public:
    std::vector<AnnotationCall> calls;
    std::vector<std::wstring> refused;  // names SetHwndPropStr answers E_NOTIMPL for

    HRESULT WINAPI QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IAccPropServices) {
            *out = static_cast<IAccPropServices*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return ++refs_; }
    ULONG WINAPI Release() override { return --refs_; }  // lives on the test's stack
    ULONG refs() const { return refs_; }

    HRESULT WINAPI SetHwndPropStr(HWND hwnd, DWORD object, DWORD child, MSAAPROPID prop, LPCWSTR str) override {
        calls.push_back({"set", hwnd, object, child, {prop}, str ? str : L"(null)", ::IsWindow(hwnd) != FALSE});
        for (const std::wstring& r : refused)
            if (str && r == str) return E_NOTIMPL;
        return S_OK;
    }
    HRESULT WINAPI ClearHwndProps(HWND hwnd, DWORD object, DWORD child, const MSAAPROPID* props, int count) override {
        AnnotationCall c{"clear", hwnd, object, child, {}, {}, ::IsWindow(hwnd) != FALSE};
        for (int i = 0; props && i < count; ++i) c.props.push_back(props[i]);
        calls.push_back(c);
        return S_OK;
    }
    // Nothing else is the program's to call.
    HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return Other("SetPropValue"); }
    HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return Other("SetPropServer");
    }
    HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return Other("ClearProps"); }
    HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return Other("SetHwndProp"); }
    HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return Other("SetHwndPropServer");
    }
    HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override {
        return Other("ComposeHwndIdentityString");
    }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override {
        return Other("DecomposeHwndIdentityString");
    }
    HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return Other("SetHmenuProp"); }
    HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return Other("SetHmenuPropStr"); }
    HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
        return Other("SetHmenuPropServer");
    }
    HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return Other("ClearHmenuProps"); }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override {
        return Other("ComposeHmenuIdentityString");
    }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override {
        return Other("DecomposeHmenuIdentityString");
    }

private:
    HRESULT Other(const char* name) {
        calls.push_back({name});
        return E_NOTIMPL;
    }
    ULONG refs_ = 1;
};

struct NamedBox {
    Control box;
    const wchar_t* name;
};
const NamedBox kNamedBoxes[] = {{Control::编辑框_时, L"\u65F6"},        // 时
                                {Control::编辑框_分, L"\u5206"},        // 分
                                {Control::编辑框_秒, L"\u79D2"},        // 秒
                                {Control::目标音量, L"\u76EE\u6807"},   // 目标
                                {Control::当前, L"\u5F53\u524D"}};      // 当前

std::wstring TakeText(BSTR text) {
    std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring(L"(none)");
    ::SysFreeString(text);
    return out;
}

// What a client in this process hears of a box through the box's own answer to WM_GETOBJECT.
struct BoxObject {
    LRESULT answer = 0;  // the box's own answer; 0: it left the message to the system
    std::wstring name, value;
    long role = 0;
    HWND fromOleWindow = nullptr;  // IOleWindow::GetWindow of the object itself
    HWND fromAccessible = nullptr; // WindowFromAccessibleObject
};

BoxObject AskBox(HWND box) {
    BoxObject o;
    o.answer = ::SendMessageW(box, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    if (o.answer <= 0) return o;
    win::ComPtr<IAccessible> object;
    if (FAILED(::ObjectFromLresult(o.answer, IID_IAccessible, 0, reinterpret_cast<void**>(object.GetAddressOf()))))
        return o;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (object->get_accName(self, &text) == S_OK) o.name = TakeText(text);
    text = nullptr;
    if (object->get_accValue(self, &text) == S_OK) o.value = TakeText(text);
    VARIANT role{};
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) o.role = role.lVal;
    win::ComPtr<IOleWindow> window;
    if (SUCCEEDED(object->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(window.GetAddressOf()))))
        window->GetWindow(&o.fromOleWindow);
    ::WindowFromAccessibleObject(object.Get(), &o.fromAccessible);
    return o;
}

class ScreenReaderNames : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { ::CoUninitialize(); }
};

TEST_F(ScreenReaderNames, EachBoxIsAnnotatedWithItsCaptionAndClearedBeforeItIsDestroyed) {
    const std::wstring kCurrent = L"\u5F53\u524D";
    const struct Case {
        const char* name;
        bool service;                       // false: the system has no annotation service
        std::vector<std::wstring> refused;  // the names the service refuses
    } cases[] = {
        {"the service takes every name", true, {}},
        {"the service refuses every name (Wine)", true, {L"\u65F6", L"\u5206", L"\u79D2", L"\u76EE\u6807", kCurrent}},
        {"the service refuses one name", true, {kCurrent}},
        {"no service", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationRecorder recorder;
        recorder.refused = c.refused;
        std::vector<HWND> boxes;
        {
            TestWindow w(c.service ? win::ComPtr<IAccPropServices>(&recorder) : win::ComPtr<IAccPropServices>());
            ASSERT_TRUE(w.created);
            std::vector<AnnotationCall> sets = recorder.calls;
            ASSERT_EQ(sets.size(), c.service ? std::size(kNamedBoxes) : 0u) << "one name set for each box";
            for (size_t i = 0; i < std::size(kNamedBoxes); ++i) {
                const NamedBox& b = kNamedBoxes[i];
                SCOPED_TRACE(std::to_string(i));
                const HWND box = wintest::ControlWindow(w.window, b.box);
                ASSERT_NE(box, nullptr);
                boxes.push_back(box);
                if (c.service) {
                    const AnnotationCall& set = sets[i];
                    EXPECT_EQ(set.what, "set");
                    EXPECT_EQ(set.window, box);
                    EXPECT_EQ(set.object, static_cast<DWORD>(OBJID_CLIENT));
                    EXPECT_EQ(set.child, static_cast<DWORD>(CHILDID_SELF));
                    ASSERT_EQ(set.props.size(), 1u);
                    EXPECT_TRUE(set.props[0] == PROPID_ACC_NAME) << "not the name property";
                    EXPECT_EQ(set.text, b.name);
                    EXPECT_TRUE(set.windowThere);
                }
                const bool annotated =
                    c.service && std::find(c.refused.begin(), c.refused.end(), b.name) == c.refused.end();
                const BoxObject o = AskBox(box);
                if (annotated) {
                    // The system's own object answers, with the name the service holds.
                    EXPECT_EQ(o.answer, 0) << "the box answers WM_GETOBJECT itself though it is annotated";
                    continue;
                }
                ASSERT_GT(o.answer, 0) << "no name without the annotation: the box gave no object of its own";
                EXPECT_EQ(o.name, b.name);
                EXPECT_EQ(o.role, ROLE_SYSTEM_TEXT) << "the system's answers stand beside the name";
                EXPECT_EQ(o.value, ToUtf16(w.window.Text(b.box)));
                EXPECT_EQ(o.fromOleWindow, box) << "the object hands out no IOleWindow of the system's";
                EXPECT_EQ(o.fromAccessible, box);
            }
            EXPECT_EQ(::SendMessageW(boxes[0], WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_WINDOW)), 0)
                << "only the client object is the box's to answer for";
            recorder.calls.clear();
        }
        // The window is gone: each name the service took was taken back while its box was there.
        std::vector<AnnotationCall> clears;
        for (const AnnotationCall& call : recorder.calls) {
            EXPECT_EQ(call.what, "clear") << "a call at the end other than ClearHwndProps";
            clears.push_back(call);
        }
        std::vector<HWND> annotatedBoxes;
        for (size_t i = 0; i < std::size(kNamedBoxes); ++i)
            if (c.service &&
                std::find(c.refused.begin(), c.refused.end(), kNamedBoxes[i].name) == c.refused.end())
                annotatedBoxes.push_back(boxes[i]);
        ASSERT_EQ(clears.size(), annotatedBoxes.size()) << "one clearing for each name set, none for a refused one";
        for (size_t i = 0; i < clears.size(); ++i) {
            EXPECT_EQ(clears[i].window, annotatedBoxes[i]);
            EXPECT_EQ(clears[i].object, static_cast<DWORD>(OBJID_CLIENT));
            EXPECT_EQ(clears[i].child, static_cast<DWORD>(CHILDID_SELF));
            ASSERT_EQ(clears[i].props.size(), 1u);
            EXPECT_TRUE(clears[i].props[0] == PROPID_ACC_NAME);
            EXPECT_TRUE(clears[i].windowThere) << "cleared after the box was destroyed";
        }
        EXPECT_EQ(recorder.refs(), 1u) << "the window keeps a reference to the service after it is gone";
    }
}

// The picture buttons are the system's push buttons: no object of their own, their caption
// is their window text.
TEST_F(ScreenReaderNames, PictureButtonsAreTheSystemsPushButtonsNamedByTheirText) {
    TestWindow w;
    ASSERT_TRUE(w.created);
    const struct {
        Control button;
        const wchar_t* caption;
    } buttons[] = {{Control::关闭, L"\u5173\u95ED"},
                   {Control::最小化, L"\u6700\u5C0F\u5316"},
                   {Control::homepage_button, L"\u5E2E\u52A9"}};
    for (const auto& b : buttons) {
        const HWND h = wintest::ControlWindow(w.window, b.button);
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

// ---- Messages from anywhere ----

constexpr Control kEditFields[] = {Control::编辑框_时, Control::编辑框_分, Control::编辑框_秒, Control::目标音量,
                                   Control::当前};

// The messages the window acts on that any process on the desktop may send it, with any
// values: timers, the clock's change, power events, a change of display scale. None reads
// through a pointer, calls a function named by a parameter or changes a field. A handler sees every access violation in
// this process while the messages arrive.
LONG CALLBACK CountAccessViolations(EXCEPTION_POINTERS* info);
std::atomic<int> g_accessViolations{0};
LONG CALLBACK CountAccessViolations(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) ++g_accessViolations;
    return EXCEPTION_CONTINUE_SEARCH;
}

std::atomic<bool> g_baitCalled{false};
void CALLBACK Bait(HWND, UINT, UINT_PTR, DWORD) { g_baitCalled = true; }

TEST_F(MainWindowTest, ForgedMessagesFromAnotherThreadReadNoPointerAndChangeNoField) {
    static const unsigned char garbage[64] = {0x10, 0x20, 0x30};
    const LPARAM bait = reinterpret_cast<LPARAM>(&Bait);
    const struct {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        bool post;
    } forged[] = {
        {WM_TIMER, 1, bait, false},  // the tick's timer, "with a procedure"
        {WM_TIMER, 2, bait, false},  // the fade's
        {WM_TIMER, 3, reinterpret_cast<LPARAM>(garbage), false},
        {WM_TIMECHANGE, 0xFFFFFFFF, static_cast<LPARAM>(0x7FFE0000), true},
        {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, static_cast<LPARAM>(0x10), true},
        {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, reinterpret_cast<LPARAM>(garbage), true},
        {WM_POWERBROADCAST, 0x8013 /* PBT_POWERSETTINGCHANGE */, static_cast<LPARAM>(0x18), true},
        {WM_POWERBROADCAST, 0xFFFFFFFF, static_cast<LPARAM>(0xFFFFFFFF), true},
        {WM_APP + 1, 0, bait, true},
        {0x02E0 /* WM_DPICHANGED */, 0, reinterpret_cast<LPARAM>(garbage), false},  // no DPI
        {0x02E0, MAKEWPARAM(0xFFFF, 0xFFFF), static_cast<LPARAM>(0x10), false},
        {0x02E0, MAKEWPARAM(144, 144), static_cast<LPARAM>(0x10), false},  // re-lays; reads no rectangle
        {0x02E0, MAKEWPARAM(96, 96), static_cast<LPARAM>(0x18), true},
    };
    window().SetTimerPeriod(1000);
    std::vector<std::string> before;
    for (const Control c : kEditFields) before.push_back(window().Text(c));
    PumpFor(50);
    w_->events.Clear();

    g_accessViolations = 0;
    g_baitCalled = false;
    void* handler = ::AddVectoredExceptionHandler(1, &CountAccessViolations);
    ASSERT_NE(handler, nullptr);
    std::atomic<int> sent{0};
    std::thread sender([&] {
        for (const auto& f : forged) {
            if (f.post)
                ::PostMessageW(hwnd(), f.msg, f.wp, f.lp);
            else
                ::SendMessageW(hwnd(), f.msg, f.wp, f.lp);
            ++sent;
        }
    });
    const bool allSent = PumpUntil([&] { return sent.load() == static_cast<int>(std::size(forged)); }, 5000);
    PumpFor(100);  // the posted ones too
    sender.join();
    ::RemoveVectoredExceptionHandler(handler);

    ASSERT_TRUE(allSent);
    EXPECT_EQ(g_accessViolations.load(), 0) << "an access violation while the forged messages were handled";
    EXPECT_FALSE(g_baitCalled.load()) << "a function named by a message's lParam was called";
    std::vector<std::string> after;
    for (const Control c : kEditFields) after.push_back(window().Text(c));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(w_->events.texts.empty());
    EXPECT_TRUE(w_->events.clicks.empty());
    EXPECT_LE(w_->events.ticks, 2) << "a clock second gives one tick at most, whatever the messages";
    EXPECT_TRUE(::IsWindow(hwnd()));
}

// A WM_DRAWITEM shaped like the one the system sends for 关闭 but naming a DC that is no DC of
// the button (a bitmap of the test's), sent from another thread as another process would: the
// window draws nothing into it. The system's own, with the button's DC, draws the button.
TEST_F(MainWindowTest, ADrawItemNamingADcNotOfTheButtonDrawsNothing) {
    const HWND close = wintest::ControlWindow(window(), Control::关闭);
    ASSERT_NE(close, nullptr);
    constexpr COLORREF kMagenta = RGB(255, 0, 255);
    win::ScopedMemoryDC dc(::CreateCompatibleDC(nullptr));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, 30, -30, 1, 32, BI_RGB};
    void* bits = nullptr;
    win::ScopedGdiObject bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(bitmap && bits);
    win::ScopedSelect select(dc.get(), bitmap.get());
    const RECT all{0, 0, 30, 30};
    win::ScopedGdiObject magenta(::CreateSolidBrush(kMagenta));
    ::FillRect(dc.get(), &all, static_cast<HBRUSH>(magenta.get()));
    auto untouched = [&] {
        ::GdiFlush();
        const auto* p = static_cast<const uint32_t*>(bits);
        for (int i = 0; i < 30 * 30; ++i)
            if ((p[i] & 0xFFFFFF) != 0xFF00FF) return false;
        return true;
    };

    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = close;
    item.hDC = dc.get();
    item.rcItem = all;
    std::atomic<bool> done{false};
    std::atomic<LRESULT> answer{-1};
    std::thread sender([&] {
        answer = ::SendMessageW(hwnd(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        done = true;
    });
    const bool answered = PumpUntil([&] { return done.load(); }, 5000);
    sender.join();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(untouched()) << "the window drew into a DC that is none of the button's";
    EXPECT_EQ(answer.load(), FALSE) << "a drawing it did not make is not answered as made";
    ::SendMessageW(hwnd(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_TRUE(untouched()) << "the same from the window's own thread";

    // With a DC of the button, as the system gives it, the picture is drawn (on the shown
    // window, whose pixels its DC reads back).
    window().SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(close) != FALSE; }, 2000));
    PumpFor(50);
    win::ScopedWindowDC buttonDc(close);
    auto magentaPixels = [&] {
        ::GdiFlush();
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) n += ::GetPixel(buttonDc.get(), x, y) == kMagenta;
        return n;
    };
    ::FillRect(buttonDc.get(), &all, static_cast<HBRUSH>(magenta.get()));
    ASSERT_EQ(magentaPixels(), 900) << "the button's DC reads back no pixels";
    item.hDC = buttonDc.get();
    EXPECT_EQ(::SendMessageW(hwnd(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item)), TRUE);
    EXPECT_EQ(magentaPixels(), 0) << "the button's own DC was not drawn";
}
}  // namespace
}  // namespace kelvaro
