// End-to-end: the volume at the chosen second, the field 当前, the once-a-second tick and
// changes of the playback devices, seen in the tests' endpoint and its record of sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_scenario.h"

namespace kelvaro::e2e::scenario {
namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------------------
// The schedule.

struct ScheduleCase {
    const char* name;
    std::string typedTarget;  // typed into the emptied target field
    std::string targetShown;  // what the field holds after typing, and still after the change
    int appliedPercent;
};
void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class Schedule : public Scenario, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(Schedule, AppliesTheTargetInTheChosenSecondAfterThatTicksRefresh) {
    const ScheduleCase& c = GetParam();
    Program& p = Start();
    p.mainWindow();
    EndpointControl& e = p.endpoint();
    ASSERT_EQ(Shown(p, Control::当前), "50");

    ASSERT_TRUE(p.clear(Control::目标音量));
    ASSERT_TRUE(p.type(Control::目标音量, c.typedTarget));
    EXPECT_EQ(Shown(p, Control::目标音量), c.targetShown) << "the field's own bound applies as it is typed";
    EXPECT_EQ(Printable(ReadFileBytes(p.settingsPath())),
              Printable(SettingsBytes({{texts::kKeyTarget, c.targetShown}})));

    // The first second that begins at least 1.2 s from now (setting the fields takes well
    // under the 500 ms checked below); the fields get its local hour, minute and second
    // (FILETIME arithmetic carries over minutes, hours and days).
    const std::uint64_t at = (SecondOf(UtcNow() + 1200 * kTicksPerMs) + 1) * kTicksPerSecond;
    const SYSTEMTIME local = LocalTimeOf(at);
    const std::string hour = std::to_string(local.wHour), minute = std::to_string(local.wMinute),
                      second = std::to_string(local.wSecond);
    const std::uint64_t before = e.SetCount();
    // The second field first: whatever the other two hold meanwhile, no tick can match
    // before the clock reaches that second.
    ASSERT_TRUE(p.setText(Control::编辑框_秒, second));
    ASSERT_TRUE(p.setText(Control::编辑框_分, minute));
    ASSERT_TRUE(p.setText(Control::编辑框_时, hour));
    ASSERT_TRUE(p.sync());
    ASSERT_LT(UtcNow() + 500 * kTicksPerMs, at) << "the fields were set too late to see the match";

    // Up to the tick after the matching one.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto r = e.SetsSince(before);
            return !r.empty() && r.back().time >= at + kTicksPerSecond;
        },
        6000ms))
        << Describe(e.SetsSince(before));

    const auto record = e.SetsSince(before);
    SCOPED_TRACE("sets: " + Describe(record) + "; chosen second " + second);
    const Set old{Device::A, LevelOf(50)};
    const Set target{Device::A, LevelOf(c.appliedPercent)};
    for (const Set& s : Sets(Between(record, 0, at))) EXPECT_EQ(s, old) << "a change before the chosen second";
    EXPECT_EQ(Sets(Between(record, at, at + kTicksPerSecond)), (std::vector<Set>{old, target}))
        << "in the chosen second the tick's refresh re-applies the old volume, then the target follows";
    const auto later = Between(record, at + kTicksPerSecond, UINT64_MAX);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(Sets({later.front()}), std::vector<Set>{target}) << "the next tick shows the target and keeps it";
    EXPECT_EQ(e.Level(Device::A), target.level);
    EXPECT_EQ(Shown(p, Control::当前), std::to_string(c.appliedPercent));

    EXPECT_EQ(Shown(p, Control::目标音量), c.targetShown);
    EXPECT_EQ(Printable(ReadFileBytes(p.settingsPath())),
              Printable(SettingsBytes({{texts::kKeyTarget, c.targetShown},
                                       {texts::kKeySecond, second},
                                       {texts::kKeyMinute, minute},
                                       {texts::kKeyHour, hour}})));
}

