// End-to-end: the day's change whose time came while the program was not running. Ended 10 s
// before the time (closed with Yes, by the end of the session, or killed) and started again
// 3 s after it, the program makes the change once at that start, and a third start makes none;
// nothing for a change that was made, for a time typed after it had passed, or for a file no
// run of the program has seen; and a restart before a time whose change the record names for
// today (the hour that repeats when daylight saving ends) does not make it again.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "e2e_scenario.h"

namespace kelvaro::e2e::scenario {
namespace {

using texts::kKeyHour, texts::kKeyMinute, texts::kKeySecond, texts::kKeyTarget;

constexpr int kTarget = 20;

// The settings of a daily change at the local time of a UTC instant, to a target of 20 %.
std::string SettingsAt(std::uint64_t at) {
    const SYSTEMTIME t = LocalTimeOf(at);
    return SettingsBytes({{kKeyHour, std::to_string(t.wHour)},
                          {kKeyMinute, std::to_string(t.wMinute)},
                          {kKeySecond, std::to_string(t.wSecond)},
                          {kKeyTarget, std::to_string(kTarget)}});
}

// The start of the UTC second `seconds` from now.
std::uint64_t SecondsAhead(int seconds) { return (SecondOf(UtcNow()) + seconds) * kTicksPerSecond; }

bool WaitUntilUtc(std::uint64_t at) {
    return WaitUntil([&] { return UtcNow() >= at; }, Ms{(at > UtcNow() ? (at - UtcNow()) / kTicksPerMs : 0) + 2000});
}

class MissedChange : public Scenario {
protected:
    // The program started again in its folder as the last run left it; its endpoint at 50 %.
    Program& Restart() {
        LaunchOptions o;
        o.runName = RunName();
        o.keepRunDirectory = true;
        return Start(o);
    }
    // Whether the program sets the target within the time (a first set of the target after
    // the sets counted so far).
    static bool SetsTarget(Program& p, Ms within, std::uint64_t since = 0) {
        return WaitUntil(
            [&] {
                for (const SetRecord& r : p.endpoint().SetsSince(since))
                    if (r.level == LevelOf(kTarget)) return true;
                return false;
            },
            within);
    }
};

enum class Ending { ClosedWithYes, SessionEnd, Killed };

void PrintTo(Ending e, std::ostream* os) {
    *os << (e == Ending::ClosedWithYes ? "ClosedWithYes" : e == Ending::SessionEnd ? "SessionEnd" : "Killed");
}

void End(Program& p, Ending how) {
    switch (how) {
    case Ending::ClosedWithYes: {
        ASSERT_TRUE(p.click(Control::关闭));
        HWND box = p.waitMessageBox();
        ASSERT_NE(box, nullptr) << "no close question";
        ASSERT_TRUE(WaitUntil([&] { return PressButton(box, IDYES); }));
        ASSERT_EQ(p.waitExit(), std::optional<DWORD>(0));
        return;
    }
    case Ending::SessionEnd: {
        // As the system ends a session: the question, the end, then the process is ended.
        HWND main = p.mainWindow();
        DWORD_PTR answer = 0;
        ASSERT_NE(::SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer), 0);
        EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "the program does not stand in the way of a logoff";
        ASSERT_NE(::SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer), 0);
        p.terminate();
        return;
    }
    case Ending::Killed: p.terminate(); return;
    }
}

class MissedChangeAfterAnEnd : public MissedChange, public ::testing::WithParamInterface<Ending> {};

