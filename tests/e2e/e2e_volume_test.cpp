// End-to-end: the volume at the chosen second, the field 当前, the once-a-second tick and
// changes of the playback devices, seen in the tests' endpoint and its record of sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e_scenario.h"

namespace kelvaro::e2e::scenario {
namespace {

using namespace std::chrono_literals;

// The window that has the keyboard focus on the thread of this window.
HWND FocusOf(HWND anyWindowOfThread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = ::GetWindowThreadProcessId(anyWindowOfThread, nullptr);
    return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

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
    // Emptying the target made the file, with all four fields as they stood.
    EXPECT_EQ(Printable(SettingsFileBytes(p)),
              Printable(SettingsBytes({{texts::kKeyHour, ""},
                                       {texts::kKeyMinute, ""},
                                       {texts::kKeySecond, ""},
                                       {texts::kKeyTarget, c.targetShown}})));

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
    EXPECT_EQ(Printable(SettingsFileBytes(p)),
              Printable(SettingsBytes({{texts::kKeyHour, hour},
                                       {texts::kKeyMinute, minute},
                                       {texts::kKeySecond, second},
                                       {texts::kKeyTarget, c.targetShown}})));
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
    enum class How { Clear, Append, Over };  // cleared, typed at the end, typed over the text
    struct Step {
        const char* what;
        How how;
        std::string typed;
        std::string shown;
        std::vector<Set> sets;
    };
    const Step steps[] = {
        {"clearing", How::Clear, "", "", {{Device::A, 0.0f}}},
        {"typing 1", How::Append, "1", "1", {{Device::A, LevelOf(1)}}},
        {"typing 5", How::Append, "5", "15", {{Device::A, LevelOf(15)}}},
        // 150: the nested handler sets 100, then the outer one sets it again.
        {"typing 0", How::Append, "0", "100", {{Device::A, 1.0f}, {Device::A, 1.0f}}},
        {"typing 6", How::Over, "6", "6", {{Device::A, LevelOf(6)}}},
        {"a letter after it", How::Append, "x", "6x", {{Device::A, LevelOf(6)}}},
        // The field counts the digits it begins with: a letter typed over the number is 0 at once.
        {"a letter over it", How::Over, "x", "x", {{Device::A, 0.0f}}},
        {"clearing again", How::Clear, "", "", {{Device::A, 0.0f}}},
    };
    // Just after a tick: the steps fit into the rest of its second.
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    const std::uint64_t started = UtcNow();
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        const std::uint64_t n = e.SetCount();
        if (st.how == How::Clear) {
            ASSERT_TRUE(p.clear(Control::当前));
        }
        if (st.how == How::Over) {
            ASSERT_TRUE(p.typeOver(Control::当前, st.typed));
        } else {
            ASSERT_TRUE(p.type(Control::当前, st.typed));
        }
        EXPECT_EQ(Shown(p, Control::当前), st.shown);
        EXPECT_EQ(Sets(e.SetsSince(n)), st.sets) << Describe(e.SetsSince(n));
    }
    EXPECT_LT(UtcNow() - started, 900 * kTicksPerMs) << "the steps took so long that a tick may have come between";

    // The next tick shows what the cleared field set.
    EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "0"; }, 2500ms)) << Shown(p, Control::当前);
    EXPECT_EQ(e.Level(Device::A), 0.0f);
}

// The field focused, 3 typed, two ticks, then 0: the ticks' refreshes leave the text and the
// caret where the user left them, so the 0 goes after the 3 and the volume is 30 %.
TEST_F(CurrentVolume, TypingAcrossTicksGivesTheNumberTyped) {
    Program& p = Start();
    HWND main = p.mainWindow();
    EndpointControl& e = p.endpoint();
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != 0; }));
    HWND field = p.control(Control::当前);
    ASSERT_NE(field, nullptr);
    ::PostMessageW(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(field, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == field; })) << "the click gave 当前 no focus";
    // All of it selected, as a user does before typing a new volume; then 3.
    ::PostMessageW(field, EM_SETSEL, 0, -1);
    ::PostMessageW(field, WM_CHAR, L'3', 1);
    ASSERT_TRUE(p.sync(Control::当前));
    ASSERT_EQ(Shown(p, Control::当前), "3");
    ASSERT_EQ(e.Level(Device::A), LevelOf(3));

    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    ASSERT_TRUE(WaitForNextSet(e)) << "no second tick";
    EXPECT_EQ(Shown(p, Control::当前), "3");
    ::PostMessageW(field, WM_CHAR, L'0', 1);
    ASSERT_TRUE(p.sync(Control::当前));
    EXPECT_EQ(Shown(p, Control::当前), "30");
    EXPECT_EQ(e.Level(Device::A), LevelOf(30));
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick after the 0";
    EXPECT_EQ(Shown(p, Control::当前), "30");
    EXPECT_EQ(e.Level(Device::A), LevelOf(30));
}