// A target above 100 cannot be in the field at the match: typing it is bounded at once.
INSTANTIATE_TEST_SUITE_P(Targets, Schedule,
                         ::testing::Values(ScheduleCase{"Plain", "37", "37", 37},
                                           ScheduleCase{"AboveHundred", "150", "100", 100},
                                           ScheduleCase{"Negative", "-20", "-20", 0},
                                           ScheduleCase{"Empty", "", "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The field 当前.

class CurrentVolume : public Scenario {};

TEST_F(CurrentVolume, EveryKeystrokeSetsTheVolumeAndAboveHundredShowsHundred) {
    Program& p = Start();
    p.mainWindow();
    EndpointControl& e = p.endpoint();
    struct Step {
        const char* what;
        bool clear;
        std::string typed;
        std::string shown;
        std::vector<Set> sets;
    };
    const Step steps[] = {
        {"clearing", true, "", "", {{Device::A, 0.0f}}},
        {"typing 1", false, "1", "1", {{Device::A, LevelOf(1)}}},
        {"typing 5", false, "5", "15", {{Device::A, LevelOf(15)}}},
        // 150: the nested handler sets 100, then the outer one sets it again.
        {"typing 0", false, "0", "100", {{Device::A, 1.0f}, {Device::A, 1.0f}}},
        {"clearing again", true, "", "", {{Device::A, 0.0f}}},
    };
    // Just after a tick: the steps fit into the rest of its second.
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    const std::uint64_t started = UtcNow();
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        const std::uint64_t n = e.SetCount();
        if (st.clear) {
            ASSERT_TRUE(p.clear(Control::当前));
        }
        ASSERT_TRUE(p.type(Control::当前, st.typed));
        EXPECT_EQ(Shown(p, Control::当前), st.shown);
        EXPECT_EQ(Sets(e.SetsSince(n)), st.sets) << Describe(e.SetsSince(n));
    }
    EXPECT_LT(UtcNow() - started, 900 * kTicksPerMs) << "the steps took so long that a tick may have come between";

    // The next tick shows what the cleared field set.
    EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "0"; }, 2500ms)) << Shown(p, Control::当前);
    EXPECT_EQ(e.Level(Device::A), 0.0f);
}

TEST_F(CurrentVolume, ALevelSetFromOutsideIsShownAndMovedToItsWholePercent) {
    Program& p = Start();
    p.mainWindow();
    EndpointControl& e = p.endpoint();
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    const std::uint64_t n = e.SetCount();
    const std::uint64_t changed = UtcNow();
    e.SetLevel(Device::A, 0.574f);

    ASSERT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "57"; }, 2500ms)) << Shown(p, Control::当前);
    EXPECT_EQ(e.Level(Device::A), LevelOf(57)) << "0.574 is moved to the float nearest 0.57";
    const auto record = e.SetsSince(n);
    ASSERT_FALSE(record.empty());
    for (const Set& s : Sets(record)) EXPECT_EQ(s, (Set{Device::A, LevelOf(57)})) << Describe(record);
    EXPECT_LT(record.front().time - changed, 1100 * kTicksPerMs) << "not within a tick: " << Describe(record);
}

TEST_F(CurrentVolume, WithoutADeviceShowsMinusOneSetsNothingAndTakesTheDeviceWhenItAppears) {
    LaunchOptions o;
    o.prepareEndpoint = [](EndpointControl& e) { e.SetNoDevice(true); };
    Program& p = Start(o);
    p.mainWindow();
    EndpointControl& e = p.endpoint();
    EXPECT_EQ(Shown(p, Control::当前), "-1");

    // Two later ticks try the binding again, each in vain.
    auto tries = [&] { return e.GetCounters().getDefaultEndpoint; };
    for (int tick = 0; tick < 2; ++tick) {
        const int before = tries();
        ASSERT_TRUE(WaitUntil([&] { return tries() > before; }, 2500ms)) << "no new binding attempt";
        std::this_thread::sleep_for(50ms);  // the rest of that tick's attempts
    }
    EXPECT_EQ(e.SetCount(), 0u) << Describe(e.SetsSince(0));
    EXPECT_EQ(Shown(p, Control::当前), "-1");

    // Just after a tick: the next one binds in its read, not between its read and its set.
    e.SetNoDevice(false);
    ASSERT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "50"; }, 2500ms)) << Shown(p, Control::当前);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick after the device appeared";
    const auto record = e.SetsSince(0);
    for (const Set& s : Sets(record)) EXPECT_EQ(s, (Set{Device::A, 0.5f})) << Describe(record);
    EXPECT_EQ(e.Level(Device::A), 0.5f);
}

// ---------------------------------------------------------------------------------------
// Changes of the playback devices: the program follows the default.

class DeviceChange : public Scenario {};

