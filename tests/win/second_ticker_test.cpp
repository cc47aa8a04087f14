// The once-a-second timer on a window of its own: ticks just after whole seconds, one per clock
// second, also across clock moves; stopping.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/second_ticker.h"
#include "win/scoped.h"
#include "win/system_clock.h"
#include "win_support.h"

namespace kelvaro {
namespace {

using wintest::PumpFor;
using wintest::PumpUntil;

constexpr UINT_PTR kTimerId = 7;

struct ClockReading {
    int64_t second;
    uint32_t ms;
};
ClockReading ReadClock() {
    const win::ClockReading now = win::SystemClockNow();
    return {now.second, now.msIntoSecond};
}

ui::SecondTicker* g_ticker = nullptr;

LRESULT CALLBACK TickerWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == kTimerId && g_ticker) {
        g_ticker->OnTimer();
        return 0;
    }
    return ::DefWindowProcW(w, msg, wp, lp);
}

class Ticker : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &TickerWindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KelvaroTickerTest";
        ::RegisterClassW(&wc);
        window_.reset(::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        wc.hInstance, nullptr));
        ASSERT_TRUE(window_);
        g_ticker = &ticker_;
    }
    void TearDown() override {
        ticker_.Stop();
        g_ticker = nullptr;
    }

    int ticks_ = 0;
    std::function<void()> onTick;
    ui::SecondTicker ticker_{kTimerId, [this] {
                                 ++ticks_;
                                 if (onTick) onTick();
                             }};
    win::ScopedWindow window_;
};

TEST_F(Ticker, NothingTicksBeforeItIsStartedNorAfterAClockMoveThen) {
    ticker_.OnClockMoved();
    PumpFor(1200);
    EXPECT_EQ(ticks_, 0);
}

// Every tick lands shortly after a whole second of the clock, one per second.
TEST_F(Ticker, TicksJustAfterWholeSecondsUntilStopped) {
    std::vector<ClockReading> ticks;
    onTick = [&] { ticks.push_back(ReadClock()); };
    ticker_.Start(window_.get());
    EXPECT_TRUE(PumpUntil([&] { return ticks.size() >= 4; }, 7000)) << ticks.size() << " ticks";
    ticker_.Stop();
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i));
        EXPECT_LT(ticks[i].ms, 200u) << "milliseconds into its second";
        if (i > 0) {
            EXPECT_GT(ticks[i].second, ticks[i - 1].second) << "two ticks in one clock second";
        }
    }
    const int before = ticks_;
    ticker_.OnClockMoved();  // a clock move after the stop arms nothing
    PumpFor(1300);
    EXPECT_EQ(ticks_, before) << "ticks after Stop";
}

// Windows sends WM_TIMECHANGE after every time synchronisation, at any moment (and a resume
// comes at any moment too). A clock move in the first milliseconds of a second, before that
// second's tick, still leaves the second its one tick; one later in a second that had its tick
// adds none.
TEST_F(Ticker, AClockChangeAtTheStartOfASecondKeepsThatSecondsOneTick) {
    std::vector<ClockReading> ticks;
    onTick = [&] { ticks.push_back(ReadClock()); };
    ticker_.Start(window_.get());
    ASSERT_TRUE(PumpUntil([&] { return !ticks.empty(); }, 3000));
    std::vector<int64_t> changed;  // seconds that began with a clock change
    for (int attempt = 0; attempt < 30 && changed.size() < 6; ++attempt) {
        // Wait, handling no message, until the clock's second turns: its tick is still to come.
        // Asleep for most of the second and spinning for its last 50 ms: a spin through whole
        // seconds kept a core busy for the length of the test, which on a small machine made
        // the other tests and this one's own timer late.
        const ClockReading before = ReadClock();
        const int64_t last = before.second;
        if (before.ms < 950) ::Sleep(950 - before.ms);
        ClockReading now = ReadClock();
        while (now.second == last) now = ReadClock();
        if (now.ms > 2) {  // the spin was interrupted: not the start of the second
            PumpFor(100);
            continue;
        }
        ticker_.OnClockMoved();
        changed.push_back(now.second);
        PumpFor(500);
        ticker_.OnClockMoved();  // mid-second, after its tick
        ASSERT_TRUE(PumpUntil([&] { return ReadClock().second != now.second; }, 2000));
    }
    ticker_.Stop();
    ASSERT_EQ(changed.size(), 6u) << "the machine was too busy to catch six second starts";
    for (const int64_t second : changed) {
        SCOPED_TRACE(second);
        int inSecond = 0;
        for (const ClockReading& t : ticks) inSecond += t.second == second ? 1 : 0;
        EXPECT_EQ(inSecond, 1) << "ticks in a second that began with a clock change";
    }
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GT(ticks[i].second, ticks[i - 1].second) << "two ticks in one clock second";
}

}  // namespace
}  // namespace kelvaro