// Found at the start or set from outside later, a level between two percents is shown as
// its whole percent and moved there.
TEST_F(CurrentVolume, ALevelFoundAtTheStartOrSetFromOutsideIsShownAndMovedToItsWholePercent) {
    LaunchOptions o;
    o.prepareEndpoint = [](EndpointControl& e) { e.SetLevel(Device::A, 0.374f); };
    Program& p = Start(o);
    p.mainWindow();
    EndpointControl& e = p.endpoint();
    EXPECT_EQ(Shown(p, Control::当前), "37") << "the start-up shows the level it finds";
    // Every tick sets the shown percent again, unchanged.
    const std::uint64_t atStart = e.SetCount();
    ASSERT_TRUE(WaitUntil([&] { return e.SetCount() >= atStart + 2; }, 3500ms))
        << "sets in 3.5 s: " << Describe(e.SetsSince(atStart));
    for (const Set& s : Sets(e.SetsSince(0))) EXPECT_EQ(s, (Set{Device::A, LevelOf(37)})) << Describe(e.SetsSince(0));
    EXPECT_EQ(e.Level(Device::A), LevelOf(37));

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

// What is typed into 当前 goes to the current default, -5 as 0 %; -1, the field's "not
// known", sets nothing.
TEST_F(CurrentVolume, ATypedValueGoesToTheCurrentDefault) {
    Program& p = Start();
    p.mainWindow();
    EndpointControl& e = p.endpoint();
    e.SetDefault(Device::B);
    ASSERT_TRUE(e.WaitForNotifications()) << "the program has no device notifications registered";
    ASSERT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "25"; }, 2500ms)) << Shown(p, Control::当前);

    const struct {
        std::string text;
        std::vector<Set> sets;
    } steps[] = {
        {"57", {{Device::B, LevelOf(57)}}},
        {"-5", {{Device::B, 0.0f}}},
        {"-1", {}},
        {"57", {{Device::B, LevelOf(57)}}},
    };
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    const std::uint64_t started = UtcNow();
    for (const auto& st : steps) {
        SCOPED_TRACE("set to " + st.text);
        const std::uint64_t n = e.SetCount();
        ASSERT_TRUE(p.setText(Control::当前, st.text));
        EXPECT_EQ(Shown(p, Control::当前), st.text) << "the field has no lower bound; only the volume is clamped";
        EXPECT_EQ(Sets(e.SetsSince(n)), st.sets) << Describe(e.SetsSince(n));
    }
    EXPECT_LT(UtcNow() - started, 900 * kTicksPerMs) << "the steps took so long that a tick may have come between";
    EXPECT_EQ(e.Level(Device::B), LevelOf(57));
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

// Back from sleep, the headset becomes the default two seconds later with no notification:
// in the minute after the resume the ticks ask which device is the default, so 当前 shows
// B's level, and B keeps it (no change was made today).
TEST_F(DeviceChange, AfterAResumeANewDefaultWithoutANotificationIsShownAndKeepsItsLevel) {
    Program& p = Start();
    HWND main = p.mainWindow();
    EndpointControl& e = p.endpoint();
    ASSERT_EQ(Shown(p, Control::当前), "50");
    DWORD_PTR answer = 0;
    ASSERT_NE(::SendMessageTimeoutW(main, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, SMTO_NORMAL, 5000, &answer), 0);
    std::this_thread::sleep_for(2s);
    const int notified = e.GetCounters().notificationsSent;
    const std::uint64_t n = e.SetCount();
    e.SetDefaultUnannounced(Device::B);

    EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "25"; }, 2500ms)) << Shown(p, Control::当前);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    EXPECT_EQ(e.GetCounters().notificationsSent, notified) << "a notification was sent";
    auto record = Sets(e.SetsSince(n));
    SCOPED_TRACE(Describe(e.SetsSince(n)));
    while (!record.empty() && record.front() == Set{Device::A, 0.5f}) record.erase(record.begin());
    ASSERT_FALSE(record.empty());
    for (const Set& s : record) EXPECT_EQ(s, (Set{Device::B, LevelOf(25)}));
    EXPECT_EQ(e.Level(Device::A), 0.5f);
}