TEST_F(DeviceChange, SwitchingTheDefaultMovesTheFieldAndTheSetsToTheNewDefault) {
    Program& p = Start();
    p.mainWindow();
    EndpointControl& e = p.endpoint();
    ASSERT_EQ(Shown(p, Control::当前), "50");

    struct Step {
        const char* what;
        Device newDefault;
        std::string shown;
    };
    const Step steps[] = {{"A to B", Device::B, "25"}, {"B back to A", Device::A, "50"}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
        const std::uint64_t n = e.SetCount();
        e.SetDefault(st.newDefault);
        ASSERT_TRUE(e.WaitForNotifications()) << "the program has no device notifications registered";
        EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == st.shown; }, 2500ms)) << Shown(p, Control::当前);
        const auto record = e.SetsSince(n);
        ASSERT_FALSE(record.empty());
        const Set kept{st.newDefault, LevelOf(std::stoi(st.shown))};
        for (const Set& s : Sets(record)) EXPECT_EQ(s, kept) << "a set on the old default: " << Describe(record);

        if (st.newDefault == Device::B) {
            // The field's own sets go to B now, and leave A alone.
            ASSERT_TRUE(p.setText(Control::当前, "42"));
            EXPECT_EQ(e.Level(Device::B), LevelOf(42));
            EXPECT_EQ(e.Level(Device::A), 0.5f);
        }
    }
    EXPECT_EQ(e.Level(Device::B), LevelOf(42)) << "switching back left B as the field set it";
}

struct RemovalCase {
    const char* name;
    bool holdNotifications;  // the program then learns it only from the vanished endpoint
};
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class DeviceRemoval : public Scenario, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(DeviceRemoval, TheFieldShowsTheRemainingDefaultAndNoZeroIsWritten) {
    Program& p = Start();
    p.mainWindow();
    EndpointControl& e = p.endpoint();
    ASSERT_EQ(Shown(p, Control::当前), "50");

    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    const std::uint64_t n = e.SetCount();
    if (GetParam().holdNotifications) e.SetHoldNotifications(true);
    e.SetRemoved(Device::A, true);
    if (!GetParam().holdNotifications) {
        ASSERT_TRUE(e.WaitForNotifications()) << "the program has no device notifications registered";
    }

    std::set<std::string> seen;
    EXPECT_TRUE(WaitUntil(
        [&] {
            seen.insert(Shown(p, Control::当前));
            return seen.count("25") != 0;
        },
        2500ms))
        << Shown(p, Control::当前);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick after the removal";
    EXPECT_EQ(seen, (std::set<std::string>{"50", "25"})) << "the field showed something else on the way";

    const auto record = e.SetsSince(n);
    ASSERT_FALSE(record.empty());
    for (const Set& s : Sets(record))
        EXPECT_EQ(s, (Set{Device::B, 0.25f})) << "only B's own level is re-applied: " << Describe(record);
    EXPECT_EQ(e.Level(Device::B), 0.25f);

    ASSERT_TRUE(p.setText(Control::当前, "42"));
    EXPECT_EQ(e.Level(Device::B), LevelOf(42)) << "the field's sets go to B";
    if (GetParam().holdNotifications) e.SetHoldNotifications(false);
}

INSTANTIATE_TEST_SUITE_P(Notifications, DeviceRemoval,
                         ::testing::Values(RemovalCase{"Delivered", false}, RemovalCase{"Held", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The tick of 时钟1: re-armed to land just after every whole second of the clock.

class Tick : public Scenario {};

TEST_F(Tick, EveryClockSecondGetsExactlyOneTickJustAfterItBegins) {
    // Hidden in the tray, with an hour that never matches: only the ticks set the volume.
    Program& p = StartWithSettings(SettingsBytes({{texts::kKeyHour, "-1"}}));
    p.mainWindow();
    EndpointControl& e = p.endpoint();
    const auto first = WaitForNextSet(e);
    ASSERT_TRUE(first) << "no tick";

    const std::uint64_t from = SecondOf(first->time) + 1, to = from + 6;
    const std::uint64_t n = e.SetCount();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto r = e.SetsSince(n);
            return !r.empty() && r.back().time >= to * kTicksPerSecond;
        },
        8500ms))
        << Describe(e.SetsSince(n));

    const auto record = Between(e.SetsSince(n), from * kTicksPerSecond, to * kTicksPerSecond);
    SCOPED_TRACE(Describe(record));
    for (std::uint64_t s = from; s < to; ++s) {
        const auto inSecond = Between(record, s * kTicksPerSecond, (s + 1) * kTicksPerSecond);
        ASSERT_EQ(inSecond.size(), 1u) << "ticks in second " << s % 60;
        EXPECT_LT(MsIntoSecond(inSecond.front().time), 250u) << "late in second " << s % 60;
        EXPECT_EQ(Sets(inSecond).front(), (Set{Device::A, 0.5f}));
    }
}

}  // namespace
}  // namespace kelvaro::e2e::scenario