TEST_P(MissedChangeAfterAnEnd, IsMadeOnceAtTheStartAfterTheTimeAndNotAtTheNext) {
    const std::uint64_t at = SecondsAhead(13);  // room for a start of up to 5 s before the end, 10 s ahead
    Program& first = StartWithSettings(SettingsAt(at));
    first.mainWindow();
    EXPECT_TRUE(WaitUntil([&] { return RunRecordValue(ReadFileBytes(first.settingsPath()), texts::kKeyLastRun).has_value(); },
                          Ms{1500}))
        << "the start is not recorded: " << Printable(ReadFileBytes(first.settingsPath()));
    ASSERT_TRUE(WaitUntilUtc(at - 10 * kTicksPerSecond));
    ASSERT_LT(UtcNow(), at - 7 * kTicksPerSecond) << "the start took too long to end 10 s before the time";
    const std::uint64_t endedAt = UtcNow();
    End(first, GetParam());
    ASSERT_FALSE(first.running());
    // Closed or ended with the session, the program recorded the time it ended; killed, the
    // record is as old as its start.
    const std::optional<std::string> lastRun = RunRecordValue(ReadFileBytes(first.settingsPath()), texts::kKeyLastRun);
    if (GetParam() == Ending::Killed) {
        EXPECT_LT(lastRun.value_or(""), RecordTextOf(endedAt));
    } else {
        EXPECT_TRUE(lastRun == RecordTextOf(endedAt) || lastRun == RecordTextOf(endedAt + kTicksPerSecond))
            << lastRun.value_or("(none)") << " for an end at " << RecordTextOf(endedAt);
    }
    EXPECT_FALSE(SetsTarget(first, Ms{0})) << "the change was made before its time";
    EXPECT_EQ(RunRecordValue(ReadFileBytes(first.settingsPath()), texts::kKeyLastChange), std::nullopt);

    ASSERT_TRUE(WaitUntilUtc(at + 3 * kTicksPerSecond));
    Program& second = Restart();
    second.mainWindow();
    EXPECT_TRUE(SetsTarget(second, Ms{3000})) << "no change at the start: " << Describe(second.endpoint().SetsSince(0));
    EXPECT_TRUE(WaitUntil([&] { return Shown(second, Control::当前) == std::to_string(kTarget); }, Ms{3000}));
    EXPECT_EQ(RunRecordValue(ReadFileBytes(second.settingsPath()), texts::kKeyLastChange), RecordTextOf(at));
    // Made once: a level set by hand afterwards stays.
    second.endpoint().SetLevel(Device::A, 0.5f);
    const std::uint64_t after = second.endpoint().SetCount();
    EXPECT_FALSE(SetsTarget(second, Ms{2500}, after)) << "made again: " << Describe(second.endpoint().SetsSince(after));
    second.terminate();

    Program& third = Restart();
    third.mainWindow();
    EXPECT_FALSE(SetsTarget(third, Ms{2500})) << "a third start made it: " << Describe(third.endpoint().SetsSince(0));
    EXPECT_EQ(WithoutRunRecord(ReadFileBytes(third.settingsPath())), SettingsAt(at)) << "the settings stay as they were";
}