// ---------------------------------------------------------------------------------------
// Faults of the playback devices: the user's volume is never lost to them.

using fake_endpoint::ReadChange;

// Watches what 当前 shows until pred holds; everything it showed on the way is kept.
bool WatchField(Program& p, std::set<std::string>& seen, const std::function<bool()>& pred, Ms timeout) {
    return WaitUntil(
        [&] {
            seen.insert(Shown(p, Control::当前));
            return pred();
        },
        timeout);
}

// The first second that begins at least `lead` from now, written into the schedule's fields
// (the second first, so that no tick can match before it); returns its start.
std::uint64_t ScheduleAfter(Program& p, std::chrono::milliseconds lead) {
    const std::uint64_t soonest = UtcNow() + static_cast<std::uint64_t>(lead.count()) * kTicksPerMs;
    const std::uint64_t at = (SecondOf(soonest) + 1) * kTicksPerSecond;
    const SYSTEMTIME local = LocalTimeOf(at);
    EXPECT_TRUE(p.setText(Control::编辑框_秒, std::to_string(local.wSecond)));
    EXPECT_TRUE(p.setText(Control::编辑框_分, std::to_string(local.wMinute)));
    EXPECT_TRUE(p.setText(Control::编辑框_时, std::to_string(local.wHour)));
    EXPECT_TRUE(p.sync());
    EXPECT_LT(UtcNow() + 500 * kTicksPerMs, at) << "the fields were set too late to see the match";
    return at;
}
// The second that begins two to three seconds from now.
std::uint64_t ScheduleInThreeSeconds(Program& p) { return ScheduleAfter(p, 2000ms); }

class FailedRead : public Scenario {
protected:
    // Device A at 42 %, the window up; without any device when noDevice.
    Program& StartAt42(bool noDevice = false) {
        LaunchOptions o;
        o.prepareEndpoint = [noDevice](EndpointControl& e) {
            e.SetLevel(Device::A, 0.42f);
            e.SetNoDevice(noDevice);
        };
        Program& p = Start(o);
        p.mainWindow();
        return p;
    }
};

// A read that fails shows -1 and writes nothing; the next read shows the level again.
TEST_F(FailedRead, OneFailedReadShowsUnknownAndWritesNothing) {
    Program& p = StartAt42();
    EndpointControl& e = p.endpoint();
    ASSERT_EQ(Shown(p, Control::当前), "42");

    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    const std::uint64_t n = e.SetCount();
    const int reads = e.GetCounters().getMasterLevel;
    e.FailNextReads(1);
    std::set<std::string> seen;
    ASSERT_TRUE(WatchField(p, seen, [&] { return seen.count("-1") != 0; }, 2500ms)) << Shown(p, Control::当前);
    ASSERT_TRUE(WatchField(p, seen, [&] { return Shown(p, Control::当前) == "42"; }, 2500ms))
        << "the next tick that reads shows the level: " << Shown(p, Control::当前);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick after the failure";

    EXPECT_EQ(seen, (std::set<std::string>{"42", "-1"}));
    const auto record = e.SetsSince(n);
    for (const Set& s : Sets(record)) EXPECT_EQ(s, (Set{Device::A, 0.42f})) << Describe(record);
    EXPECT_EQ(e.GetCounters().getMasterLevel - reads, static_cast<int>(record.size()) + 1)
        << "every read but the failed one was re-applied: " << Describe(record);
    EXPECT_EQ(e.Level(Device::A), 0.42f);
}

