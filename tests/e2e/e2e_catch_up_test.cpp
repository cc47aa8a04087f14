// End-to-end: the day's change is not lost when no tick lands in the chosen second. The test
// holds every thread of the running program across that second, as a stalled GUI thread or a
// sleeping computer would, and looks at the endpoint's record of sets once the threads run
// again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e_scenario.h"

namespace kelvaro::e2e::scenario {
namespace {

using namespace std::chrono_literals;

// How the program hears of the wake-up: WM_POWERBROADCAST with PBT_APMRESUMESUSPEND to the
// main window, as the system sends it when the computer wakes up.
enum class WakeMessage {
    None,
    // Sent right after the threads run again.
    SentAfter,
    // Posted while they are held: GetMessage gives posted messages before WM_TIMER, so the
    // message is handled as they run again, ahead of the timer's late tick.
    PostedWhileHeld,
};

struct CatchUpCase {
    const char* name;
    WakeMessage wake;
};
void PrintTo(const CatchUpCase& c, std::ostream* os) { *os << c.name; }

// "12.005": an instant as seconds.milliseconds of its minute, as Describe shows the sets.
std::string SecondsOfMinute(std::uint64_t utc) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02llu.%03llu", static_cast<unsigned long long>(SecondOf(utc) % 60),
                  static_cast<unsigned long long>(MsIntoSecond(utc)));
    return buf;
}

class CatchUp : public Scenario, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUp, AProgramHeldAcrossTheChosenSecondSetsTheTargetOnceAsItRunsAgain) {
    Program& p = Start();
    HWND main = p.mainWindow();
    EndpointControl& e = p.endpoint();
    ASSERT_EQ(Shown(p, Control::当前), "50");
    ASSERT_TRUE(p.setText(Control::目标音量, "20"));

    // The first second that begins at least 2 s from now, written into the fields (the
    // second first, so that no tick can match before the clock reaches it).
    const std::uint64_t at = (SecondOf(UtcNow() + 2000 * kTicksPerMs) + 1) * kTicksPerSecond;
    const SYSTEMTIME local = LocalTimeOf(at);
    const std::uint64_t n = e.SetCount();
    ASSERT_TRUE(p.setText(Control::编辑框_秒, std::to_string(local.wSecond)));
    ASSERT_TRUE(p.setText(Control::编辑框_分, std::to_string(local.wMinute)));
    ASSERT_TRUE(p.setText(Control::编辑框_时, std::to_string(local.wHour)));
    ASSERT_TRUE(p.sync());
    ASSERT_LT(UtcNow() + 1200 * kTicksPerMs, at) << "the fields were set too late to hold the program across the second";

    // The tick of the second before the chosen one: once its refresh is recorded, the
    // program's latest tick came before the chosen second, and the next one would land in it.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto r = e.SetsSince(n);
            return !r.empty() && r.back().time >= at - kTicksPerSecond;
        },
        4000ms))
        << "no tick in the second before the chosen one: " << Describe(e.SetsSince(n));
    const auto beforeHold = e.SetsSince(n);
    ASSERT_LT(beforeHold.back().time, at) << "the tick before the chosen second came late: " << Describe(beforeHold);
    for (const Set& s : Sets(beforeHold))
        EXPECT_EQ(s, (Set{Device::A, LevelOf(50)})) << "a change before the chosen second: " << Describe(beforeHold);
    // The hold begins with that tick handled to its end and the GUI thread back in its loop.
    ASSERT_TRUE(p.sync());

    // From here on the device's reads fail, so a tick's refresh writes nothing (a failed read
    // is never written as a level): every set recorded from now on is a change the program
    // made, and none is the once-a-second re-application of the level it shows.
    e.SetReadFails(true);
    const std::uint64_t m = e.SetCount();
    const int readsBefore = e.GetCounters().getMasterLevel;

    std::uint64_t heldAt = 0, resumedAt = 0;
    {
        HeldThreads held(p.pid());
        heldAt = UtcNow();
        ASSERT_LT(heldAt + 300 * kTicksPerMs, at) << "the threads were held too late to keep a tick out of the second";
        // Nothing but the clock is asked while they are held: a held thread of the program may
        // hold the endpoint's lock.
        ASSERT_TRUE(WaitUntil([&] { return UtcNow() >= at + 2 * kTicksPerSecond; }, 5000ms));
        if (GetParam().wake == WakeMessage::PostedWhileHeld) {
            EXPECT_NE(::PostMessageW(main, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 0) << ::GetLastError();
        }
        resumedAt = UtcNow();
        held.resume();
    }
    if (GetParam().wake == WakeMessage::SentAfter) {
        DWORD_PTR answer = 0;
        EXPECT_NE(::SendMessageTimeoutW(main, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0, SMTO_NORMAL, 5000, &answer),
                  0)
            << "the window did not answer WM_POWERBROADCAST";
    }
    // Past the time the change is due and two more seconds, in which it must not come again.
    ASSERT_TRUE(WaitUntil([&] { return UtcNow() >= resumedAt + 3500 * kTicksPerMs; }, 5000ms));

    const auto record = e.SetsSince(m);
    SCOPED_TRACE("sets since the hold: " + Describe(record) + "; chosen second " + SecondsOfMinute(at) +
                 ", threads held from " + SecondsOfMinute(heldAt) + " to " + SecondsOfMinute(resumedAt));
    EXPECT_GE(e.GetCounters().getMasterLevel - readsBefore, 2) << "the program's ticks did not run again after the hold";
    EXPECT_EQ(Sets(record), (std::vector<Set>{{Device::A, LevelOf(20)}}))
        << "the target exactly once, and no other set, in the 3.5 s after the threads ran again";
    if (!record.empty()) {
        EXPECT_GE(record.front().time, resumedAt) << "a set while the threads were held";
        EXPECT_LT(record.front().time, resumedAt + 1500 * kTicksPerMs) << "not as the threads ran again";
    }

    // With the reads back the next tick shows the target and keeps it.
    const std::uint64_t k = e.SetCount();
    e.SetReadFails(false);
    EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "20"; }, 2500ms)) << Shown(p, Control::当前);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick once the reads work again";
    const auto after = e.SetsSince(k);
    EXPECT_EQ(Sets(after), std::vector<Set>(after.size(), Set{Device::A, LevelOf(20)}))
        << "only the target is re-applied: " << Describe(after);
    EXPECT_EQ(e.Level(Device::A), LevelOf(20));
}

INSTANTIATE_TEST_SUITE_P(Holds, CatchUp,
                         ::testing::Values(CatchUpCase{"Stalled", WakeMessage::None},
                                           CatchUpCase{"WokenUp", WakeMessage::SentAfter},
                                           CatchUpCase{"WokenUpMessageFirst", WakeMessage::PostedWhileHeld}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvaro::e2e::scenario