INSTANTIATE_TEST_SUITE_P(Endings, MissedChangeAfterAnEnd,
                         ::testing::Values(Ending::ClosedWithYes, Ending::SessionEnd, Ending::Killed),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// The program made the change at its time, then was killed: started again, it makes none.
TEST_F(MissedChange, NothingAfterTheChangeWasMade) {
    const std::uint64_t at = SecondsAhead(6);
    Program& first = StartWithSettings(SettingsAt(at));
    first.mainWindow();
    ASSERT_LT(UtcNow(), at) << "the start took too long";
    ASSERT_TRUE(SetsTarget(first, Ms{10'000})) << "the change was not made at its time";
    ASSERT_TRUE(WaitUntil([&] {
        return RunRecordValue(ReadFileBytes(first.settingsPath()), texts::kKeyLastChange) == RecordTextOf(at);
    })) << Printable(ReadFileBytes(first.settingsPath()));
    first.terminate();

    Program& second = Restart();
    second.mainWindow();
    EXPECT_FALSE(SetsTarget(second, Ms{2500})) << Describe(second.endpoint().SetsSince(0));
}

// A time typed after it had passed: the save recorded that the program was running then.
TEST_F(MissedChange, NothingForATimeTypedAfterItHadPassed) {
    Program& first = StartWithSettings(SettingsBytes({{kKeyTarget, std::to_string(kTarget)}}));
    first.mainWindow();
    const SYSTEMTIME past = LocalTimeOf(SecondsAhead(-5));
    ASSERT_TRUE(first.setText(Control::编辑框_秒, std::to_string(past.wSecond)));
    ASSERT_TRUE(first.setText(Control::编辑框_分, std::to_string(past.wMinute)));
    ASSERT_TRUE(first.setText(Control::编辑框_时, std::to_string(past.wHour)) && first.sync());
    first.terminate();

    Program& second = Restart();
    second.mainWindow();
    EXPECT_EQ(Shown(second, Control::编辑框_秒), std::to_string(past.wSecond));
    EXPECT_FALSE(SetsTarget(second, Ms{2500})) << Describe(second.endpoint().SetsSince(0));
}

// On its way to sleep or hibernation the computer may never come back (a flat battery): the
// program records that it ran until then.
TEST_F(MissedChange, ASuspendRecordsTheRun) {
    Program& p = StartWithSettings(SettingsBytes({{kKeyTarget, std::to_string(kTarget)}}));
    HWND main = p.mainWindow();
    const std::optional<std::string> atStart = RunRecordValue(ReadFileBytes(p.settingsPath()), texts::kKeyLastRun);
    ASSERT_TRUE(atStart.has_value());
    ASSERT_TRUE(WaitUntil([&] { return RecordTextOf(UtcNow()) > *atStart; }, Ms{2500}));
    const std::uint64_t suspendedAt = UtcNow();
    DWORD_PTR answer = 0;
    ASSERT_NE(::SendMessageTimeoutW(main, WM_POWERBROADCAST, PBT_APMSUSPEND, 0, SMTO_NORMAL, 5000, &answer), 0);
    const std::optional<std::string> after = RunRecordValue(ReadFileBytes(p.settingsPath()), texts::kKeyLastRun);
    EXPECT_TRUE(after == RecordTextOf(suspendedAt) || after == RecordTextOf(suspendedAt + kTicksPerSecond))
        << after.value_or("(none)") << " for a suspend at " << RecordTextOf(suspendedAt);
    EXPECT_TRUE(p.running());
}

// A restart inside the hour that repeats when daylight saving ends, as its file shows it: the
// record names the time 5 s from now, today, as the last change made, and the run before went
// on until a quarter of an hour after it (the first pass of the hour). At that time nothing is
// made. A record of yesterday's change at that time leaves today's to come.
struct RecordedChange {
    const char* name;
    int daysBefore;  // of the change the record names
    bool changes;
};
void PrintTo(const RecordedChange& c, std::ostream* os) { *os << c.name; }

class ARestartBeforeTheRecordedTime : public MissedChange, public ::testing::WithParamInterface<RecordedChange> {};

TEST_P(ARestartBeforeTheRecordedTime, MakesTheChangeOnlyWhenTheRecordNamesAnotherDay) {
    const std::uint64_t at = SecondsAhead(5);
    const std::string record = std::string("[") + texts::kRecordSection + "]\r\n" + texts::kKeyLastRun + "=" +
                               RecordTextOf(at + 15 * 60 * kTicksPerSecond) + "\r\n" + texts::kKeyLastChange + "=" +
                               RecordTextOf(at - GetParam().daysBefore * 86400 * kTicksPerSecond) + "\r\n";
    Program& p = StartWithSettings(SettingsAt(at) + record);
    p.mainWindow();
    ASSERT_LT(UtcNow(), at) << "the start took too long";
    EXPECT_EQ(SetsTarget(p, Ms{(at - UtcNow()) / kTicksPerMs + 2500}), GetParam().changes)
        << Describe(p.endpoint().SetsSince(0));
}

INSTANTIATE_TEST_SUITE_P(Records, ARestartBeforeTheRecordedTime,
                         ::testing::Values(RecordedChange{"TodaysChange", 0, false},
                                           RecordedChange{"YesterdaysChange", 1, true}),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// A file no run of the program has seen (no record of a run), its time 20 s ago: nothing.
TEST_F(MissedChange, NothingForAFileNoRunHasSeen) {
    const std::uint64_t at = SecondsAhead(-20);
    Program& p = StartWithSettings(SettingsAt(at));
    p.mainWindow();
    EXPECT_FALSE(SetsTarget(p, Ms{2500})) << Describe(p.endpoint().SetsSince(0));
    EXPECT_TRUE(RunRecordValue(ReadFileBytes(p.settingsPath()), texts::kKeyLastRun).has_value()) << "the start is recorded";
}

}  // namespace
}  // namespace kelvaro::e2e::scenario