TEST_F(FailedRead, ReadsFailingForFiveSecondsWriteNothingAndTheLevelIsKept) {
    Program& p = StartAt42();
    EndpointControl& e = p.endpoint();
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";

    e.SetReadFails(true);
    ASSERT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "-1"; }, 2500ms)) << Shown(p, Control::当前);
    const std::uint64_t n = e.SetCount();
    const int reads = e.GetCounters().getMasterLevel;
    std::set<std::string> seen;
    WatchField(p, seen, [] { return false; }, 5000ms);
    EXPECT_GE(e.GetCounters().getMasterLevel - reads, 4) << "ticks kept reading";
    EXPECT_EQ(e.SetCount(), n) << "written while unknown: " << Describe(e.SetsSince(n));
    EXPECT_EQ(seen, std::set<std::string>{"-1"});
    EXPECT_EQ(e.Level(Device::A), 0.42f);

    e.SetReadFails(false);
    EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "42"; }, 2500ms)) << Shown(p, Control::当前);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick after the failures";
    for (const Set& s : Sets(e.SetsSince(n))) EXPECT_EQ(s, (Set{Device::A, 0.42f})) << Describe(e.SetsSince(n));
}

// The schedule fires while every read fails: the target is applied, and stays.
TEST_F(FailedRead, ATargetAppliedWhileReadsFailStaysApplied) {
    Program& p = StartAt42();
    EndpointControl& e = p.endpoint();
    ASSERT_TRUE(p.setText(Control::目标音量, "37"));

    const std::uint64_t n = e.SetCount();
    e.SetReadFails(true);
    const std::uint64_t at = ScheduleInThreeSeconds(p);
    // Up to two ticks after the matching one.
    ASSERT_TRUE(WaitUntil([&] { return UtcNow() > at + 2 * kTicksPerSecond + 300 * kTicksPerMs; }, 6000ms));
    const auto record = e.SetsSince(n);
    EXPECT_EQ(Sets(record), (std::vector<Set>{{Device::A, LevelOf(37)}}))
        << "only the target, in the chosen second: " << Describe(record);
    if (!record.empty()) {
        EXPECT_EQ(SecondOf(record.front().time), SecondOf(at)) << Describe(record);
    }
    EXPECT_EQ(e.Level(Device::A), LevelOf(37));
    EXPECT_EQ(Shown(p, Control::当前), "-1");

    e.SetReadFails(false);
    EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "37"; }, 2500ms)) << Shown(p, Control::当前);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick after the failures";
    for (const Set& s : Sets(e.SetsSince(n))) EXPECT_EQ(s, (Set{Device::A, LevelOf(37)})) << Describe(e.SetsSince(n));
}

// Without a device, one appears inside the lookup of a tick's read: that read found none,
// so that tick writes nothing (not -1 clamped to 0); the next one shows the device's level.
TEST_F(FailedRead, ADeviceThatAppearsInsideALookupKeepsItsLevel) {
    Program& p = StartAt42(true);
    EndpointControl& e = p.endpoint();
    ASSERT_EQ(Shown(p, Control::当前), "-1");

    // Just after a tick's attempt, so that the next lookup is the next tick's read.
    const int lookups = e.GetCounters().getDefaultEndpoint;
    ASSERT_TRUE(WaitUntil([&] { return e.GetCounters().getDefaultEndpoint > lookups; }, 2500ms)) << "no tick";
    std::this_thread::sleep_for(50ms);
    e.AppearInLookup(1);
    ASSERT_TRUE(WaitUntil([&] { return e.CurrentDefault().has_value(); }, 2500ms)) << "no lookup";
    EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "42"; }, 2500ms)) << Shown(p, Control::当前);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick after the device appeared";

    const auto record = e.SetsSince(0);
    for (const Set& s : Sets(record)) EXPECT_EQ(s, (Set{Device::A, 0.42f})) << Describe(record);
    EXPECT_EQ(e.Level(Device::A), 0.42f);
}

struct ChangeAfterReadCase {
    const char* name;
    ReadChange change;
    bool holdNotifications;  // the program then learns it only from the endpoint's answers
};
void PrintTo(const ChangeAfterReadCase& c, std::ostream* os) { *os << c.name; }

class ChangeRightAfterARead : public Scenario, public ::testing::WithParamInterface<ChangeAfterReadCase> {
protected:
    // A at 30 %, B at 64 %, A the default.
    Program& StartOnA() {
        LaunchOptions o;
        o.prepareEndpoint = [](EndpointControl& e) {
            e.SetLevel(Device::A, 0.3f);
            e.SetLevel(Device::B, 0.64f);
        };
        Program& p = Start(o);
        p.mainWindow();
        EXPECT_EQ(Shown(p, Control::当前), "30");
        return p;
    }
    void Arm(EndpointControl& e) {
        if (GetParam().holdNotifications) e.SetHoldNotifications(true);
        e.ChangeAfterRead(GetParam().change);
    }
};

