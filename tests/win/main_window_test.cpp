// The main window as created in this process: its frame and owner, its window state,
// position and size operations, its icon, its timer, what its window procedure makes of
// messages any process may send, and the notification area's message through the filter.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "main_window_fixture.h"
#include "ui/form.h"
#include "ui/main_window.h"
#include "win/scoped.h"
#include "win/user32_function.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using ui::Control;
using wintest::MainWindowTest;
using wintest::PumpFor;
using wintest::PumpUntil;
using wintest::ShownState;
using wintest::TestWindow;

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

// ---- WindowState ----

using wintest::Shown;

TEST_F(MainWindowTest, StateSetWhileHiddenChangesNothingOnScreen) {
    for (const WindowState state : {WindowState::RestoredAndCentred, WindowState::Minimized}) {
        SCOPED_TRACE(static_cast<int>(state));
        window().SetWindowState(state);
        PumpFor(30);
        EXPECT_FALSE(::IsWindowVisible(hwnd()));
        EXPECT_FALSE(::IsIconic(hwnd()));
        EXPECT_FALSE(::IsZoomed(hwnd()));
        EXPECT_EQ(Rect().left, 50);
        EXPECT_EQ(Rect().top, 50);
        EXPECT_EQ(ShownState(hwnd()), Shown::Normal);
    }
}

TEST(MainWindowFirstShow, UsesTheStateRecordedWhileHidden) {
    struct Case {
        const char* name;
        std::optional<WindowState> recorded;
        Shown shown;
    };
    const Case cases[] = {
        {"none recorded", std::nullopt, Shown::Normal},
        {"restored and centred", WindowState::RestoredAndCentred, Shown::Normal},
        {"minimized", WindowState::Minimized, Shown::Minimized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow w;
        ASSERT_TRUE(w.created);
        if (c.recorded) w.window.SetWindowState(*c.recorded);
        w.window.SetVisible(true);
        PumpUntil([&] { return w.window.Visible() && ShownState(w.window.Handle()) == c.shown; }, 2000);
        EXPECT_TRUE(w.window.Visible());
        EXPECT_EQ(ShownState(w.window.Handle()), c.shown);
        EXPECT_FALSE(::IsZoomed(w.window.Handle()));
        if (c.shown == Shown::Normal) {  // a state set on a hidden window was only recorded: no move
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
    EXPECT_EQ(ShownState(hwnd()), Shown::Minimized);
}

// On a shown window each set acts at once: RestoredAndCentred restores a window minimized or
// maximized (by the program or by the system, as Win+Up does) and centres it across and down
// the screen, keeping its size; Minimized minimizes it.
TEST_F(MainWindowTest, StateSetWhileShownActs) {
    ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), 1920);
    ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), 1080);
    window().SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return window().Visible(); }, 2000));
    constexpr LONG kCentreLeft = (1920 - 282) / 2, kCentreTop = (1080 - 78) / 2;
    struct Step {
        const char* name;
        int systemShows;  // what the system does to the window first (ShowWindow), 0 for nothing
        WindowState set;
        Shown shown;
    };
    const Step steps[] = {
        {"maximized by the system, restored and centred", SW_MAXIMIZE, WindowState::RestoredAndCentred, Shown::Normal},
        {"minimized", 0, WindowState::Minimized, Shown::Minimized},
        {"restored from minimized and centred", 0, WindowState::RestoredAndCentred, Shown::Normal},
        {"minimized by the system, restored and centred", SW_MINIMIZE, WindowState::RestoredAndCentred, Shown::Normal},
        {"already there", 0, WindowState::RestoredAndCentred, Shown::Normal},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.systemShows) {
            ::ShowWindow(hwnd(), s.systemShows);
            ASSERT_TRUE(PumpUntil([&] { return ShownState(hwnd()) != Shown::Normal; }, 2000));
        }
        window().SetWindowState(s.set);
        PumpUntil([&] {
            return ShownState(hwnd()) == s.shown &&
                   (s.shown != Shown::Normal || (window().Left() == kCentreLeft && window().Top() == kCentreTop));
        }, 2000);
        EXPECT_TRUE(window().Visible());
        EXPECT_EQ(ShownState(hwnd()), s.shown);
        if (s.shown == Shown::Normal) {
            EXPECT_EQ(window().Left(), kCentreLeft);
            EXPECT_EQ(window().Top(), kCentreTop);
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

TEST_F(MainWindowTest, TimerDoesNotTickBeforeItIsStarted) {
    PumpFor(1500);
    EXPECT_EQ(w_->events.ticks, 0);
}

// With 1000 ms every tick lands shortly after a whole second of the clock, one per second.
TEST_F(MainWindowTest, SecondTimerTicksJustAfterWholeSeconds) {
    std::vector<ClockReading> ticks;
    w_->events.onTick = [&] { ticks.push_back(ReadClock()); };
    window().StartSecondTimer();
    EXPECT_TRUE(PumpUntil([&] { return ticks.size() >= 4; }, 7000)) << ticks.size() << " ticks";
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i));
        EXPECT_LT(ticks[i].ms, 200u) << "milliseconds into its second";
        if (i > 0) {
            EXPECT_GT(ticks[i].second, ticks[i - 1].second) << "two ticks in one clock second";
        }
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
    window().StartSecondTimer();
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