// The tick's refresh read A; before it sets what it read, A goes away or B becomes the
// default. A's level is not carried to B: B keeps its own, and the next tick shows it.
TEST_P(ChangeRightAfterARead, TheNewDefaultKeepsItsOwnLevel) {
    Program& p = StartOnA();
    EndpointControl& e = p.endpoint();
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    const std::uint64_t n = e.SetCount();
    Arm(e);
    ASSERT_TRUE(WaitUntil([&] { return !e.ChangeAfterReadPending(); }, 2500ms)) << "no read";
    if (GetParam().holdNotifications) e.SetHoldNotifications(false);
    EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "64"; }, 2500ms)) << Shown(p, Control::当前);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick after the change";

    const auto record = e.SetsSince(n);
    ASSERT_FALSE(record.empty());
    for (const Set& s : Sets(record)) EXPECT_EQ(s, (Set{Device::B, 0.64f})) << Describe(record);
    EXPECT_EQ(e.Level(Device::B), 0.64f);
    EXPECT_EQ(e.Level(Device::A), 0.3f);
}

// The change comes right after the matching tick's read: that refresh writes nothing, and
// the target the schedule sets right after it lands on the new default.
TEST_P(ChangeRightAfterARead, TheScheduleTargetLandsOnTheNewDefault) {
    Program& p = StartOnA();
    EndpointControl& e = p.endpoint();
    ASSERT_TRUE(p.setText(Control::目标音量, "37"));
    const std::uint64_t at = ScheduleInThreeSeconds(p);
    // After the tick of the second before: the next read is the matching tick's.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto r = e.SetsSince(0);
            return !r.empty() && r.back().time >= at - kTicksPerSecond;
        },
        4000ms));
    ASSERT_LT(UtcNow() + 100 * kTicksPerMs, at) << "too late to arm before the matching tick";
    const std::uint64_t n = e.SetCount();
    Arm(e);
    ASSERT_TRUE(WaitUntil([&] { return UtcNow() > at + kTicksPerSecond + 300 * kTicksPerMs; }, 3000ms));
    if (GetParam().holdNotifications) e.SetHoldNotifications(false);

    const auto record = e.SetsSince(n);
    SCOPED_TRACE(Describe(record));
    EXPECT_FALSE(e.ChangeAfterReadPending()) << "the matching tick read nothing";
    EXPECT_EQ(Sets(Between(record, at, at + kTicksPerSecond)), (std::vector<Set>{{Device::B, LevelOf(37)}}))
        << "the refresh wrote nothing, the target went to B";
    for (const Set& s : Sets(record)) EXPECT_EQ(s, (Set{Device::B, LevelOf(37)}));
    EXPECT_EQ(e.Level(Device::B), LevelOf(37));
    EXPECT_EQ(e.Level(Device::A), 0.3f);
    EXPECT_EQ(Shown(p, Control::当前), "37");
}

// Held notifications with the default changing: A is still there, and its own level may be
// set on it again; that case is the controller's (tests/win).
INSTANTIATE_TEST_SUITE_P(Changes, ChangeRightAfterARead,
                         ::testing::Values(ChangeAfterReadCase{"Removed", ReadChange::RemoveDevice, false},
                                           ChangeAfterReadCase{"RemovedUnnotified", ReadChange::RemoveDevice, true},
                                           ChangeAfterReadCase{"DefaultChanged", ReadChange::SwitchDefault, false}),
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

// ---------------------------------------------------------------------------------------
// The day's change on the device the user hears.

class DayChange : public Scenario {
protected:
    // Device A at 50 % (B at 25 %), the window up, a target of 20.
    Program& StartWithTarget20() {
        Program& p = Start();
        p.mainWindow();
        EXPECT_TRUE(p.setText(Control::目标音量, "20"));
        return p;
    }
};

// The audio service restarting around the chosen second refuses every set for 4 s: the change
// is not made then; it lands once sets work again, once, after that tick's refresh.
TEST_F(DayChange, SetsRefusedAroundTheSecondGetTheTargetOnceTheyWorkAgain) {
    Program& p = StartWithTarget20();
    EndpointControl& e = p.endpoint();
    const std::uint64_t n = e.SetCount();
    // Three seconds ahead at least, so that the refusals, from two seconds before the chosen
    // one, are set up before they begin.
    const std::uint64_t at = ScheduleAfter(p, 3000ms);
    const std::uint64_t from = at - 2 * kTicksPerSecond, until = at + 2 * kTicksPerSecond;
    e.RefuseSets(static_cast<long>(0x88890010u) /* AUDCLNT_E_SERVICE_NOT_RUNNING */, from, until);
    ASSERT_LT(UtcNow(), from) << "refused too late";
    ASSERT_TRUE(WaitUntil([&] { return UtcNow() > until + 3 * kTicksPerSecond; }, 11000ms));

    const auto record = e.SetsSince(n);
    SCOPED_TRACE(Describe(record) + "; chosen second " + std::to_string(SecondOf(at) % 60));
    EXPECT_GE(e.GetCounters().refusedSets, 4) << "the ticks did not try to set while sets were refused";
    EXPECT_TRUE(Between(record, from, until).empty()) << "a set recorded while sets were refused";
    std::size_t first = record.size();
    for (std::size_t i = 0; i < record.size(); ++i)
        if (record[i].level == LevelOf(20)) {
            first = i;
            break;
        }
    ASSERT_LT(first, record.size()) << "the target never landed";
    EXPECT_GE(record[first].time, until);
    EXPECT_LT(record[first].time, until + 1300 * kTicksPerMs) << "not at the first tick that could set";
    for (std::size_t i = 0; i < record.size(); ++i)
        EXPECT_EQ(Sets({record[i]}).front(), (Set{Device::A, i < first ? LevelOf(50) : LevelOf(20)})) << "set " << i;
    EXPECT_EQ(Shown(p, Control::当前), "20");
}

// How a new default device comes: with the system's notification, or with none (the audio
// service restarted and the registration went with it while the old enumerator still answers).
struct NewDefaultCase {
    const char* name;
    bool announced;
};

class NewDefaultAfterTheChange : public DayChange, public ::testing::WithParamInterface<NewDefaultCase> {};

// After a wake-up the headset comes back seconds later and becomes the default at its old
// level: in the minute after the change it gets the target too, and 当前 shows it. Without a
// notification the ticks of that minute ask which device is the default.
TEST_P(NewDefaultAfterTheChange, TwoSecondsAfterTheChangeGetsTheTarget) {
    Program& p = StartWithTarget20();
    EndpointControl& e = p.endpoint();
    const std::uint64_t at = ScheduleInThreeSeconds(p);
    ASSERT_TRUE(WaitUntil([&] { return e.Level(Device::A) == LevelOf(20); }, 5000ms)) << "the change never came";
    ASSERT_TRUE(WaitUntil([&] { return UtcNow() >= at + 2 * kTicksPerSecond; }, 4000ms));
    const int notified = e.GetCounters().notificationsSent;
    const std::uint64_t n = e.SetCount();
    if (GetParam().announced) {
        e.SetDefault(Device::B);
        ASSERT_TRUE(e.WaitForNotifications()) << "the program has no device notifications registered";
    } else {
        e.SetDefaultUnannounced(Device::B);
    }

    EXPECT_TRUE(WaitUntil([&] { return e.Level(Device::B) == LevelOf(20); }, 3000ms)) << "B kept its level";
    EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "20"; }, 2500ms)) << Shown(p, Control::当前);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    if (!GetParam().announced) EXPECT_EQ(e.GetCounters().notificationsSent, notified) << "a notification was sent";
    auto record = Sets(e.SetsSince(n));
    SCOPED_TRACE(Describe(e.SetsSince(n)));
    // A tick may have come before the new default: A's level re-applied.
    while (!record.empty() && record.front() == Set{Device::A, LevelOf(20)}) record.erase(record.begin());
    ASSERT_GE(record.size(), 3u);
    EXPECT_EQ(record[0], (Set{Device::B, LevelOf(25)})) << "the tick's refresh, before the target";
    for (std::size_t i = 1; i < record.size(); ++i) EXPECT_EQ(record[i], (Set{Device::B, LevelOf(20)})) << "set " << i;
    EXPECT_EQ(e.Level(Device::A), LevelOf(20));
}

INSTANTIATE_TEST_SUITE_P(Comes, NewDefaultAfterTheChange,
                         ::testing::Values(NewDefaultCase{"WithANotification", true},
                                           NewDefaultCase{"WithoutANotification", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A registration for device notifications refused at the start is asked for again at the
// next binding (here after a read failed), and a new default is heard from then on: shown at
// once, and it keeps its own level.
TEST_F(DayChange, ARegistrationRefusedAtTheStartIsAskedForAgainAtTheNextBinding) {
    LaunchOptions o;
    o.prepareEndpoint = [](EndpointControl& e) { e.RefuseRegistrations(1, static_cast<long>(0x8007000Eu) /* E_OUTOFMEMORY */); };
    Program& p = Start(o);
    p.mainWindow();
    EndpointControl& e = p.endpoint();
    EXPECT_EQ(Shown(p, Control::当前), "50");
    EXPECT_EQ(e.GetCounters().registerCalls, 1);
    EXPECT_EQ(e.GetCounters().registeredCallbacks, 0);

    e.FailNextReads(1);
    ASSERT_TRUE(WaitUntil([&] { return e.GetCounters().registeredCallbacks == 1; }, 3500ms))
        << "not asked for again at the binding after the failed read";
    EXPECT_EQ(e.GetCounters().registerCalls, 2);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    const std::uint64_t n = e.SetCount();
    e.SetDefault(Device::B);
    ASSERT_TRUE(e.WaitForNotifications()) << "the program has no device notifications registered";
    EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "25"; }, 2500ms)) << Shown(p, Control::当前);
    ASSERT_TRUE(WaitForNextSet(e)) << "no tick";
    auto record = Sets(e.SetsSince(n));
    SCOPED_TRACE(Describe(e.SetsSince(n)));
    while (!record.empty() && record.front() == Set{Device::A, 0.5f}) record.erase(record.begin());
    ASSERT_FALSE(record.empty());
    for (const Set& s : record) EXPECT_EQ(s, (Set{Device::B, LevelOf(25)}));
    EXPECT_EQ(e.Level(Device::A), 0.5f);
}

// The audio service restarted a second before the chosen one (a driver update): the program's
// endpoint and its enumerator are the old service's. The change lands through a new
// enumerator within two ticks, and its new device-change registration hears a headset that
// becomes the default two seconds later, which gets the target too.
TEST_F(DayChange, AfterARestartOfTheAudioServiceTheChangeLandsThroughANewEnumerator) {
    Program& p = StartWithTarget20();
    EndpointControl& e = p.endpoint();
    const std::uint64_t at = ScheduleInThreeSeconds(p);
    ASSERT_TRUE(WaitUntil([&] { return UtcNow() >= at - kTicksPerSecond + 300 * kTicksPerMs; }, 4000ms));
    const fake_endpoint::Counters before = e.GetCounters();
    e.RestartService(static_cast<long>(0x88890010u) /* AUDCLNT_E_SERVICE_NOT_RUNNING */);

    EXPECT_TRUE(WaitUntil([&] { return e.Level(Device::A) == LevelOf(20); }, 4000ms)) << "the change never landed";
    EXPECT_LT(UtcNow(), at + 3 * kTicksPerSecond) << "later than the second tick after the chosen second";
    const fake_endpoint::Counters after = e.GetCounters();
    EXPECT_EQ(after.createInstance - before.createInstance, 1) << "not one new enumerator";
    EXPECT_EQ(after.registeredCallbacks, 1) << "the new enumerator's device-change registration";
    EXPECT_TRUE(WaitUntil([&] { return Shown(p, Control::当前) == "20"; }, 2500ms)) << Shown(p, Control::当前);

    e.SetDefault(Device::B);
    ASSERT_TRUE(e.WaitForNotifications()) << "the program has no device notifications registered";
    EXPECT_TRUE(WaitUntil([&] { return e.Level(Device::B) == LevelOf(20); }, 3000ms)) << "B kept its level";
    EXPECT_EQ(e.GetCounters().createInstance, after.createInstance) << "made anew while it worked";
}

}  // namespace
}  // namespace kelvaro::e2e::scenario
